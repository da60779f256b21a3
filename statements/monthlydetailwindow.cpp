/*
 * Shows a contract's monthly settlement detail. The header picks the contract, the closing date
 * and the cycle length, and the grid shows a WindowTable whose fields are the fixed columns plus
 * one per fee category, loaded once at construction. Run fills the table from MonthlyDetail and
 * keeps the contract, the closing date and the rows it computed. fillReport hands exactly those to
 * a report, so a printout shows the last run even after the boxes change. Print previews only
 * after a Run; Design opens the designer with whatever is kept, rows or none.
 */
#include "monthlydetailwindow.h"

#include "clock.h"
#include "companysettings.h"
#include "datebox.h"
#include "enginereport.h"
#include "grid.h"
#include "messages.h"
#include "operatorerror.h"
#include "printbutton.h"
#include "statementgrid.h"
#include "tdata.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

// The one template that both the preview and the designer open; fillReport binds its rows under
// DataSetName.
constexpr int TemplateNumber = 88831;
const QString DataSetName = QStringLiteral("月租费结算明细");

TableField moneyField(const QString &name)
{
    return {name, FieldType::Money, 0, Figure::Money};
}

// The table's fields: the fixed ones, then a column per category.
QList<TableField> fieldsOf(const QList<DetailCategory> &categories)
{
    // Djssj is a text field, the fixed amounts are Money fields with 0, and the category columns
    // are Decimal fields with 4; all of them print as money.
    QList<TableField> fields{{QStringLiteral("Djssj"), FieldType::Text, 50},
                             moneyField(QStringLiteral("Dzf")),
                             moneyField(QStringLiteral("Dtzzf")),
                             moneyField(QStringLiteral("Ddf")),
                             moneyField(QStringLiteral("Dscf")),
                             moneyField(QStringLiteral("Dyf")),
                             moneyField(QStringLiteral("Dxcf")),
                             moneyField(QStringLiteral("D_tp")),
                             moneyField(QStringLiteral("D_ptf")),
                             moneyField(QStringLiteral("Dhj"))};
    // Category field names come from MonthlyDetail::categoryField, as in bandsOf and fillReport,
    // so the table's fields, the grid's columns and the report's fee columns match one for one and
    // in the same order.
    for (const DetailCategory &c : categories)
        fields.append(
            {MonthlyDetail::categoryField(c.zflb_bh), FieldType::Decimal, 4, Figure::Money});
    return fields;
}

// The bands and their columns, the category columns in "杂费" after "运费".
QList<GridBand> bandsOf(const QList<DetailCategory> &categories)
{
    GridBand sundry{QStringLiteral("杂费"),
                    {{QStringLiteral("Ddf"), QStringLiteral("袋费")},
                     {QStringLiteral("Dscf"), QStringLiteral("上车费")},
                     {QStringLiteral("Dxcf"), QStringLiteral("卸车费")},
                     {QStringLiteral("Dyf"), QStringLiteral("运费")}}};
    for (const DetailCategory &c : categories)
        sundry.columns.append({MonthlyDetail::categoryField(c.zflb_bh), c.zflb});
    return {{QStringLiteral("期限"), {{QStringLiteral("Djssj"), QStringLiteral("结算日期")}}},
            {QStringLiteral("租金"),
             {{QStringLiteral("Dzf"), QStringLiteral("租费")},
              {QStringLiteral("Dtzzf"), QStringLiteral("递增租费")}}},
            sundry,
            {QStringLiteral("其它"),
             {{QStringLiteral("D_tp"), QStringLiteral("丢赔费")},
              {QStringLiteral("D_ptf"), QStringLiteral("应扣报停费")}}},
            {QStringLiteral("期未"), {{QStringLiteral("Dhj"), QStringLiteral("合计")}}}};
}

// The count under the cycles, a sum under every amount, to the fen.
QList<GridFooter> footersOf(const QList<GridBand> &bands)
{
    QList<GridFooter> footers;
    for (const GridBand &band : bands)
        for (const GridColumn &c : band.columns) {
            // Footers are matched by field name, so renaming Djssj in fieldsOf or bandsOf but not
            // here would give the date column a sum footer.
            if (c.field == QStringLiteral("Djssj"))
                footers.append({c.field, QString(), QStringLiteral("期数：")});
            else
                footers.append({c.field, c.field});
        }
    return footers;
}

} // namespace

