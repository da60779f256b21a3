/*
 * Shows a warehouse's material in/out ledger over a period, optionally narrowed to one material
 * name. The constructor declares six grid columns and adds the material-name filter. ownCondition
 * refuses a run when that filter is ticked with no name chosen. statement binds one stockledger
 * query, and worked replays its rows through StockLedger to give the rows shown. resultShown keeps
 * the material text and caps the summary column. handResult hands that text and the shown rows to
 * the printed report.
 */
#include "stockledgerwindow.h"

#include "datasetsource.h"
#include "grid.h"
#include "messages.h"
#include "report.h"
#include "stockledger.h"
#include "stockrule.h"
#include "warehouselookup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace
{

// Upper bound for the "摘要" column, applied after the grid has fitted its columns.
constexpr int SummaryWidth = 380; // pixels

} // namespace

TCKcljcmx::TCKcljcmx(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"仓库材料进出流水帐", "统计", "关闭"},
                   {{"_rq", "日期"},
                    {"_djbh", "编号"},
                    {"_zy", "摘要"},
                    GridColumn{"sl_r_sl", "入库数量"}.holding(Figure::Quantity),
                    GridColumn{"sl_c_sl", "出库数量"}.holding(Figure::Quantity),
                    GridColumn{"jc_sl", "结存数量"}.holding(Figure::Quantity)},
                   2004,
                   {.period = Period::Today,
                    .warehouses = Warehouses::CheckedList,
                    .fitColumns = true,
                    .periodAlwaysTicked = true},
                   nullptr, parent)
{
    auto *form = new QFormLayout;
    CheckBox2 = new QCheckBox(QStringLiteral("材料名称"));
    CheckBox2->setChecked(true);
    ComboBox2 = new MaterialList(data, nullptr, MaterialList::Entries::NamesOnly);
    // Unticking disables the list, and statement then leaves the material unset.
    connect(CheckBox2, &QCheckBox::toggled, ComboBox2, &QWidget::setEnabled);
    form->addRow(CheckBox2, ComboBox2);
    // Index 1 places the material row second in the filter bar.
    filterBar()->insertLayout(1, form);

    QLDBGrid1->SetFooterRowCount(0);
    // Band spans 1+1+1+3 add up to the six declared columns: "库存信息" covers the three quantity
    // columns.
    QLDBGrid1->SetBands({{QStringLiteral("日期"), 1},
                         {QStringLiteral("出入(库)"), 1},
                         {QStringLiteral("摘要"), 1},
                         {QStringLiteral("库存信息"), 3}});
    RunButton->setDefault(true);
    resize(900, 560);
}

std::optional<QString> TCKcljcmx::ownCondition()
{
    // A currentIndex of -1 means no name is picked; nullopt stops the run, and the empty string
    // lets it go on.
    if (CheckBox2->isChecked() && ComboBox2->currentIndex() < 0) {
        Messages::error(this, QStringLiteral("对不起，你没有选择要统计的材料名称！"));
        ComboBox2->setFocus();
        return std::nullopt;
    }
    return QString();
}

BoundStatement TCKcljcmx::statement(const Conditions &conditions) const
{
    // The warehouse and material start unset and are filled only when the conditions narrow them.
    stockledger::Filter filter{{}, {}, conditions.start, conditions.end};
    if (!conditions.everyWarehouse)
        filter.warehouse = conditions.warehouse;
    if (CheckBox2->isChecked())
        filter.material = ComboBox2->selectedId();
    return stockledger::statement(filter);
}

ResultSet TCKcljcmx::worked(ResultSet rows, const Conditions &conditions) const
{
    // The ledger starts at the period's first day and takes every row of the statement; its table
    // replaces the raw rows as the result.
    StockLedger ledger(conditions.start);
    ledger.add(rows);
    return ledger.table();
}

void TCKcljcmx::resultShown()
{
    // Taken when the rows are shown, so a later print carries the name of this run even if the
    // list has changed since.
    m_materialText = ComboBox2->currentText();
    // The summary no more than leaves the quantities in sight: a compensation's summary names
    // a whole project.
    TQLColumn *summary = QLDBGrid1->Columns()[2];
    // std::min only narrows: a fitted width of 600 becomes 380, while a width of 200 stays 200.
    summary->SetWidth(std::min(summary->Width(), SummaryWidth));
}

void TCKcljcmx::handResult(Report &report)
{
    // The material text is printed under the variable "单据类型".
    report.setVariable(QStringLiteral("单据类型"), m_materialText);
    report.addDataSet(QStringLiteral("仓库材料进出流水帐"), reportSourceOf(ListQuery()));
}
