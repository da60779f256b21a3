/*
 * Builds and drives a statement window. A header holds the contract choice and the period, plus an
 * optional minimum-lease-days box and deduct-excess box, and the grid below comes from
 * statementGrid. The window's table holds the spec's fixed fields followed by the columns the
 * engine adds; those extra columns also join the last band and get summing footers. Run checks the
 * input through StatementRun, refills the table and shows the summary. Print either previews
 * through the engine's template or, when that template file is missing and the spec names a grid
 * report, prints the grid as shown.
 */
#include "statementwindow.h"

#include "clock.h"
#include "contractchoice.h"
#include "datebox.h"
#include "enginereport.h"
#include "grid.h"
#include "gridprinter.h"
#include "menutable.h"
#include "messages.h"
#include "printbutton.h"
#include "statementgrid.h"
#include "tdata.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Width given to each engine-added column in the last band.
constexpr int AddedColumnWidth = 45;

// The table's fields: the spec's fixed ones, then each added column's field in the engine's order.
// The captions are used by bandsWithAdded, not here.
QList<TableField> withAdded(QList<TableField> fields,
                            const QList<std::pair<TableField, QString>> &added)
{
    for (const auto &[field, caption] : added)
        fields.append(field);
    return fields;
}

// The columns an engine adds when the window opens join the last band, each summed in
// its footer.
QList<GridBand> bandsWithAdded(QList<GridBand> bands,
                               const QList<std::pair<TableField, QString>> &added)
{
    if (added.isEmpty())
        return bands;
    // With no bands at all, an empty band is made so the added columns have a last band to join.
    if (bands.isEmpty())
        bands.append(GridBand{});
    for (const auto &[field, caption] : added)
        bands.last().columns.append(GridColumn::sized(field.name, caption, AddedColumnWidth));
    return bands;
}

// Each added column gets a footer keyed on its field name, which statementGrid turns into a sum of
// that same field.
QList<GridFooter> footersWithAdded(QList<GridFooter> footers,
                                   const QList<std::pair<TableField, QString>> &added)
{
    for (const auto &[field, caption] : added)
        footers.append({field.name, field.name});
    return footers;
}

// Disables a button for a scope.
class ButtonOff
{
public:
    // Because the button is re-enabled in the destructor, it comes back on even when the guarded
    // preview throws.
    explicit ButtonOff(QPushButton *button) : m_button(button) { m_button->setEnabled(false); }
    ~ButtonOff() { m_button->setEnabled(true); }
    ButtonOff(const ButtonOff &) = delete;
    ButtonOff &operator=(const ButtonOff &) = delete;

private:
    QPushButton *m_button;
};

} // namespace

