/*
 * Builds three list-and-print windows on ListReportWindow: contracts whose lease ends soon,
 * contracts with deposit still unpaid, and one contract's freight bills over a period. Each
 * constructor adds its filter widgets to the filter bar and, where needed, calculated fields and a
 * row filter on the list query. prepareRun turns the filters into the BoundStatement to run, or
 * answers nullopt to refuse the run, and records the filter values of that run. handReport later
 * gives those recorded values and the list query to a new report. Because the values are recorded
 * per run, the printout matches the rows shown even after the filters are edited again.
 */
#include "contractwatchwindows.h"

#include "clock.h"
#include "contractpickers.h"
#include "contractwatch.h"
#include "datasetsource.h"
#include "datebox.h"
#include "messages.h"
#include "popups.h"
#include "printedtemplates.h"
#include "reportwindow.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{

// Keeps the year and month and drops the day, so the 17th of a month gives the 1st of that month.
QDate firstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace

TFormHtdq::TFormHtdq(Tdata &data, QWidget *parent)
    : ListReportWindow(data, {"到期合同清单", "确认", "取消"},
                       {{"htbh", "合同编号", Footer::Text, "合计："},
                        {"khqc", "单位名称", Footer::Count},
                        {"gcmc", "工程名称"},
                        {"lxr", "联系人"},
                        {"lxdh", "联系电话"},
                        {"F_zlsj", "租赁时间"},
                        GridColumn{"F_ts", "超期天数"}.holding(Figure::Days)},
                       printedtemplates::ExpiringContracts, parent)
{
    filterBar()->addWidget(new QLabel(QStringLiteral("到期日期")));
    DateEdit1 = datebox::create(Clock::today());
    filterBar()->addWidget(DateEdit1);
    RadioButton1 = new QRadioButton(QStringLiteral("本月之内到期"));
    RadioButton2 = new QRadioButton(QStringLiteral("本年之内到期"));
    // prepareRun reads only RadioButton2, so the month span is asked for unless the year button is
    // checked.
    RadioButton1->setChecked(true);
    filterBar()->addWidget(RadioButton1);
    filterBar()->addWidget(RadioButton2);
    filterBar()->addStretch();

    Query &list = ListQuery();
    // F_zlsj holds the lease span as text, sized by LeaseSpanLength; F_ts holds the overdue day
    // count.
    list.addCalculatedField(QStringLiteral("F_zlsj"), FieldType::Text, LeaseSpanLength);
    list.addCalculatedField(QStringLiteral("F_ts"), FieldType::Integer);
    // Runs for each row; both figures are worked out from the row's start date czsj and end date
    // jssj.
    list.events().calcFields.add([this](DataSet &d) {
        const Field *start = d.fieldByName(QStringLiteral("czsj"));
        const Field *end = d.fieldByName(QStringLiteral("jssj"));
        d.fieldByName(QStringLiteral("F_zlsj"))->setString(leaseSpanText(start, end));
        // A contract without an end date gets no day count. The count is measured against m_end,
        // the end of the last run's span, which prepareRun sets before the statement it returns is
        // run.
        if (!end->isNull())
            d.fieldByName(QStringLiteral("F_ts"))
                ->setValue(contractwatch::overdueDays(end->asDateTime(), m_end));
    });
    resize(1000, 480);
}

std::optional<BoundStatement> TFormHtdq::prepareRun()
{
    const BoundStatement run =
        contractwatch::expiring(DateEdit1->date(), RadioButton2->isChecked());
    // The span's ends are read back from the parameters "rj" and "krj" that
    // contractwatch::expiring bound, so the printout shows the very dates the query used.
    m_end = run.params.value(QStringLiteral("rj")).toDate();
    m_start = run.params.value(QStringLiteral("krj")).toDate();
    return run;
}

void TFormHtdq::handReport()
{
    Report &report = m_data.NewReport();
    report.setVariable(QStringLiteral("开始日期"), m_start);
    report.setVariable(QStringLiteral("到期日期"), m_end);
    report.addDataSet(QStringLiteral("合同到期用户清单"), reportSourceOf(ListQuery()));
}

