/*
 * Defines the report windows of the internal accounts as one static table of rows, and one window
 * class that a row configures. For reports that have a subject, the window adds a name box and,
 * for role objects, a role box above the base class's filter bar. ownCondition() reads the subject
 * into m_pending. statement() and unreadableDocuments() then build the query and the figure checks
 * from it. resultShown() copies it to m_shown, and handResult() hands that shown subject to the
 * printout. Because of this split, a refused or failed run never changes the names a later
 * printout uses.
 */
#include "accountreportwindows.h"

#include "billfigures.h"
#include "datasetsource.h"
#include "field.h"
#include "lookupcombo.h"
#include "messages.h"
#include "report.h"
#include "stafflookup.h"
#include "tdata.h"
#include "teamstatements.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

using Subject = AccountReportWindow::Subject;
using Chosen = AccountReportWindow::Chosen;
using TeamKind = teamstatements::Kind;

// These labels go into the footers of the money totals and of the entry counts.
const char *const Total = "合计：";
const char *const Entries = "笔数：";

bool aboutTeam(Subject subject)
{
    return subject == Subject::LoadingTeam || subject == Subject::RepairTeam;
}

// Any subject other than LoadingTeam maps to Repair, so this is only called where aboutTeam()
// holds or where a switch has already picked a team case.
teamstatements::Team teamOf(Subject subject)
{
    return subject == Subject::LoadingTeam ? teamstatements::Team::Loading
                                           : teamstatements::Team::Repair;
}

// The statement and the rows of one kind of team statement.
template <TeamKind K>
BoundStatement teamStatement(const Chosen &team, const internalaccounts::Period &period)
{
    // These templates have no captures, so each instantiation is a plain function that fits the
    // Row's function-pointer members.
    return teamstatements::statement(K, {team.key, period.start, period.end});
}

template <TeamKind K> void teamRows(ResultSet &rows)
{
    teamstatements::shape(K, rows);
}

template <TeamKind K>
QList<billfigures::Scope> teamFigures(const Chosen &team, const internalaccounts::Period &period)
{
    return teamstatements::figureScopes(K, {team.key, period.start, period.end});
}

// Only the period comes from the row. The own-condition flag is set alike for every report.
ReportWindow::Setup setupOf(const AccountReportWindow::Row &report)
{
    ReportWindow::Setup setup;
    setup.period = report.period;
    setup.ownConditionFirst = true;
    return setup;
}

// What the operator is told when the subject's box is left empty.
QString noSubject(Subject subject)
{
    // None yields an empty text. It is never shown, because a window without a subject has no
    // ObjectBox, and ownCondition() accepts that case before it reaches this call.
    switch (subject) {
    case Subject::RoleObject:
        return internalaccounts::noObject();
    case Subject::Person:
        return internalaccounts::noPerson();
    case Subject::LoadingTeam:
    case Subject::RepairTeam:
        return teamstatements::noTeam(teamOf(subject));
    case Subject::None:
        break;
    }
    return QString();
}

} // namespace

