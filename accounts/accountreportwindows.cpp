#include "accountreportwindows.h"

#include "datasetsource.h"
#include "internalaccounts.h"
#include "lookupcombo.h"
#include "messages.h"
#include "report.h"
#include "stafflookup.h"
#include "tdata.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace
{

using Kind = AccountReport::Kind;

const char *const Amount = "#,##0.00";
const char *const AmountTotal = "合计：0,0.00";

ReportWindow::Setup setupOf(Kind kind)
{
    ReportWindow::Setup setup;
    setup.period = kind == Kind::SalarySummary ? ReportWindow::Period::Today
                                               : ReportWindow::Period::WholeMonth;
    setup.ownConditionFirst = true;
    return setup;
}

bool isList(Kind kind)
{
    return kind == Kind::RewardList || kind == Kind::SalaryList;
}

} // namespace

QList<ReportWindow::Column> AccountReportWindow::columnsOf(AccountReport::Kind kind)
{
    switch (kind) {
    case Kind::RewardList:
        return {{"fkdbh", "单据编号"},
                {"kpr", "开票人"},
                {"jsr", "经手人"},
                {"rq", "开票日期", Footer::None, nullptr, "yyyy-MM-dd"},
                {"fkje", "奖罚金额", Footer::Sum, nullptr, Amount, AmountTotal},
                {"pzh", "赁证号"},
                {"fkyy", "奖罚原因"}};
    case Kind::RewardSummary:
        return {{"fk_mc", "名称"},
                {"lx", "角色"},
                {"fk", "奖罚", Footer::Sum, nullptr, Amount, AmountTotal},
                {"bs", "笔数", Footer::Sum, nullptr, "0", "笔数：0"}};
    case Kind::SalaryList:
        // The kind is in the rows for the printout, not in the grid; the total adds every
        // kind alike.
        return {{"djbh", "单据编号"},
                {"rq", "日期", Footer::None, nullptr, "yyyy-MM-dd"},
                {"kpr", "开票人"},
                {"jsr", "经手人"},
                {"jh", "费用", Footer::Sum, nullptr, Amount, AmountTotal},
                {"pzh", "赁证号"},
                {"bz", "备注"}};
    case Kind::SalarySummary:
        break;
    }
    return {{"xm", "姓名", Footer::Text, "合计："},
            {"fk", "发款", Footer::Sum, nullptr, Amount},
            {"jk", "借款", Footer::Sum, nullptr, Amount},
            {"hk", "还款", Footer::Sum, nullptr, Amount},
            {"jy", "结余", Footer::Sum, nullptr, Amount}};
}

const QList<AccountReport> &accountReports()
{
    static const QList<AccountReport> reports{
        {"TFormNbygjfQd", "内部奖罚清单", Kind::RewardList, 99933, "内部奖罚清单"},
        {"TFormNbygjfHzb", "内部奖罚汇总表", Kind::RewardSummary, 99934, "内部奖罚汇总表"},
        {"TFormNbjfkQd", "内部借、发费用清单", Kind::SalaryList, 99931, "内部借发费用清单"},
        {"TFormjfkhzb", "内部借、发款汇总表", Kind::SalarySummary, 2012312122,
         "内部借、发款汇总表"},
    };
    return reports;
}

AccountReportWindow::AccountReportWindow(Tdata &data, const AccountReport &report, QWidget *parent)
    : ReportWindow(data, {report.caption, "统计", "关闭"}, columnsOf(report.kind),
                   report.reportTemplate, setupOf(report.kind), nullptr, parent),
      m_report(report), m_objects(&data.RADO())
{
    if (isList(report.kind))
        addSubjectBoxes();
    resize(760, 480);
}

AccountReportWindow::~AccountReportWindow()
{
    // The list goes before the box that follows it.
    if (ObjectBox)
        ObjectBox->SetListSource(nullptr);
}

void AccountReportWindow::addSubjectBoxes()
{
    auto *bar = new QHBoxLayout;
    ObjectLabel = new QLabel(QStringLiteral("姓名"));
    ObjectBox = new TQLDBLookupComboBox;
    ObjectBox->SetListSource(&m_objects);
    ObjectBox->SetKeyField(QStringLiteral("bh"));
    ObjectBox->SetSearchType(stAuto);
    ObjectBox->SetVisibleButtons({});
    ObjectBox->setMinimumWidth(150);
    bar->addWidget(ObjectLabel);
    bar->addWidget(ObjectBox);
    if (m_report.kind == Kind::RewardList) {
        RoleBox = new QComboBox;
        for (const internalaccounts::RoleKind &k : internalaccounts::roleKinds())
            RoleBox->addItem(k.text, k.code);
        connect(RoleBox, &QComboBox::currentIndexChanged, this, [this] { showRole(); });
        bar->addWidget(new QLabel(QStringLiteral("角色")));
        bar->addWidget(RoleBox);
        ObjectBox->SetDropDownRows(15);
        showRole();
    } else {
        // The staff with their code, department and post, shown by name.
        m_objects.setSql(QStringLiteral("select rs_bh as bh,rydm,xm,bm,zw from rsda order by "
                                        "xm,rs_bh"));
        m_objects.open();
        showStaffColumns(*ObjectBox, m_objects);
        ObjectBox->SetDropDownWidth(400);
    }
    filterBar()->insertLayout(0, bar);
}

void AccountReportWindow::showRole()
{
    const internalaccounts::RoleKind *kind =
        internalaccounts::roleKind(RoleBox->currentData().toInt());
    if (!kind)
        return;
    ObjectLabel->setText(kind->label);
    ObjectBox->SetListSource(nullptr);
    m_objects.close();
    m_objects.setSql(kind->objectSql);
    m_objects.open();
    ObjectBox->SetListField(kind->columns.join(u';'));
    ObjectBox->SetListFieldIndex(1);
    ObjectBox->SetListSource(&m_objects);
    ObjectBox->SetKeyValue(QVariant());
}

std::optional<QString> AccountReportWindow::ownCondition()
{
    if (!ObjectBox)
        return QString();
    Subject s;
    s.name = ObjectBox->Text().trimmed();
    if (s.name.isEmpty()) {
        Messages::error(this, m_report.kind == Kind::RewardList ? internalaccounts::noObject()
                                                                : internalaccounts::noPerson());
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
    s.key = ObjectBox->KeyValue().toInt();
    m_pending = s;
    return s.name;
}

BoundStatement AccountReportWindow::statement(const Conditions &conditions) const
{
    const internalaccounts::Period period{conditions.start, conditions.end};
    switch (m_report.kind) {
    case Kind::RewardList:
        return internalaccounts::rewardList(m_pending.key, m_pending.role, period);
    case Kind::RewardSummary:
        return internalaccounts::rewardSummary(period);
    case Kind::SalaryList:
        return internalaccounts::salaryList(m_pending.key, period);
    case Kind::SalarySummary:
        break;
    }
    return internalaccounts::salarySummary(period);
}

void AccountReportWindow::resultShown()
{
    m_shown = m_pending;
}

void AccountReportWindow::handResult(Report &report)
{
    switch (m_report.kind) {
    case Kind::RewardList:
        report.setVariable(QStringLiteral("角色"), m_shown.roleText);
        report.setVariable(QStringLiteral("角色名称"), m_shown.name);
        break;
    case Kind::SalaryList:
        report.setVariable(QStringLiteral("姓名"), m_shown.name);
        break;
    case Kind::RewardSummary:
    case Kind::SalarySummary:
        break;
    }
    report.addDataSet(QString::fromUtf8(m_report.dataSetName), reportSourceOf(ListQuery()));
}
