/*
 * Lists a contract's penalty details up to a settlement date. RunClick checks the contract, asks
 * penaltydetail::rows for the rows and fills the in-memory table m_rows, which the read-only grid
 * shows with a summed footer. Print and design both build a new report with the contract
 * variables, the date of the last successful run and the rows, then preview or design the Penalty
 * template. m_settled, not the date box, carries the date printed, so the report matches the rows
 * shown.
 */
#include "penaltywindow.h"

#include "clock.h"
#include "datasetsource.h"
#include "datebox.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "messages.h"
#include "penaltydetail.h"
#include "printbutton.h"
#include "printedtemplates.h"
#include "tdata.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Each entry gives a field type, a size (0 for non-text types) and a grid column. The same list
// makes the table's fields and the grid's columns, so the values appended in RunClick must follow
// this order: szlx, Fjssj, zf, Fwysj, ts, bfb, fy.
const QList<TableColumn> penaltyColumns = {
    {FieldType::Text, 30, GridColumn::sized("szlx", "收支类型", 80)},
    {FieldType::Text, 50, GridColumn::sized("Fjssj", "租费结算日期", 170)},
    {FieldType::Money,
     0,
     {.field = "zf", .caption = "违约租费", .width = 100, .kind = Figure::Money}},
    {FieldType::Text, 50, GridColumn::sized("Fwysj", "违约日期", 150)},
    {FieldType::Integer, 0, GridColumn::sized("ts", "违约天数", 70).holding(Figure::Days)},
    {FieldType::Decimal, 7, GridColumn::sized("bfb", "天违约金", 80).holding(Figure::Price)},
    {FieldType::Money,
     0,
     {.field = "fy",
      .caption = "应计违约金",
      .footer = GridColumn::Footer::Sum,
      .width = 100,
      .kind = Figure::Money}},
};

} // namespace

TFormWyj::TFormWyj(Tdata &data, QWidget *parent) : QWidget(parent), m_data(data)
{
    setWindowTitle(QStringLiteral("违约金明细"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Contract = new ContractChoice(m_data, this, form, QStringLiteral("单位名称："),
                                  QStringLiteral("工程名称："));
    // The settlement date starts at today.
    DateJsrq = datebox::create(Clock::today());
    form->addRow(QStringLiteral("结算日期"), DateJsrq);
    layout->addLayout(form);

    addTableFields(m_rows, penaltyColumns);
    m_rows.open();
    Grid = new TQLDBGrid;
    Grid->SetDataSet(&m_rows);
    addTableColumns(*Grid, penaltyColumns);
    Grid->SetFooterRowCount(1);
    Grid->SetReadOnly(true);
    // The operator may group the rows by "收支类型", each group with its own net.
    Grid->SetOptionsEx(Grid->OptionsEx() | dgGroupByColumn);
    // Only fy is summed per group.
    Grid->SetGroupSums({{QStringLiteral("fy"), QString()}});
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnRun = new QPushButton(QStringLiteral("统计"));
    btnRun->setDefault(true);
    btnPrint = printButton(m_data, this, [this] { DesignClick(); });
    btnClose = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *b : {btnRun, btnPrint, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnRun, &QPushButton::clicked, this, &TFormWyj::RunClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFormWyj::PrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFormWyj::RunClick()
{
    // Without a picked contract (id 0 or less) the error is shown and the table keeps its previous
    // rows.
    if (Contract->contract().id <= 0)
        return Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
    const QDate settlement = DateJsrq->date();
    // The table is emptied before the query runs, so a refusal or failure leaves no old rows
    // showing.
    m_rows.emptyTable();
    try {
        QString refusal;
        const auto rows =
            penaltydetail::rows(m_data.RADO(), m_data.companySettings().RaiseStartRule,
                                Contract->contract().id, settlement, &refusal);
        // When no rows come back, the refusal text is shown and m_settled keeps the date of the
        // earlier run.
        if (!rows)
            return Messages::error(this, refusal);
        // Set only once rows come back, so printing never pairs old rows with a new date.
        m_settled = settlement;
        for (const penaltydetail::Row &r : *rows)
            m_rows.appendRecord({r.szlx, r.fjssj, QVariant::fromValue(r.zf), r.fwysj, r.ts,
                                 QVariant::fromValue(r.bfb), QVariant::fromValue(r.fy)});
    } catch (const std::exception &e) {
        // Rows appended before the exception stay in the table.
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    if (!m_rows.isEmpty())
        m_rows.first();
    // The footer sum of fy is recomputed after the table changes.
    Grid->RecalcFooters();
}

void TFormWyj::handReport()
{
    // A fresh report is made for each print or design, so variables from an earlier print do not
    // carry over.
    Report &r = m_data.NewReport();
    const PickedContract &c = Contract->contract();
    setContractVariables(r, c);
    r.setVariable(QStringLiteral("结算日期"), m_settled);
    r.addDataSet(QStringLiteral("违约金明细"), reportSourceOf(m_rows));
}

void TFormWyj::PrintClick()
{
    handReport();
    m_data.PreviewReport(printedtemplates::Penalty, this);
}

void TFormWyj::DesignClick()
{
    handReport();
    m_data.DesignReport(printedtemplates::Penalty, this);
}
