#include "gridcolumn.h"

#include "dataset.h"
#include "displayformat.h"
#include "field.h"

void addTableFields(DataSet &table, const QList<TableColumn> &columns)
{
    for (const TableColumn &c : columns) {
        c.column.describe(*table.addDataField(c.column.field, c.type, c.size));
    }
}

QString GridColumn::cellFormat() const
{
    QStringList sections = format.split(u';');
    for (QString &section : sections)
        section.remove(0, displayformat::labelOf(section).size());
    return sections.join(u';');
}

QString GridColumn::formatOf(Figure kind)
{
    switch (kind) {
    case Figure::Money:
        return QString::fromUtf16(MoneyFormat);
    case Figure::Price:
        return QString::fromUtf16(PriceFormat);
    case Figure::Weight:
        return QString::fromUtf16(WeightFormat);
    case Figure::None:
    case Figure::Quantity:
    case Figure::Count:
    case Figure::Days:
    case Figure::Date:
        break;
    }
    return {};
}

namespace
{

// The kind whose figures always show in its own format: an amount is shown as it is stored,
// to the fen.
bool kindDecides(Figure kind)
{
    return kind == Figure::Money;
}

} // namespace

QString GridColumn::shownFormat() const
{
    return format.isEmpty() || kindDecides(kind) ? formatOf(kind) : cellFormat();
}

QString GridColumn::sumFormat() const
{
    if (!footerFormat.isEmpty())
        return footerFormat;
    if (!format.isEmpty() && (!kindDecides(kind) || !displayformat::labelOf(format).isEmpty()))
        return format;
    return formatOf(kind);
}

void GridColumn::describe(Field &field) const
{
    field.setFigure(kind);
    if (const QString shown = shownFormat(); !shown.isEmpty())
        field.setDisplayFormat(shown);
}
