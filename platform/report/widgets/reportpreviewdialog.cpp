/*
 * Print-preview dialog built around a ReportPageView. Its toolbar holds only the commands named in
 * the PreviewButtons flags, and each command shown is stored in m_actions so it can be enabled
 * later. The view's pageChanged signal drives the page label and the navigation buttons, and
 * zoomChanged keeps the zoom box in step. Saving writes either a report document or a PDF, export
 * writes xlsx, and printing goes through a QPrintDialog. Page setup lays the report out again
 * through the relayout callback, which opening a saved document drops. Cell edits change only the
 * view's copy of the report.
 */
#include "reportpreviewdialog.h"

#include "messages.h"
#include "pagesetupwidget.h"
#include "preparedfile.h"
#include "printeroutput.h"
#include "reportoutput.h"
#include "reportpageview.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

struct ZoomChoice {
    const char16_t *caption;
    double zoom; // 0: fitted
    // Fitted entries use fit and ignore zoom; fixed entries pass zoom to the view with Fit::None.
    ReportPageView::Fit fit;
};

// The combo lists these entries in this order, and zoomChosen indexes the array by the combo's
// index; entry 1, page width, matches the fit the constructor starts with.
const ZoomChoice zoomChoices[] = {
    {u"整页", 0, ReportPageView::Fit::Page},  {u"页宽", 0, ReportPageView::Fit::Width},
    {u"50%", 0.5, ReportPageView::Fit::None}, {u"75%", 0.75, ReportPageView::Fit::None},
    {u"100%", 1, ReportPageView::Fit::None},  {u"150%", 1.5, ReportPageView::Fit::None},
    {u"200%", 2, ReportPageView::Fit::None},
};

} // namespace

ReportPreviewDialog::ReportPreviewDialog(const PreparedReport &report, PreviewButtons buttons,
                                         QWidget *parent)
    : QDialog(parent), m_toolBar(new QToolBar(this)), m_view(new ReportPageView(this)),
      m_pageLabel(new QLabel(this))
{
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Whole on a 1366×768 screen, below the title bar and above the task bar.
    resize(1100, 690);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // addCommand adds nothing when its flag is absent, so these calls fix the order of whatever
    // commands are shown.
    addCommand(buttons, PreviewButton::Open, QStringLiteral("打开"),
               &ReportPreviewDialog::openDocument);
    addCommand(buttons, PreviewButton::Save, QStringLiteral("保存"),
               &ReportPreviewDialog::saveDocument);
    addCommand(buttons, PreviewButton::PageSetup, QStringLiteral("页面设置"),
               &ReportPreviewDialog::pageSetup);
    // 修改 has no slot: it is only a toggle, which editCell reads before allowing an edit.
    if (QAction *edit =
            addCommand(buttons, PreviewButton::ApplyEdit, QStringLiteral("修改"), nullptr)) {
        edit->setCheckable(true);
        edit->setToolTip(QStringLiteral("按下后双击单元格可修改文字，修改只用于这次打印"));
    }
    addCommand(buttons, PreviewButton::ExportSpreadsheet, QStringLiteral("导出Excel"),
               &ReportPreviewDialog::exportSpreadsheet);
    addCommand(buttons, PreviewButton::Print, QStringLiteral("打印"),
               &ReportPreviewDialog::printAll);
    addCommand(buttons, PreviewButton::PrintCurrentPage, QStringLiteral("打印当前页"),
               &ReportPreviewDialog::printCurrentPage);
    m_toolBar->addSeparator();
    // Without this flag the zoom box is never made, and zoomShown checks for that.
    if (buttons & PreviewButton::PageSize)
        addZoomChoice();
    addCommand(buttons, PreviewButton::ZoomIn, QStringLiteral("放大"),
               &ReportPreviewDialog::zoomIn);
    addCommand(buttons, PreviewButton::ZoomOut, QStringLiteral("缩小"),
               &ReportPreviewDialog::zoomOut);
    m_toolBar->addSeparator();
    addCommand(buttons, PreviewButton::First, QStringLiteral("首页"),
               &ReportPreviewDialog::firstPage);
    addCommand(buttons, PreviewButton::Prior, QStringLiteral("上页"),
               &ReportPreviewDialog::priorPage);
    addCommand(buttons, PreviewButton::Next, QStringLiteral("下页"),
               &ReportPreviewDialog::nextPage);
    addCommand(buttons, PreviewButton::Last, QStringLiteral("末页"),
               &ReportPreviewDialog::lastPage);
    m_toolBar->addWidget(m_pageLabel);
    m_toolBar->addSeparator();
    // Closes the dialog as rejected.
    addCommand(buttons, PreviewButton::Cancel, QStringLiteral("关闭"), &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);

    // The connections are made before setReport and setFit, so their first signals already reach
    // the page label and the zoom box.
    connect(m_view, &ReportPageView::pageChanged, this, &ReportPreviewDialog::updatePageState);
    connect(m_view, &ReportPageView::cellDoubleClicked, this, &ReportPreviewDialog::editCell);
    connect(m_view, &ReportPageView::zoomChanged, this, &ReportPreviewDialog::zoomShown);
    m_view->setReport(report);
    m_view->setFit(ReportPageView::Fit::Width);
    updatePageState();
}

