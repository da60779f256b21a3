/*
 * Declares the report window for one team statement, a ReportWindow that overrides the hooks for
 * building the query, handling and showing its result and adding its own condition, and takes its
 * columns from the statement's kind.
 */
#pragma once

#include "reportwindow.h"
#include "teamstatements.h"

class TQLDBLookupComboBox;

// The materials lists and fee statements of the loading and repair teams.
using TeamStatement = ReportRow<teamstatements::Kind>;

const QList<TeamStatement> &teamStatements();

class TeamStatementWindow : public ReportWindow
{
    Q_OBJECT

public:
    TeamStatementWindow(Tdata &data, const TeamStatement &report, QWidget *parent = nullptr);
    ~TeamStatementWindow() override;

    TQLDBLookupComboBox *TeamBox = nullptr; // "装卸队" or "修理队"
    Query &ADO_zxd() { return m_teams; }

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    std::optional<QString> ownCondition() override;
    void resultShown() override;

private:
    static QList<Column> columnsOf(teamstatements::Kind kind);

    struct Team {
        int key = 0;
        QString text;
    };

    // A reference: the TeamStatement given to the constructor must outlive the window.
    const TeamStatement &m_report;
    Query m_teams;
    Team m_pending, m_shown;
};
