/*
 * Builds the windows for three contract material summaries from the rows of materialSummaries(). A
 * run's statement honours the "已结清不显示" box. Its rows are shaped and then kept in statement order
 * for the print, and the banded kind reorders the grid by issued pieces. Rows with a period
 * template get a second row of buttons for an all-time run. RunAllTime flags that run so that
 * runsOverPeriod turns false, and printing picks the template that matches how the shown rows were
 * made.
 */
#include "materialsummarywindow.h"

#include "datasetsource.h"
#include "grid.h"
#include "messages.h"
#include "printbutton.h"
#include "rentvalues.h"
#include "report.h"
#include "reportrows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

namespace
{

using reportrows::FactorScale;
using reportrows::PiecesScale;

using C = ReportWindow::Contracts;

} // namespace

const QList<MaterialSummary> &materialSummaries()
{
    // Static and returned by reference, since each window holds a reference to its row. Only the
    // first row is banded (its trailing true). The third has period template 0 and no all-run
    // caption, so it counts every movement with one plain run.
    static const QList<MaterialSummary> summaries = {
        {"TKHCLHzb",
         "出租材料汇总表",
         C::LeaseOut,
         {{{"zcdmxz", "zcdzz", "rq", "zc"},
           {"zcthdmxz", "zcthdzz", "rq", "zcth"},
           {"fldmxz", "fldzz", "clrq", "fl"},
           {"sldmxz", "sldzz", "rq", "sl"}},
          {{"zc", "zc", "zcth"}, {"zz", "fl", "sl"}},
          {{"fl", "flsl"}, {"sl", "slsl"}, {"zc", "zcsl"}, {"zz", "zzsl"}}},
         1301,
         1301111,
         "统计所有当前在租材料",
         "材料汇总表",
         "对不起，你输入的合同编号在指定时间内，没有发生过收发、暂存、退还业务！",
         true},
        {"TKhHzbzrgh",
         "转租材料汇总表",
         C::Sublease,
         {{{"zrdmxz", "zrdzz", "rq", "fl"}, {"zrghdmxz", "zrghdzz", "rq", "sl"}},
          {{"zz", "sl", "fl"}},
          {{"fl", "f"}, {"sl", "s"}, {"zz", "z"}}},
         1303,
         1303333,
         "统计所有当前出租材料",
         "租入归还汇总表",
         "对不起，你输入的合同编号在指定时间内，没有发生过租入归还业务！"},
        {"TKhHzbzcth",
         "暂存退回汇总表",
         C::LeaseOut,
         {{{"zcdmxz", "zcdzz", "rq", "fl"}, {"zcthdmxz", "zcthdzz", "rq", "sl"}},
          {{"zz", "fl", "sl"}},
          {{"fl", "f"}, {"sl", "s"}, {"zz", "z"}}},
         1304,
         0,
         nullptr,
         "暂存退还汇总表",
         "对不起，你输入的合同编号在指定时间内，没有发生过暂存、退还业务！"},
    };
    return summaries;
}

QList<ReportWindow::Column> MaterialSummaryWindow::columnsOf(const MaterialSummary &summary)
{
    using F = Column;
    // Banded grid: pieces-and-quantity pairs under the six two-column bands set in the
    // constructor, which is why the captions repeat; the two unit columns close it.
    if (summary.banded)
        return {F{"clmc", "名称"},
                F{"clgg", "规格 "},
                F{"fl", "件数"}.holding(Figure::Quantity),
                F{"flsl", "数量"}.holding(Figure::Quantity),
                F{"sl", "件数"}.holding(Figure::Quantity),
                F{"slsl", "数量"}.holding(Figure::Quantity),
                F{"zc", "件数"}.holding(Figure::Quantity),
                F{"zcsl", "数量"}.holding(Figure::Quantity),
                F{"zz", "件数"}.holding(Figure::Quantity),
                F{"zzsl", "数量"}.holding(Figure::Quantity),
                F{"fldw", "件数"},
                F{"jsdw", "数量"}};
    // Sublease windows show transfers in and out; the remaining non-banded window shows storage
    // and returns under the same field names.
    if (summary.contracts == C::Sublease)
        return {F{"clmc", "材料名称"},
                F{"clgg", "材料规格"},
                F{"fl", "转入件数"}.holding(Figure::Quantity),
                F{"sl", "转出件数"}.holding(Figure::Quantity),
                F{"zz", "在租件数"}.holding(Figure::Quantity),
                F{"fldw", "件数单位"},
                F{"f", "转入数量"}.holding(Figure::Quantity),
                F{"s", "转出数量"}.holding(Figure::Quantity),
                F{"z", "在租数量"}.holding(Figure::Quantity),
                F{"jsdw", "数量单位"}};
    return {F{"clmc", "材料名称"},
            F{"clgg", "材料规格"},
            F{"fl", "暂存件数"}.holding(Figure::Quantity),
            F{"sl", "退还件数"}.holding(Figure::Quantity),
            F{"zz", "暂存件数"}.holding(Figure::Quantity),
            F{"fldw", "件数单位"},
            F{"f", "暂存数量"}.holding(Figure::Quantity),
            F{"s", "退还数量"}.holding(Figure::Quantity),
            F{"z", "暂存数量"}.holding(Figure::Quantity),
            F{"jsdw", "数量单位"}};
}

