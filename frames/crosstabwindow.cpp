/*
 * Runs a statement whose columns come from the data and shows it in a grid. Run reads the
 * conditions from the boxes and lets refused() and the bill-figure check stop it. Otherwise the
 * derived class's build() fills a CrossTab, and showTable() rebuilds the in-memory table, grid
 * columns and bands from it. m_shown keeps the conditions of the rows on screen, so Print and
 * Design name those and not what the boxes hold now. Printing goes either through a numbered
 * template that handReport() feeds, or through the grid printer that PreparePrint() lays out.
 */
#include "crosstabwindow.h"

#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridprinter.h"
#include "memtable.h"
#include "popups.h"
#include "printbutton.h"
#include "rentvalues.h"
#include "tdata.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Settlement units carry the pieces' four places times the factor's seven.
constexpr int QuantityScale = 11;
// Width of the text field that holds each row's bill number in the rebuilt table.
constexpr int BillNumberSize = 20;
// Text columns (a contract's names) come cut to their sizes by the window.
constexpr int TextSize = 100;

} // namespace

// The condition boxes come from addConditionBoxes for the setup's period and contract kind.
// conditions() and refused() treat a null contract or start box as absent. The grid is read-only,
// selects whole rows and has one footer row.
CrossTabWindow::CrossTabWindow(Tdata &data, const QString &caption, const Setup &setup,
                               QWidget *parent)
    : QWidget(parent), m_data(data), m_setup(setup), m_table(std::make_unique<MemTable>())
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_filters = new QHBoxLayout;
    layout->addLayout(m_filters);
    const ConditionBoxes boxes =
        addConditionBoxes(data, this, m_filters, setup.period, setup.contracts);
    Contract = boxes.contract;
    m_contractForm = boxes.contractForm;
    StartBox = boxes.start;
    EndBox = boxes.end;

    // The table is opened empty, so the grid has an open data set before the first run.
    m_table->open();
    Grid1DB = new TQLDBGrid;
    Grid1DB->SetDataSet(m_table.get());
    Grid1DB->SetFooterRowCount(1);
    Grid1DB->SetOptions(Grid1DB->Options() | dgRowSelect);
    Grid1DB->SetOptionsEx(Grid1DB->OptionsEx() | dgAutoWidth);
    Grid1DB->SetReadOnly(true);
    layout->addWidget(Grid1DB, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    RunButton = new QPushButton(QString::fromUtf8(setup.runCaption));
    // With a template number, the print button comes from printButton, which is given Design as
    // its design action. Either kind of button is connected to Print below.
    PrintButton = setup.templateNumber ? printButton(data, this, [this] { Design(); })
                                       : new QPushButton(QStringLiteral("打印"));
    CloseButton = new QPushButton(QStringLiteral("关闭"));
    connect(RunButton, &QPushButton::clicked, this, &CrossTabWindow::Run);
    connect(PrintButton, &QPushButton::clicked, this, &CrossTabWindow::Print);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(RunButton);
    buttons->addWidget(PrintButton);
    // The design button exists only when the setup asks for it, so DesignButton stays null
    // otherwise.
    if (setup.designButton) {
        DesignButton = new QPushButton(QStringLiteral("打印设计"));
        connect(DesignButton, &QPushButton::clicked, this, &CrossTabWindow::Design);
        buttons->addWidget(DesignButton);
    }
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
}

// The grid is a child widget and outlives the members. It is detached here so it never refers to
// the table after m_table frees it.
CrossTabWindow::~CrossTabWindow()
{
    Grid1DB->SetDataSet(nullptr);
}

// The contract is read only when there is a contract box, and the period only when there is a
// start box. EndBox is read whenever StartBox exists.
ReportConditions CrossTabWindow::conditions() const
{
    ReportConditions c;
    if (Contract)
        c.contract = Contract->contract();
    if (StartBox) {
        c.start = StartBox->date();
        c.end = EndBox->date();
    }
    return c;
}

// Tells runRefused whether this window has a contract box, so the check can depend on one being
// chosen.
bool CrossTabWindow::refused(const ReportConditions &conditions)
{
    return runRefused(this, conditions, Contract != nullptr, false);
}

void CrossTabWindow::Run()
{
    const ReportConditions now = conditions();
    if (refused(now))
        return;
    // A refused figure check clears the old result: an empty table replaces it and m_shown is
    // reset, so Print and PreparePrint then have nothing to print.
    if (figuresRefused(this, m_data.RADO(), m_setup.bills, now)) {
        showTable(CrossTab{});
        m_shown.reset();
        return;
    }
    CrossTab table;
    {
        // The wait popup lives only for the build, because the inner scope ends before the table
        // is shown. A window with ownProgress shows its own progress and gets no popup.
        std::optional<WaitPopup> wait;
        if (!m_setup.ownProgress)
            wait.emplace(this);
        // A false build returns here and leaves the previous table and m_shown as they were.
        if (!build(table, now))
            return;
    }
    showTable(table);
    // The conditions are recorded only once a table for them is on screen.
    m_shown = now;
}

