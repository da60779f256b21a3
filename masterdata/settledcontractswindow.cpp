/*
 * A window listing settled contracts, filtered by contract number and customer name, with actions
 * to cancel a settlement, delete a contract and print. openList reopens m_list from
 * settledContracts and enables the row buttons only when rows come back. Cancel and delete go
 * through SettledChanges for the current row, then reload the list with the find fields. The
 * statement print reads the stored lines into m_lines, totals them, and takes the header fields
 * from the current list row.
 */
#include "settledcontractswindow.h"

#include "clock.h"
#include "contractpickers.h"
#include "figureformat.h"
#include "finalsettlement.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridfit.h"
#include "gridprinter.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "rentvalues.h"
#include "settlementgrid.h"
#include "tdata.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr auto Sum = GridColumn::Footer::Sum;
// The contract number keeps its room beside amounts wide enough for totals in the millions, on
// screen and in the printout that shares the page out by the columns' widths.
const QList<GridColumn> listColumns = {
    GridColumn::sized("htbh", "合同编号", 110),
    {"khqc", "单位名称"},
    {"gcmc", "工程名称"},
    {"htlx", "合同类型"},
    {"czrq", "承租日期"},
    {"js_rq", "结算日期"},
    {"jsr", "结算人"},
    GridColumn{"jsfy", "实际费用", Sum}.holding(Figure::Money),
    GridColumn{"yjfy", "缴进费用", Sum}.holding(Figure::Money),
};

QString field(const DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asString();
}

} // namespace

