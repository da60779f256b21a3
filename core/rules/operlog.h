#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

// One parameter of a logged statement: its name as the statement uses it and its value.
using LogParam = std::pair<QString, QVariant>;
// The parameters of a statement, in the order the statement names them.
using LogParamList = QList<LogParam>;

// The text of the operation log that a bill's save or delete collects while it runs: every
// statement that changed the database, each followed by its parameter values. Written into
// `oper_log` as the last statement of the save's transaction (Tdata::WriteOperLog), so a
// rolled-back save leaves nothing behind.
class OperLog
{
public:
    static QString separatorLine(); // 53 minus signs

    // The `command_type` texts.
    static QString newBill();     // "新建"
    static QString changedBill(); // "变更"
    static QString deletedBill(); // "删除"

    // Starts collecting: the flag is set, anything left by a failed save is dropped.
    void begin();
    // Adds a statement and its parameter line; does nothing unless begun. An empty text adds
    // only the parameter line (a statement logged already, run again with other values).
    void addStatement(const QString &text, const LogParamList &params);
    // The collected text, each line ending in CR LF.
    QString content() const;
    // Stops collecting; the buffer keeps its lines until clear() or the next begin().
    void end() { m_active = false; }
    void clear() { m_lines.clear(); }

    bool active() const { return m_active; }
    const QStringList &lines() const { return m_lines; }

    // "name:=value" for each parameter: two spaces before every one but the first and the
    // last. Integers in decimal, other numbers in general format, date-times as their date
    // (yyyy-MM-dd), booleans "真"/"假", anything else as its text; a null shows nothing
    // after ":=".
    static QString parameterLine(const LogParamList &params);
    static QString valueText(const QVariant &value);

private:
    bool m_active = false;
    QStringList m_lines;
};
