#include "reportpainter.h"

#include "celltextfit.h"
#include "reportfonts.h"

#include <QPaintDevice>
#include <QTextLayout>
#include <optional>

using celltextfit::PaddingX;
using celltextfit::PaddingY;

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
    QFont font = m_fonts[cell.style];
    const QFontMetricsF *metrics = &m_metrics[cell.style];
    const bool oneLine = !cell.text.contains(u'\n');
    const bool figure = oneLine && celltextfit::keptWhole(cell.text);
    const bool wrap = style.wrap && !figure;
    double width = oneLine ? metrics->horizontalAdvance(cell.text) : 0;
    std::optional<QFontMetricsF> shrunk;
    // The layout decided, at one resolution for every device, how a figure or code too wide
    // even at the smallest size prints.
    if (figure && cell.whole != PreparedCell::Whole::OneLine) {
        QFont smallest = font;
        smallest.setPointSizeF(std::min(font.pointSizeF(), celltextfit::SmallestPoints));
        if (cell.whole == PreparedCell::Whole::Lines)
            paintLines(cell, smallest, box, inner, true);
        else
            paintMarks(cell, smallest, box, inner);
        return;
    }
    if ((style.shrink || figure) && (!oneLine || width > inner.width())) {
        font = celltextfit::shrunkFont(cell.text, font, m_painter.device(), inner.size(), wrap);
        shrunk.emplace(font, m_painter.device());
        metrics = &*shrunk;
        width = oneLine ? metrics->horizontalAdvance(cell.text) : 0;
    }
    m_painter.setFont(font);
    m_painter.setPen(style.color);
    if (!oneLine || (wrap && width > inner.width())) {
        paintLines(cell, font, box, inner, style.wrap);
        return;
    }
    // One line: placed by hand, which is several times quicker than laying text out in a box.
    // A line longer than its cell starts at the cell's left and is cut at its right edge; one
    // taller than its cell (a band cut at its room) is cut at its bottom.
    const bool overflows = width > inner.width() || metrics->height() > box.height();
    double x = inner.left();
    if (width <= inner.width() && style.align & (Qt::AlignHCenter | Qt::AlignRight))
        x = style.align & Qt::AlignRight ? inner.right() - width : inner.center().x() - width / 2;
    double y = inner.center().y() + (metrics->ascent() - metrics->descent()) / 2;
    if (style.align & Qt::AlignTop)
        y = inner.top() + metrics->ascent();
    else if (style.align & Qt::AlignBottom)
        y = inner.bottom() - metrics->descent();
    if (overflows) {
        m_painter.save();
        m_painter.setClipRect(box, Qt::IntersectClip);
    }
    m_painter.drawText(QPointF(x, y), cell.text);
    if (overflows)
        m_painter.restore();
}

void ReportPainter::paintMarks(const PreparedCell &cell, const QFont &font, const QRectF &box,
                               const QRectF &inner)
{
    const CellStyle &style = m_report.styles.at(cell.style);
    m_painter.setFont(font);
    m_painter.setPen(style.color);
    // A part of a figure or code would read as another one, so its cell shows marks in its
    // place, and the layout has told the operator.
    const QFontMetricsF metrics(font, m_painter.device());
    const int marks = std::max(1, int(inner.width() / metrics.horizontalAdvance(u'#')));
    m_painter.save();
    m_painter.setClipRect(box, Qt::IntersectClip);
    m_painter.drawText(
        QPointF(inner.left(), inner.center().y() + (metrics.ascent() - metrics.descent()) / 2),
        QString(marks, u'#'));
    m_painter.restore();
}

void ReportPainter::paintLines(const PreparedCell &cell, const QFont &font, const QRectF &box,
                               const QRectF &inner, bool wrap)
{
    const CellStyle &style = m_report.styles.at(cell.style);
    const celltextfit::Lines lines = celltextfit::breakLines(
        cell.text, font, m_painter.device(), wrap ? inner.width() : 1e9, style.align);
    // Text taller than its cell shows its beginning and is cut at the cell's bottom edge.
    const bool overflows = lines.height > inner.height();
    double top = inner.top();
    if (!overflows && style.align & Qt::AlignVCenter)
        top += (inner.height() - lines.height) / 2;
    else if (!overflows && style.align & Qt::AlignBottom)
        top = inner.bottom() - lines.height;
    m_painter.save();
    if (overflows || !wrap)
        m_painter.setClipRect(box, Qt::IntersectClip);
    lines.layout->draw(&m_painter, QPointF(inner.left(), top));
    m_painter.restore();
}
