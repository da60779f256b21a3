/*
 * A window that builds an arrears summary, as of a settlement date, for the contracts the operator
 * picks, and prints it. The in-memory table and the grid are built from one description: bands
 * lists the grid columns in band order, and hiddenFields adds fields kept only for the printout.
 * valuesOf must give each row's values in exactly that order, band columns first and then hidden
 * fields. RunClick empties the table and fills it one contract at a time, stopping at the first
 * failure. Print needs a run to have set m_settled; Design works on whatever the table holds.
 */
#include "arrearswindow.h"

#include "arrearssummary.h"
#include "arrearstable.h"
#include "clock.h"
#include "contractpickers.h"
#include "datasetsource.h"
#include "datebox.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "htzfjs.h"
#include "messages.h"
#include "popups.h"
#include "printbutton.h"
#include "printedtemplates.h"
#include "tdata.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int TemplateA3 = printedtemplates::ArrearsA3;
constexpr int TemplateA4 = printedtemplates::ArrearsA4;

// A column of the summary; `label` is the field's own (the printout's) where it differs from
// the caption.
struct SummaryColumn {
    TableColumn table;
    const char *label = nullptr;
};

// A text field of the given size, with no footer; its caption also serves as the field's label.
SummaryColumn text(const char *field, int size, const char *caption, int width)
{
    return {{FieldType::Text, size, GridColumn::sized(field, caption, width)}};
}

// An amount shown to the fen and summed under the grid.
SummaryColumn amount(const char *field, const char *caption, int width,
                     FieldType type = FieldType::Decimal, const char *label = nullptr)
{
    // Money-typed fields pass 0 as their size and decimal fields pass 4.
    return {{type,
             type == FieldType::Money ? 0 : 4,
             {.field = field,
              .caption = caption,
              .footer = GridColumn::Footer::Sum,
              .width = width,
              .kind = Figure::Money}},
            label};
}

struct SummaryBand {
    const char *caption;
    QList<SummaryColumn> columns;
};
// 3 + 5 + 10 + 2 = 20 grid columns; the three contract columns of the first band stay fixed while
// the rest scroll.
const SummaryBand bands[] = {
    {"合同信息",
     {text("htbh", 20, "合同编号", 100), text("khmc", 255, "客户名称", 150),
      text("zlqx", 50, "租赁期限", 140)}},
    {"本月结算",
     {amount("zf", "租费", 80), amount("xlf", "杂费", 80), amount("Itzzf", "递增租费", 80),
      amount("byqt", "其它", 80, FieldType::Money, "本月其它费用"), amount("xj", "小计", 90)}},
    {"汇总",
     {amount("ljzf", "租费累计", 90), amount("lixlf", "杂费累计", 90),
      amount("jtzzf", "增递租费", 80), amount("qt", "其它", 80, FieldType::Money, "累计其它费用"),
      amount("ljzh", "累计总额", 90), amount("yszf", "已收租费", 90),
      amount("cqzf", "尚欠租费", 90), amount("ysyj", "已收押金", 80),
      amount("czzf", "暂存租费", 80), amount("wyj", "违约金", 80)}},
    {"工程信息", {text("gddz", 255, "工程名称", 160), text("gsdz", 255, "工程地址", 160)}},
};
// Kept in the table for the printout, not in the grid.
const QList<SummaryColumn> hiddenFields = {
    {{FieldType::Date, 0, {"jsrq"}}, "结算时间"},
    {{FieldType::Text, 30, {"dabh"}}, "档案袋编号"},
    {{FieldType::Money, 0, {.field = "zjh", .kind = Figure::Money}}},
};

void addField(MemTable &table, const SummaryColumn &c)
{
    addTableFields(table, {c.table});
    // An explicit label wins over the caption; a column with neither keeps whatever label the
    // field already had.
    const QString label = c.label ? QString::fromUtf8(c.label) : QString(c.table.column.caption);
    if (!label.isEmpty())
        table.fieldByName(c.table.column.field)->setDisplayLabel(label);
}

QVariantList valuesOf(const arrearstable::Row &r)
{
    // d keeps a Decimal as it is; m turns it into Money for the two Money-typed "other" columns.
    const auto d = [](const Decimal &x) { return QVariant::fromValue(x); };
    const auto m = [](const Decimal &x) { return QVariant::fromValue(Money::fromDecimal(x)); };
    // There are 23 values: the 20 band columns, then jsrq, dabh and zjh, the last two left null. A
    // column added to bands needs its value added at the same place here.
    return {r.htbh,    r.khmc,     r.zlqx,     d(r.zf), d(r.xlf),  d(r.Itzzf), m(r.byqt), d(r.xj),
            d(r.ljzf), d(r.lixlf), d(r.jtzzf), m(r.qt), d(r.ljzh), d(r.yszf),  d(r.cqzf), d(r.ysyj),
            d(r.czzf), d(r.wyj),   r.gddz,     r.gsdz,  r.jsrq,    QVariant(), QVariant()};
}

} // namespace

