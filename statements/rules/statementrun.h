#pragma once

#include "statementwindows.h"

#include <QDate>
#include <QString>
#include <optional>

struct CompanySettings;
class RemoteConnection;
class WindowTable;

// What the operator gave for one "结算".
struct StatementInput {
    QDate start;
    QDate end;
    int contract = 0;     // ht_bh, 0 for none
    QString minLeaseDays; // the box's text, where the window has the box
};

// The rules of a statement window without the window: the checks of "结算" in their order,
// the engine driven for a contract and a period into the window table, the summary text and
// the hand-off of "打印" and "报表设计". One engine per window, reused for every statement.
class StatementRun
{
public:
    StatementRun(const StatementWindowSpec &spec, RemoteConnection &connection,
                 CompanySettings &settings);

    // The message that refuses the input, or nothing when it may run: the minimum lease
    // days first, then the period, then the contract.
    std::optional<QString> refusal(const StatementInput &input) const;
    // Calculates the statement (the input is taken as checked) and appends its rows to the
    // table, which the caller has emptied. The over-return option is read from the company
    // settings here, before every calculation. Server errors pass to the caller.
    void run(const StatementInput &input, WindowTable &table);
    // The summary text of the last calculation; empty for engines without one.
    QString summary() const;
    bool hasSummary() const { return bool(m_parts.summary); }
    // The columns the window adds after its fixed ones; none for most engines.
    QList<std::pair<TableField, QString>> addedColumns() const
    {
        return m_parts.addedColumns ? m_parts.addedColumns()
                                    : QList<std::pair<TableField, QString>>();
    }

    // The grid printer's variables of the last calculation: its contract and period, not
    // what the window shows since.
    QList<std::pair<QString, QString>> gridPrintVariables() const;

    void preview(StatementReport &report) const { m_parts.engine->PreviewReport(report); }
    void design(StatementReport &report) const { m_parts.engine->DesignReport(report); }
    StatementEngine &engine() { return *m_parts.engine; }
    const StatementEngine &engine() const { return *m_parts.engine; }

    // The minimum lease days of the box's text: a whole number of 0 or more.
    static std::optional<int> minLeaseDays(const QString &text);

private:
    const StatementWindowSpec &m_spec;
    CompanySettings &m_settings;
    StatementEngineParts m_parts;
};
