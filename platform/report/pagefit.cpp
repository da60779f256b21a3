/*
 * Chooses the paper and drawing scale for a report template whose table is wider than its
 * printable width. fit measures the table and gets the smallest text size from smallestText. It
 * shrinks the table only while that text stays at or above celltextfit::SmallestPoints. Otherwise
 * it takes the first paper from candidates where the text stays legible, or a custom paper from
 * widened, and names the old and new papers with paperName in the operator's notice.
 */
#include "pagefit.h"

#include "celltextfit.h"

#include <algorithm>

namespace pagefit
{

namespace
{

double scaleOn(const PageSetup &page, double tableWidth)
{
    const double width = page.contentRect().width();
    // Content width over table width, capped at 1 so a narrow table is never enlarged; 0 when the
    // margins leave no width. Example: 180 mm over a 240 mm table gives 0.75.
    return width <= 0 ? 0 : std::min(1.0, width / tableWidth);
}

PageSetup turned(PageSetup page)
{
    page.orientation =
        page.orientation == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
    return page;
}

// The papers tried in turn: the template's own, turned, then each larger one, landscape
// first, since it is width a table lacks.
QList<PageSetup> candidates(const PageSetup &page)
{
    QList<PageSetup> out{page, turned(page)};
    const double area = page.size.width() * page.size.height();
    for (const char *name : {"A5", "A4", "A3"}) {
        PageSetup larger = page;
        larger.paper = QLatin1String(name);
        larger.size = *PageSetup::paperSize(larger.paper);
        // The +1 mm² slack skips papers no larger than the template's own: from A4 only A3 is
        // left, landscape then portrait.
        if (larger.size.width() * larger.size.height() <= area + 1)
            continue;
        larger.orientation = QPageLayout::Landscape;
        out << larger << turned(larger);
    }
    return out;
}

// A paper of the template's proportions wide enough that the table's text keeps `scale`.
PageSetup widened(const PageSetup &page, double tableWidth, double scale)
{
    const QSizeF lying = page.paperSize();
    const double width = tableWidth * scale + page.margins.left() + page.margins.right();
    // The height keeps the paper's proportions, but is at least the two margins plus 20 mm.
    const double height = std::max(lying.height() * width / lying.width(),
                                   page.margins.top() + page.margins.bottom() + 20);
    PageSetup out = page;
    out.paper.clear();
    out.orientation = width > height ? QPageLayout::Landscape : QPageLayout::Portrait;
    out.size = width > height ? QSizeF(height, width) : QSizeF(width, height);
    return out;
}

} // namespace

double smallestText(const ReportTemplate &report)
{
    double smallest = 0;
    for (const Band &band : report.bands) {
        for (const TemplateRow &row : band.rows) {
            for (const TemplateCell &cell : row.cells) {
                if (cell.text.isEmpty())
                    continue;
                // Sizes below the minimum count as the minimum, so the legible scale in fit is
                // never above 1.
                const double size =
                    std::max(report.cellStyle(row, &cell).size, celltextfit::SmallestPoints);
                smallest = smallest == 0 ? size : std::min(smallest, size);
            }
        }
    }
    // Without text, the size the template's text would start from.
    return smallest == 0 ? std::max(report.cellStyle(TemplateRow(), nullptr).size,
                                    celltextfit::SmallestPoints)
                         : smallest;
}

QString paperName(const PageSetup &page)
{
    if (page.paper.isEmpty()) {
        const QSizeF lying = page.paperSize();
        return QStringLiteral("%1×%2毫米")
            .arg(QString::number(lying.width(), 'f', 0), QString::number(lying.height(), 'f', 0));
    }
    return page.paper + (page.orientation == QPageLayout::Landscape ? QStringLiteral("横向")
                                                                    : QStringLiteral("纵向"));
}

PageFit fit(const ReportTemplate &report)
{
    PageFit out{report.page, 1, QString()};
    const double tableWidth = report.columnsWidth(0, int(report.columns.size()));
    // Nothing wider than the page: the template's paper at scale 1 with no notice.
    if (tableWidth <= 0 || report.columnsOverflow() <= 0)
        return out;
    const double smallest = smallestText(report);
    // The least scale that keeps the smallest text legible; for example 9 pt text with a 6 pt
    // minimum gives 0.667.
    const double legible = celltextfit::SmallestPoints / smallest;
    out.scale = scaleOn(report.page, tableWidth);
    if (out.scale >= legible - 1e-9)
        return out;
    // Taken before the scale is replaced, so the notice reports the shrinking the original paper
    // would have needed.
    const QString shrinking = QString::number(smallest * out.scale, 'f', 1);
    const QList<PageSetup> papers = candidates(report.page);
    const auto legibleOn = std::find_if(papers.begin(), papers.end(), [&](const PageSetup &p) {
        return scaleOn(p, tableWidth) >= legible - 1e-9;
    });
    out.page = legibleOn != papers.end() ? *legibleOn : widened(report.page, tableWidth, legible);
    // Recomputed for the chosen paper, where it may reach 1.
    out.scale = scaleOn(out.page, tableWidth);
    out.notice = QStringLiteral("表格太宽：在%1纸上字要缩小到 %2 磅，看不清楚；这次改用%3纸打印，"
                                "字不小于 %4 磅。")
                     .arg(paperName(report.page), shrinking, paperName(out.page))
                     .arg(celltextfit::SmallestPoints);
    return out;
}

} // namespace pagefit
