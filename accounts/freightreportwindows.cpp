/*
 * Builds the two internal freight reports on ReportWindow. Each window declares its grid columns,
 * footers, report number and a Setup, and its overrides supply the statement for the gathered
 * conditions and the data sets handed to a Report. The trip list adds a plate box, filled once at
 * construction from the vehicle table, whose text becomes its own condition. The summary has no
 * own condition and instead passes freightreports::addBalances to the base.
 */
#include "freightreportwindows.h"

#include "dataset.h"
#include "datasetsource.h"
#include "field.h"
#include "freightreports.h"
#include "messages.h"
#include "report.h"
#include "tdata.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace
{

// Both reports cover whole months and reject a start date after the end date with the same
// message. ownConditionFirst is true only for the trip list, which has the plate condition.
ReportWindow::Setup freightSetup(bool plateFirst)
{
    ReportWindow::Setup setup;
    setup.period = ReportWindow::Period::WholeMonth;
    setup.ownConditionFirst = plateFirst;
    setup.startAfterEnd = "对不起，你输入开始时间大于结束时间，请重新输入！";
    return setup;
}

} // namespace

TFormNbyfmx::TFormNbyfmx(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"内部运费清单", "统计", "关闭"},
                   {GridColumn{"rq", "运送日期"}.holding(Figure::Date),
                    {"djbh", "单据编号", Footer::Count},
                    GridColumn{"zl", "运送重量"}.holding(Figure::Weight),
                    GridColumn{"yf", "运费", Footer::Sum}.holding(Figure::Money).labelled("合计："),
                    {"ysmdd", "运送目的地"}},
                   5011, freightSetup(true), nullptr, parent),
      m_vehicles(&data.RADO())
{
    // The fleet is read once here, so vehicles added later appear only in a window opened
    // afterwards.
    m_vehicles.setSql(QStringLiteral("select cph,cz,cdw from yscl order by cz"));
    m_vehicles.open();
    auto *fleet = new QStandardItemModel(0, 3, this);
    fleet->setHorizontalHeaderLabels(
        {QStringLiteral("车牌号"), QStringLiteral("车主"), QStringLiteral("车吨位")});
    // Each vehicle record becomes one model row of plate, owner and tonnage, with the display text
    // trimmed of surrounding spaces.
    for (int i = 0; i < m_vehicles.recordCount(); ++i) {
        DataSet::RecordScope scope(m_vehicles, i);
        QList<QStandardItem *> row;
        for (const char *field : {"cph", "cz", "cdw"})
            row << new QStandardItem(
                m_vehicles.fieldByName(QLatin1String(field))->displayText().trimmed());
        fleet->appendRow(row);
    }
    cxLookupComboBox1 = new QComboBox;
    cxLookupComboBox1->setEditable(true);
    cxLookupComboBox1->setInsertPolicy(QComboBox::NoInsert);
    cxLookupComboBox1->setModel(fleet);
    auto *list = new QTableView;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    list->setMinimumWidth(350);
    cxLookupComboBox1->setView(list);
    // No row is selected at first, so the box starts empty, and ownCondition() refuses to run
    // until a plate is typed or picked.
    cxLookupComboBox1->setCurrentIndex(-1);
    cxLookupComboBox1->setMinimumWidth(150);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("车牌号")));
    bar->addWidget(cxLookupComboBox1);
    filterBar()->insertLayout(0, bar);
    resize(760, 480);
}

// What the box shows: a plate picked from the list or a pattern typed.
std::optional<QString> TFormNbyfmx::ownCondition()
{
    // Any typed text is accepted as it stands, so a pattern reaches tripList unchanged. Only empty
    // or all-space text is refused, with a message shown to the user.
    const QString plate = cxLookupComboBox1->currentText().trimmed();
    if (plate.isEmpty()) {
        Messages::error(this, QStringLiteral("对不起，你没有输入车牌号！"));
        return std::nullopt;
    }
    return plate;
}

BoundStatement TFormNbyfmx::statement(const Conditions &conditions) const
{
    // conditions.own holds the plate text that ownCondition() returned.
    return freightreports::tripList(conditions.own, conditions.start, conditions.end);
}

void TFormNbyfmx::handResult(Report &report)
{
    // The plate printed is the one for the figures shown. When nothing has been shown yet, the
    // variable is empty.
    report.setVariable(QStringLiteral("车牌号"), shown() ? shown()->own : QString());
    report.addDataSet(QStringLiteral("内部运费明细"), reportSourceOf(ListQuery()));
}

// The "合计：" label sits under the name column, and the balance column hj is summed like the fee
// columns.
TFormcph::TFormcph(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"内部运费汇总表", "汇总", "关闭"},
                   {{"cz", "姓名", Footer::Text, "合计："},
                    {"cph", "车牌号"},
                    GridColumn{"yf", "运费", Footer::Sum}.holding(Figure::Money),
                    GridColumn{"ylf", "养路费", Footer::Sum}.holding(Figure::Money),
                    GridColumn{"tcf", "停车费", Footer::Sum}.holding(Figure::Money),
                    GridColumn{"fwfxj", "服务风险金", Footer::Sum}.holding(Figure::Money),
                    GridColumn{"fk", "奖罚", Footer::Sum}.holding(Figure::Money),
                    GridColumn{"hj", "结余", Footer::Sum}.holding(Figure::Money)},
                   5015, freightSetup(false), &freightreports::addBalances, parent)
{
    resize(820, 480);
}

BoundStatement TFormcph::statement(const Conditions &conditions) const
{
    return freightreports::vehicleSummary(conditions.start, conditions.end);
}

// The dates printed are those of the figures shown, not the boxes' as they stand now.
void TFormcph::handResult(Report &report)
{
    report.addDataSet(QStringLiteral("内部运费汇总表"), reportSourceOf(ListQuery()));
}
