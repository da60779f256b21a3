/*
 * Totals each device's expenses over a chosen period into a read-only grid. The grid has one
 * summed column per expense type, plus a 合计 column. DeviceProfitTable does the querying. The
 * window rebuilds the grid columns only when a run changes how many types there are. It remembers
 * the period of the last successful run, so a printout names the dates its rows were computed for,
 * not whatever the date boxes hold now.
 */
#include "deviceprofitwindow.h"

#include "clock.h"
#include "datebox.h"
#include "figureformat.h"
#include "grid.h"
#include "gridprinter.h"
#include "rentvalues.h"
#include "tdata.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormDxsbxyb::TFormDxsbxyb(Tdata &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_table(data.RADO())
{
    setWindowTitle(QStringLiteral("大型设备效益核算表"));
    const QDate today = Clock::today();
    // By default the period covers the 365 days up to today.
    StartBox = datebox::create(today.addDays(-365));
    EndBox = datebox::create(today);
    RunButton = new QPushButton(QStringLiteral("统计"));
    PrintButton = new QPushButton(QStringLiteral("打印"));
    CloseButton = new QPushButton(QStringLiteral("关闭"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始日期")));
    bar->addWidget(StartBox);
    bar->addWidget(new QLabel(QStringLiteral("结束日期")));
    bar->addWidget(EndBox);
    for (QPushButton *b : {RunButton, PrintButton, CloseButton})
        bar->addWidget(b);
    bar->addStretch();
    Grid1DB = new TQLDBGrid;
    Grid1DB->SetReadOnly(true);
    Grid1DB->SetOptionsEx(Grid1DB->OptionsEx() & ~(dgAllowDelete | dgAllowInsert));
    // This one footer row holds the sums that showColumns sets up on each summed column.
    Grid1DB->SetFooterRowCount(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Grid1DB, 1);
    connect(RunButton, &QPushButton::clicked, this, &TFormDxsbxyb::RunClick);
    connect(PrintButton, &QPushButton::clicked, this, &TFormDxsbxyb::PrintClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 520);
    showColumns();
}

// The columns follow the table's types: made when the window opens, and again when a run
// found a type without one.
void TFormDxsbxyb::showColumns()
{
    // The grid is detached while its columns are rebuilt and is attached again at the end.
    Grid1DB->SetDataSet(nullptr);
    Grid1DB->Columns().Clear();
    const QList<std::pair<const char *, const char *>> fixed{
        {"device_glh", "设备管理号"}, {"device_clmc", "设备名称"}, {"device_lx", "设备型号"}};
    for (const auto &[field, title] : fixed)
        Grid1DB->Columns().Add(QLatin1String(field), QString::fromUtf8(title), 100);
    QList<std::pair<QString, QString>> sums;
    for (const DeviceProfitTable::ExpenseType &t : m_table.types())
        sums.append({DeviceProfitTable::fieldOf(t.bh), t.name});
    // hj is added after the types, so 合计 is always the last column. It gets width -1 instead of a
    // width computed from its title.
    sums.append({QStringLiteral("hj"), QStringLiteral("合计")});
    for (const auto &[field, title] : sums) {
        TQLColumn *column = Grid1DB->Columns().Add(
            field, title,
            field == QLatin1String("hj") ? -1 : DeviceProfitTable::columnWidth(title));
        column->Footer()->SetValueType(fvtSum);
        column->Footer()->SetDisplayFormat(figureformat::patternOf(Figure::Money));
    }
    Grid1DB->SetDataSet(&m_table.rows());
    Grid1DB->RecalcFooters();
}

void TFormDxsbxyb::RunClick()
{
    const QDate start = StartBox->date();
    const QDate end = EndBox->date();
    // The type count before the run. If a run changes it, the columns must be rebuilt.
    const qsizetype columns = m_table.types().size();
    // The shown period is cleared first, so a failed run leaves nothing to print until a later run
    // succeeds.
    m_shown.reset();
    Grid1DB->SetDataSet(nullptr);
    bool ran = false;
    try {
        // A server error is told to the operator and leaves ran false. The grid is still attached
        // again below, to whatever rows the table holds.
        ran = m_table.run(start, end, m_voice);
    } catch (const RemoteError &e) {
        m_voice.tell(e.message(), OperatorVoice::Tone::Error);
    }
    if (m_table.types().size() != columns)
        showColumns();
    Grid1DB->SetDataSet(&m_table.rows());
    Grid1DB->RecalcFooters();
    if (ran)
        m_shown = std::make_pair(start, end);
}

bool TFormDxsbxyb::PreparePrint(TFormF_print &printer)
{
    // There is no printout before a successful run, or when the run found no rows.
    if (!m_shown || m_table.rows().isEmpty())
        return false;
    printer.SetReportName(QStringLiteral("dzd_device"));
    // The title is the company name followed by the window title.
    printer.SetTitle(m_data.companySettings().CompanyName + windowTitle());
    // tjsj carries the period of the rows shown, not the current contents of the date boxes.
    printer.AddVariable(QStringLiteral("tjsj"),
                        rentvalues::spanText(m_shown->first, m_shown->second));
    printer.LoadGridView(*Grid1DB);
    return true;
}

void TFormDxsbxyb::PrintClick()
{
    TFormF_print printer(m_data, this);
    if (!PreparePrint(printer))
        return;
    // The preview opens only when the report was built.
    if (printer.BuildReport())
        printer.Preview();
}
