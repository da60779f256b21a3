/*
 * Final settlement window for one contract. Picking a contract resets the settlement and shows the
 * options stored for it. "结算" settles up to the chosen date with the four check boxes and fills
 * the grid from statement(); "打印" builds a printout from the grid and the contract; "保存结算" stores
 * the settlement and closes the window. m_calculator is shared: ContractPicked points it at the
 * contract, and m_settlement works through it. Print and save are enabled only after a settle
 * succeeds, and are disabled again on a new pick or a failed settle.
 */
#include "finalsettlementwindow.h"

#include "clock.h"
#include "datebox.h"
#include "figureformat.h"
#include "grid.h"
#include "gridprinter.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "rentvalues.h"
#include "savetypes.h"
#include "settlementgrid.h"
#include "tdata.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finalsettlement;

TFormhtzjz::TFormhtzjz(Tdata &data, const TakeoverFeeConfig &takeover, QWidget *parent)
    : QWidget(parent), m_data(data),
      m_calculator(data.RADO(), data.companySettings().RaiseStartRule, takeover),
      m_settlement(data, m_calculator)
{
    setWindowTitle(QStringLiteral("合同总结帐"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Contract = new ContractChoice(m_data, this, form, QStringLiteral("单位名称："),
                                  QStringLiteral("工程名称："));
    DateJsrq = datebox::create(Clock::today());
    form->addRow(QStringLiteral("结帐日期"), DateJsrq);
    layout->addLayout(form);
    auto *checks = new QHBoxLayout;
    CheckStorageValue = new QCheckBox(QStringLiteral("是否算暂存材料价值"));
    CheckMaterialLoss = new QCheckBox(QStringLiteral("是否结算材料赔偿"));
    CheckStorageRent = new QCheckBox(QStringLiteral("是否冲暂存租费"));
    CheckDeposit = new QCheckBox(QStringLiteral("是否冲押金"));
    for (QCheckBox *c : {CheckStorageValue, CheckMaterialLoss, CheckStorageRent, CheckDeposit})
        checks->addWidget(c);
    checks->addStretch();
    layout->addLayout(checks);
    // Default Options are shown until a contract is picked.
    showOptions({});

    Grid = new TQLDBGrid;
    setUpStatementGrid(*Grid, m_rows);
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSettle = new QPushButton(QStringLiteral("结算"));
    btnSettle->setDefault(true);
    btnPrint = new QPushButton(QStringLiteral("打印"));
    btnSave = new QPushButton(QStringLiteral("保存结算"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *b : {btnSettle, btnPrint, btnSave, btnClose})
        buttons->addWidget(b);
    // Off until a settle succeeds, so nothing unsettled can be printed or saved.
    btnPrint->setEnabled(false);
    btnSave->setEnabled(false);
    layout->addLayout(buttons);
    connect(Contract, &ContractChoice::changed, this, &TFormhtzjz::ContractPicked);
    connect(btnSettle, &QPushButton::clicked, this, &TFormhtzjz::SettleClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFormhtzjz::PrintClick);
    connect(btnSave, &QPushButton::clicked, this, &TFormhtzjz::SaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFormhtzjz::showOptions(const Options &o)
{
    CheckStorageValue->setChecked(o.CountStorageValue);
    CheckMaterialLoss->setChecked(o.SettleMaterialLoss);
    CheckStorageRent->setChecked(o.OffsetStorageRent);
    CheckDeposit->setChecked(o.OffsetDeposit);
}

void TFormhtzjz::ContractPicked()
{
    btnPrint->setEnabled(false);
    btnSave->setEnabled(false);
    // The earlier statement is dropped first, so figures of the previous contract can never be
    // printed or saved for the new one.
    m_settlement.reset();
    Options shown;
    try {
        // Stored options are read only when the calculator accepts the contract; with none stored,
        // or on failure, default options are shown.
        if (m_calculator.pick(Contract->contract().id))
            shown = storedOptions(m_data.RADO(), m_calculator.HtBh()).value_or(Options{});
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    showOptions(shown);
    // The settle date goes back to today on each pick.
    DateJsrq->setDate(Clock::today());
}

void TFormhtzjz::SettleClick()
{
    // An HtBh of 0 or below means no contract has been accepted by the calculator.
    if (m_calculator.HtBh() <= 0)
        return Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
    const Options options{CheckStorageValue->isChecked(), CheckMaterialLoss->isChecked(),
                          CheckStorageRent->isChecked(), CheckDeposit->isChecked()};
    try {
        m_settlement.settle(DateJsrq->date(), options);
    } catch (const std::exception &e) {
        showStatement(); // none: a total shown from other figures would pass for this one
        btnPrint->setEnabled(false);
        btnSave->setEnabled(false);
        return Messages::error(this, QString::fromUtf8(e.what()));
    }
    showStatement();
    btnPrint->setEnabled(true);
    btnSave->setEnabled(true);
}

void TFormhtzjz::showStatement()
{
    // The grid is rebuilt from the statement lines; a line without a unit price dj gets a null
    // cell.
    m_rows.emptyTable();
    for (const finalsettlement::Line &l : statement().lines)
        m_rows.appendRecord(
            {l.sz, l.lb, l.clmc, l.strsl, l.dj ? QVariant::fromValue(*l.dj) : QVariant(),
             QVariant::fromValue(l.jh.toDecimal()), QVariant::fromValue(l.hj.toDecimal())});
    // The first row is made current when there is one, and the footers are recalculated from the
    // new rows.
    if (!m_rows.isEmpty())
        m_rows.first();
    Grid->RecalcFooters();
}

bool TFormhtzjz::PreparePrint(TFormF_print &printer)
{
    // Without a settled contract there is nothing to print, and PrintClick shows no preview.
    if (statement().HtBh <= 0)
        return false;
    const PickedContract &c = Contract->contract();
    printer.SetReportName(QStringLiteral("99999"));
    printer.SetTitle(m_data.companySettings().CompanyName + QStringLiteral("合同总结帐单"));
    printer.AddVariable(QStringLiteral("htbh"), c.htbh);
    printer.AddVariable(QStringLiteral("dwmc"), c.khqc);
    printer.AddVariable(QStringLiteral("gcmc"), c.gcmc);
    printer.AddVariable(QStringLiteral("ht_lx"), c.htlx);
    printer.AddVariable(
        QStringLiteral("fyhj"),
        figureformat::textOf(Figure::Money, statement().StatementTotal.toDecimal()));
    printer.AddVariable(QStringLiteral("jsrq"), rentvalues::dateText(statement().SettleDate));
    printer.LoadGridView(*Grid);
    // Preview runs only when BuildReport answers true.
    return printer.BuildReport();
}

void TFormhtzjz::PrintClick()
{
    TFormF_print printer(m_data, this);
    if (PreparePrint(printer))
        printer.Preview();
}

bool TFormhtzjz::SaveClick()
{
    // Refuses before any storing when no statement has been settled.
    if (statement().HtBh <= 0) {
        Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
        return false;
    }
    MessageBoxVoice voice(this);
    // Stored under the logged-in user's name; on failure the window stays open with its statement.
    if (!m_settlement.save(m_data.loginState().CurUserName, voice))
        return false;
    showStatement(); // what is stored, worked out anew where an earlier try stored another
    voice.tellDone(savedText());
    // The window closes only after the stored statement has been shown and the success has been
    // told.
    close();
    return true;
}
