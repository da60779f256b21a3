#pragma once

#include "memtable.h"

#include <QStringList>

// A cell as the statements' tests compare it: dates as ISO dates, numbers without trailing
// zeros, empty for a cell without a value.
inline QString shownCell(const Field *field)
{
    return field->isNull()                    ? QString()
           : field->type() == FieldType::Date ? field->asDate().toString(Qt::ISODate)
           : field->type() == FieldType::Text ? field->asString()
                                              : field->asDecimal().normalized().toString();
}

// The named fields of every row, joined by "|".
inline QStringList shownRows(DataSet &rows, const QStringList &fields)
{
    QStringList out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        QStringList cells;
        for (const QString &f : fields)
            cells << shownCell(rows.fieldByName(f));
        out << cells.join(u'|');
    }
    return out;
}

// A statement's table as text: its captions, then per row its cells joined by "|".
inline QStringList shownTable(MemTable &rows)
{
    QStringList captions, fields;
    for (int f = 0; f < rows.fieldCount(); ++f) {
        captions << rows.field(f)->displayLabel();
        fields << rows.field(f)->name();
    }
    return QStringList{captions.join(u'|')} + shownRows(rows, fields);
}