TFormkhmx::TFormkhmx(Tdata &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_list(&data.RADO()), m_lines(&data.RADO()), m_changes(data)
{
    setWindowTitle(QStringLiteral("结清合同管理"));
    auto *layout = new QVBoxLayout(this);
    auto *find = new QHBoxLayout;
    EditHtbh = new QLineEdit;
    EditKhmc = new QLineEdit;
    btnFind = new QPushButton(QStringLiteral("查找"));
    find->addWidget(new QLabel(QStringLiteral("合同编号")));
    find->addWidget(EditHtbh);
    find->addWidget(new QLabel(QStringLiteral("客户名称")));
    find->addWidget(EditKhmc);
    find->addWidget(btnFind);
    find->addStretch();
    layout->addLayout(find);

    // czrq is not stored; it is rebuilt from czsj and jssj whenever the list calculates a row.
    m_list.addCalculatedField(QStringLiteral("czrq"), FieldType::Text, LeaseSpanLength);
    m_list.events().calcFields.add([](DataSet &d) {
        d.fieldByName(QStringLiteral("czrq"))
            ->setString(leaseSpanText(d.fieldByName(QStringLiteral("czsj")),
                                      d.fieldByName(QStringLiteral("jssj"))));
    });
    Grid = new TQLDBGrid;
    Grid->SetDataSet(&m_list);
    addGridColumns(*Grid, listColumns);
    Grid->SetFooterRowCount(1);
    Grid->SetOptions(Grid->Options() | dgRowSelect);
    Grid->SetOptionsEx(Grid->OptionsEx() | dgAutoWidth);
    Grid->SetReadOnly(true);
    // A double-click prints the statement of the row it lands on.
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TFormkhmx::PrintStatementClick);
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCancel = new QPushButton(QStringLiteral("取消总结算"));
    btnPrintStatement = new QPushButton(QStringLiteral("打印结帐单"));
    btnPrintList = new QPushButton(QStringLiteral("打印清单"));
    btnDelete = new QPushButton(QStringLiteral("删除合同"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *b : {btnCancel, btnPrintStatement, btnPrintList, btnDelete, btnClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnFind, &QPushButton::clicked, this, &TFormkhmx::FindClick);
    connect(EditHtbh, &QLineEdit::returnPressed, this, &TFormkhmx::FindClick);
    connect(EditKhmc, &QLineEdit::returnPressed, this, &TFormkhmx::FindClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFormkhmx::CancelClick);
    connect(btnPrintStatement, &QPushButton::clicked, this, &TFormkhmx::PrintStatementClick);
    connect(btnPrintList, &QPushButton::clicked, this, &TFormkhmx::PrintListClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFormkhmx::DeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // Opened at construction with both filters empty.
    openList(QString(), QString());
}

void TFormkhmx::openList(const QString &htbh, const QString &khmc)
{
    const BoundStatement list = finalsettlement::settledContracts(htbh, khmc);
    // Any failure closes the list, so the buttons below end up disabled.
    try {
        m_list.close();
        m_list.setSql(list.sql);
        for (auto it = list.params.begin(); it != list.params.end(); ++it)
            m_list.setParam(it.key(), it.value());
        m_list.open();
        // The footers add the figures as the cells, formatted once the rows were read, show
        // them.
        Grid->RecalcFooters();
        // Sized once the sums show their cents.
        FitColumnsToContents(*Grid);
    } catch (const std::exception &e) {
        m_list.close();
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    // The row buttons work on the current list row, so they are enabled only while rows are shown.
    const bool any = m_list.active() && !m_list.isEmpty();
    for (QPushButton *b : {btnCancel, btnPrintStatement, btnPrintList, btnDelete})
        b->setEnabled(any);
}

void TFormkhmx::FindClick()
{
    openList(EditHtbh->text(), EditKhmc->text());
}

// 0 when the list is closed or empty, which every row action treats as no contract.
int TFormkhmx::currentContract() const
{
    if (!m_list.active() || m_list.isEmpty())
        return 0;
    return int(m_list.fieldByName(QStringLiteral("ht_bh"))->asInteger());
}

// change is a SettledChanges member; the list reloads only when it reports success.
void TFormkhmx::change(Change change)
{
    const int htBh = currentContract();
    if (htBh <= 0)
        return;
    MessageBoxVoice voice(this);
    if ((m_changes.*change)(htBh, m_list.fieldByName(QStringLiteral("js_rq"))->asDate(), voice))
        FindClick();
}

void TFormkhmx::CancelClick()
{
    change(&finalsettlement::SettledChanges::cancel);
}

void TFormkhmx::DeleteClick()
{
    change(&finalsettlement::SettledChanges::remove);
}

// Returns false when no row is selected or the contract has no stored lines.
bool TFormkhmx::PrepareStatementPrint(TFormF_print &printer)
{
    const int htBh = currentContract();
    if (htBh <= 0)
        return false;
    const BoundStatement lines = finalsettlement::storedLines(htBh);
    m_lines.close();
    m_lines.setSql(lines.sql);
    m_lines.setParam(QStringLiteral("_ht_bh"), htBh);
    m_lines.open();
    if (m_lines.isEmpty()) {
        m_lines.close();
        return false;
    }
    // What the first print totalled: the stored lines' own contributions.
    Decimal total;
    // Each hj is summed at four places and rounded to two only once, for the printed total.
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope row(m_lines, i);
        total += rentvalues::decimalOf(m_lines.fieldByName(QStringLiteral("hj"))->value(), 4);
    }
    printer.SetReportName(QStringLiteral("99999"));
    printer.SetTitle(m_data.companySettings().CompanyName + QStringLiteral("合同总结帐单"));
    printer.AddVariable(QStringLiteral("htbh"), field(m_list, "htbh"));
    printer.AddVariable(QStringLiteral("dwmc"), field(m_list, "khqc"));
    printer.AddVariable(QStringLiteral("gcmc"), field(m_list, "gcmc"));
    printer.AddVariable(QStringLiteral("ht_lx"), field(m_list, "htlx"));
    printer.AddVariable(QStringLiteral("fyhj"),
                        figureformat::textOf(Figure::Money, total.rounded(2)));
    printer.AddVariable(
        QStringLiteral("jsrq"),
        rentvalues::dateText(m_list.fieldByName(QStringLiteral("js_rq"))->asDate()));
    // A grid built locally over m_lines; the report is built before m_lines is closed.
    TQLDBGrid statement;
    setUpStatementGrid(statement, m_lines);
    printer.LoadGridView(statement);
    const bool built = printer.BuildReport();
    m_lines.close();
    return built;
}

void TFormkhmx::PrintStatementClick()
{
    TFormF_print printer(m_data, this);
    try {
        if (PrepareStatementPrint(printer))
            printer.Preview();
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
}

// Prints the window's own grid as shown, then puts the list back on its first row.
bool TFormkhmx::PrepareListPrint(TFormF_print &printer)
{
    if (!m_list.active() || m_list.isEmpty())
        return false;
    printer.SetReportName(QStringLiteral("yjshtqd"));
    printer.SetTitle(m_data.companySettings().CompanyName + QStringLiteral("已清单合同清单"));
    printer.AddVariable(QStringLiteral("print_rq"), rentvalues::dateText(Clock::today()));
    printer.LoadGridView(*Grid);
    const bool built = printer.BuildReport();
    m_list.first();
    return built;
}

void TFormkhmx::PrintListClick()
{
    TFormF_print printer(m_data, this);
    if (PrepareListPrint(printer))
        printer.Preview();
}
