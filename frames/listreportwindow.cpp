#include "listreportwindow.h"

#include "grid.h"
#include "gridcolumnsetup.h"
#include "messages.h"
#include "popups.h"
#include "printbutton.h"
#include "tdata.h"

#include <QPushButton>
#include <QVBoxLayout>

ListReportWindow::ListReportWindow(Tdata &data, const Captions &captions,
                                   const QList<Column> &columns, int reportTemplate,
                                   QWidget *parent)
    : QWidget(parent), m_data(data), m_query(*this, &data.RADO()), m_columns(columns),
      m_template(reportTemplate)
{
    setWindowTitle(QString::fromUtf8(captions.window));
    auto *layout = new QVBoxLayout(this);
    m_filters = new QHBoxLayout;
    layout->addLayout(m_filters);

    QLDBGrid1 = new TQLDBGrid;
    QLDBGrid1->SetDataSet(&m_query);
    addGridColumns(*QLDBGrid1, columns);
    QLDBGrid1->SetFooterRowCount(1);
    QLDBGrid1->SetOptions(QLDBGrid1->Options() | dgRowSelect);
    QLDBGrid1->SetReadOnly(true);
    layout->addWidget(QLDBGrid1, 1);

    auto *buttons = m_buttons = new QHBoxLayout;
    buttons->addStretch();
    RunButton = new QPushButton(QString::fromUtf8(captions.run));
    PrintButton = printButton(data, this, [this] { Design(); });
    CloseButton = new QPushButton(QString::fromUtf8(captions.close));
    connect(RunButton, &QPushButton::clicked, this, &ListReportWindow::Run);
    connect(PrintButton, &QPushButton::clicked, this, &ListReportWindow::Print);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton *b : {RunButton, PrintButton, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
}

void ListReportWindow::ListRows::openData()
{
    loadResultSet(m_window.shaped(connection()->query(sql(), params())));
}

// Columns sized for a declared 100 characters would push the figures out of sight: the text
// columns give way, down to their captions, until every column shows in the grid; a total
// keeps the width its footer needs. A column of figures this made narrower than its widest
// figure is widened back by the grid as the footers are totalled after it.
void ListReportWindow::fitColumns()
{
    TQLDBGridColumns &columns = QLDBGrid1->Columns();
    const auto total = [&columns] {
        int sum = 0;
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i]->Showing())
                sum += columns[i]->Width();
        return sum;
    };
    const int available = QLDBGrid1->viewport()->width();
    for (int cap = MaxColumnWidth; cap == MaxColumnWidth || (total() > available && cap >= 40);
         cap -= 10)
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i]->Footer()->ValueType() != fvtSum)
                columns[i]->SetWidth(std::min(columns[i]->Width(), cap));
}

void ListReportWindow::Run()
{
    const std::optional<BoundStatement> run = prepareRun();
    if (!run)
        return;
    std::optional<WaitPopup> wait;
    if (waitsWithPopup())
        wait.emplace(this);
    try {
        m_query.close();
        m_query.setSql(run->sql);
        for (auto it = run->params.begin(); it != run->params.end(); ++it)
            m_query.setParam(it.key(), it.value());
        m_query.open();
        fitColumns();
        // The footers add the figures as the cells, formatted once the rows were read, show
        // them; the grid widens each column of figures to its widest figure and footer.
        QLDBGrid1->RecalcFooters();
    } catch (const std::exception &e) {
        m_query.close();
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    wait.reset();
    if (m_query.active())
        afterRun();
}

void ListReportWindow::showNoRows()
{
    m_query.close();
    QLDBGrid1->RecalcFooters();
}

void ListReportWindow::Print()
{
    PrintWith(m_template);
}

void ListReportWindow::Design()
{
    DesignWith(m_template);
}

void ListReportWindow::PrintWith(int reportTemplate)
{
    if (!m_query.active())
        return;
    if (!conditionsMatchFigures())
        Run();
    if (!m_query.active())
        return;
    handReport();
    m_data.PreviewReport(reportTemplate, this);
}

void ListReportWindow::DesignWith(int reportTemplate)
{
    handReport();
    m_data.DesignReport(reportTemplate, this);
}
