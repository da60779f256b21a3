#pragma once

#include "billfigures.h"
#include "internalaccounts.h"
#include "reportwindow.h"

class QComboBox;
class QLabel;
class TQLDBLookupComboBox;

// The lists and summaries of the internal accounts over a period, one window a row of
// `AccountReportWindow::reports()`: the rewards and penalties of one role object and per name and
// role, the salary bills of one person and per name, the materials lists and fee statements of one
// loading or repair team.
class AccountReportWindow : public ReportWindow
{
    Q_OBJECT

public:
    // Whom a report is about, chosen before the period; None: every one alike.
    enum class Subject { None, RoleObject, Person, LoadingTeam, RepairTeam };
    // The subject of a run: the object's, person's or team's key, and the role's code.
    struct Chosen {
        int key = 0;
        int role = 0;
    };
    struct Row {
        const char *windowClass; // as the menu table names it
        const char *caption;
        Subject subject;
        int reportTemplate;
        const char *dataSetName;
        Period period; // of the boxes when the window opens
        QList<Column> columns;
        BoundStatement (*statement)(const Chosen &chosen, const internalaccounts::Period &period);
        RowShaper shaper; // none: the rows as the server sends them
        // The figures it sums, of the documents of the period alone and of the subject's where
        // it has one (a person's rewards, a team's bills, rewards and penalties and its own
        // labour contract's fee standards): a run over a document whose figure there is not a
        // number shows nothing and names the document; another subject's or another period's
        // stops nothing.
        QList<billfigures::Scope> (*figures)(const Chosen &chosen,
                                             const internalaccounts::Period &period);
    };

    // Every report, in the order of the menu table.
    static const QList<Row> &reports();
    // The row of a window class of the menu table; null for any other.
    static const Row *rowOf(const QString &windowClass);

    AccountReportWindow(Tdata &data, const Row &report, QWidget *parent = nullptr);
    ~AccountReportWindow() override;

    const Row &report() const { return m_report; }
    QComboBox *RoleBox = nullptr; // "角色", of the rewards of one role object
    // "姓名", "车牌号"... as the role names it; "装卸队" or "修理队"
    QLabel *ObjectLabel = nullptr;
    TQLDBLookupComboBox *ObjectBox = nullptr; // the role object, the person or the team

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    std::optional<QString> ownCondition() override;
    void resultShown() override;
    QStringList unreadableDocuments(const Conditions &conditions) override;

private:
    // Whom a list is about: the object's key and name, the role's code and text.
    struct Shown : Chosen {
        QString name;
        QString roleText;
    };
    void addSubjectBoxes();
    void listStaff();
    void listTeams();
    void showRole();
    void fitObjectBox();

    const Row &m_report;
    Query m_objects;
    Shown m_pending, m_shown;
};