// The list is a function-local static, built on the first call and kept until the program ends.
// The pointers from rowOf() and each window's m_report reference therefore stay valid.
const QList<AccountReportWindow::Row> &AccountReportWindow::reports()
{
    static const QList<Row> reports{
        {"TFormNbygjfQd",
         "内部奖罚清单",
         Subject::RoleObject,
         99933,
         "内部奖罚清单",
         ReportWindow::Period::WholeMonth,
         {{"fkdbh", "单据编号"},
          {"kpr", "开票人"},
          {"jsr", "经手人"},
          GridColumn{"rq", "开票日期"}.holding(Figure::Date),
          GridColumn{"fkje", "奖罚金额", Footer::Sum}.holding(Figure::Money).labelled(Total),
          {"pzh", "赁证号"},
          {"fkyy", "奖罚原因"}},
         [](const Chosen &object, const internalaccounts::Period &period) {
             // Captureless lambdas convert to the Row's function pointers. The role code is passed
             // alongside the object's key because the same key can belong to different roles.
             return internalaccounts::rewardList(object.key, object.role, period);
         },
         nullptr,
         [](const Chosen &object, const internalaccounts::Period &period) {
             return internalaccounts::rewardListFigures(object.key, object.role, period);
         }},
        {"TFormNbygjfHzb",
         "内部奖罚汇总表",
         Subject::None,
         99934,
         "内部奖罚汇总表",
         ReportWindow::Period::WholeMonth,
         {{"fk_mc", "名称"},
          {"lx", "角色"},
          GridColumn{"fk", "奖罚", Footer::Sum}.holding(Figure::Money).labelled(Total),
          GridColumn{"bs", "笔数", Footer::Sum}.holding(Figure::Count).labelled(Entries)},
         [](const Chosen &, const internalaccounts::Period &period) {
             // A summary has no subject, so the Chosen it receives is ignored and only the period
             // narrows it.
             return internalaccounts::rewardSummary(period);
         },
         nullptr,
         [](const Chosen &, const internalaccounts::Period &period) {
             return internalaccounts::rewardSummaryFigures(period);
         }},
        // The kind is in the rows for the printout, not in the grid; the total adds every
        // kind alike.
        {"TFormNbjfkQd",
         "内部借、发费用清单",
         Subject::Person,
         99931,
         "内部借发费用清单",
         ReportWindow::Period::WholeMonth,
         {{"djbh", "单据编号"},
          GridColumn{"rq", "日期"}.holding(Figure::Date),
          {"kpr", "开票人"},
          {"jsr", "经手人"},
          GridColumn{"jh", "费用", Footer::Sum}.holding(Figure::Money).labelled(Total),
          {"pzh", "赁证号"},
          {"bz", "备注"}},
         [](const Chosen &person, const internalaccounts::Period &period) {
             // Only the person's key and the period select the rows.
             return internalaccounts::salaryList(person.key, period);
         },
         nullptr,
         [](const Chosen &person, const internalaccounts::Period &period) {
             return internalaccounts::salaryListFigures(person.key, period);
         }},
        {"TFormjfkhzb",
         "内部借、发款汇总表",
         Subject::None,
         2012312122,
         "内部借、发款汇总表",
         ReportWindow::Period::Today,
         {{"xm", "姓名", Footer::Text, "合计："},
          GridColumn{"fk", "发款", Footer::Sum}.holding(Figure::Money),
          GridColumn{"jk", "借款", Footer::Sum}.holding(Figure::Money),
          GridColumn{"hk", "还款", Footer::Sum}.holding(Figure::Money),
          GridColumn{"jy", "结余", Footer::Sum}.holding(Figure::Money)},
         [](const Chosen &, const internalaccounts::Period &period) {
             // This summary opens on today rather than a whole month, and its name column carries
             // the footer text itself instead of a label.
             return internalaccounts::salarySummary(period);
         },
         nullptr,
         [](const Chosen &, const internalaccounts::Period &period) {
             // The summary's figure check takes the period alone, matching its statement.
             return internalaccounts::salarySummaryFigures(period);
         }},
        {"TFormNbscfmx",
         "内部装卸材料清单",
         Subject::LoadingTeam,
         5101,
         "内部装卸材料清单",
         ReportWindow::Period::WholeMonth,
         {GridColumn{"rq", "日期"}.holding(Figure::Date),
          {"djbh", "单据编号"},
          GridColumn{"lb", "费用类别", Footer::Count}.labelled(Entries),
          {"clmc", "材料名称"},
          {"clgg", "材料规格"},
          GridColumn{"sl", "件数"}.holding(Figure::Quantity),
          {"fldw", "单位"},
          GridColumn{"sl_cs", "数量"}.holding(Figure::Quantity),
          {"jsdw", "结算单位"}},
         &teamStatement<TeamKind::LoadingList>,
         &teamRows<TeamKind::LoadingList>,
         &teamFigures<TeamKind::LoadingList>},
        {"TFormNbzxfdzd",
         "内部装卸费对帐单",
         Subject::LoadingTeam,
         5102,
         "内部装卸费对帐单",
         ReportWindow::Period::WholeMonth,
         {{"clmc", "材料名称"},
          GridColumn{"lb", "费用类别", Footer::Count}.labelled(Entries),
          GridColumn{"js", "件数"}.holding(Figure::Quantity),
          GridColumn{"sl", "数量"}.holding(Figure::Quantity),
          GridColumn{"fybz", "件单位价格"}.holding(Figure::Price),
          GridColumn{"js_fybz", "数量单位价格"}.holding(Figure::Price),
          GridColumn{"hj", "小计", Footer::Sum}.holding(Figure::Money).labelled(Total)},
         &teamStatement<TeamKind::LoadingFees>,
         &teamRows<TeamKind::LoadingFees>,
         &teamFigures<TeamKind::LoadingFees>},
        {"TFormNbxlqd",
         "内部修理材料清单",
         Subject::RepairTeam,
         5991,
         "内部修理材料清单",
         ReportWindow::Period::WholeMonth,
         {GridColumn{"rq", "日期"}.holding(Figure::Date),
          {"djbh", "单据编号"},
          {"clmc", "材料名称"},
          GridColumn{"zflx", "修理项目", Footer::Count}.labelled(Entries),
          GridColumn{"sl", "数量"}.holding(Figure::Quantity),
          {"dwmc", "单位"}},
         &teamStatement<TeamKind::RepairList>,
         &teamRows<TeamKind::RepairList>,
         &teamFigures<TeamKind::RepairList>},
        // Template 5992 binds the fee statement by the list's name.
        {"TFormNbxlfdzd",
         "内部修理费对帐单",
         Subject::RepairTeam,
         5992,
         "内部修理材料清单",
         ReportWindow::Period::WholeMonth,
         {{"clmc", "材料名称"},
          GridColumn{"zflx", "修理项目", Footer::Count}.labelled(Entries),
          GridColumn{"sl", "数量"}.holding(Figure::Quantity),
          {"dwmc", "单位"},
          GridColumn{"fybz", "单价"}.holding(Figure::Price),
          GridColumn{"hj", "小计", Footer::Sum}.holding(Figure::Money).labelled(Total)},
         &teamStatement<TeamKind::RepairFees>,
         &teamRows<TeamKind::RepairFees>,
         &teamFigures<TeamKind::RepairFees>},
    };
    // The rows are kept in the order given above.
    return reports;
}

