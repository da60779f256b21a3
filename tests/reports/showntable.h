#pragma once

#include "memtable.h"

#include <QStringList>

// A statement's table as text: its captions, then per row its cells joined by "|" (dates as
// ISO dates, numbers without trailing zeros, empty for a cell without a value).
inline QStringList shownTable(MemTable &rows)
{
    QStringList captions;
    for (int f = 0; f < rows.fieldCount(); ++f)
        captions << rows.field(f)->displayLabel();
    QStringList out{captions.join(u'|')};
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        QStringList cells;
        for (int f = 0; f < rows.fieldCount(); ++f) {
            const Field *field = rows.field(f);
            cells << (field->isNull()                    ? QString()
                      : field->type() == FieldType::Date ? field->asDate().toString(Qt::ISODate)
                      : field->type() == FieldType::Text
                          ? field->asString()
                          : field->asDecimal().normalized().toString());
        }
        out << cells.join(u'|');
    }
    return out;
}
