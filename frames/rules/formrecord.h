#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

// One field of a record window: its column, its caption and how it is edited.
struct FormField {
    enum class Kind {
        Text,       // a line edit
        Choice,     // a list whose item i is stored as the number `base` + i
        TextChoice, // a list whose item is stored as its own text
        Date,       // a date, empty allowed
        Memo,       // several lines of text
    };
    const char *column;
    const char *caption;
    Kind kind = Kind::Text;
    QStringList items = {};
    int base = 0;
    int maxBytes = 0; // the column's size in GBK bytes; 0 = no limit

    static FormField text(const char *column, const char *caption, int maxBytes)
    {
        return {column, caption, Kind::Text, {}, 0, maxBytes};
    }
    static FormField memo(const char *column, const char *caption, int maxBytes = 0)
    {
        return {column, caption, Kind::Memo, {}, 0, maxBytes};
    }
    static FormField date(const char *column, const char *caption)
    {
        return {column, caption, Kind::Date, {}, 0, 0};
    }
    static FormField choice(const char *column, const char *caption, const QStringList &items,
                            int base)
    {
        return {column, caption, Kind::Choice, items, base, 0};
    }
    static FormField textChoice(const char *column, const char *caption, const QStringList &items,
                                int maxBytes)
    {
        return {column, caption, Kind::TextChoice, items, 0, maxBytes};
    }
};

class EditableQuery;
class RemoteConnection;

// A table edited one record at a time on a form: the statement that reads one record by its
// key parameter, the identity key, the code column filled from the clock for a new record, the
// fields of the form and what an empty form shows.
struct FormRecord {
    QString selectSql;
    QString keyParam;
    QString table;
    QString key;
    QString codeColumn;
    QString (*newCode)(const QDateTime &now);
    std::vector<FormField> fields;
    QVariantMap newValues = {};
    // A column that must not be empty, and what the operator is told when it is: a form
    // left empty is not saved.
    QString requiredColumn = {};
    QString requiredMessage = {};
    // Inside the delete's transaction, for a record other records may name: deletes record
    // `key` with its key row unless one names it, and answers false then, nothing deleted, and
    // `inUse` is told. Empty: the record and its key row are deleted as they are.
    std::function<bool(RemoteConnection &rado, int key)> removeUnused = {};
    QString inUse = {};

    // The refusal of a save of these values; empty when they may be written.
    QString refusal(const QVariantMap &values) const;
    // A message naming the first text longer than its column takes; empty when all fit.
    QString tooLong(const QVariantMap &values) const;

    // Makes `record` read one record and write the code and the fields' columns as it is
    // posted, inside the transaction of the save that posts it.
    void setUp(EditableQuery &record) const;
};
