/*
 * Turns grouped query rows into a table whose columns are the materials that occur: key columns
 * come first, then text and number columns, each entered in m_fields with its index in m_columns
 * so that a cell's field is checked and found by name. Every cell reaches its row through row(),
 * which keys rows in a QMap by date and the collated bill (an empty bill when not by bill), so
 * rows() comes out in date and then bill order whatever order the cells arrived in. m_last caches
 * the row of the previous cell and points into m_rows.
 */
#include "crosstab.h"

#include "rentvalues.h"

namespace
{

// The width 0 leaves the column to the grid.
CrossTab::Column column(const QString &field, const QString &caption, CrossTab::Kind kind,
                        int width = 0, Figure figure = Figure::None)
{
    CrossTab::Column c;
    c.field = field;
    c.caption = caption;
    c.holds = kind;
    c.kind = figure;
    // Any width of 0 or less is stored as -1, which leaves the column to the grid.
    c.width = width > 0 ? width : -1;
    // Only number columns get a summed footer; date, bill and text columns keep the footer
    // GridColumn starts with.
    if (kind == CrossTab::Kind::Number)
        c.footer = GridColumn::Footer::Sum;
    return c;
}

} // namespace

void CrossTab::clear(bool byBill)
{
    m_byBill = byBill;
    m_keyed = false;
    m_columns.clear();
    m_bands.clear();
    m_fields.clear();
    m_rows.clear();
    // m_last points into m_rows, so it must be dropped with the rows or the next row() call would
    // read a freed row.
    m_last = nullptr;
}

void CrossTab::addKeyColumns(const QString &billCaption)
{
    m_keyed = true;
    m_fields.insert(QStringLiteral("_Frq"), int(m_columns.size()));
    m_columns.append(column(QStringLiteral("_Frq"), QStringLiteral("日期"), Kind::Date));
    // Without a caption, or when not by bill, no bill column is added, yet row() still tells rows
    // apart by bill whenever m_byBill is set.
    if (!m_byBill || billCaption.isEmpty())
        return;
    m_fields.insert(QStringLiteral("_Fdjbh"), int(m_columns.size()));
    m_columns.append(column(QStringLiteral("_Fdjbh"), billCaption, Kind::Bill));
}

void CrossTab::keyByText()
{
    // Setting m_byBill keeps the text in the row key, and m_keyed lets row() make rows although no
    // key column was added.
    m_byBill = true;
    m_keyed = true;
}

void CrossTab::addTextColumn(const QString &field, const QString &caption, int width)
{
    m_fields.insert(field, int(m_columns.size()));
    m_columns.append(column(field, caption, Kind::Text, width));
}

void CrossTab::setText(const QDate &date, const QString &bill, const QString &field,
                       const QString &text)
{
    if (!hasColumn(field))
        return;
    if (Row *r = row(date, bill))
        r->texts.insert(field, text);
}

bool CrossTab::hasRow(const QDate &date, const QString &bill) const
{
    // The bill is collated as row() collates it, so hasRow() and row() agree on which texts name
    // one row.
    return m_rows.contains({date, rentvalues::collatedKey(m_byBill ? bill : QString())});
}

void CrossTab::addFamily(const QString &fieldPrefix, const QList<Heading> &headings, Figure figure,
                         int width)
{
    for (const Heading &h : headings)
        addColumn(fieldPrefix + h.key, h.caption, figure, width);
}

void CrossTab::addColumn(const QString &field, const QString &caption, Figure figure, int width)
{
    m_fields.insert(field, int(m_columns.size()));
    m_columns.append(column(field, caption, Kind::Number, width, figure));
}

void CrossTab::setFooter(const QString &field, Footer footer)
{
    if (!hasColumn(field))
        return;
    Column &c = m_columns[m_fields.value(field)];
    if (c.holds != Kind::Number)
        return;
    // Any footer other than None is stored as Sum.
    c.footer = footer == Footer::None ? GridColumn::Footer::None : GridColumn::Footer::Sum;
}

CrossTab::Row *CrossTab::row(const QDate &date, const QString &bill)
{
    // Rows hang on their key columns: a table that has none (no material in the period) has
    // no rows either.
    if (!m_keyed)
        return nullptr;
    const QString rowBill = m_byBill ? bill : QString();
    // Cells mostly come in row order: the row of the last cell is the likely one.
    if (m_last && m_last->date == date && m_last->bill == rowBill)
        return m_last;
    // The map key holds the collated bill while the row keeps the bill as first given, so a later
    // spelling that collates alike misses the m_last check but still finds this row in the map.
    const Key key{date, rentvalues::collatedKey(rowBill)};
    auto found = m_rows.find(key);
    if (found == m_rows.end())
        found = m_rows.insert(key, Row{date, rowBill, {}, {}});
    m_last = &found.value();
    return m_last;
}

void CrossTab::add(const QDate &date, const QString &bill, const QString &field,
                   const Decimal &value)
{
    if (!hasColumn(field))
        return;
    if (Row *r = row(date, bill)) {
        auto cell = r->cells.find(field);
        // Example: two query rows of one date both giving field "x", with 3 and 2, leave one cell
        // of 5.
        if (cell == r->cells.end())
            r->cells.insert(field, value);
        else
            cell.value() += value;
    }
}

void CrossTab::setNonZero(const QDate &date, const QString &bill, const QString &field,
                          const Decimal &value)
{
    // insert replaces instead of adding, so a fee that each line of its date repeats is counted
    // once; a zero value creates neither the cell nor the row.
    if (value.isZero() || !hasColumn(field))
        return;
    if (Row *r = row(date, bill))
        r->cells.insert(field, value);
}

QList<CrossTab::Row> CrossTab::rows() const
{
    return m_rows.values();
}
