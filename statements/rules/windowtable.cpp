/*
 * Fills an in-memory table from the engine's value maps. The constructor creates one field per
 * spec, records each field's position under its lower-case name, and keeps each text field's byte
 * size. appendRow builds a row by position, cutting text values to their GBK size, and either
 * appends it at once or holds it. flush() sorts the held rows and appends them.
 */
#include "windowtable.h"

#include "field.h"
#include "fieldvalue.h"
#include "gbk.h"

#include <algorithm>

WindowTable::WindowTable(const QList<TableField> &fields)
{
    for (const TableField &f : fields) {
        const bool isText = f.type == FieldType::Text;
        Field *field = addDataField(f.name, f.type, f.size);
        field->setFigure(f.figure);
        // Positions follow the order of the fields, so a row's slots line up with the table's
        // fields.
        m_index.insert(f.name.toLower(), int(m_textSizes.size()));
        m_textSizes.append(isText ? f.size : 0);
    }
}

void WindowTable::reopen()
{
    // Held rows are dropped too, so one calculation's rows cannot carry into the next.
    m_held.clear();
    close();
    open();
}

void WindowTable::appendRow(const QVariantMap &values)
{
    // Fields the map does not set stay null in the row.
    QVariantList row(m_textSizes.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto at = m_index.constFind(it.key().toLower());
        // Unknown names and null values are skipped, which leaves that field empty.
        if (at == m_index.cend() || it.value().isNull())
            continue;
        const int bytes = m_textSizes.at(*at);
        // Text fields are converted to text and cut to their byte size. Other fields keep the
        // value as given.
        row[*at] = bytes > 0 ? QVariant(gbk::truncateToBytes(fieldvalue::toText(it.value()), bytes))
                             : it.value();
    }
    if (m_sortField.isEmpty())
        appendRecord(row);
    else
        m_held.append(row);
}

void WindowTable::flush()
{
    // An empty sort field finds no position, so this returns at once; its rows were appended
    // directly.
    const int key = m_index.value(m_sortField, -1);
    if (key < 0)
        return;
    std::stable_sort(m_held.begin(), m_held.end(),
                     [key](const QVariantList &a, const QVariantList &b) {
                         // Keys compare as text, so "10" sorts before "9".
                         return a.at(key).toString() < b.at(key).toString();
                     });
    for (const QVariantList &row : std::as_const(m_held))
        appendRecord(row);
    m_held.clear();
}
