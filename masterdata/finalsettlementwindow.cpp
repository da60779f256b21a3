#include "finalsettlementwindow.h"

#include "clock.h"
#include "datebox.h"
#include "grid.h"
#include "gridprinter.h"
#include "messages.h"
#include "tdata.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finalsettlement;

namespace
{

struct StatementColumn {
    const char *field;
    FieldType type;
    int size;
    const char *caption; // none: not a column of the grid
    int width;           // pixels
};

const StatementColumn columns[] = {
    {"sz", FieldType::Text, 30, nullptr, 0},    {"lb", FieldType::Text, 25, "费用类别", 90},
    {"clmc", FieldType::Text, 40, "名称", 200}, {"strsl", FieldType::Text, 40, "数量(日期)", 110},
    {"dj", FieldType::Decimal, 7, "单价", 80},  {"jh", FieldType::Money, 0, "金额", 110},
    {"hj", FieldType::Money, 0, nullptr, 0},
};

QString shortDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

void setUpStatementGrid(TQLDBGrid &grid, DataSet &rows)
{
    if (!rows.active()) {
        for (const StatementColumn &c : columns)
            rows.addDataField(QLatin1String(c.field), c.type, c.size);
        rows.open();
    }
    rows.fieldByName(QStringLiteral("sz"))->setDisplayLabel(QStringLiteral("收支"));
    rows.fieldByName(QStringLiteral("jh"))->setDisplayFormat(QStringLiteral("0.00"));
    rows.fieldByName(QStringLiteral("hj"))->setDisplayFormat(QStringLiteral("合计：#,##0.00"));
    grid.SetDataSet(&rows);
    for (const StatementColumn &c : columns)
        if (c.caption)
            grid.Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width);
    TQLColumnFooter *total = grid.Columns()[grid.Columns().Count() - 1]->Footer();
    total->SetFieldName(QStringLiteral("hj"));
    total->SetValueType(fvtSum);
    grid.SetFooterRowCount(1);
    grid.SetReadOnly(true);
    grid.SetGroupSums({{QStringLiteral("jh"), QStringLiteral("小计：0.00")}});
    grid.GroupBy(QStringLiteral("sz"), true);
}

TFormhtzjz::TFormhtzjz(Tdata &data, const TakeoverFeeConfig &takeover, QWidget *parent)
    : QWidget(parent), m_data(data),
      m_calculator(data.RADO(), data.companySettings().RaiseStartRule, takeover)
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
    m_statement = {};
    Options shown;
    try {
        if (m_calculator.pick(Contract->contract().id))
            shown = storedOptions(m_data.RADO(), m_calculator.HtBh()).value_or(Options{});
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    showOptions(shown);
    DateJsrq->setDate(Clock::today());
}

void TFormhtzjz::SettleClick()
{
    if (m_calculator.HtBh() <= 0)
        return Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
    const Options options{CheckStorageValue->isChecked(), CheckMaterialLoss->isChecked(),
                          CheckStorageRent->isChecked(), CheckDeposit->isChecked()};
    try {
        m_statement = m_calculator.settle(DateJsrq->date(), options);
    } catch (const std::exception &e) {
        return Messages::error(this, QString::fromUtf8(e.what()));
    }
    m_rows.emptyTable();
    for (const Line &l : m_statement.lines)
        m_rows.appendRecord(
            {l.sz, l.lb, l.clmc, l.strsl, l.dj ? QVariant::fromValue(*l.dj) : QVariant(),
             QVariant::fromValue(l.jh.toDecimal()), QVariant::fromValue(l.hj.toDecimal())});
    if (!m_rows.isEmpty())
        m_rows.first();
    Grid->RecalcFooters();
    btnPrint->setEnabled(true);
    btnSave->setEnabled(true);
}

bool TFormhtzjz::PreparePrint(TFormF_print &printer)
{
    if (m_statement.HtBh <= 0)
        return false;
    const PickedContract &c = Contract->contract();
    printer.SetReportName(QStringLiteral("99999"));
    printer.SetTitle(m_data.companySettings().CompanyName + QStringLiteral("合同总结帐单"));
    printer.AddVariable(QStringLiteral("htbh"), c.htbh);
    printer.AddVariable(QStringLiteral("dwmc"), c.khqc);
    printer.AddVariable(QStringLiteral("gcmc"), c.gcmc);
    printer.AddVariable(QStringLiteral("ht_lx"), c.htlx);
    printer.AddVariable(QStringLiteral("fyhj"), m_statement.StatementTotal.toString(2));
    printer.AddVariable(QStringLiteral("jsrq"), shortDate(m_statement.SettleDate));
    printer.LoadGridView(*Grid);
    return printer.BuildReport();
}

void TFormhtzjz::PrintClick()
{
    TFormF_print printer(m_data, this);
    if (PreparePrint(printer))
        printer.Preview();
}

void TFormhtzjz::SaveClick()
{
    if (m_statement.HtBh <= 0)
        return Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
    const bool saved = m_data.RunSave(this, QStringLiteral("保存失败！"), [this] {
        save(Sql::on(m_data.RADO()), m_statement, m_data.loginState().CurUserName);
    });
    if (!saved)
        return;
    Messages::show(this, QStringLiteral("保存成功！"), Messages::Icon::Warning);
    close();
}
