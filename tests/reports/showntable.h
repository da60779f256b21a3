#pragma once

#include "memtable.h"

#include <QStringList>

// A cell as text: a date as an ISO date, a number without trailing zeros, empty without a
// value.
inline QString shownCell(const Field *field)
{
    return field->isNull()                    ? QString()
           : field->type() == FieldType::Date ? field->asDate().toString(Qt::ISODate)
           : field->type() == FieldType::Text ? field->asString()
                                              : field->asDecimal().normalized().toString();
}

// A statement's table as text: its captions, then per row its cells joined by "|".
inline QStringList shownTable(MemTable &rows)
{
    QStringList captions;
    for (int f = 0; f < rows.fieldCount(); ++f)
        captions << rows.field(f)->displayLabel();
    QStringList out{captions.join(u'|')};
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        QStringList cells;
        for (int f = 0; f < rows.fieldCount(); ++f)
            cells << shownCell(rows.field(f));
        out << cells.join(u'|');
    }
    return out;
}

// The rows of a list, their named fields joined by "|".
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
