#include "reportpainter.h"

#include "reportfonts.h"

#include <QPaintDevice>

namespace
{

const double PaddingX = 1.0; // millimetres between a cell's border and its text
const double PaddingY = 0.5;

} // namespace

ReportPainter::ReportPainter(const PreparedReport &report, QPainter &painter)
    : m_report(report), m_painter(painter), m_dotsPerMm(painter.device()->logicalDpiY() / 25.4)
{
    for (const CellStyle &style : report.styles) {
        m_fonts.push_back(reportfonts::font(style));
        m_metrics.emplace_back(m_fonts.back(), painter.device());
    }
}

void ReportPainter::paintPage(int index)
{
    for (const PreparedRow &row : m_report.pages.at(index).rows) {
        for (const PreparedCell &cell : row.cells)
            paintCell(cell);
    }
}

QRectF ReportPainter::toDevice(const QRectF &mm) const
{
    return QRectF(mm.x() * m_dotsPerMm, mm.y() * m_dotsPerMm, mm.width() * m_dotsPerMm,
                  mm.height() * m_dotsPerMm);
}

void ReportPainter::paintCell(const PreparedCell &cell)
{
    const CellStyle &style = m_report.styles.at(cell.style);
    const QRectF box = toDevice(cell.rect);
    if (style.fill.isValid())
        m_painter.fillRect(box, style.fill);
    if (style.borders != 0) {
        QPen pen(Qt::black, style.borderWidth * m_dotsPerMm);
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        if (style.borders == BorderAll) {
            m_painter.drawRect(box);
        } else {
            if (style.borders & BorderLeft)
                m_painter.drawLine(box.topLeft(), box.bottomLeft());
            if (style.borders & BorderTop)
                m_painter.drawLine(box.topLeft(), box.topRight());
            if (style.borders & BorderRight)
                m_painter.drawLine(box.topRight(), box.bottomRight());
            if (style.borders & BorderBottom)
                m_painter.drawLine(box.bottomLeft(), box.bottomRight());
        }
    }
    if (!cell.text.isEmpty())
        paintText(cell, box);
}

void ReportPainter::paintText(const PreparedCell &cell, const QRectF &box)
{
    const CellStyle &style = m_report.styles.at(cell.style);
    const QRectF inner = box.adjusted(PaddingX * m_dotsPerMm, PaddingY * m_dotsPerMm,
                                      -PaddingX * m_dotsPerMm, -PaddingY * m_dotsPerMm);
    m_painter.setFont(m_fonts[cell.style]);
    m_painter.setPen(style.color);
    if (style.wrap || cell.text.contains(u'\n')) {
        const int flags = int(style.align) | (style.wrap ? Qt::TextWordWrap : 0);
        m_painter.drawText(inner, flags, cell.text);
        return;
    }
    // One line: placed by hand, which is several times quicker than laying text out in a box.
    const QFontMetricsF &metrics = m_metrics[cell.style];
    double x = inner.left();
    if (style.align & (Qt::AlignHCenter | Qt::AlignRight)) {
        const double width = metrics.horizontalAdvance(cell.text);
        x = style.align & Qt::AlignRight ? inner.right() - width : inner.center().x() - width / 2;
    }
    double y = inner.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    if (style.align & Qt::AlignTop)
        y = inner.top() + metrics.ascent();
    else if (style.align & Qt::AlignBottom)
        y = inner.bottom() - metrics.descent();
    m_painter.drawText(QPointF(x, y), cell.text);
}