// With a period template the main button counts material in rent up to a date (Period::Today);
// otherwise there is no period and the button reads plain "统计".
MaterialSummaryWindow::MaterialSummaryWindow(Tdata &data, const MaterialSummary &summary,
                                             QWidget *parent)
    : ReportWindow(
          data, {summary.caption, summary.periodTemplate ? "统计截止日期在租材料" : "统计", "关闭"},
          columnsOf(summary), summary.allTemplate,
          {.period = summary.periodTemplate ? Period::Today : Period::NoPeriod,
           .contracts = summary.contracts,
           .contractCheckedFirst = true},
          nullptr, parent),
      m_summary(summary)
{
    CheckBox1 = new QCheckBox(QStringLiteral("已结清不显示"));
    CheckBox1->setChecked(true);
    filterBar()->insertWidget(filterBar()->count() - 1, CheckBox1);
    QLDBGrid1->SetFooterRowCount(0);
    if (summary.banded)
        QLDBGrid1->SetBands({{QStringLiteral("材料"), 2},
                             {QStringLiteral("发料"), 2},
                             {QStringLiteral("收料"), 2},
                             {QStringLiteral("暂存"), 2},
                             {QStringLiteral("在租"), 2},
                             {QStringLiteral("单位"), 2}});
    if (summary.periodTemplate) {
        // Two rows of commands, every one a plain button for every operator: an all-time run
        // and a period run, each with its print and its design.
        withdrawDesign(PrintButton);
        disconnect(PrintButton, nullptr, this, nullptr);
        connect(PrintButton, &QPushButton::clicked, this, &MaterialSummaryWindow::printShown);
        DesignButton = new QPushButton(QStringLiteral("报表设计"));
        connect(DesignButton, &QPushButton::clicked, this,
                [this] { designIfShown(m_summary.periodTemplate); });
        buttonBar()->insertWidget(buttonBar()->indexOf(PrintButton) + 1, DesignButton);

        auto *allRow = new QHBoxLayout;
        allRow->addStretch();
        AllRunButton = new QPushButton(QString::fromUtf8(summary.allRunCaption));
        AllPrintButton = new QPushButton(QStringLiteral("打印"));
        AllDesignButton = new QPushButton(QStringLiteral("报表设计"));
        connect(AllRunButton, &QPushButton::clicked, this, &MaterialSummaryWindow::RunAllTime);
        connect(AllPrintButton, &QPushButton::clicked, this, &MaterialSummaryWindow::printShown);
        connect(AllDesignButton, &QPushButton::clicked, this,
                [this] { designIfShown(m_summary.allTemplate); });
        for (QPushButton *b : {AllRunButton, AllPrintButton, AllDesignButton})
            allRow->addWidget(b);
        // Spacing as wide as the close button keeps this row's buttons in line with the row above.
        allRow->addSpacing(CloseButton->sizeHint().width());
        static_cast<QBoxLayout *>(layout())->insertLayout(layout()->count() - 1, allRow);
    }
    resize(1000, 520);
}

void MaterialSummaryWindow::RunAllTime()
{
    // The flag holds only while Run executes, so runsOverPeriod is false just for this run.
    m_allTimeRun = true;
    Run();
    m_allTimeRun = false;
}

int MaterialSummaryWindow::shownTemplate() const
{
    // Windows without a period template always use allTemplate. Otherwise a shown run with a null
    // start counts as all-time, and with nothing shown the period template is used.
    const bool allTime = !m_summary.periodTemplate || (shown() && shown()->start.isNull());
    return allTime ? m_summary.allTemplate : m_summary.periodTemplate;
}

void MaterialSummaryWindow::printShown()
{
    // Whichever print button: the rows shown go under the template of the run that made them.
    PrintWith(shownTemplate());
}

void MaterialSummaryWindow::designIfShown(int reportTemplate)
{
    // Design needs rows to work against; with no active list the click does nothing.
    if (ListQuery().active())
        DesignWith(reportTemplate);
}

BoundStatement MaterialSummaryWindow::statement(const Conditions &conditions) const
{
    return materialsummaries::statement(m_summary.sums, conditions.contract.id, conditions.start,
                                        conditions.end, CheckBox1->isChecked());
}

ResultSet MaterialSummaryWindow::worked(ResultSet rows, const Conditions &) const
{
    materialsummaries::shape(m_summary.sums, rows);
    // The rows are copied in statement order before the banded sort, so handResult prints that
    // order while the grid shows the sorted one.
    m_statementOrder = rows;
    // The grid of the rented material lists the largest issues first; its printout keeps
    // the statement's order.
    if (m_summary.banded) {
        const int fl = rows.columnIndex(QStringLiteral("fl"));
        // Stable and descending by issued pieces, so rows with equal fl keep their statement
        // order; fl values 5, 9, 5 become 9, 5, 5, with the two 5s in their original order.
        std::stable_sort(rows.rows.begin(), rows.rows.end(),
                         [fl](const QVariantList &a, const QVariantList &b) {
                             return rentvalues::decimalOf(a[fl], PiecesScale) >
                                    rentvalues::decimalOf(b[fl], PiecesScale);
                         });
    }
    return rows;
}

void MaterialSummaryWindow::handResult(Report &report)
{
    // The print source is built from the saved statement-order rows, not from the grid's query,
    // and takes its display settings from the list query through showAsIn.
    QStringList fields;
    for (const ColumnInfo &c : std::as_const(m_statementOrder.columns))
        fields << c.name;
    auto source = std::make_shared<MemoryDataSource>(fields);
    for (const QVariantList &row : std::as_const(m_statementOrder.rows))
        source->appendRow(row);
    showAsIn(*source, ListQuery());
    report.addDataSet(QString::fromUtf8(m_summary.dataSetName), source);
}

void MaterialSummaryWindow::resultShown()
{
    // An empty result gets the row's own message, which names the movements that did not happen.
    if (ListQuery().isEmpty())
        Messages::error(this, QString::fromUtf8(m_summary.emptyMessage));
}
