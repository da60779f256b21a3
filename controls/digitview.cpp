/*
 * TCurrencyView's setters each ignore an unchanged value and otherwise report through Changed.
 * Only CurrencyTitle passes true, since it is the one setting that alters the title height, and
 * Assign copies everything and reports once. The digitview functions draw money cells. Digits
 * turns a value into the characters for the boxes, Boxes lays boxes right to left over a cell, and
 * DrawDigits and DrawHeadingBand paint digits or place names into those boxes, with the line
 * colour that LineColor picks for each box edge.
 */
#include "digitview.h"

#include "decimal.h"
#include "displayformat.h"

#include <QFontMetrics>
#include <QPainter>

void TCurrencyView::SetCurrencyTitle(bool on)
{
    if (on == m_currencyTitle)
        return;
    m_currencyTitle = on;
    Changed(true);
}

void TCurrencyView::SetDigitAlignment(Qt::Alignment alignment)
{
    if (alignment == m_digitAlignment)
        return;
    m_digitAlignment = alignment;
    Changed(false);
}

void TCurrencyView::SetDigitWidth(int pixels)
{
    if (pixels == m_digitWidth)
        return;
    m_digitWidth = pixels;
    Changed(false);
}

void TCurrencyView::SetIntegerSeparateColor(const QColor &color)
{
    if (color == m_integerSeparateColor)
        return;
    m_integerSeparateColor = color;
    Changed(false);
}

void TCurrencyView::SetSeparateColor(const QColor &color)
{
    if (color == m_separateColor)
        return;
    m_separateColor = color;
    Changed(false);
}

void TCurrencyView::SetThousandSeparateColor(const QColor &color)
{
    if (color == m_thousandSeparateColor)
        return;
    m_thousandSeparateColor = color;
    Changed(false);
}

void TCurrencyView::SetTitleLines(bool on)
{
    if (on == m_titleLines)
        return;
    m_titleLines = on;
    Changed(false);
}

void TCurrencyView::Assign(const TCurrencyView &source)
{
    // Compared before the copy, because after it the two titles would always match and the layout
    // change would never be reported.
    const bool titleChanged = source.m_currencyTitle != m_currencyTitle;
    m_currencyTitle = source.m_currencyTitle;
    m_digitAlignment = source.m_digitAlignment;
    m_digitWidth = source.m_digitWidth;
    m_integerSeparateColor = source.m_integerSeparateColor;
    m_separateColor = source.m_separateColor;
    m_thousandSeparateColor = source.m_thousandSeparateColor;
    m_titleLines = source.m_titleLines;
    Changed(titleChanged);
}

namespace digitview
{

QString Digits(const std::optional<Decimal> &value)
{
    if (!value)
        return {};
    QString text = displayformat::formatNumber(*value, QStringLiteral("0.00"));
    // The "0.00" pattern always leaves two decimals, so once the point is gone the last two
    // characters fall in the 角 and 分 boxes: 12.3 gives "12.30" and then "1230".
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0)
        text.remove(point, 1);
    return text;
}

std::optional<Decimal> FooterNumber(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    // A minus sign stays in front, and the currency symbol is looked for just after it: "-$5" has
    // its '$' at index 1 removed, leaving "-5".
    const qsizetype sign = plain.startsWith(u'-') ? 1 : 0;
    // At most one symbol is removed, whichever matches first at that position.
    for (QChar symbol : {QChar(u'¥'), QChar(u'￥'), QChar(u'$')}) {
        if (plain.size() > sign && plain.at(sign) == symbol) {
            plain.remove(sign, 1);
            break;
        }
    }
    // A text that held only a sign, separators or a symbol ends here as no number rather than
    // reaching the parser empty.
    if (plain.isEmpty())
        return std::nullopt;
    return Decimal::parse(plain);
}

QString HeadingLabel(int index)
{
    static const char16_t labels[] = u"分角元十百千万十百千万亿十百千万";
    // sizeof also counts the terminating null char16_t, hence the minus one; count is the number
    // of place names, and any index outside them gives an empty string.
    constexpr int count = int(sizeof(labels) / sizeof(labels[0])) - 1;
    return index >= 0 && index < count ? QString(QChar(labels[index])) : QString();
}

QColor LineColor(int index, const TCurrencyView &view)
{
    // Box 1 is 角, so its left edge lies between 元 and 角, where the decimal point falls.
    if (index == 1)
        return view.IntegerSeparateColor();
    // Indices 4, 7, 10… are 百, 十万, 亿…, whose left edges divide the thousands groups: box 4's edge
    // lies between 千 and 百.
    if (index % 3 == 1)
        return view.ThousandSeparateColor();
    return view.SeparateColor();
}

