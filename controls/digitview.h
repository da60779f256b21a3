#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class Decimal;
class QPainter;
class QObject;

// The accounting view of money columns: one digit per box from the right, the
// way a paper ledger is ruled, with a coloured line where the decimal point
// falls and darker lines between the thousands groups, and optionally a band
// under the title naming each place (分 角 元 十 百 千 万 …).
class TCurrencyView
{
public:
    explicit TCurrencyView(QObject *owner = nullptr) : m_owner(owner) {}

    bool CurrencyTitle() const { return m_currencyTitle; }
    void SetCurrencyTitle(bool on);
    Qt::Alignment DigitAlignment() const { return m_digitAlignment; }
    void SetDigitAlignment(Qt::Alignment alignment);
    int DigitWidth() const { return m_digitWidth; }
    void SetDigitWidth(int pixels);
    QColor IntegerSeparateColor() const { return m_integerSeparateColor; }
    void SetIntegerSeparateColor(const QColor &color);
    QColor SeparateColor() const { return m_separateColor; }
    void SetSeparateColor(const QColor &color);
    QColor ThousandSeparateColor() const { return m_thousandSeparateColor; }
    void SetThousandSeparateColor(const QColor &color);
    bool TitleLines() const { return m_titleLines; }
    void SetTitleLines(bool on);

    // Copies all seven settings.
    void Assign(const TCurrencyView &source);
    QObject *GetOwner() const { return m_owner; }

    // Told when a setting changes: `layout` for the title height, else a repaint.
    void SetChangeHandler(std::function<void(bool layout)> handler)
    {
        m_changed = std::move(handler);
    }

private:
    void Changed(bool layout)
    {
        if (m_changed)
            m_changed(layout);
    }

    bool m_currencyTitle = false;
    Qt::Alignment m_digitAlignment = Qt::AlignHCenter;
    int m_digitWidth = 9;
    QObject *m_owner;
    QColor m_integerSeparateColor = Qt::red;
    QColor m_separateColor = QColor(0xC0, 0xC0, 0xC0);         // silver
    QColor m_thousandSeparateColor = QColor(0x80, 0x80, 0x80); // gray
    bool m_titleLines = false;
    std::function<void(bool)> m_changed;
};

namespace digitview
{

// The characters shown in the boxes: the value formatted "0.00" with its point
// taken out (1234.5 gives "123450", -8 gives "-800"); none for null.
QString Digits(const std::optional<Decimal> &value);
// A footer text as a number: a leading currency sign and every thousands
// separator taken out ("¥1,234.50" gives 1234.5); nullopt when it is no number.
std::optional<Decimal> FooterNumber(const QString &text);

// The place name over box `index` (0 = 分, rightmost), or empty past 万亿.
QString HeadingLabel(int index);
// The line on the left edge of box `index`.
QColor LineColor(int index, const TCurrencyView &view);

struct Box {
    int index;   // 0 = rightmost
    QRect rect;  // DigitWidth wide, the cell's height
    QChar digit; // null where the digits have run out
};
// The boxes of a cell, right to left, while their left edge lies right of the
// cell's left edge; a value with more digits than boxes loses its leading ones.
QList<Box> Boxes(const QRect &cell, const QString &digits, int digitWidth);

// Draws `digits` as boxes over `cell` (already filled by the caller).
void DrawDigits(QPainter &painter, const QRect &cell, const QString &digits,
                const TCurrencyView &view, const QFont &font, const QColor &textColor);
// The heading band: a black line across its top and the place names in boxes
// on `fixedColor`, with the ledger lines when TitleLines is set.
void DrawHeadingBand(QPainter &painter, const QRect &band, const TCurrencyView &view,
                     const QFont &titleFont, const QColor &fixedColor, const QColor &textColor);
// The extra title height the band takes.
int HeadingBandHeight(const QFont &titleFont);

} // namespace digitview
