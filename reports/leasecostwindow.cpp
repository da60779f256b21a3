/*
 * The lease-cost summary window. The user picks contracts and a settlement date. `build` computes
 * one `leasecost` row per contract under a progress popup, adds their materials, and lays out a
 * cross-tab of contract particulars, a quantity and a price column per material name, the month's
 * charges, and the receipts and amounts owed. It then fills one row per contract, keyed by
 * contract number. The constructor lays out an empty table from the priced names, so the columns
 * show before any run. Contracts whose rows are refused are reported together after the table is
 * built.
 */
#include "leasecostwindow.h"

#include "arrearssummary.h"
#include "clock.h"
#include "contractpickers.h"
#include "datasetsource.h"
#include "datebox.h"
#include "gbk.h"
#include "grid.h"
#include "htzfjs.h"
#include "leasecost.h"
#include "memtable.h"
#include "messages.h"
#include "popups.h"
#include "printedtemplates.h"
#include "report.h"
#include "tdata.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{

// Width given to each quantity and price column.
constexpr int MaterialWidth = 45;
// The prefixes keep the two material families apart: a material "X" gives the fields "sX" and
// "bX".
const QString QuantityPrefix = QStringLiteral("s");
const QString PricePrefix = QStringLiteral("b");

// The contract's particulars, at their sizes in GBK bytes.
struct TextColumn {
    const char *field;
    const char *caption;
    int size;
    int width; // pixels
    // A member pointer lets `fill` read each particular from a row without naming it.
    QString leasecost::Row::*value;
};
const TextColumn textColumns[] = {
    {"dwmc", "单位名称", 60, 150, &leasecost::Row::dwmc},
    {"htbh", "合同编号", 30, 100, &leasecost::Row::htbh},
    {"zlqx", "租赁期限", 40, 130, &leasecost::Row::zlqx},
    {"lxdh", "联系电话", 30, 100, &leasecost::Row::lxdh},
};

struct AmountColumn {
    const char *field;
    const char *caption;
    // Chooses a Sum footer or no footer for the column.
    bool summed;
    Decimal leasecost::Row::*value;
};
const AmountColumn monthColumns[] = {
    {"yf", "运费", true, &leasecost::Row::yf},
    {"zxf", "装卸费", true, &leasecost::Row::zxf},
    {"cf", "杂费", true, &leasecost::Row::cf},
    {"byzf", "租费", true, &leasecost::Row::byzf},
    {"byhj", "本月合计", true, &leasecost::Row::byhj},
};
const AmountColumn feeColumns[] = {
    {"sslj", "实收累计", true, &leasecost::Row::sslj},
    {"yszf", "应收租费", true, &leasecost::Row::yszf},
    {"byss", "本月实收", true, &leasecost::Row::byss},
};

void addAmounts(CrossTab &table, const AmountColumn *first, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString field = QLatin1String(first[i].field);
        table.addColumn(field, QString::fromUtf8(first[i].caption), Figure::Money);
        table.setFooter(field, first[i].summed ? CrossTab::Footer::Sum : CrossTab::Footer::None);
    }
}

// Bands: the particulars, the quantities and the prices by name, the month's charges, the
// receipts and what is owed.
void layOut(CrossTab &table, const QStringList &names)
{
    // Rows are split by bill, and `fill` puts the contract number in the bill slot.
    table.clear(true);
    table.keyByText();
    for (const TextColumn &c : textColumns)
        table.addTextColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width);
    QList<CrossTab::Heading> headings;
    for (const QString &name : names)
        headings.append({name, name});
    for (const auto &[prefix, figure] :
         {std::pair{QuantityPrefix, Figure::Quantity}, std::pair{PricePrefix, Figure::Price}}) {
        // Each family gets a column per name, with no footer.
        table.addFamily(prefix, headings, figure, MaterialWidth);
        for (const QString &name : names)
            table.setFooter(prefix + name, CrossTab::Footer::None);
    }
    addAmounts(table, monthColumns, int(std::size(monthColumns)));
    addAmounts(table, feeColumns, int(std::size(feeColumns)));
    const int materials = int(names.size());
    // The band widths follow the order the columns were added. For example, three names give bands
    // of 4, 3, 3, 5 and 3 over 18 columns.
    table.setBands({{QStringLiteral("合同资料"), int(std::size(textColumns))},
                    {QStringLiteral("数量"), materials},
                    {QStringLiteral("租金"), materials},
                    {QStringLiteral("本月租费"), int(std::size(monthColumns))},
                    {QStringLiteral("费用"), int(std::size(feeColumns))}});
}

void fill(CrossTab &table, const leasecost::Row &r)
{
    // Rows are keyed by the contract number, which no two contracts share.
    for (const TextColumn &c : textColumns)
        table.setText({}, r.htbh, QLatin1String(c.field), gbk::truncateToBytes(r.*c.value, c.size));
    for (auto it = r.quantities.cbegin(); it != r.quantities.cend(); ++it)
        table.add({}, r.htbh, QuantityPrefix + it.key(), it.value());
    for (auto it = r.prices.cbegin(); it != r.prices.cend(); ++it)
        table.add({}, r.htbh, PricePrefix + it.key(), it.value());
    for (const AmountColumn &c : monthColumns)
        table.add({}, r.htbh, QLatin1String(c.field), r.*c.value);
    for (const AmountColumn &c : feeColumns)
        table.add({}, r.htbh, QLatin1String(c.field), r.*c.value);
}

} // namespace