QAction *ReportPreviewDialog::addCommand(PreviewButtons buttons, PreviewButton button,
                                         const QString &caption,
                                         void (ReportPreviewDialog::*slot)())
{
    // Returns null when the command is not requested, so callers must test the pointer.
    if (!(buttons & button))
        return nullptr;
    QAction *action = m_toolBar->addAction(caption);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    m_actions.insert(button, action);
    return action;
}

void ReportPreviewDialog::addZoomChoice()
{
    m_zoomBox = new QComboBox(this);
    for (const ZoomChoice &choice : zoomChoices)
        m_zoomBox->addItem(QString::fromUtf16(choice.caption));
    // Index 1 is 页宽, matching the Width fit set in the constructor.
    m_zoomBox->setCurrentIndex(1);
    m_zoomBox->setToolTip(QStringLiteral("页面大小"));
    // activated fires only on the user's choice, not on setCurrentIndex, so syncing the box from
    // zoomShown does not loop back here.
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreviewDialog::zoomChosen);
    m_toolBar->addWidget(m_zoomBox);
}

void ReportPreviewDialog::zoomChosen(int index)
{
    const ZoomChoice &choice = zoomChoices[index];
    // While the chosen entry is applied, zoomShown leaves the box alone. Without this, a fixed
    // entry such as 50% would be cleared, because zoomShown matches only fitted entries.
    m_zoomChoosing = true;
    if (choice.fit == ReportPageView::Fit::None)
        m_view->setZoom(choice.zoom);
    else
        m_view->setFit(choice.fit);
    m_zoomChoosing = false;
}

void ReportPreviewDialog::zoomShown(double zoom)
{
    if (!m_zoomBox || m_zoomChoosing)
        return;
    // Only the fitted entries can be matched. Any fixed zoom, including one set by zooming in or
    // out, falls through to the percentage shown below.
    for (int i = 0; i < int(std::size(zoomChoices)); ++i) {
        if (zoomChoices[i].fit != ReportPageView::Fit::None &&
            zoomChoices[i].fit == m_view->fit()) {
            m_zoomBox->setCurrentIndex(i);
            return;
        }
    }
    // A zoom the list does not hold shows as its percentage.
    m_zoomBox->setCurrentIndex(-1);
    // With no current item the placeholder shows. Zooming in from 100% gives 1 × 1.25, shown as
    // "125%".
    m_zoomBox->setPlaceholderText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
}

void ReportPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The notice is told only on the first show. The zero-delay timer opens the message box after
    // the dialog is on screen.
    if (m_noticeTold)
        return;
    m_noticeTold = true;
    QTimer::singleShot(0, this, &ReportPreviewDialog::tellNotice);
}

void ReportPreviewDialog::tellNotice()
{
    const QString notice = m_view->report().notice;
    // An empty notice shows nothing.
    if (!notice.isEmpty())
        Messages::info(this, notice);
}

void ReportPreviewDialog::setRelayout(Relayout relayout)
{
    m_relayout = std::move(relayout);
    // Refreshed so 页面设置 is enabled exactly when a callback is held.
    updatePageState();
}

void ReportPreviewDialog::updatePageState()
{
    const int pages = m_view->report().pageCount();
    const int page = m_view->page();
    m_pageLabel->setText(QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(page + 1).arg(pages));
    auto enable = [this](PreviewButton button, bool on) {
        if (QAction *a = action(button))
            a->setEnabled(on);
    };
    // Navigation is enabled from the page index and count. An empty report reads "第 1 页 / 共 0 页"
    // with all four buttons disabled.
    enable(PreviewButton::First, page > 0);
    enable(PreviewButton::Prior, page > 0);
    enable(PreviewButton::Next, page + 1 < pages);
    enable(PreviewButton::Last, page + 1 < pages);
    enable(PreviewButton::PageSetup, bool(m_relayout));
}

