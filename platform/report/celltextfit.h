#pragma once

#include "reporttemplate.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QPaintDevice;
class QTextLayout;

// How a cell's text fits its box, worked out the same way when a row's height is decided
// and when the text is drawn, so that what was measured is what prints.
namespace celltextfit
{

inline constexpr double PaddingX = 1.0; // millimetres between a cell's border and its text
inline constexpr double PaddingY = 0.5;

// The text broken into lines no wider than `width` (device units of `device`): at word
// boundaries, or inside a word too long for a line, so nothing runs past the cell's edge.
struct Lines {
    std::unique_ptr<QTextLayout> layout;
    double height = 0; // device units
};
Lines breakLines(const QString &text, const QFont &font, QPaintDevice *device, double width,
                 Qt::Alignment align);

// The smallest text a printout shows, in points: a table too wide for its paper at this size
// goes onto a larger or landscape paper instead of shrinking further, and a text shrunk to
// fit its cell stops here.
inline constexpr double SmallestPoints = 6;

// Whether the text is one figure ("13,200.00", "-994.18", "12.5%") or one code ("HT24030100",
// "2024-03-01", "FL2012-0001"): it is never broken over two lines, where its tail would read
// as another number or code; it prints in a smaller font instead when its cell is too narrow.
bool keptWhole(const QString &text);
// Whether the text is one figure: a figure too wide for its cell even at the smallest size
// breaks into lines (and the operator is told); a code never breaks, it prints as marks.
bool isFigure(const QString &text);

// The font a "shrink" cell prints in: smaller in steps until the text fits `box` (device
// units), on one line or, for a wrapping cell, in lines; never below SmallestPoints, nor
// larger than the font it starts from.
QFont shrunkFont(const QString &text, const QFont &font, QPaintDevice *device, const QSizeF &box,
                 bool wrap);

// A figure or code too wide for `width` on one line even at the smallest size it may shrink
// to (`smallest` points, or its own size where that is smaller) is broken into lines of that
// size rather than cut at its cell's edge: the font it then prints in; nothing when it fits
// on one line.
std::optional<QFont> brokenFigureFont(const QString &text, const QFont &font, QPaintDevice *device,
                                      double width, double smallest = SmallestPoints);

// Measures in millimetres, for the layout of pages before any device draws them.
class Measure
{
public:
    Measure();
    ~Measure();
    Measure(const Measure &) = delete;
    Measure &operator=(const Measure &) = delete;

    // The height a wrapping cell `width` mm wide needs for its text in several lines,
    // padding included; 0 when the text fits on one line.
    double wrappedHeight(const QString &text, const QFont &font, double width) const;
    // The text of such a cell cut at line ends into parts that each need at most `height`
    // mm, padding included: a text taller than a page continues from part to part.
    QStringList parts(const QString &text, const QFont &font, double width, double height) const;
    // The height a cell `width` mm wide needs for a figure or code broken into lines
    // (brokenFigureFont()), padding included; 0 when it fits on one line.
    double brokenFigureHeight(const QString &text, const QFont &font, double width,
                              double smallest) const;
    // The height one line of text in `font` needs, padding included.
    double lineHeight(const QFont &font) const;
    // Whether the text fits on one line of a cell `width` mm wide in `font`, shrunk at most to
    // `smallest` points.
    bool holdsOneLine(const QString &text, const QFont &font, double width, double smallest) const;

private:
    std::unique_ptr<QPaintDevice> m_device;
};

} // namespace celltextfit
