#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class DataSet;
class QWidget;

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

    // Makes `record` read one record and keep its changes for one write of the code and the
    // fields' columns.
    void setUp(EditableQuery &record) const;
};

// The edits of one record: made from a table of fields, filled from a row's values and read
// back into values for the statements. It tells when the operator changes a field, so the
// window knows its record is being edited; filling it does not count as an edit.
class RecordForm : public QObject
{
    Q_OBJECT
public:
    explicit RecordForm(std::vector<FormField> fields, QObject *parent = nullptr);

    const std::vector<FormField> &fields() const { return m_fields; }
    QWidget *editor(const QString &column) const;
    // A page laying out the fields from `first` to `last` (columns) in `pairs` caption and
    // editor pairs per row.
    QWidget *page(const QString &first, const QString &last, int pairs) const;

    // Shows the values (missing ones empty) and forgets the edit.
    void fill(const QVariantMap &values);
    // Shows the current record of `record`; an empty form without one.
    void fill(DataSet &record);
    QVariantMap values() const;
    // Puts the form's values and `extra` into the current record of `record` (a new one when
    // it has none) and posts it.
    void writeTo(DataSet &record, const QVariantMap &extra = {}) const;
    // A message naming the first text longer than its column takes; empty when all fit.
    QString tooLong(const QVariantMap &values) const;
    bool edited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

signals:
    void changedByOperator();

private:
    void connectEditor(QWidget *editor);
    std::size_t indexOf(const QString &column) const;

    std::vector<FormField> m_fields;
    std::vector<QWidget *> m_editors;
    bool m_filling = false;
    bool m_edited = false;
};