TFormYjwjq::TFormYjwjq(Tdata &data, QWidget *parent)
    : ListReportWindow(data, {"押金未交齐合同清单", "确认", "取消"},
                       {{"htbh", "合同编号", Footer::Text, "合计："},
                        {"khqc", "单位名称", Footer::Count},
                        {"gcmc", "工程名称"},
                        {"lxr", "联系人"},
                        {"lxdh", "联系电话"},
                        GridColumn{"jz", "应交押金"}.holding(Figure::Money),
                        GridColumn{"yj", "已交押金"}.holding(Figure::Money),
                        GridColumn{"F_wjbl", "未交比例"}.holding(Figure::Price)},
                       printedtemplates::DepositsDue, parent)
{
    filterBar()->addWidget(new QLabel(QStringLiteral("合同类型")));
    ComboBox1 = new QComboBox;
    ComboBox1->addItems({QStringLiteral("租入"), QStringLiteral("租出")});
    // Index 1 is "租出"; prepareRun passes the index itself to contractwatch::deposits as the
    // contract type.
    ComboBox1->setCurrentIndex(1);
    filterBar()->addWidget(ComboBox1);
    filterBar()->addWidget(new QLabel(QStringLiteral("未交比例")));
    // Starts at "1", in step with the initial m_threshold and m_shownThreshold.
    Edit1 = new QLineEdit(QStringLiteral("1"));
    Edit1->setMaximumWidth(80);
    filterBar()->addWidget(Edit1);
    filterBar()->addStretch();
    // Fires on Enter or when the edit loses focus, so the typed text is checked before the next
    // "确认".
    connect(Edit1, &QLineEdit::editingFinished, this, &TFormYjwjq::ThresholdEdited);

    Query &list = ListQuery();
    list.addCalculatedField(QStringLiteral("F_wjbl"), FieldType::Decimal, 2);
    list.events().calcFields.add([](DataSet &d) {
        d.fieldByName(QStringLiteral("F_wjbl"))
            ->setDecimal(
                contractwatch::unpaidShare(d.fieldByName(QStringLiteral("jz"))->asDecimal(),
                                           d.fieldByName(QStringLiteral("yj"))->asDecimal()));
    });
    // Keeps only rows whose unpaid share reaches m_shownThreshold, the threshold of the last run,
    // not the one still being typed; setFiltered(true) switches this filter on.
    list.setFilterHandler([this](DataSet &d) {
        return d.fieldByName(QStringLiteral("F_wjbl"))->asDecimal() >= m_shownThreshold;
    });
    list.setFiltered(true);
    resize(1060, 480);
}

void TFormYjwjq::ThresholdEdited()
{
    // A text that parses becomes the pending threshold and takes effect only at the next "确认".
    if (const std::optional<Decimal> typed = contractwatch::threshold(Edit1->text())) {
        m_threshold = *typed;
        return;
    }
    // Bad text resets both the pending threshold and the edit to 1, warns, and puts focus back in
    // the edit for a new entry.
    m_threshold = 1;
    Edit1->setText(QStringLiteral("1"));
    Messages::warning(this, QStringLiteral("请你输入正确的数值类型!"));
    Edit1->setFocus();
}

std::optional<BoundStatement> TFormYjwjq::prepareRun()
{
    // The deposits paid are the contracts' receipts of deposit summed.
    const BoundStatement deposits = contractwatch::deposits(ComboBox1->currentIndex());
    // When figuresRefused answers true, the list is shown empty and nullopt stops the run; the
    // recorded threshold and type then stay those of the last accepted run.
    if (figuresRefused(this, m_data.RADO(), deposits, {})) {
        showNoRows();
        return std::nullopt;
    }
    // Copied only once the run is accepted, so the row filter and the printout both follow this
    // run.
    m_shownThreshold = m_threshold;
    m_shownType = ComboBox1->currentText();
    return deposits;
}

void TFormYjwjq::handReport()
{
    Report &report = m_data.NewReport();
    report.setVariable(QStringLiteral("未交比例"), QVariant::fromValue(m_shownThreshold));
    report.setVariable(QStringLiteral("合同类型"), m_shownType);
    report.addDataSet(QStringLiteral("押金未交齐合同清单"), reportSourceOf(ListQuery()));
}

