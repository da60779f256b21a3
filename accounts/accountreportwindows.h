#pragma once

#include "reportwindow.h"

class QComboBox;
class QLabel;
class TQLDBLookupComboBox;

// The lists and summaries of the internal accounts over a period: the rewards and penalties
// of one role object and per name and role, the salary bills of one person and per name.
struct AccountReport {
    enum class Kind { RewardList, RewardSummary, SalaryList, SalarySummary };
    const char *windowClass; // as the menu table names it
    const char *caption;
    Kind kind;
    int reportTemplate;
    const char *dataSetName;
};

const QList<AccountReport> &accountReports();

class AccountReportWindow : public ReportWindow
{
    Q_OBJECT

public:
    AccountReportWindow(Tdata &data, const AccountReport &report, QWidget *parent = nullptr);
    ~AccountReportWindow() override;

    const AccountReport &report() const { return m_report; }
    QComboBox *RoleBox = nullptr;             // "角色", of the rewards of one role object
    QLabel *ObjectLabel = nullptr;            // "姓名", "车牌号"... as the role names it
    TQLDBLookupComboBox *ObjectBox = nullptr; // the role object, or the person

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    std::optional<QString> ownCondition() override;
    void resultShown() override;

private:
    static QList<Column> columnsOf(AccountReport::Kind kind);

    // Whom a list is about: the object's key and name, the role's code and text.
    struct Subject {
        int key = 0;
        QString name;
        int role = 0;
        QString roleText;
    };
    void addSubjectBoxes();
    void showRole();

    const AccountReport &m_report;
    Query m_objects;
    Subject m_pending, m_shown;
};
