/*
 * Two cross-tab report windows over material movements. AssetLedgerWindow is set up by an
 * AssetLedger: its material columns are read once in the constructor, layOut rebuilds the contract
 * columns and the material family, and build fills the table through assetledgers::build.
 * TFormYwfshzb keeps a rented and a stored material list, lays them out as two column families
 * under three bands, and fills them with buildBusinessSummary. Both windows show an empty,
 * laid-out table when constructed, before any build.
 */
#include "assetledgers.h"

#include "grid.h"
#include "gridprinter.h"
#include "messages.h"
#include "rentvalues.h"
#include "tdata.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace
{

// Fixed widths for the ledger's material columns and the summary's stored columns; the summary's
// rented columns take the family default.
constexpr int MaterialColumnWidth = 44;
constexpr int StoredColumnWidth = 50;

} // namespace

AssetLedgerWindow::AssetLedgerWindow(Tdata &data, const AssetLedger &ledger, QWidget *parent)
    : CrossTabWindow(data, QString::fromUtf8(ledger.caption),
                     {.period = ReportWindow::Period::WholeMonth,
                      .contracts = ReportWindow::Contracts::NoContract,
                      .reportName = "ywfsmxb_rept",
                      .designButton = false,
                      .bills = assetledgers::figuresRead(ledger)},
                     parent),
      m_ledger(ledger), m_materials(assetledgers::materials(data.RADO(), ledger.columnLines))
{
    cxCheckBox1 = new QCheckBox(QStringLiteral("列宽自适应"));
    filterBar()->addWidget(cxCheckBox1);
    filterBar()->addStretch();
    // Flips only dgAutoWidth and keeps the grid's other options. It runs once with false, so
    // columns start at their set widths, then follows the check box.
    const auto fitColumns = [this](bool on) {
        TQLDBGridOptionsEx options = Grid1DB->OptionsEx();
        options.setFlag(dgAutoWidth, on);
        Grid1DB->SetOptionsEx(options);
    };
    fitColumns(false);
    connect(cxCheckBox1, &QCheckBox::toggled, this, fitColumns);
    // An empty table laid out with the real columns gives the grid its headings before the first
    // build.
    CrossTab empty;
    layOut(empty);
    showTable(empty);
    resize(1000, 560);
}

void AssetLedgerWindow::layOut(CrossTab &table) const
{
    table.clear(true);
    table.keyByText();
    // A ledger with siteColumns also shows gcmc and lxr.
    assetledgers::addContractColumns(table, m_ledger.siteColumns
                                                ? QStringList{"htbh", "dwmc", "gcmc", "lxr"}
                                                : QStringList{"htbh", "dwmc"});
    table.addFamily(QStringLiteral("FFclmc_"), assetledgers::headingsOf(m_materials, true),
                    Figure::Quantity, MaterialColumnWidth);
}

bool AssetLedgerWindow::build(CrossTab &table, const ReportConditions &conditions)
{
    // layOut clears the table first, so every build starts again from the headings alone.
    layOut(table);
    // An empty result is reported to the operator, yet build still answers true.
    if (!assetledgers::build(m_data.RADO(), m_ledger, m_materials, conditions.start, conditions.end,
                             table))
        Messages::error(this, QString::fromUtf8(m_ledger.emptyMessage));
    return true;
}

void AssetLedgerWindow::addVariables(TFormF_print &printer, const ReportConditions &shown) const
{
    // The printed report's tjsj variable carries the shown period as text.
    printer.AddVariable(QStringLiteral("tjsj"), rentvalues::spanText(shown.start, shown.end));
}

TFormYwfshzb::TFormYwfshzb(Tdata &data, QWidget *parent)
    : CrossTabWindow(data, QStringLiteral("业务发生汇总表"),
                     {.period = ReportWindow::Period::NoPeriod,
                      .contracts = ReportWindow::Contracts::NoContract,
                      .reportName = "ywfshzb_rept",
                      .designButton = false,
                      .bills = assetledgers::businessSummaryFiguresRead()},
                     parent),
      m_rented(assetledgers::materials(data.RADO(), {"fldmxz"})),
      m_stored(assetledgers::materials(data.RADO(), {"zcdmxz"}))
{
    filterBar()->addWidget(new QLabel(QStringLiteral("注：本统计仅针对出租合同")));
    filterBar()->addStretch();
    CrossTab empty;
    layOut(empty);
    showTable(empty);
    resize(1000, 560);
}

void TFormYwfshzb::layOut(CrossTab &table) const
{
    table.clear(true);
    table.keyByText();
    assetledgers::addContractColumns(table, {"htbh", "dwmc", "gcmc"});
    table.addFamily(QStringLiteral("FFsl_clmc_"), assetledgers::headingsOf(m_rented, false),
                    Figure::Quantity);
    table.addFamily(QStringLiteral("FFzc_clmc_"), assetledgers::headingsOf(m_stored, false),
                    Figure::Quantity, StoredColumnWidth);
    // Band spans follow the three contract columns added above and the sizes of the two material
    // lists.
    table.setBands({{QStringLiteral("客户"), 3},
                    {QStringLiteral("在租"), int(m_rented.size())},
                    {QStringLiteral("暂存"), int(m_stored.size())}});
}

// Conditions are ignored, since this window has neither a period nor a contract choice.
bool TFormYwfshzb::build(CrossTab &table, const ReportConditions &)
{
    layOut(table);
    assetledgers::buildBusinessSummary(m_data.RADO(), m_rented, m_stored, table);
    return true;
}

// The summary passes no variables to the printed report.
void TFormYwfshzb::addVariables(TFormF_print &, const ReportConditions &) const {}
