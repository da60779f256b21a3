#include "penaltywindow.h"

#include "clock.h"
#include "datasetsource.h"
#include "datebox.h"
#include "grid.h"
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

struct PenaltyColumn {
    const char *field;
    FieldType type;
    int size;
    const char *caption;
    int width; // pixels
};

const PenaltyColumn penaltyColumns[] = {
    {"szlx", FieldType::Text, 30, "收支类型", 80},
    {"Fjssj", FieldType::Text, 50, "租费结算日期", 170},
    {"zf", FieldType::Money, 0, "违约租费", 100},
    {"Fwysj", FieldType::Text, 50, "违约日期", 150},
    {"ts", FieldType::Integer, 0, "违约天数", 70},
    {"bfb", FieldType::Decimal, 7, "天违约金", 80},
    {"fy", FieldType::Money, 0, "应计违约金", 100},
};

} // namespace

TFormWyj::TFormWyj(Tdata &data, QWidget *parent) : QWidget(parent), m_data(data)
{
    setWindowTitle(QStringLiteral("违约金明细"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Contract = new ContractChoice(m_data, this, form, QStringLiteral("单位名称："),
                                  QStringLiteral("工程名称："));
    DateJsrq = datebox::create(Clock::today());
    form->addRow(QStringLiteral("结算日期"), DateJsrq);
    layout->addLayout(form);

    for (const PenaltyColumn &c : penaltyColumns)
        m_rows.addDataField(QLatin1String(c.field), c.type, c.size);
    for (const char *money : {"zf", "fy"})
        m_rows.fieldByName(QLatin1String(money))->setDisplayFormat(QStringLiteral("#,##0.00"));
    m_rows.open();
    Grid = new TQLDBGrid;
    Grid->SetDataSet(&m_rows);
    for (const PenaltyColumn &c : penaltyColumns)
        Grid->Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width);
    Grid->Columns()[6]->Footer()->SetValueType(fvtSum);
    Grid->SetFooterRowCount(1);
    Grid->SetReadOnly(true);
    // The operator may group the rows by "收支类型", each group with its own net.
    Grid->SetOptionsEx(Grid->OptionsEx() | dgGroupByColumn);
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
    if (Contract->contract().id <= 0)
        return Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
    const QDate settlement = DateJsrq->date();
    m_rows.emptyTable();
    try {
        QString refusal;
        const auto rows =
            penaltydetail::rows(m_data.RADO(), m_data.companySettings().RaiseStartRule,
                                Contract->contract().id, settlement, &refusal);
        if (!rows)
            return Messages::error(this, refusal);
        m_settled = settlement;
        for (const penaltydetail::Row &r : *rows)
            m_rows.appendRecord({r.szlx, r.fjssj, QVariant::fromValue(r.zf), r.fwysj, r.ts,
                                 QVariant::fromValue(r.bfb), QVariant::fromValue(r.fy)});
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    if (!m_rows.isEmpty())
        m_rows.first();
    Grid->RecalcFooters();
}

void TFormWyj::handReport()
{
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
