#include "moneycolumn.h"

#include "field.h"
#include "gridcolumn.h"
#include "tabledefs.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace
{

bool keepsMoney(const ColumnDef &c)
{
    return c.kind == ColumnKind::Decimal && c.precision == 19 && c.scale == 4;
}

// Each column name of the schema, lower case, with whether every table that has it keeps
// money in it.
const QHash<QString, bool> &moneyEverywhere()
{
    static const QHash<QString, bool> names = [] {
        QHash<QString, bool> n;
        for (const TableDef &t : schema::companyTables())
            for (const ColumnDef &c : t.columns) {
                const QString name = c.name.toLower();
                n.insert(name, n.value(name, true) && keepsMoney(c));
            }
        return n;
    }();
    return names;
}

bool twoDecimals(const QString &section)
{
    static const QRegularExpression amount(QStringLiteral("[0#]\\.00"));
    return amount.match(section).hasMatch();
}

// The integer part of an amount's format section grouped by thousands: "0.00" as "#,##0.00",
// with a label before it kept ("合计：0.00" as "合计：#,##0.00").
QString grouped(const QString &section)
{
    if (!twoDecimals(section) || section.contains(u',') || section.contains(u'"'))
        return section;
    const qsizetype first = section.indexOf(QRegularExpression(QStringLiteral("[0#]")));
    if (first < 0)
        return section;
    qsizetype end = first;
    while (end < section.size() && (section[end] == u'0' || section[end] == u'#'))
        ++end;
    return section.left(first) + QStringLiteral("#,##0") + section.mid(end);
}

} // namespace

bool moneycolumn::holdsMoney(const Field &field, const QStringList &tables)
{
    if (field.type() == FieldType::Money)
        return true;
    if (field.type() != FieldType::Decimal && field.type() != FieldType::Float)
        return false;
    for (const QString &table : tables)
        if (const ColumnDef *c = schema::findColumn(table, field.name()))
            return keepsMoney(*c);
    return moneyEverywhere().value(field.name().toLower(), false);
}

bool moneycolumn::amountFormat(const QString &format)
{
    const QStringList sections = format.split(u';');
    return std::any_of(sections.cbegin(), sections.cend(), twoDecimals);
}

QString moneycolumn::shownFormat(const QString &ownFormat)
{
    if (ownFormat.isEmpty())
        return QString::fromUtf16(GridColumn::MoneyFormat);
    QStringList sections = ownFormat.split(u';');
    for (QString &section : sections)
        section = grouped(section);
    return sections.join(u';');
}
