/*
 * Turns each template column marked with a repeat list into one column per entry of a list
 * variable. expanded walks columns from the right, asks repeatOf for the list name, turns the
 * variable into entries with entriesOf and lets expandColumn rewrite the column widths and every
 * band row, copying the column's own cells through entryCell. Afterwards, if the expansion made
 * columns overflow a page they had fitted, all widths are scaled down together.
 */
#include "repeatedcolumns.h"

#include "reportdata.h"

namespace repeatedcolumns
{

namespace
{

struct Entry {
    QString field;
    QString caption;
};

// A string list is taken item by item, any other value as text split at ';' with empty pieces
// skipped; each piece splits at its first '=', e.g. "qty=Quantity; price" gives {qty, Quantity}
// and {price, price}, and a piece with a blank field is ignored.
QList<Entry> entriesOf(const QVariant &list)
{
    const QStringList texts = list.metaType().id() == QMetaType::QStringList
                                  ? list.toStringList()
                                  : list.toString().split(u';', Qt::SkipEmptyParts);
    QList<Entry> entries;
    for (const QString &text : texts) {
        const qsizetype equals = text.indexOf(u'=');
        const QString field = (equals < 0 ? text : text.left(equals)).trimmed();
        if (!field.isEmpty())
            entries.append({field, equals < 0 ? field : text.mid(equals + 1).trimmed()});
    }
    return entries;
}

// The list named by a cell of the column, empty when none is marked.
QString repeatOf(const ReportTemplate &t, int column)
{
    // Bands and rows are searched in template order and the first marked cell in the column wins.
    for (const Band &band : t.bands)
        for (const TemplateRow &row : band.rows)
            if (const TemplateCell *cell = row.cellAt(column); cell && !cell->repeat.isEmpty())
                return cell->repeat;
    return QString();
}

TemplateCell entryCell(const TemplateCell &cell, const Entry &entry, int column)
{
    // The copy keeps style and spans; clearing repeat leaves no marks in the result.
    TemplateCell copy = cell;
    copy.column = column;
    copy.repeat.clear();
    QString caption = entry.caption;
    // "[@caption]" is replaced before "@caption", else the later replacement would leave the
    // brackets around the caption.
    caption.replace(u'[', QStringLiteral("[["));
    // "[@caption]" is the caption itself, as "@caption" outside brackets is.
    copy.text.replace(QStringLiteral("[@caption]"), caption);
    copy.text.replace(QStringLiteral("@field"), entry.field);
    copy.text.replace(QStringLiteral("@caption"), caption);
    return copy;
}

void expandColumn(ReportTemplate &t, int column, const QList<Entry> &entries)
{
    // Negative for an empty list, which removes the column; with 3 entries added is 2, so
    // expanding column 3 moves a cell at column 5 to 7.
    const int added = int(entries.size()) - 1;
    const double width = t.columns.value(column);
    t.columns.remove(column);
    for (int i = 0; i < entries.size(); ++i)
        t.columns.insert(column + i, width);
    for (Band &band : t.bands)
        for (TemplateRow &row : band.rows) {
            QList<TemplateCell> cells;
            for (const TemplateCell &cell : std::as_const(row.cells)) {
                // Cells right of the column shift, cells ending before it stay, its own
                // single-column cell becomes one copy per entry (none for an empty list), and
                // cells spanning it change span by added.
                if (cell.column > column) {
                    TemplateCell moved = cell;
                    moved.column += added;
                    cells.append(moved);
                } else if (cell.column + cell.colSpan <= column) {
                    cells.append(cell);
                } else if (cell.column == column && cell.colSpan == 1) {
                    for (int i = 0; i < entries.size(); ++i)
                        cells.append(entryCell(cell, entries.at(i), column + i));
                } else if (cell.colSpan + added > 0) {
                    TemplateCell widened = cell;
                    widened.colSpan += added;
                    cells.append(widened);
                }
            }
            row.cells = cells;
        }
}

} // namespace

ReportTemplate expanded(const ReportTemplate &source, const ReportData &data)
{
    ReportTemplate t = source;
    // From the right, so that the columns still to do keep their places.
    for (int column = int(t.columns.size()) - 1; column >= 0; --column) {
        const QString list = repeatOf(t, column);
        if (!list.isEmpty())
            expandColumn(t, column, entriesOf(data.variable(list)));
    }
    // A page that held the columns as designed holds them all, each a little narrower.
    const double overflow = t.columnsOverflow();
    // Only when the source fitted: e.g. a total of 300 with 60 over multiplies every width by 0.8.
    if (overflow > 0 && source.columnsOverflow() <= 0) {
        const double total = t.columnsWidth(0, int(t.columns.size()));
        for (double &width : t.columns)
            width *= (total - overflow) / total;
    }
    return t;
}

} // namespace repeatedcolumns