// m_categories is declared before m_table and m_detail, so it is loaded before the table's fields
// are built from it.
TFormyZfjsmx::TFormyZfjsmx(Tdata &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_categories(MonthlyDetail::loadCategories(data.RADO())),
      m_table(std::make_unique<WindowTable>(fieldsOf(m_categories))),
      m_detail(data.RADO(), data.companySettings().RaiseStartRule)
{
    setWindowTitle(QStringLiteral("月租费结算明细"));
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *contract = new QFormLayout;
    Contract = new ContractChoice(data, this, contract, QStringLiteral("单位名称："),
                                  QStringLiteral("工程名称："));
    connect(Contract, &ContractChoice::changed, this, &TFormyZfjsmx::contractChanged);
    head->addLayout(contract);
    head->addStretch();
    auto *closing = new QFormLayout;
    ClosingDate = datebox::create(Clock::today());
    closing->addRow(QStringLiteral("结帐日期"), ClosingDate);
    Cycle = new QSpinBox;
    // Negative and zero cycles can be entered; Run asks MonthlyDetail::refusal which ones to
    // refuse before calculating.
    Cycle->setRange(-999, 999);
    Cycle->setValue(1);
    auto *cycleRow = new QHBoxLayout;
    cycleRow->addWidget(Cycle);
    cycleRow->addWidget(new QLabel(QStringLiteral("月")));
    closing->addRow(QStringLiteral("结算周期"), cycleRow);
    head->addLayout(closing);
    layout->addLayout(head);

    m_table->open();
    const QList<GridBand> bands = bandsOf(m_categories);
    Grid = statementGrid(*m_table, bands, footersOf(bands), true);
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    RunButton = new QPushButton(QStringLiteral("统计"));
    RunButton->setDefault(true);
    // printButton is given Design as its callback, while the click itself is connected to Print.
    PrintButton = printButton(data, this, [this] { Design(); });
    CloseButton = new QPushButton(QStringLiteral("关闭"));
    connect(RunButton, &QPushButton::clicked, this, &TFormyZfjsmx::Run);
    connect(PrintButton, &QPushButton::clicked, this, &TFormyZfjsmx::Print);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton *b : {RunButton, PrintButton, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(1000, 560);
}

TFormyZfjsmx::~TFormyZfjsmx() = default;

// Loading the contract here gives the cycle box that contract's months; Run loads the contract
// again, so the calculation does not depend on this slot having run.
void TFormyZfjsmx::contractChanged()
{
    // A contract the ledger cannot load leaves the cycle as it was.
    if (const std::optional<int> months = m_detail.LoadContract(Contract->contract().id))
        Cycle->setValue(*months);
}

void TFormyZfjsmx::Run()
{
    if (!Contract->takeTyped())
        return;
    if (Contract->contract().id <= 0) {
        Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
        return;
    }
    // The table is emptied, and the contract and closing date are kept, before the cycle is
    // checked. A refused cycle therefore leaves an empty grid and a kept state that Print previews
    // with no rows.
    m_table->reopen();
    m_calculated = true;
    m_rows.clear();
    m_contract = Contract->contract();
    m_closing = datebox::day(ClosingDate);
    if (const std::optional<QString> refused = MonthlyDetail::refusal(Cycle->value())) {
        Messages::error(this, *refused);
        return;
    }
    // The grid follows the table again however the calculation ends.
    ControlsOff off(*m_table);
    try {
        m_detail.LoadContract(m_contract.id);
        m_rows = m_detail.Calculate(Cycle->value(), m_closing, m_categories);
    } catch (const OperatorError &refused) {
        // What the ledger refuses (a contract without a settlement cycle, a figure it cannot
        // read, the server's silence) is the window's own word, in its own box; no row is shown.
        m_rows.clear();
        Messages::error(this, refused.message());
        return;
    }
    // The grid gets the same resultTable that fillReport builds from m_rows, so what is shown and
    // what is printed agree.
    copyRows(MonthlyDetail::resultTable(m_rows, m_categories), *m_table);
}

void TFormyZfjsmx::fillReport(StatementReport &report) const
{
    report.clearReport();
    report.setVariable(QStringLiteral("单位名称"), m_contract.khqc);
    report.setVariable(QStringLiteral("工程名称"), m_contract.gcmc);
    report.setVariable(QStringLiteral("合同编号"), m_contract.htbh);
    report.setVariable(QStringLiteral("合同类型"), m_contract.htlx);
    report.setVariable(QStringLiteral("结算日期"), m_closing);
    QList<std::pair<QString, QString>> fees;
    for (const DetailCategory &c : m_categories)
        fees.append({MonthlyDetail::categoryField(c.zflb_bh), c.zflb});
    // Each pair is a category's field name and its caption, in the categories' order, for the
    // template's fee columns.
    report.setFeeColumns(fees);
    report.addDataSet(DataSetName, MonthlyDetail::resultTable(m_rows, m_categories));
}

void TFormyZfjsmx::preview(StatementReport &report) const
{
    // Before the first Run nothing is kept and no preview opens; design makes no such check.
    if (!m_calculated)
        return;
    fillReport(report);
    report.previewReport(TemplateNumber);
}

void TFormyZfjsmx::design(StatementReport &report) const
{
    fillReport(report);
    report.designReport(TemplateNumber);
}

void TFormyZfjsmx::Print()
{
    // Each click makes a fresh EngineReport on the shared report service, parented to the window
    // and with no shown table, so the engine's own figure formats apply.
    EngineReport report(m_data.reports(), this);
    preview(report);
}

void TFormyZfjsmx::Design()
{
    EngineReport report(m_data.reports(), this);
    design(report);
}