TFormQkhzb::TFormQkhzb(Tdata &data, QStringList &selectedContracts, QWidget *parent)
    : QWidget(parent), m_data(data), m_selected(selectedContracts)
{
    setWindowTitle(QStringLiteral("欠款汇总表"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *contracts = new QHBoxLayout;
    EditContracts = new QLineEdit;
    EditContracts->setReadOnly(true);
    btnContracts = new QToolButton;
    btnContracts->setText(QStringLiteral("..."));
    contracts->addWidget(EditContracts);
    contracts->addWidget(btnContracts);
    form->addRow(QStringLiteral("指定合同"), contracts);
    DateJsrq = datebox::create(Clock::today());
    form->addRow(QStringLiteral("结算日期"), DateJsrq);
    layout->addLayout(form);

    // The table's fields follow the grid columns and then the hidden ones, the order valuesOf
    // relies on.
    for (const SummaryBand &b : bands)
        for (const SummaryColumn &c : b.columns)
            addField(m_rows, c);
    for (const SummaryColumn &c : hiddenFields)
        addField(m_rows, c);
    m_rows.open();
    Grid = new TQLDBGrid;
    Grid->SetDataSet(&m_rows);
    QList<TQLBand> captions;
    for (const SummaryBand &b : bands) {
        // Each band caption spans as many grid columns as its band holds, which keeps captions and
        // columns aligned.
        captions.append({QString::fromUtf8(b.caption), int(b.columns.size())});
        for (const SummaryColumn &c : b.columns)
            addGridColumn(*Grid, c.table.column);
    }
    Grid->SetBands(captions);
    Grid->SetFixedCols(int(bands[0].columns.size()));
    Grid->SetFooterRowCount(1);
    Grid->SetReadOnly(true);
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnRun = new QPushButton(QStringLiteral("汇总"));
    btnRun->setDefault(true);
    // printButton is given a call that opens the designer for the same template.
    btnPrintA3 = printButton(
        m_data, this, [this] { Design(TemplateA3); }, QStringLiteral("打印(A3)"));
    btnPrintA4 = printButton(
        m_data, this, [this] { Design(TemplateA4); }, QStringLiteral("打印(A4)"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *b : {btnRun, btnPrintA3, btnPrintA4, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnContracts, &QToolButton::clicked, this, &TFormQkhzb::ChooseContracts);
    connect(btnRun, &QPushButton::clicked, this, &TFormQkhzb::RunClick);
    connect(btnPrintA3, &QPushButton::clicked, this, [this] { Print(TemplateA3); });
    connect(btnPrintA4, &QPushButton::clicked, this, [this] { Print(TemplateA4); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // Wide enough for the contract columns and the month's figures; the rest scrolls.
    resize(1200, 620);
}

void TFormQkhzb::ChooseContracts()
{
    TFormMultiHtzl picker(m_data, m_selected, this);
    // A pick that comes back with nothing chosen counts as no pick and clears the shown list;
    // m_selected is the caller's list, kept across openings.
    const bool picked = ModalRun::exec(picker) == TFormMultiHtzl::Picked && !m_selected.isEmpty();
    // Every contract the summary will take, as picked: the operator sees what 汇总 covers.
    EditContracts->setText(picked ? m_selected.join(u'、') : QString());
    EditContracts->setToolTip(EditContracts->text());
    EditContracts->setCursorPosition(0);
}

void TFormQkhzb::RunClick()
{
    // An empty contracts line means nothing has been picked yet, so nothing runs.
    if (EditContracts->text().isEmpty())
        return;
    const QDate settlement = DateJsrq->date();
    m_rows.emptyTable();
    // m_settled is set even when the fill then fails, so Print can show the rows read before the
    // failure, under this date.
    m_settled = settlement;
    // The grid follows once at the end rather than at every contract.
    m_rows.disableControls();
    const QString failure = fill(settlement);
    m_rows.enableControls();
    if (!failure.isEmpty())
        Messages::error(this, failure);
    if (!m_rows.isEmpty())
        m_rows.first();
    // Footers are summed once, after all the rows are in.
    Grid->RecalcFooters();
}

QString TFormQkhzb::fill(const QDate &settlement)
{
    QString failure;
    try {
        RemoteConnection &connection = m_data.RADO();
        const QList<arrearstable::Contract> contracts =
            arrearstable::contracts(connection, m_selected);
        // When no contracts are found, the run leaves an empty table and shows no message.
        if (contracts.isEmpty())
            return {};
        // Before any row: a total of the contracts whose figures read is no total.
        if (const QString unreadable = arrearstable::unreadableFigures(connection, contracts);
            !unreadable.isEmpty())
            return unreadable;
        THtzfjs ledger(connection, m_data.companySettings().RaiseStartRule);
        // Receipts up to the settlement date are read once for all contracts and then looked up by
        // contract number.
        const auto receipts = arrearssummary::storedReceiptsByContract(
            connection, arrearstable::numbersOf(contracts), settlement);
        const int total = int(contracts.size());
        ProgressRun progress(this, ProgressRun::statusText(0, total));
        // progress.next returning false stops the loop between contracts and keeps the rows
        // already added; it is shown as i + 1 of total, for example 3 of 12.
        for (int i = 0; i < total && progress.next(i + 1, total); ++i) {
            const auto row = arrearstable::row(ledger, contracts[i], settlement,
                                               receipts.value(contracts[i].ht_bh), &failure);
            // No row means arrearstable::row set `failure`; the rows of the earlier contracts
            // stay.
            if (!row)
                break;
            m_rows.appendRecord(valuesOf(*row));
        }
    } catch (const std::exception &e) {
        // Any exception becomes the message, and the rows appended before it stay in the table.
        failure = QString::fromUtf8(e.what());
    }
    return failure;
}

void TFormQkhzb::handReport()
{
    // Each preview or design gets a fresh report with the settlement date and the current table.
    Report &r = m_data.NewReport();
    r.setVariable(QStringLiteral("结算日期"), m_settled);
    r.addDataSet(QStringLiteral("欠款汇总表"), reportSourceOf(m_rows));
}

void TFormQkhzb::Print(int templateNumber)
{
    // No run yet, so there is nothing to print.
    if (!m_settled.isValid())
        return;
    handReport();
    m_data.PreviewReport(templateNumber, this);
}

void TFormQkhzb::Design(int templateNumber)
{
    // The designer opens with the table as it is, which is empty before the first run.
    handReport();
    m_data.DesignReport(templateNumber, this);
}
