/*
 * Sends the printouts of one run to a printer, a PDF file or a preview. A ReportBatch is made with
 * its target, and the caller sets up printer() before the first add() on a printer run. add()
 * either prints each report at once or appends its pages to m_gathered. finish() then writes the
 * gathered pages as one PDF or shows them in one preview. ReportBatchDialog lets the operator pick
 * the target and the PDF file before the run.
 */
#include "reportbatch.h"

#include "messages.h"
#include "printeroutput.h"
#include "reportoutput.h"
#include "reportpreviewdialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The pages of `more` after those of `into`, each keeping its own cell styles.
void appendPages(PreparedReport &into, const PreparedReport &more)
{
    // The first report of a run is taken whole, styles included, so its cells need no shift.
    if (into.pages.isEmpty()) {
        into = more;
        return;
    }
    // Later cells point past the styles already held. With 5 styles gathered, a cell of `more`
    // using style 2 becomes style 7.
    const int offset = int(into.styles.size());
    into.styles += more.styles;
    // Each page is taken by value, so the shift changes a copy and leaves `more` as it was.
    for (PreparedPage page : more.pages) {
        for (PreparedRow &row : page.rows) {
            for (PreparedCell &cell : row.cells)
                cell.style += offset;
        }
        into.pages.append(page);
    }
}

} // namespace

ReportBatch::ReportBatch(Target target, const QString &pdf) : m_target(target), m_pdf(pdf)
{
    // Only a printer run owns a QPrinter; m_printer stays empty for PDF and preview runs, and
    // gatheringFile() checks the target before using it.
    if (target == Target::Printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
}

ReportBatch::~ReportBatch() = default;

QPrinter &ReportBatch::printer()
{
    return *m_printer;
}

// The PDF file a run gathers its pages for; empty when each printout goes to paper at once.
// The print dialog's "打印到文件" makes a printer run one too, else each printout would
// replace the one before in the file.
QString ReportBatch::gatheringFile() const
{
    if (m_target == Target::Pdf)
        return m_pdf;
    if (m_target == Target::Printer && m_printer->outputFormat() == QPrinter::PdfFormat)
        return m_printer->outputFileName();
    return QString();
}

bool ReportBatch::add(const PreparedReport &report, QString *error)
{
    // Paper is printed at once only when the printer writes no PDF file; otherwise pages gather
    // like a PDF run, so the file ends up holding every printout.
    if (m_target == Target::Printer && gatheringFile().isEmpty()) {
        // Prints every page, 0 to pageCount() - 1. `error` is written without a check, so callers
        // pass a valid pointer.
        if (!reportoutput::print(report, *m_printer, 0, report.pageCount() - 1)) {
            *error = QStringLiteral("打印失败，请检查打印机。");
            return false;
        }
    } else {
        appendPages(m_gathered, report);
    }
    // Counts each printout accepted, whether printed or gathered.
    ++m_count;
    return true;
}

bool ReportBatch::finish(QWidget *parent, QString *error)
{
    // A run that printed straight to paper, or had no printout, has nothing left to write or show.
    if (m_gathered.pages.isEmpty())
        return true;
    if (m_target == Target::Preview) {
        // Modal: returns once the preview is closed.
        ReportPreviewDialog(m_gathered, previewbuttons::all(), parent).exec();
        return true;
    }
    // Reached by PDF runs and by printer runs printing to a file; gatheringFile() gives the file
    // for both.
    return reportoutput::writePdf(m_gathered, gatheringFile(), error);
}

ReportBatchDialog::ReportBatchDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印到"));
    printerChoice = new QRadioButton(QStringLiteral("打印机"));
    pdfChoice = new QRadioButton(QStringLiteral("PDF文件"));
    previewChoice = new QRadioButton(QStringLiteral("预览"));
    // Printer is the choice when the dialog opens.
    printerChoice->setChecked(true);
    pdfEdit = new QLineEdit;
    auto *browseButton = new QToolButton;
    browseButton->setText(QStringLiteral("..."));
    connect(browseButton, &QToolButton::clicked, this, &ReportBatchDialog::browse);
    auto *pdfRow = new QHBoxLayout;
    pdfRow->addWidget(pdfChoice);
    pdfRow->addWidget(pdfEdit, 1);
    pdfRow->addWidget(browseButton);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportBatchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportBatchDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(printerChoice);
    layout->addLayout(pdfRow);
    layout->addWidget(previewChoice);
    layout->addWidget(buttons);
    resize(420, 160);
}

ReportBatch::Target ReportBatchDialog::target() const
{
    if (pdfChoice->isChecked())
        return ReportBatch::Target::Pdf;
    return previewChoice->isChecked() ? ReportBatch::Target::Preview : ReportBatch::Target::Printer;
}

QString ReportBatchDialog::pdfFile() const
{
    QString file = pdfEdit->text().trimmed();
    // Adds the extension unless it is already there in any case: "march" becomes "march.pdf",
    // "March.PDF" stays as it is.
    if (!file.isEmpty() && !file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return file;
}

void ReportBatchDialog::accept()
{
    // A PDF target without a file warns and keeps the dialog open instead of accepting.
    if (target() == ReportBatch::Target::Pdf && pdfFile().isEmpty()) {
        Messages::warning(this, QStringLiteral("请选择要保存的PDF文件！"));
        return;
    }
    QDialog::accept();
}

// A chosen file also selects the PDF target; cancelling the file dialog changes nothing.
void ReportBatchDialog::browse()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("PDF文件"), pdfFile(),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    if (file.isEmpty())
        return;
    pdfEdit->setText(file);
    pdfChoice->setChecked(true);
}