// Initialisation depends on the header's member order: m_run is built from the spec, m_added is
// taken from m_run, and m_table from the spec's fields plus m_added. showPrinter defaults to a
// preview and can be replaced before printing.
StatementWindow::StatementWindow(Tdata &data, const StatementWindowSpec &spec, QWidget *parent)
    : QWidget(parent), showPrinter([](TFormF_print &printer) { printer.Preview(); }), m_data(data),
      m_spec(spec), m_run(spec, data.RADO(), data.companySettings()), m_added(m_run.addedColumns()),
      m_table(withAdded(spec.fields, m_added))
{
    // The title comes from the first command, so a spec needs at least one; configureFor may
    // change it later.
    setWindowTitle(spec.commands.first().windowCaption);
    m_run.engine().setVoice(m_voice);
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *contract = new QFormLayout;
    Contract = new ContractChoice(data, this, contract, QStringLiteral("单位名称："),
                                  QStringLiteral("工程名称："));
    head->addLayout(contract);
    head->addStretch();
    auto *period = new QFormLayout;
    const QDate today = Clock::today();
    // The period starts on the first of the month. It ends today, or on the month's last day with
    // wholeMonth: on 2026-04-20 that is 04-01 to 04-20, or to 04-30.
    cxDateEdit1 = datebox::create(QDate(today.year(), today.month(), 1));
    cxDateEdit2 = datebox::create(
        spec.wholeMonth ? QDate(today.year(), today.month(), today.daysInMonth()) : today);
    period->addRow(spec.startCaption, cxDateEdit1);
    period->addRow(spec.endCaption, cxDateEdit2);
    // These widgets exist only for such specs; configureFor and input test AcFlatEdit1 for null.
    if (spec.minLeaseDays) {
        MinDaysLabel = new QLabel(QStringLiteral("最小出租天数"));
        AcFlatEdit1 = new QLineEdit(QStringLiteral("0"));
        AcFlatEdit1->setToolTip(QStringLiteral("最小出租天数，0 代表不设定最小出租天数"));
        period->addRow(MinDaysLabel, AcFlatEdit1);
    }
    if (spec.deductExcessBox) {
        cxCheckBox1 = new QCheckBox(QStringLiteral("多还材料倒扣租费"));
        // The box starts from the company setting, and Run writes it back.
        cxCheckBox1->setChecked(data.companySettings().DeductRentOnExcessReturn == 1);
        period->addRow(cxCheckBox1);
    }
    head->addLayout(period);
    layout->addLayout(head);

    if (!spec.gridNote.isEmpty())
        layout->addWidget(new QLabel(spec.gridNote));
    // The table is opened before the grid is built, because statementGrid binds to it and looks up
    // the summed fields for their footer formats.
    m_table.open();
    Grid = statementGrid(m_table, bandsWithAdded(spec.bands, m_added),
                         footersWithAdded(spec.footers, m_added), spec.banded);
    layout->addWidget(Grid, 1);
    if (m_run.hasSummary()) {
        cxLabel1 = new QLabel;
        cxLabel1->setWordWrap(true);
        cxLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(cxLabel1);
    }

    auto *buttons = new QHBoxLayout;
    if (!spec.remark.isEmpty()) {
        auto *remark = new QLabel(spec.remark);
        remark->setStyleSheet(QStringLiteral("color: red"));
        buttons->addWidget(remark);
    }
    buttons->addStretch();
    RunButton = new QPushButton(spec.runCaption);
    // printButton also gets Design as a second action; a plain click on the button prints.
    PrintButton = printButton(data, this, [this] { Design(); });
    CloseButton = new QPushButton(QStringLiteral("关闭"));
    connect(RunButton, &QPushButton::clicked, this, &StatementWindow::Run);
    connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton *b : {RunButton, PrintButton, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(900, 560);
}

// Only commands whose id matches the menu entry apply; with none the window stays as it is, and
// with several the last one wins. The minimum-days box is reset to 0 on each match.
void StatementWindow::configureFor(const MenuEntry &entry)
{
    for (const StatementCommand &command : m_spec.commands) {
        if (command.id != entry.id)
            continue;
        setWindowTitle(command.windowCaption);
        if (AcFlatEdit1) {
            MinDaysLabel->setVisible(command.minLeaseDaysShown);
            AcFlatEdit1->setVisible(command.minLeaseDaysShown);
            AcFlatEdit1->setText(QStringLiteral("0"));
        }
    }
}

// The minimum-days text is empty when the window has no such box.
StatementInput StatementWindow::input() const
{
    return {datebox::day(cxDateEdit1), datebox::day(cxDateEdit2), Contract->contract().id,
            AcFlatEdit1 ? AcFlatEdit1->text() : QString()};
}

void StatementWindow::Run()
{
    if (!Contract->takeTyped())
        return;
    const StatementInput in = input();
    // A refused input is told as an error, and the table is left as it was.
    if (const std::optional<QString> refused = m_run.refusal(in)) {
        Messages::error(this, *refused);
        return;
    }
    // The table is reopened only after the checks pass, so a refused run keeps the previous
    // statement on screen.
    m_table.reopen();
    // The box is the program's setting from here on, for this and every later statement.
    if (cxCheckBox1)
        m_data.companySettings().DeductRentOnExcessReturn = cxCheckBox1->isChecked() ? 1 : 0;
    if (cxLabel1)
        cxLabel1->clear();
    {
        // The ControlsOff scope spans the run and the move to the first row, and ends before the
        // grid is scrolled.
        ControlsOff off(m_table);
        m_run.run(in, m_table);
        // The statement is read from its first line: the cursor leaves the last one added.
        if (!m_table.isEmpty())
            m_table.first();
    }
    Grid->scrollToTop();
    if (cxLabel1)
        cxLabel1->setText(m_run.summary());
}

void StatementWindow::Print()
{
    EngineReport report(m_data.reports(), this, &m_table);
    Print(report);
}

// A spec with a grid report name falls back to printing the grid when the engine's template file
// is absent. Otherwise the variant decides: Plain lets exceptions propagate, ErrorInBox shows
// their text in a message, and DisabledMeanwhile keeps the print button off during the preview.
void StatementWindow::Print(StatementReport &report)
{
    if (!m_spec.gridPrintName.isEmpty() &&
        !QFile::exists(m_data.reports().templatePath(m_run.engine().templateNumber()))) {
        printGrid();
        return;
    }
    switch (m_spec.print) {
    case PrintVariant::Plain:
        m_run.preview(report);
        break;
    case PrintVariant::ErrorInBox:
        try {
            m_run.preview(report);
        } catch (const std::exception &e) {
            Messages::show(this, QString::fromUtf8(e.what()));
        }
        break;
    case PrintVariant::DisabledMeanwhile: {
        ButtonOff off(PrintButton);
        m_run.preview(report);
        break;
    }
    }
}

// The grid as shown, with the last calculation's contract and period; nothing, and nothing
// said, before a calculation or without rows.
void StatementWindow::printGrid()
{
    // Before any calculation the engine is not open.
    if (!m_run.engine().isOpen() || m_table.recordCount() == 0)
        return;
    TFormF_print printer(m_data, this);
    printer.SetReportName(m_spec.gridPrintName);
    // The title is the company name directly followed by the window title.
    printer.SetTitle(m_data.companySettings().CompanyName + windowTitle());
    for (const auto &[name, value] : m_run.gridPrintVariables())
        printer.AddVariable(name, value);
    printer.LoadGridView(*Grid);
    // showPrinter is reached only when the report was built.
    if (printer.BuildReport())
        showPrinter(printer);
}

void StatementWindow::Design()
{
    // The template is edited through a report bound to this window's table, as in Print.
    EngineReport report(m_data.reports(), this, &m_table);
    m_run.design(report);
}
