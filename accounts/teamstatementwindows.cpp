#include "teamstatementwindows.h"

#include "datasetsource.h"
#include "grid.h"
#include "lookupcombo.h"
#include "messages.h"
#include "report.h"
#include "tdata.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

using Kind = teamstatements::Kind;

const char *const Amount = "#,##0.00";
// Shows up to four decimals, without trailing zeros.
const char *const Quantity = "#,##0.####";

} // namespace

// The field names are those of the rows after teamstatements::shape: `sl_cs` is added by shape,
// and the loading fee `sl` is the reused factor column.
QList<ReportWindow::Column> TeamStatementWindow::columnsOf(Kind kind)
{
    switch (kind) {
    case Kind::LoadingList:
        return {{"rq", "日期", Footer::None, nullptr, "yyyy-MM-dd"},
                {"djbh", "单据编号"},
                {"lb", "费用类别", Footer::Count},
                {"clmc", "材料名称"},
                {"clgg", "材料规格"},
                {"sl", "件数", Footer::None, nullptr, Quantity},
                {"fldw", "单位"},
                {"sl_cs", "数量", Footer::None, nullptr, Quantity},
                {"jsdw", "结算单位"}};
    case Kind::LoadingFees:
        return {{"clmc", "材料名称"},
                {"lb", "费用类别", Footer::Count},
                {"js", "件数", Footer::None, nullptr, Quantity},
                {"sl", "数量", Footer::None, nullptr, Quantity},
                {"fybz", "件单位价格", Footer::None, nullptr, "0.00##"},
                {"js_fybz", "数量单位价格", Footer::None, nullptr, "0.00##"},
                {"hj", "小计", Footer::Sum, nullptr, "0.00"}};
    case Kind::RepairList:
        return {{"rq", "日期", Footer::None, nullptr, "yyyy-MM-dd"},
                {"djbh", "单据编号"},
                {"clmc", "材料名称"},
                {"zflx", "修理项目", Footer::Count},
                {"sl", "数量", Footer::None, nullptr, Quantity},
                {"dwmc", "单位"}};
    case Kind::RepairFees:
        break;
    }
    // RepairFees, and any value outside the enum.
    return {{"clmc", "材料名称"},
            {"zflx", "修理项目", Footer::Count},
            {"sl", "数量", Footer::None, nullptr, Quantity},
            {"dwmc", "单位"},
            {"fybz", "单价", Footer::None, nullptr, "0.00##"},
            {"hj", "小计", Footer::Sum, nullptr, "0.00"}};
}

namespace
{

ReportWindow::Setup setup()
{
    ReportWindow::Setup s;
    s.period = ReportWindow::Period::WholeMonth;
    s.ownConditionFirst = true;
    return s;
}

} // namespace

const QList<TeamStatement> &teamStatements()
{
    // Each entry gives the window class, caption, kind, report template, a field left 0, and the
    // report's data set name.
    static const QList<TeamStatement> reports{
        {"TFormNbscfmx", "内部装卸材料清单", Kind::LoadingList, 5101, 0, "内部装卸材料清单"},
        {"TFormNbzxfdzd", "内部装卸费对帐单", Kind::LoadingFees, 5102, 0, "内部装卸费对帐单"},
        // Template 5992 binds the fee statement by the list's name.
        {"TFormNbxlqd", "内部修理材料清单", Kind::RepairList, 5991, 0, "内部修理材料清单"},
        {"TFormNbxlfdzd", "内部修理费对帐单", Kind::RepairFees, 5992, 0, "内部修理材料清单"},
    };
    return reports;
}

TeamStatementWindow::TeamStatementWindow(Tdata &data, const TeamStatement &report, QWidget *parent)
    : ReportWindow(
          data, {report.caption, "统计", "关闭"}, columnsOf(report.kind), report.reportTemplate,
          setup(), [kind = report.kind](ResultSet &rows) { teamstatements::shape(kind, rows); },
          parent),
      m_report(report), m_teams(&data.RADO())
{
    m_teams.setSql(teamstatements::teamsSql(report.kind));
    m_teams.open();
    const char *const labels[][2] = {{"nblwhtbh", "编号"},
                                     {"cbf", "承包方"},
                                     {"kssj", "开始日期"},
                                     {"jssj", "结束日期"},
                                     {"bz", "备注"}};
    for (const auto &[field, label] : labels)
        m_teams.fieldByName(QLatin1String(field))->setDisplayLabel(QString::fromUtf8(label));

    // The box keys on the contract `nbht_bh` and lists its number, contractor, dates and remarks.
    // It is shown and searched by the contractor (index 1).
    TeamBox = new TQLDBLookupComboBox;
    TeamBox->SetListSource(&m_teams);
    TeamBox->SetKeyField(QStringLiteral("nbht_bh"));
    TeamBox->SetListField(QStringLiteral("nblwhtbh;cbf;kssj;jssj;bz"));
    TeamBox->SetListFieldIndex(1);
    TeamBox->SetSearchType(stAuto);
    TeamBox->SetVisibleButtons({});
    TeamBox->SetDropDownWidth(500);
    TeamBox->setMinimumWidth(160);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(teamstatements::teamCaption(report.kind)));
    bar->addWidget(TeamBox);
    // Inserted at position 0, so the team box comes first in the filter bar.
    filterBar()->insertLayout(0, bar);

    // Count footers show 笔数 and sum footers show 合计 with two decimals, whatever the column's own
    // format.
    for (int c = 0; c < QLDBGrid1->Columns().Count(); ++c) {
        TQLColumn *column = QLDBGrid1->Columns()[c];
        if (column->Footer()->ValueType() == fvtCount)
            column->Footer()->SetDisplayFormat(QStringLiteral("笔数：0"));
        else if (column->Footer()->ValueType() == fvtSum)
            column->Footer()->SetDisplayFormat(QStringLiteral("合计：0,0.00"));
    }
    RunButton->setDefault(true);
    resize(860, 520);
}

TeamStatementWindow::~TeamStatementWindow()
{
    // The list goes before the box that follows it.
    TeamBox->SetListSource(nullptr);
}

std::optional<QString> TeamStatementWindow::ownCondition()
{
    // A blank or empty box shows the no-team message and returns no condition.
    const QString text = TeamBox->Text().trimmed();
    if (text.isEmpty()) {
        Messages::error(this, teamstatements::noTeam(m_report.kind));
        return std::nullopt;
    }
    // The contract key and the box's text are kept pending until the result shows.
    m_pending = {TeamBox->KeyValue().toInt(), text};
    return text;
}

BoundStatement TeamStatementWindow::statement(const Conditions &conditions) const
{
    // The key comes from m_pending, so ownCondition must have run for this result before the
    // statement is built.
    return teamstatements::statement(m_report.kind,
                                     {m_pending.key, conditions.start, conditions.end});
}

void TeamStatementWindow::resultShown()
{
    // m_shown changes only when a result is shown, so the report names the team of the rows on
    // screen, even if the box has changed since.
    m_shown = m_pending;
}

void TeamStatementWindow::handResult(Report &report)
{
    report.setVariable(teamstatements::teamVariable(m_report.kind), m_shown.text);
    // The rows go under the report's own data set name, which the repair fee statement shares with
    // the repair list.
    report.addDataSet(QString::fromUtf8(m_report.dataSetName), reportSourceOf(ListQuery()));
}
