#include "celltextfit.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

namespace celltextfit
{

namespace
{

// Layout is measured at the PDF writer's resolution; glyphs are not hinted, so their widths
// scale with the resolution and the same lines come out on screen and on paper.
constexpr int MeasureDpi = 600;
// Lines are measured this much narrower than they print, so that rounding at another
// resolution never pushes a word onto one more line than the row was made tall for.
constexpr double MeasureSlackMm = 0.2;

double pixelsPerMm(const QPaintDevice *device)
{
    return device->logicalDpiY() / 25.4;
}

bool fitsOneLine(const QString &text, const QFont &font, QPaintDevice *device, double width)
{
    return !text.contains(u'\n') && QFontMetricsF(font, device).horizontalAdvance(text) <= width;
}

} // namespace

bool isFigure(const QString &text)
{
    static const QRegularExpression figure(
        QStringLiteral("^[-+]?[¥$]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?%?$"));
    return figure.match(text.trimmed()).hasMatch();
}

bool keptWhole(const QString &text)
{
    // Letters and digits with the joiners codes and dates are written with, holding a digit;
    // a long run of them is no code and may break.
    static const QRegularExpression code(
        QStringLiteral("^(?=[^\\d]*\\d)[A-Za-z0-9][A-Za-z0-9\\-_/.:#]{0,39}$"));
    const QString trimmed = text.trimmed();
    return isFigure(trimmed) || code.match(trimmed).hasMatch();
}

Lines breakLines(const QString &text, const QFont &font, QPaintDevice *device, double width,
                 Qt::Alignment align)
{
    Lines lines;
    QString shown = text;
    shown.replace(u'\n', QChar::LineSeparator);
    lines.layout = std::make_unique<QTextLayout>(shown, font, device);
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.layout->setTextOption(option);
    lines.layout->beginLayout();
    for (QTextLine line = lines.layout->createLine(); line.isValid();
         line = lines.layout->createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, lines.height));
        lines.height += line.height();
    }
    lines.layout->endLayout();
    return lines;
}

QFont shrunkFont(const QString &text, const QFont &font, QPaintDevice *device, const QSizeF &box,
                 bool wrap)
{
    QFont smaller = font;
    const double smallest = std::min(font.pointSizeF(), SmallestPoints);
    for (double size = font.pointSizeF(); size > smallest; size *= 0.9) {
        smaller.setPointSizeF(size);
        if (fitsOneLine(text, smaller, device, box.width()))
            return smaller;
        if (wrap && breakLines(text, smaller, device, box.width(), {}).height <= box.height())
            return smaller;
    }
    smaller.setPointSizeF(smallest);
    return smaller;
}

std::optional<QFont> brokenFigureFont(const QString &text, const QFont &font, QPaintDevice *device,
                                      double width, double smallest)
{
    QFont small = font;
    small.setPointSizeF(std::min(font.pointSizeF(), smallest));
    if (fitsOneLine(text, small, device, width))
        return std::nullopt;
    return small;
}

Measure::Measure()
{
    auto image = std::make_unique<QImage>(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = qRound(MeasureDpi / 0.0254);
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    m_device = std::move(image);
}

Measure::~Measure() = default;

double Measure::wrappedHeight(const QString &text, const QFont &font, double width) const
{
    const double perMm = pixelsPerMm(m_device.get());
    const double inner = (width - 2 * PaddingX - MeasureSlackMm) * perMm;
    // A text that fits on one line leaves the row as designed.
    if (fitsOneLine(text, font, m_device.get(), inner))
        return 0;
    return breakLines(text, font, m_device.get(), inner, {}).height / perMm + 2 * PaddingY;
}

double Measure::brokenFigureHeight(const QString &text, const QFont &font, double width,
                                   double smallest) const
{
    const double perMm = pixelsPerMm(m_device.get());
    const double inner = (width - 2 * PaddingX - MeasureSlackMm) * perMm;
    const std::optional<QFont> broken =
        brokenFigureFont(text, font, m_device.get(), inner, smallest);
    if (!broken)
        return 0;
    return breakLines(text, *broken, m_device.get(), inner, {}).height / perMm + 2 * PaddingY;
}

bool Measure::holdsOneLine(const QString &text, const QFont &font, double width,
                           double smallest) const
{
    const double inner = (width - 2 * PaddingX - MeasureSlackMm) * pixelsPerMm(m_device.get());
    return !brokenFigureFont(text, font, m_device.get(), inner, smallest);
}

double Measure::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font, m_device.get()).height() / pixelsPerMm(m_device.get()) +
           2 * PaddingY;
}

QStringList Measure::parts(const QString &text, const QFont &font, double width,
                           double height) const
{
    const double perMm = pixelsPerMm(m_device.get());
    const double inner = (width - 2 * PaddingX - MeasureSlackMm) * perMm;
    const double room = (height - 2 * PaddingY) * perMm;
    const Lines lines = breakLines(text, font, m_device.get(), inner, {});
    QStringList out;
    int start = 0;
    double used = 0;
    for (int i = 0; i < lines.layout->lineCount(); ++i) {
        const QTextLine line = lines.layout->lineAt(i);
        if (used > 0 && used + line.height() > room) {
            // The line break a part ends at is the page's, not a line of its own.
            QString part = text.mid(start, line.textStart() - start);
            if (part.endsWith(u'\n'))
                part.chop(1);
            out << part;
            start = line.textStart();
            used = 0;
        }
        used += line.height();
    }
    out << text.mid(start);
    return out;
}

} // namespace celltextfit
