#pragma once

#include "memtable.h"
#include "statementreport.h"
#include "statementwindows.h"

#include <QHash>

// The window table `MemZfd`: an in-memory table of the window's fields, which an engine's
// CopyResultTo fills row by row. Values go to the fields of their names (without regard to
// case); a text longer than its field is cut in GBK bytes, never inside a character; names
// the table does not hold are left out.
class WindowTable : public MemTable, public ResultTarget
{
public:
    explicit WindowTable(const QList<TableField> &fields);

    // Empties the table (closed and opened again).
    void reopen();
    void appendRow(const QVariantMap &values) override;
    // Rows arrive in the engine's order; with a sort field they are kept until flush() and
    // then appended ascending by it, rows of equal value in the engine's order.
    void setSortField(const QString &fieldName) { m_sortField = fieldName.toLower(); }
    void flush();

private:
    QHash<QString, int> m_index; // lower-case name to field position
    QList<int> m_textSizes;      // per field: bytes of a text field, 0 for the others
    QString m_sortField;
    QList<QVariantList> m_held;
};