// The search is linear and returns the first row whose class matches exactly. The returned pointer
// points into the static list.
const AccountReportWindow::Row *AccountReportWindow::rowOf(const QString &windowClass)
{
    for (const Row &r : reports())
        if (windowClass == QLatin1StringView(r.windowClass))
            return &r;
    return nullptr;
}

// The subject boxes are added only when the row names a subject. A team window makes the run
// button the default, so Enter runs the statement.
AccountReportWindow::AccountReportWindow(Tdata &data, const Row &report, QWidget *parent)
    : ReportWindow(data, {report.caption, "统计", "关闭"}, report.columns, report.reportTemplate,
                   setupOf(report), report.shaper, parent),
      m_report(report), m_objects(&data.RADO())
{
    if (report.subject != Subject::None)
        addSubjectBoxes();
    if (aboutTeam(report.subject)) {
        RunButton->setDefault(true);
        resize(860, 520);
    } else {
        resize(760, 480);
    }
}

AccountReportWindow::~AccountReportWindow()
{
    // The list goes before the box that follows it.
    if (ObjectBox)
        ObjectBox->SetListSource(nullptr);
}

// For team windows the box keys on nbht_bh, and for the others on bh. The staff statement renames
// rs_bh to bh to match.
void AccountReportWindow::addSubjectBoxes()
{
    auto *bar = new QHBoxLayout;
    ObjectLabel = new QLabel(QStringLiteral("姓名"));
    ObjectBox = new TQLDBLookupComboBox;
    ObjectBox->SetListSource(&m_objects);
    ObjectBox->SetKeyField(aboutTeam(m_report.subject) ? QStringLiteral("nbht_bh")
                                                       : QStringLiteral("bh"));
    ObjectBox->SetSearchType(stAuto);
    ObjectBox->SetVisibleButtons({});
    ObjectBox->setMinimumWidth(150);
    bar->addWidget(ObjectLabel);
    bar->addWidget(ObjectBox);
    // The role box is filled before it is connected, so the signals of the first addItem don't
    // reach showRole(). The explicit call below loads the first role's objects.
    switch (m_report.subject) {
    case Subject::RoleObject:
        RoleBox = new QComboBox;
        for (const internalaccounts::RoleKind &k : internalaccounts::roleKinds())
            RoleBox->addItem(k.text, k.code);
        connect(RoleBox, &QComboBox::currentIndexChanged, this, [this] { showRole(); });
        bar->addWidget(new QLabel(QStringLiteral("角色")));
        bar->addWidget(RoleBox);
        ObjectBox->SetDropDownRows(15);
        showRole();
        break;
    case Subject::Person:
        listStaff();
        break;
    case Subject::LoadingTeam:
    case Subject::RepairTeam:
        listTeams();
        break;
    case Subject::None:
        break;
    }
    // The bar goes in at position 0, ahead of whatever the base class placed in the filter bar.
    filterBar()->insertLayout(0, bar);
}

// The staff with their code, department and post, shown by name.
void AccountReportWindow::listStaff()
{
    // Sorting by name and then by code keeps people with the same name in a fixed order.
    m_objects.setSql(QStringLiteral("select rs_bh as bh,rydm,xm,bm,zw from rsda order by "
                                    "xm,rs_bh"));
    m_objects.open();
    showStaffColumns(*ObjectBox, m_objects);
    ObjectBox->SetDropDownWidth(400);
    fitObjectBox();
}

