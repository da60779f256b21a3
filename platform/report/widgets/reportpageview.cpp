/*
 * Shows one page of a prepared report as a pixmap in a label inside the scroll area. Each page is
 * drawn by ReportPainter into an image at 96 dpi times the zoom. With a fit mode, the zoom is
 * worked out again from the viewport on setReport, setFit and every resize. Double-clicks on the
 * label are caught by the event filter and mapped back from pixels to the page's units to find the
 * cell hit.
 */
#include "reportpageview.h"

#include "reportpainter.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{

// At zoom 1 the paper is drawn at this many pixels per inch; sizes from paperSize() become pixels
// by multiplying by dpi / 25.4.
const double ScreenDpi = 96;

} // namespace

ReportPageView::ReportPageView(QWidget *parent) : QScrollArea(parent), m_label(new QLabel)
{
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    m_label->setBackgroundRole(QPalette::Base);
    m_label->installEventFilter(this);
    setWidget(m_label);
}

void ReportPageView::setReport(const PreparedReport &report)
{
    m_report = report;
    // Keeps the current page when the new report still has it. Being on page 5 of a report that
    // now has 3 pages gives page index 2, and an empty report gives 0.
    m_page = std::clamp(m_page, 0, std::max(0, report.pageCount() - 1));
    applyFit();
    render();
    // Emitted even when the page index is unchanged, so listeners also pick up a new page count.
    emit pageChanged(m_page);
}

void ReportPageView::setCellText(int row, int cell, const QString &text)
{
    // Changes only the view's own copy of the report; row and cell index the page now shown.
    m_report.pages[m_page].rows[row].cells[cell].text = text;
    m_report.pages[m_page].rows[row].cells[cell].number = QVariant();
    m_report.pages[m_page].rows[row].cells[cell].date = QDateTime();
    render();
}

void ReportPageView::setPage(int index)
{
    index = std::clamp(index, 0, std::max(0, m_report.pageCount() - 1));
    // Returns without drawing or signalling when the clamped index is the same, so Prior on the
    // first page does nothing.
    if (index == m_page)
        return;
    m_page = index;
    render();
    verticalScrollBar()->setValue(0);
    emit pageChanged(m_page);
}

void ReportPageView::setZoom(double zoom)
{
    // An explicit zoom drops any fit, so later resizes leave it alone.
    m_fit = Fit::None;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
    emit zoomChanged(m_zoom);
}

void ReportPageView::setFit(Fit fit)
{
    m_fit = fit;
    applyFit();
    render();
    emit zoomChanged(m_zoom);
}

void ReportPageView::applyFit()
{
    if (m_fit == Fit::None)
        return;
    const QSizeF paper = m_report.page.paperSize() * (ScreenDpi / 25.4);
    // A 16-pixel band is kept free of the page. Example: an A4 sheet 210 wide is about 794 px at
    // zoom 1; a viewport 1000 wide leaves 984, giving zoom about 1.24.
    const QSize room = viewport()->size() - QSize(16, 16);
    double zoom = room.width() / paper.width();
    // Page fit takes the smaller of the width and height ratios; Width fit uses the width ratio
    // alone.
    if (m_fit == Fit::Page)
        zoom = std::min(zoom, room.height() / paper.height());
    m_zoom = std::clamp(zoom, 0.1, 8.0);
}

QImage ReportPageView::renderPage(int index, double zoom) const
{
    const double dpi = ScreenDpi * zoom;
    const QSizeF paper = m_report.page.paperSize() * (dpi / 25.4);
    QImage image(paper.toSize(), QImage::Format_RGB32);
    // The image carries its resolution in dots per metre, so anything that reads it knows its
    // scale.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    // An index outside the report gives a blank white sheet of the paper's size.
    if (index < 0 || index >= m_report.pageCount())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    ReportPainter(m_report, painter).paintPage(index);
    return image;
}

void ReportPageView::render()
{
    m_label->setPixmap(QPixmap::fromImage(renderPage(m_page, m_zoom)));
    m_label->adjustSize();
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_fit != Fit::None) {
        applyFit();
        render();
        emit zoomChanged(m_zoom);
    }
}

bool ReportPageView::eventFilter(QObject *watched, QEvent *event)
{
    // Only double-clicks on the label are handled here; everything else goes to the base class.
    if (watched != m_label || event->type() != QEvent::MouseButtonDblClick ||
        m_report.pageCount() == 0)
        return QScrollArea::eventFilter(watched, event);
    // Label pixels divided by pixels per unit give the point in the page units that the cells'
    // rects use.
    const QPointF at = static_cast<QMouseEvent *>(event)->position() / (ScreenDpi * m_zoom / 25.4);
    const QList<PreparedRow> &rows = m_report.pages.at(m_page).rows;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).cells.size(); ++c) {
            if (rows.at(r).cells.at(c).rect.contains(at)) {
                emit cellDoubleClicked(r, c);
                return true;
            }
        }
    }
    // A double-click that hits no cell is still consumed.
    return true;
}
