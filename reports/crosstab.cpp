/*
 * A cross-tab table built columns first, then cells. `clear` resets it and sets whether rows are
 * split by bill. The column adders register each column and map its field name to the column's
 * position. `add` and `setNonZero` then put values into rows keyed by date and, when split by
 * bill, by bill. A row is created on the first value that reaches it.
 */
#include "crosstab.h"

#include "rentvalues.h"

void CrossTab::clear(bool byBill)
{
    m_byBill = byBill;
    m_columns.clear();
    m_bands.clear();
    m_fields.clear();
    m_rows.clear();
    // The cached row points into the rows just cleared, so it must be dropped too.
    m_last = nullptr;
}

void CrossTab::addKeyColumns(const QString &billCaption)
{
    m_fields.insert(QStringLiteral("_Frq"), int(m_columns.size()));
    m_columns.append({QStringLiteral("_Frq"), QStringLiteral("日期"), Kind::Date, {}});
    if (!m_byBill)
        return;
    // The bill column exists only when rows are split by bill; otherwise the date alone keys a
    // row.
    m_fields.insert(QStringLiteral("_Fdjbh"), int(m_columns.size()));
    m_columns.append({QStringLiteral("_Fdjbh"), billCaption, Kind::Bill, {}});
}

void CrossTab::addFamily(const QString &fieldPrefix, const QList<Heading> &headings,
                         const QString &cellFormat)
{
    for (const Heading &h : headings)
        addColumn(fieldPrefix + h.key, h.caption, cellFormat);
}

void CrossTab::addColumn(const QString &field, const QString &caption, const QString &cellFormat)
{
    m_fields.insert(field, int(m_columns.size()));
    m_columns.append({field, caption, Kind::Number, cellFormat});
}

CrossTab::Row *CrossTab::row(const QDate &date, const QString &bill)
{
    // Rows hang on the date column: a table that has none (no material in the period) has
    // no rows either.
    if (!hasColumn(QStringLiteral("_Frq")))
        return nullptr;
    // Without the bill split, every bill of one date falls into a single row.
    const QString rowBill = m_byBill ? bill : QString();
    // Cells mostly come in row order: the row of the last cell is the likely one.
    if (m_last && m_last->date == date && m_last->bill == rowBill)
        return m_last;
    // Rows are keyed on `rentvalues::collatedKey` of the bill rather than on its raw text.
    const Key key{date, rentvalues::collatedKey(rowBill)};
    auto found = m_rows.find(key);
    if (found == m_rows.end())
        found = m_rows.insert(key, Row{date, rowBill, {}});
    m_last = &found.value();
    return m_last;
}

void CrossTab::add(const QDate &date, const QString &bill, const QString &field,
                   const Decimal &value)
{
    // Values for fields with no column are dropped silently, so only laid-out fields collect
    // values.
    if (!hasColumn(field))
        return;
    if (Row *r = row(date, bill)) {
        auto cell = r->cells.find(field);
        if (cell == r->cells.end())
            r->cells.insert(field, value);
        else
            cell.value() += value;
    }
}

void CrossTab::setNonZero(const QDate &date, const QString &bill, const QString &field,
                          const Decimal &value)
{
    if (value.isZero() || !hasColumn(field))
        return;
    if (Row *r = row(date, bill))
        r->cells.insert(field, value);
}

QList<CrossTab::Row> CrossTab::rows() const
{
    // Rows come out in key order, by date and then bill key.
    return m_rows.values();
}
