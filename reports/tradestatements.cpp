#include "tradestatements.h"

#include "customerpicker.h"
#include "gridprinter.h"
#include "messages.h"
#include "popups.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "reportrows.h"
#include "tdata.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

const QList<TradeStatement> &tradeStatements()
{
    static const QList<TradeStatement> statements = {
        {"TFormGmrkddzd", "材料购买对帐单", "gmrkd", "gmrkdmxz",
         "对不起，你输入的合同编号在指定时间内，没有发生过购买入库业务！", false},
        {"TFormCsddzd", "材料出售对帐单", "csdzz", "csdmxz",
         "对不起，你输入的合同编号在指定时间内，没有发生过出售业务！", true},
    };
    return statements;
}

namespace tradestatements
{

Customer customerOf(RemoteConnection &rado, int htBh)
{
    const ResultSet r = rado.query(QStringLiteral("select khda.kh_bh,khda.khdm,khda.khqc from "
                                                  "htkzb,khda where htkzb.khdabh=khda.kh_bh and "
                                                  "htkzb.ht_bh=:ht_bh"),
                                   {{QStringLiteral("ht_bh"), htBh}});
    if (r.rows.isEmpty())
        return {};
    return {rentvalues::intOf(r.value(0, QStringLiteral("kh_bh"))),
            rentvalues::textOf(r.value(0, QStringLiteral("khdm"))),
            rentvalues::textOf(r.value(0, QStringLiteral("khqc")))};
}

bool build(RemoteConnection &rado, const TradeStatement &statement, int htBh, int khBh, QDate start,
           QDate end, CrossTab &table, QStringList &materialNames)
{
    // Both keys are compared: a customer's bills outside any contract hold contract key 0.
    const QString bills =
        QStringLiteral("(select rq,dj_bh from %1 where ht_bh=:ht_bh and kh_bh=:kh_bh and "
                       "rq between :kss and :jssj) z")
            .arg(QLatin1String(statement.headerTable));
    const QString joined = QStringLiteral("from %1 m,%2,clbz,clmc where z.dj_bh=m.dj_bh and "
                                          "m.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh ")
                               .arg(QLatin1String(statement.lineTable), bills);
    const SqlParams params{{QStringLiteral("ht_bh"), htBh},
                           {QStringLiteral("kh_bh"), khBh},
                           {QStringLiteral("kss"), start},
                           {QStringLiteral("jssj"), end}};
    table.clear(false);
    materialNames.clear();
    const ResultSet materials =
        rado.query(QStringLiteral("select ltrim(rtrim(clmc.clmc)) as clmc ") + joined +
                       QStringLiteral("group by clmc.clmc,clmc.jsdw order by clmc.clmc"),
                   params);
    if (materials.rows.isEmpty())
        return false;
    QList<CrossTab::Heading> headings;
    for (int r = 0; r < materials.rows.size(); ++r) {
        materialNames << rentvalues::textOf(materials.value(r, QStringLiteral("clmc")));
        headings.append({QString::number(r), materialNames.last()});
    }
    table.addKeyColumns(QString());
    table.addFamily(QStringLiteral("FFclmc_"), headings);

    // Pieces summed per factor here, multiplied exactly afterwards.
    ResultSet values = rado.query(
        QStringLiteral("select z.rq,ltrim(rtrim(clmc.clmc)) as clmc,clbz.cs,"
                       "sum(coalesce(m.sl,0)) as sl ") +
            joined +
            QStringLiteral("group by z.rq,clmc.clmc,clbz.cs order by z.rq,clmc.clmc,clbz.cs"),
        params);
    reportrows::sumByFactor(values, QStringLiteral("sl"), QStringLiteral("cs"));
    for (int r = 0; r < values.rows.size(); ++r) {
        // Two columns of one name (two units): the quantities go to the first.
        const int column =
            int(materialNames.indexOf(rentvalues::textOf(values.value(r, QStringLiteral("clmc")))));
        if (column >= 0)
            table.add(rentvalues::dateOf(values.value(r, QStringLiteral("rq"))), QString(),
                      QStringLiteral("FFclmc_") + QString::number(column),
                      rentvalues::decimalOf(values.value(r, QStringLiteral("sl")), 4));
    }
    return true;
}

} // namespace tradestatements

TradeStatementWindow::TradeStatementWindow(Tdata &data, const TradeStatement &statement,
                                           QWidget *parent)
    : CrossTabWindow(
          data, QString::fromUtf8(statement.caption),
          {ReportWindow::Period::MonthToDate, ReportWindow::Contracts::Any, "dzd_rept", false},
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
    if (m_clearingContract)
        return;
    // A contract brings its customer: its sales and purchases are stored under both keys.
    const PickedContract &c = Contract->contract();
    m_customer =
        c.id > 0 ? tradestatements::customerOf(m_data.RADO(), c.id) : tradestatements::Customer{};
    showCustomer();
}

void TradeStatementWindow::ChooseCustomer()
{
    if (!m_customerPicker)
        m_customerPicker = new TFormKhDialog(m_data, this);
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
    if (conditions.contract.id > 0 || m_customer.khBh > 0)
        return false;
    Messages::error(this, QStringLiteral("对不起，你没有输入合同编号或者客户编号！"));
    return true;
}

bool TradeStatementWindow::build(CrossTab &table, const ReportConditions &conditions)
{
    if (!tradestatements::build(m_data.RADO(), m_statement, conditions.contract.id, m_customer.khBh,
                                conditions.start, conditions.end, table, m_materialNames))
        Messages::error(this, QString::fromUtf8(m_statement.emptyMessage));
    m_shownCustomer = m_customer;
    return true;
}

void TradeStatementWindow::addVariables(TFormF_print &printer, const ReportConditions &shown) const
{
    printer.AddVariable(QStringLiteral("htbh"), shown.contract.htbh);
    printer.AddVariable(QStringLiteral("dwmc"), m_shownCustomer.khqc);
    printer.AddVariable(QStringLiteral("gcmc"),
                        m_statement.printsProject ? shown.contract.gcmc : QString());
    printer.AddVariable(QStringLiteral("tjsj"), rentvalues::shortSpanText(shown.start, shown.end));
}
