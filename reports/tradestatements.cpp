/*
 * Shows a crosstab statement of one contract or one customer over a period. The constructor adds a
 * read-only customer code and a picker button above the contract form. Choosing a contract loads
 * its customer, and choosing a customer clears the contract. refused lets a run go on only with
 * one of the two set. build fills the table through tradestatements::build and records which
 * customer the rows belong to. addVariables prints that customer with the shown contract and
 * period.
 */
#include "tradestatements.h"

#include "customerpicker.h"
#include "gridprinter.h"
#include "messages.h"
#include "popups.h"
#include "rentvalues.h"
#include "tdata.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TradeStatementWindow::TradeStatementWindow(Tdata &data, const TradeStatement &statement,
                                           QWidget *parent)
    : CrossTabWindow(data, QString::fromUtf8(statement.caption),
                     {.period = ReportWindow::Period::MonthToDate,
                      .contracts = ReportWindow::Contracts::Any,
                      .reportName = "dzd_rept",
                      .designButton = false,
                      .bills = tradestatements::figuresRead(statement)},
                     parent),
      m_statement(statement)
{
    auto *customer = new QHBoxLayout;
    CustomerEdit = new QLineEdit;
    CustomerEdit->setReadOnly(true);
    CustomerButton = new QToolButton;
    CustomerButton->setText(QStringLiteral("..."));
    customer->addWidget(CustomerEdit);
    customer->addWidget(CustomerButton);
    contractForm()->insertRow(0, QStringLiteral("客户编号"), customer);
    // The statement names no project.
    contractForm()->setRowVisible(Contract->Project, false);
    connect(CustomerButton, &QToolButton::clicked, this, &TradeStatementWindow::ChooseCustomer);
    connect(Contract, &ContractChoice::changed, this, &TradeStatementWindow::contractChanged);
    resize(900, 520);
}

void TradeStatementWindow::contractChanged()
{
    // ChooseCustomer clears the contract itself. Without this guard, the change would land here
    // with id 0 and wipe the customer just picked.
    if (m_clearingContract)
        return;
    // A contract brings its customer: its sales and purchases are stored under both keys.
    const PickedContract &c = Contract->contract();
    // A contract id of 0 or less leaves no customer.
    m_customer =
        c.id > 0 ? tradestatements::customerOf(m_data.RADO(), c.id) : tradestatements::Customer{};
    showCustomer();
}

void TradeStatementWindow::ChooseCustomer()
{
    // The picker is created on first use, parented to the window, and reused on later calls.
    if (!m_customerPicker)
        m_customerPicker = new TFormKhDialog(m_data, this);
    // Only a pick with a positive customer id counts; a cancel or a zero id clears the customer.
    if (ModalRun::exec(*m_customerPicker) == PickerDialog::Picked && m_customerPicker->KhBh > 0)
        m_customer = {m_customerPicker->KhBh, m_customerPicker->Khdm, m_customerPicker->Khqc};
    else
        m_customer = {};
    // A customer's statement is of its bills outside any contract.
    m_clearingContract = true;
    Contract->take({});
    m_clearingContract = false;
    showCustomer();
}

void TradeStatementWindow::showCustomer()
{
    CustomerEdit->setText(m_customer.khdm);
    Contract->Customer->setText(m_customer.khqc);
}

bool TradeStatementWindow::refused(const ReportConditions &conditions)
{
    if (runRefused(this, conditions, false, false))
        return true;
    // A positive contract id or a positive customer id is enough, and build receives both.
    if (conditions.contract.id > 0 || m_customer.khBh > 0)
        return false;
    Messages::error(this, QStringLiteral("对不起，你没有输入合同编号或者客户编号！"));
    return true;
}

bool TradeStatementWindow::build(CrossTab &table, const ReportConditions &conditions)
{
    // An empty result shows the statement's message, but build still returns true, so the table is
    // shown anyway.
    if (!tradestatements::build(m_data.RADO(), m_statement, conditions.contract.id, m_customer.khBh,
                                conditions.start, conditions.end, table, m_materialNames))
        Messages::error(this, QString::fromUtf8(m_statement.emptyMessage));
    // Kept apart from m_customer so that a customer picked after this run does not change the
    // printed name.
    m_shownCustomer = m_customer;
    return true;
}

void TradeStatementWindow::addVariables(TFormF_print &printer, const ReportConditions &shown) const
{
    printer.AddVariable(QStringLiteral("htbh"), shown.contract.htbh);
    printer.AddVariable(QStringLiteral("dwmc"), m_shownCustomer.khqc);
    // The project name is printed only for statements that set printsProject; otherwise an empty
    // string is printed.
    printer.AddVariable(QStringLiteral("gcmc"),
                        m_statement.printsProject ? shown.contract.gcmc : QString());
    printer.AddVariable(QStringLiteral("tjsj"), rentvalues::spanText(shown.start, shown.end));
}