QList<Box> Boxes(const QRect &cell, const QString &digits, int digitWidth)
{
    QList<Box> boxes;
    // A width of zero or less would never move boxLeft left of the cell, and the loop would not
    // end.
    if (digitWidth <= 0)
        return boxes;
    const int left = cell.x();
    const int right = cell.x() + cell.width();
    for (int i = 0;; ++i) {
        // Boxes stop at the first one whose left edge would not lie right of the cell's left edge:
        // with x = 0, width 40 and digitWidth 9, the lefts are 31, 22, 13 and 4, then -5 ends it,
        // leaving four boxes and a 4-pixel strip.
        const int boxLeft = right - (i + 1) * digitWidth;
        if (boxLeft <= left)
            break;
        // Digits are taken from the end of the string; once i passes its start, at is negative and
        // the box gets a null QChar.
        const qsizetype at = digits.size() - 1 - i;
        boxes.append({i, QRect(boxLeft, cell.y(), digitWidth, cell.height()),
                      at >= 0 ? digits.at(at) : QChar()});
    }
    return boxes;
}

void DrawDigits(QPainter &painter, const QRect &cell, const QString &digits,
                const TCurrencyView &view, const QFont &font, const QColor &textColor)
{
    // save and restore keep the clip, font and pen set here from leaking into the caller's
    // painting.
    painter.save();
    painter.setClipRect(cell);
    painter.setFont(font);
    for (const Box &box : Boxes(cell, digits, view.DigitWidth())) {
        if (!box.digit.isNull()) {
            painter.setPen(textColor);
            // The 2-pixel inset on each side keeps a digit off the lines drawn at the box edges.
            painter.drawText(box.rect.adjusted(2, 0, -2, 0),
                             int(view.DigitAlignment() | Qt::AlignVCenter), QString(box.digit));
        }
        painter.setPen(LineColor(box.index, view));
        // Each box draws only its own left edge, so the cell's right edge gets no line from this
        // function.
        painter.drawLine(box.rect.left(), cell.top(), box.rect.left(), cell.bottom());
    }
    painter.restore();
}

int HeadingBandHeight(const QFont &titleFont)
{
    // "Wg" spans a capital's height and a descender, so the bounding height covers a full line of
    // the title font; four pixels are added as margin.
    return QFontMetrics(titleFont).boundingRect(QStringLiteral("Wg")).height() + 4;
}

void DrawHeadingBand(QPainter &painter, const QRect &band, const TCurrencyView &view,
                     const QFont &titleFont, const QColor &fixedColor, const QColor &textColor)
{
    painter.save();
    painter.setClipRect(band);
    painter.setPen(Qt::black);
    painter.drawLine(band.topLeft(), band.topRight());
    // Place names squeezed to DigitWidth − 5 pixels a character, as on the
    // printed ledger forms; the height stays that of the title font.
    const QFontMetrics metrics(titleFont);
    // Clamped to at least 1 so the squeeze below never divides by zero.
    const int glyphWidth = qMax(1, metrics.horizontalAdvance(QStringLiteral("万")));
    // For example, a DigitWidth of 9 and a glyph 12 pixels wide give 4 / 12, about 0.33; a
    // DigitWidth of 5 or less still keeps one pixel.
    const qreal squeeze = qMax(1, view.DigitWidth() - 5) / qreal(glyphWidth);
    // One pixel down, so the box fill does not paint over the black line just drawn across the
    // top.
    const QRect below = band.adjusted(0, 1, 0, 0);
    for (const Box &box : Boxes(below, QString(), view.DigitWidth())) {
        const QString label = HeadingLabel(box.index);
        // Past the last place name the remaining boxes to the left stay unfilled and unlabelled.
        if (label.isEmpty())
            break;
        painter.fillRect(box.rect, fixedColor);
        painter.save();
        painter.setFont(titleFont);
        painter.setPen(textColor);
        // The text is scaled about the box centre, so the glyph rectangle is laid out around the
        // origin in unscaled units and only its width shrinks by squeeze.
        const QPointF centre = QRectF(box.rect).center();
        painter.translate(centre);
        painter.scale(squeeze, 1.0);
        const QRectF glyph(-glyphWidth / 2.0, -box.rect.height() / 2.0, glyphWidth,
                           box.rect.height());
        painter.drawText(glyph, Qt::AlignCenter, label);
        painter.restore();
        if (view.TitleLines()) {
            painter.setPen(LineColor(box.index, view));
            painter.drawLine(box.rect.left(), below.top(), box.rect.left(), below.bottom());
        }
    }
    painter.restore();
}

} // namespace digitview