TFormZlfytjb::TFormZlfytjb(Tdata &data, QStringList &selectedContracts, QWidget *parent)
    : CrossTabWindow(data, QStringLiteral("租赁费用统计表"),
                     {.period = ReportWindow::Period::NoPeriod,
                      .contracts = ReportWindow::Contracts::NoContract,
                      .reportName = "dzd_rept",
                      .designButton = false,
                      .runCaption = "汇总",
                      .templateNumber = printedtemplates::LeaseCost,
                      .ownProgress = true,
                      .bills = leasecost::figuresRead()},
                     parent),
      m_selected(selectedContracts)
{
    auto *form = new QFormLayout;
    auto *contracts = new QHBoxLayout;
    cxButtonEdit1 = new QLineEdit;
    cxButtonEdit1->setReadOnly(true);
    btnContracts = new QToolButton;
    btnContracts->setText(QStringLiteral("..."));
    contracts->addWidget(cxButtonEdit1);
    contracts->addWidget(btnContracts);
    form->addRow(QStringLiteral("指定合同"), contracts);
    cxDateEdit1 = datebox::create(Clock::today());
    form->addRow(QStringLiteral("结算日期"), cxDateEdit1);
    filterBar()->addLayout(form);
    filterBar()->addStretch();
    connect(btnContracts, &QToolButton::clicked, this, &TFormZlfytjb::ChooseContracts);
    RunButton->setDefault(true);
    // The material columns keep their narrow width however many there are.
    TQLDBGridOptionsEx options = Grid1DB->OptionsEx();
    // Auto width is off, and the four particulars stay fixed while the material columns scroll.
    options.setFlag(dgAutoWidth, false);
    Grid1DB->SetOptionsEx(options);
    Grid1DB->SetFixedCols(int(std::size(textColumns)));
    // A throwaway table gives the grid its columns before the first run.
    CrossTab empty;
    layOut(empty, leasecost::pricedNames(data.RADO()));
    showTable(empty);
    resize(1100, 560);
}

void TFormZlfytjb::ChooseContracts()
{
    TFormMultiHtzl picker(m_data, m_selected, this);
    // A cancelled picker, or an empty selection, clears the box, which then makes `refused` block
    // the run.
    const bool picked = ModalRun::exec(picker) == TFormMultiHtzl::Picked && !m_selected.isEmpty();
    // The box shows only the first chosen contract number.
    cxButtonEdit1->setText(picked ? m_selected.first() : QString());
}

ReportConditions TFormZlfytjb::conditions() const
{
    // Only the end date matters; the contracts come from the selection, not from the conditions.
    ReportConditions c;
    c.end = cxDateEdit1->date();
    return c;
}

bool TFormZlfytjb::refused(const ReportConditions &)
{
    // A run is refused while no contract is shown as chosen.
    return cxButtonEdit1->text().isEmpty();
}

bool TFormZlfytjb::build(CrossTab &table, const ReportConditions &conditions)
{
    RemoteConnection &connection = m_data.RADO();
    const QList<arrearstable::Contract> contracts = arrearstable::contracts(connection, m_selected);
    // When none of the selected contracts is found, `build` reports nothing to show.
    if (contracts.isEmpty())
        return false;
    QList<leasecost::Row> rows;
    QStringList refusals;
    {
        THtzfjs ledger(connection, m_data.companySettings().RaiseStartRule);
        // Receipts are fetched once for all contracts up to the end date and looked up by contract
        // number.
        const auto receipts = arrearssummary::storedReceiptsByContract(
            connection, arrearstable::numbersOf(contracts), conditions.end);
        const int total = int(contracts.size());
        ProgressRun progress(this, ProgressRun::statusText(0, total));
        // A cancelled popup ends the loop, and the rows built so far are still laid out and shown.
        for (int i = 0; i < total && progress.next(i + 1, total); ++i) {
            QString refusal;
            if (const auto row = leasecost::row(ledger, contracts[i], conditions.end,
                                                receipts.value(contracts[i].ht_bh), &refusal))
                rows.append(*row);
            else
                refusals.append(refusal);
        }
    }
    leasecost::addMaterials(connection, rows, conditions.end);
    // Priced names come first, then any names the rows use beyond them, so every material in a row
    // gets its columns.
    QStringList names = leasecost::pricedNames(connection);
    names += leasecost::namesBeyond(rows, names);
    layOut(table, names);
    for (const leasecost::Row &r : rows)
        fill(table, r);
    // The refusals are shown together, one per line, after the table is complete. The run still
    // counts as built.
    if (!refusals.isEmpty())
        Messages::error(this, refusals.join(u'\n'));
    return true;
}

void TFormZlfytjb::handReport(Report &report, const ReportConditions &shown)
{
    // The printout's date comes from the run on show, not from the date box's current value.
    report.setVariable(QStringLiteral("结算日期"), shown.end);
    report.addDataSet(QStringLiteral("租赁费用统计表"), reportSourceOf(MemData()));
}