// The labour contracts of the team kind, shown by the contracting party.
void AccountReportWindow::listTeams()
{
    // The display labels can be set only after open(), because the fields exist only then.
    const teamstatements::Team team = teamOf(m_report.subject);
    ObjectLabel->setText(teamstatements::teamCaption(team));
    m_objects.setSql(teamstatements::teamsSql(team));
    m_objects.open();
    // The list drops down as wide as its columns' texts.
    for (const auto &[field, label] : {std::pair{"nblwhtbh", "编号"},
                                       {"cbf", "承包方"},
                                       {"kssj", "开始日期"},
                                       {"jssj", "结束日期"},
                                       {"bz", "备注"}})
        m_objects.fieldByName(QLatin1String(field))->setDisplayLabel(QString::fromUtf8(label));
    // The drop-down shows all five fields. Index 1, cbf, is the text the box shows once a contract
    // is chosen.
    ObjectBox->SetListField(QStringLiteral("nblwhtbh;cbf;kssj;jssj;bz"));
    ObjectBox->SetListFieldIndex(1);
    // As many contracts as fit in view at once, a scroll bar only beyond them.
    ObjectBox->SetDropDownRows(15);
    fitObjectBox();
}

// The box shows every name of its list whole.
void AccountReportWindow::fitObjectBox()
{
    // With names that need 230 pixels the box becomes 230 wide. With names that need only 120, it
    // stays at the 150 floor.
    ObjectBox->setMinimumWidth(qMax(150, ObjectBox->WidthForTexts()));
}

// An unknown role code returns early and keeps the previous role's list.
void AccountReportWindow::showRole()
{
    const internalaccounts::RoleKind *kind =
        internalaccounts::roleKind(RoleBox->currentData().toInt());
    if (!kind)
        return;
    ObjectLabel->setText(kind->label);
    // The box is detached before the query closes and reopens, and attached again only after its
    // list fields match the new statement's columns.
    ObjectBox->SetListSource(nullptr);
    m_objects.close();
    m_objects.setSql(kind->objectSql);
    m_objects.open();
    ObjectBox->SetListField(kind->columns.join(u';'));
    ObjectBox->SetListFieldIndex(1);
    ObjectBox->SetListSource(&m_objects);
    // The key is cleared because a key from the previous role's list would name an object of
    // another role.
    ObjectBox->SetKeyValue(QVariant());
    fitObjectBox();
}

// A window without a subject accepts at once with an empty condition. An empty name or role shows
// an error and returns nullopt, which stops the run.
std::optional<QString> AccountReportWindow::ownCondition()
{
    if (!ObjectBox)
        return QString();
    Shown s;
    s.name = ObjectBox->Text().trimmed();
    if (s.name.isEmpty()) {
        Messages::error(this, noSubject(m_report.subject));
        return std::nullopt;
    }
    if (RoleBox) {
        s.roleText = RoleBox->currentText().trimmed();
        if (s.roleText.isEmpty()) {
            Messages::error(this, internalaccounts::noRole());
            return std::nullopt;
        }
        s.role = RoleBox->currentData().toInt();
    }
    // m_pending is replaced only once every check has passed, so a refused run leaves the previous
    // pending subject as it was.
    s.key = ObjectBox->KeyValue().toInt();
    m_pending = s;
    return s.name;
}

BoundStatement AccountReportWindow::statement(const Conditions &conditions) const
{
    // This relies on ownCondition() having set m_pending for the current run.
    return m_report.statement(m_pending, {conditions.start, conditions.end});
}

void AccountReportWindow::resultShown()
{
    m_shown = m_pending;
}

// The subject is the run's own condition, read before the figures are checked.
QStringList AccountReportWindow::unreadableDocuments(const Conditions &conditions)
{
    // The names from each scope are appended in the order the row's figures function returns them.
    // An empty list means nothing stops the run.
    QStringList named;
    for (const billfigures::Scope &scope :
         m_report.figures(m_pending, {conditions.start, conditions.end}))
        named << billfigures::unreadableBills(m_data.RADO(), scope);
    return named;
}

// The variables come from m_shown, so the printout names the subject of the rows on screen even if
// the boxes were changed since.
void AccountReportWindow::handResult(Report &report)
{
    switch (m_report.subject) {
    case Subject::RoleObject:
        report.setVariable(QStringLiteral("角色"), m_shown.roleText);
        report.setVariable(QStringLiteral("角色名称"), m_shown.name);
        break;
    case Subject::Person:
        report.setVariable(QStringLiteral("姓名"), m_shown.name);
        break;
    case Subject::LoadingTeam:
    case Subject::RepairTeam:
        report.setVariable(teamstatements::teamVariable(teamOf(m_report.subject)), m_shown.name);
        break;
    case Subject::None:
        break;
    }
    // The printout's data set takes the row's dataSetName, which can differ from the caption, as
    // the repair fee row shows.
    report.addDataSet(QString::fromUtf8(m_report.dataSetName), reportSourceOf(ListQuery()));
}
