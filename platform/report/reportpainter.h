#pragma once

#include "preparedreport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <vector>

// Draws the pages of a prepared report on any paint device: the preview's page images,
// a printer, a PDF file. Millimetres become device units by the device's resolution.
class ReportPainter
{
public:
    ReportPainter(const PreparedReport &report, QPainter &painter);

    void paintPage(int index);

private:
    void paintCell(const PreparedCell &cell);
    void paintText(const PreparedCell &cell, const QRectF &box);
    void paintMarks(const PreparedCell &cell, const QFont &font, const QRectF &box,
                    const QRectF &inner);
    void paintLines(const PreparedCell &cell, const QFont &font, const QRectF &box,
                    const QRectF &inner, bool wrap);
    QRectF toDevice(const QRectF &mm) const;

    const PreparedReport &m_report;
    QPainter &m_painter;
    double m_dotsPerMm;
    std::vector<QFont> m_fonts;
    std::vector<QFontMetricsF> m_metrics;
};