void CrossTabWindow::showTable(const CrossTab &table)
{
    // Every column, footer and field of the last run goes: the new table is made whole
    // before the grid sees it, and the grid is drawn once.
    Grid1DB->SetDataSet(nullptr);
    Grid1DB->Columns().Clear();
    auto fresh = std::make_unique<MemTable>();
    const QList<CrossTab::Column> &columns = table.columns();
    for (const CrossTab::Column &c : columns) {
        Field *field = nullptr;
        // The column kind picks the field: dates as dates, bill numbers as text of BillNumberSize,
        // figures as decimals at QuantityScale, and other texts at TextSize.
        switch (c.holds) {
        case CrossTab::Kind::Date:
            field = fresh->addDataField(c.field, FieldType::Date);
            break;
        case CrossTab::Kind::Bill:
            field = fresh->addDataField(c.field, FieldType::Text, BillNumberSize);
            break;
        case CrossTab::Kind::Number:
            field = fresh->addDataField(c.field, FieldType::Decimal, QuantityScale);
            break;
        case CrossTab::Kind::Text:
            field = fresh->addDataField(c.field, FieldType::Text, TextSize);
            break;
        }
        field->setDisplayLabel(c.caption);
        // The column finishes setting up its own field through describe(), after the label is set.
        c.describe(*field);
    }
    fresh->open();
    // Controls stay disabled while the records are appended, and are enabled again once the cursor
    // is on the first row.
    fresh->disableControls();
    for (const CrossTab::Row &row : table.rows()) {
        QVariantList values;
        values.reserve(columns.size());
        // Values are gathered in column order, so each record lines up with the fields added
        // above.
        for (const CrossTab::Column &c : columns) {
            switch (c.holds) {
            case CrossTab::Kind::Date:
                values << row.date;
                break;
            case CrossTab::Kind::Bill:
                values << row.bill;
                break;
            // A material with no cell in this row gets a null value rather than zero.
            case CrossTab::Kind::Number: {
                const auto cell = row.cells.constFind(c.field);
                values << (cell == row.cells.cend() ? QVariant() : QVariant::fromValue(*cell));
                break;
            }
            case CrossTab::Kind::Text:
                // A missing text gives the container's default value.
                values << row.texts.value(c.field);
                break;
            }
        }
        fresh->appendRecord(values);
    }
    // first() is called only when the table has rows.
    if (!fresh->isEmpty())
        fresh->first();
    fresh->enableControls();
    // The old table is freed here; the grid was detached from it at the start.
    m_table = std::move(fresh);
    // Laid out once for all the columns, not once per column added: a wide table has
    // hundreds.
    Grid1DB->BeginLoading();
    for (const CrossTab::Column &c : columns)
        addGridColumn(*Grid1DB, c);
    Grid1DB->Loaded();
    // The bands are kept for PreparePrint, which turns them into the printer's column bands.
    m_bands = table.bands();
    QList<TQLBand> bands;
    for (const CrossTab::Band &b : m_bands)
        bands.append({b.caption, b.columns});
    Grid1DB->SetBands(bands);
    // The grid is attached only after its columns and bands are in place.
    Grid1DB->SetDataSet(m_table.get());
    // A quantity column is made narrow for the many material names; the grid widens one whose
    // figure or total is wider as it is filled, rather than show it cut.
    Grid1DB->RecalcFooters();
}

// Print variables come from the conditions of the shown rows: three fields of the contract, and
// the period as text from rentvalues::spanText.
void CrossTabWindow::addVariables(TFormF_print &printer, const ReportConditions &shown) const
{
    printer.AddVariable(QStringLiteral("htbh"), shown.contract.htbh);
    printer.AddVariable(QStringLiteral("dwmc"), shown.contract.khqc);
    printer.AddVariable(QStringLiteral("gcmc"), shown.contract.gcmc);
    printer.AddVariable(QStringLiteral("tjsj"), rentvalues::spanText(shown.start, shown.end));
}

// Nothing is printed before a run has shown rows, or when the shown table is empty. The title is
// the company name followed by the window caption. Without bands the grid is printed as it is;
// with bands, as a banded view.
bool CrossTabWindow::PreparePrint(TFormF_print &printer)
{
    if (!m_shown || m_table->isEmpty())
        return false;
    printer.SetReportName(QLatin1String(m_setup.reportName));
    printer.SetTitle(m_data.companySettings().CompanyName + windowTitle());
    addVariables(printer, *m_shown);
    if (m_bands.isEmpty()) {
        printer.LoadGridView(*Grid1DB);
    } else {
        QList<gridprint::ColumnBand> bands;
        for (const CrossTab::Band &b : m_bands)
            bands.append({b.caption, b.columns});
        printer.LoadBandedGridView(*Grid1DB, bands);
    }
    return true;
}

// By default the template is given nothing; a window that prints through a template supplies its
// data here.
void CrossTabWindow::handReport(Report &, const ReportConditions &) {}

// The template path needs shown conditions. The grid path needs whatever PreparePrint demands.
void CrossTabWindow::Print()
{
    if (m_setup.templateNumber) {
        if (!m_shown)
            return;
        handReport(m_data.NewReport(), *m_shown);
        m_data.PreviewReport(m_setup.templateNumber, this);
        return;
    }
    TFormF_print printer(m_data, this);
    if (!PreparePrint(printer))
        return;
    // The table's controls are disabled around the build and preview, and enabled again whether or
    // not the build succeeded.
    m_table->disableControls();
    if (printer.BuildReport())
        printer.Preview();
    m_table->enableControls();
}

// Unlike Print, the template path works before any run: when nothing is shown, it hands over the
// conditions the boxes hold. The grid path still needs shown rows.
void CrossTabWindow::Design()
{
    if (m_setup.templateNumber) {
        handReport(m_data.NewReport(), m_shown ? *m_shown : conditions());
        m_data.DesignReport(m_setup.templateNumber, this);
        return;
    }
    TFormF_print printer(m_data, this);
    if (!PreparePrint(printer))
        return;
    printer.Design();
}