void ReportPreviewDialog::firstPage()
{
    m_view->setPage(0);
}

void ReportPreviewDialog::priorPage()
{
    m_view->setPage(m_view->page() - 1);
}

void ReportPreviewDialog::nextPage()
{
    m_view->setPage(m_view->page() + 1);
}

void ReportPreviewDialog::lastPage()
{
    // For an empty report this asks for page -1, which the view clamps to 0.
    m_view->setPage(m_view->report().pageCount() - 1);
}

void ReportPreviewDialog::zoomIn()
{
    // Each step multiplies or divides the zoom by 1.25; the view clamps the result to 0.1–8 and
    // drops any fit.
    m_view->setZoom(m_view->zoom() * 1.25);
}

void ReportPreviewDialog::zoomOut()
{
    m_view->setZoom(m_view->zoom() / 1.25);
}

void ReportPreviewDialog::openDocument()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("打开报表文档"), QString(),
        QStringLiteral("报表文档 (*.%1)").arg(QLatin1String(preparedfile::Suffix)));
    if (path.isEmpty())
        return;
    QString error;
    auto document = preparedfile::load(path, &error);
    if (!document) {
        Messages::warning(this, error);
        return;
    }
    m_relayout = nullptr; // a saved document has no template to lay out again
    m_view->setReport(*document);
    updatePageState();
}

void ReportPreviewDialog::saveDocument()
{
    const QString pdf = QStringLiteral("PDF 文件 (*.pdf)");
    const QString document =
        QStringLiteral("报表文档 (*.%1)").arg(QLatin1String(preparedfile::Suffix));
    // The filter starts on PDF. The report-document format is used when that filter is picked or
    // the name ends in the document suffix; any other name is written as PDF.
    QString filter = pdf;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("保存"), QString(), pdf + QStringLiteral(";;") + document, &filter);
    if (path.isEmpty())
        return;
    QString error;
    const bool saved =
        filter == document || path.endsWith(u'.' + QLatin1String(preparedfile::Suffix))
            ? preparedfile::save(m_view->report(), path, &error)
            : reportoutput::writePdf(m_view->report(), path, &error);
    if (!saved)
        Messages::warning(this, QStringLiteral("保存失败：%1").arg(error));
}

void ReportPreviewDialog::pageSetup()
{
    if (!m_relayout)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    auto *form = new PageSetupWidget(&dialog);
    form->setPageSetup(m_view->report().page);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The callback returns a report prepared again for the new page setup. It replaces the view's
    // report, so edits made in the preview are lost.
    m_view->setReport(m_relayout(form->pageSetup()));
    updatePageState();
    tellNotice(); // the paper chosen may not be the one it prints on
}

void ReportPreviewDialog::exportSpreadsheet()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"), QString(),
                                                      QStringLiteral("Excel 文件 (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!reportoutput::writeXlsx(m_view->report(), path, &error))
        Messages::warning(this, QStringLiteral("导出失败：%1").arg(error));
}

void ReportPreviewDialog::printAll()
{
    print(false);
}

void ReportPreviewDialog::printCurrentPage()
{
    print(true);
}

void ReportPreviewDialog::print(bool currentPageOnly)
{
    // The view's report, so edits made in the preview are printed.
    const PreparedReport &report = m_view->report();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report.page.pageLayout());
    QPrintDialog dialog(&printer, this);
    // Lets the dialog offer the current page; setPrintRange below preselects it for 打印当前页.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, report.pageCount());
    if (currentPageOnly)
        printer.setPrintRange(QPrinter::CurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The printer's page numbers count from 1 and these count from 0. A range of 2–4 gives first 1
    // and last 3; All pages keeps the whole report.
    int first = 0;
    int last = report.pageCount() - 1;
    if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_view->page();
    } else if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    }
    if (!reportoutput::print(report, printer, first, last))
        Messages::warning(this, QStringLiteral("打印失败，请检查打印机。"));
}

void ReportPreviewDialog::editCell(int row, int cell)
{
    QAction *edit = action(PreviewButton::ApplyEdit);
    // Double-clicks do nothing unless 修改 is shown and pressed.
    if (!edit || !edit->isChecked())
        return;
    const PreparedCell &current =
        m_view->report().pages.at(m_view->page()).rows.at(row).cells.at(cell);
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(
        this, QStringLiteral("修改单元格"), QStringLiteral("内容："), current.text, &ok);
    // Cancelling the input dialog leaves the cell as it was.
    if (ok)
        m_view->setCellText(row, cell, text);
}