// showModal starts as ModalRun::exec; being a public std::function, it can be replaced before
// PickContract shows the picker.
TFormHtzl::TFormHtzl(Tdata &data, QWidget *parent)
    : ListReportWindow(data, {"客户车费对帐单", "统计", "关闭"},
                       {{"rq", "日期"},
                        {"djbh", "单据编号"},
                        {"cph", "车牌号"},
                        GridColumn{"scf", "上车费", Footer::Sum}.holding(Figure::Money),
                        GridColumn{"yf", "运费", Footer::Sum}.holding(Figure::Money),
                        GridColumn{"xcf", "卸车费", Footer::Sum}.holding(Figure::Money),
                        GridColumn{"cld", "材料袋", Footer::Sum}.holding(Figure::Count),
                        GridColumn{"F_zl", "重量", Footer::Sum}.holding(Figure::Weight),
                        {"kpr", "开票人"}},
                       printedtemplates::FreightStatement, parent),
      showModal(&ModalRun::exec)
{
    filterBar()->addWidget(new QLabel(QStringLiteral("合同编号")));
    EditHtbh = new QLineEdit;
    // Read-only, so the contract is set only through the picker, keeping the edit, the name labels
    // and m_choice in step.
    EditHtbh->setReadOnly(true);
    filterBar()->addWidget(EditHtbh);
    auto *pick = new QPushButton(QStringLiteral("..."));
    pick->setAutoDefault(false);
    filterBar()->addWidget(pick);
    connect(pick, &QPushButton::clicked, this, &TFormHtzl::PickContract);
    const QDate today = Clock::today();
    filterBar()->addWidget(new QLabel(QStringLiteral("开始日期")));
    DateEdit1 = datebox::create(firstOfMonth(today));
    filterBar()->addWidget(DateEdit1);
    filterBar()->addWidget(new QLabel(QStringLiteral("结束日期")));
    // The default period is the current month: its 1st up to the day before the 1st of the next
    // month, e.g. the 1st to the 30th of a 30-day month.
    DateEdit2 = datebox::create(firstOfMonth(today).addMonths(1).addDays(-1));
    filterBar()->addWidget(DateEdit2);
    filterBar()->addStretch();
    auto *shown = new QHBoxLayout;
    LabelDwmc = new QLabel;
    LabelGcmc = new QLabel;
    shown->addWidget(LabelDwmc, 1);
    shown->addWidget(LabelGcmc, 1);
    // Puts the name labels at position 1 of the window's box layout.
    qobject_cast<QBoxLayout *>(layout())->insertLayout(1, shown);
    // Before any pick, m_choice is empty, so the labels show their captions with no names.
    showContract();
    resize(900, 520);
}

void TFormHtzl::PickContract()
{
    m_choice = m_contracts.pick(showModal);
    showContract();
}

void TFormHtzl::showContract()
{
    EditHtbh->setText(m_choice.htbh);
    LabelDwmc->setText(QStringLiteral("单位名称：") + m_choice.khqc);
    LabelGcmc->setText(QStringLiteral("工程名称：") + m_choice.gcmc);
}

std::optional<BoundStatement> TFormHtzl::prepareRun()
{
    const QDate start = DateEdit1->date();
    const QDate end = DateEdit2->date();
    // Equal start and end dates pass, giving a one-day period.
    if (start > end) {
        Messages::error(this, QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
        return std::nullopt;
    }
    // An id of 0 or below means no contract has been picked yet.
    if (m_choice.id <= 0) {
        Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
        return std::nullopt;
    }
    // Copied only after both checks pass, so a refused run leaves the previous printout values
    // intact.
    m_shown = m_choice;
    m_start = start;
    m_end = end;
    // The htlx of the contract decides, by a match with "转租", the flag passed to
    // contractwatch::freight.
    return contractwatch::freight(m_shown.id, m_shown.htlx == QStringLiteral("转租"), start, end);
}

void TFormHtzl::handReport()
{
    Report &report = m_data.NewReport();
    // The contract variables come from m_shown, the contract of the last run, not from a later
    // pick that has not been run.
    setContractVariables(report, m_shown);
    report.setVariable(QStringLiteral("开始日期"), m_start);
    report.setVariable(QStringLiteral("结束日期"), m_end);
    report.addDataSet(QStringLiteral("客户车费明细"), reportSourceOf(ListQuery()));
}
