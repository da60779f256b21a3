/*
 * Gives each kind of figure its single display pattern and caption, and formats a decimal in its
 * kind's pattern through displayformat.
 */
#include "figureformat.h"

#include "displayformat.h"

namespace figureformat
{

QString patternOf(Figure kind)
{
    switch (kind) {
    case Figure::Money:
        return QStringLiteral("#,##0.00");
    case Figure::Quantity:
    case Figure::Weight:
    case Figure::Price:
    case Figure::Count:
    case Figure::Days:
        // The places come from MostPlaces, so changing it widens all five of these kinds at once.
        return QStringLiteral("#,##0.") + QString(MostPlaces, u'#');
    case Figure::Date:
        return QStringLiteral("yyyy-MM-dd");
    case Figure::None:
        break;
    }
    return {};
}

QString patternOf(Figure kind, FieldType type)
{
    // A DateTime field gets an empty pattern even when its kind is Date, so "yyyy-MM-dd" never
    // cuts off its time.
    if (type == FieldType::DateTime)
        return {};
    return patternOf(kind);
}

QString textOf(Figure kind, const Decimal &value)
{
    return displayformat::formatNumber(value, patternOf(kind));
}

QString captionOf(Figure kind)
{
    switch (kind) {
    case Figure::Money:
        return QStringLiteral("金额");
    case Figure::Quantity:
        return QStringLiteral("数量");
    case Figure::Weight:
        return QStringLiteral("重量");
    case Figure::Price:
        return QStringLiteral("单价");
    case Figure::Count:
        return QStringLiteral("个数");
    case Figure::Days:
        return QStringLiteral("天数");
    case Figure::Date:
    case Figure::None:
        break;
    }
    return {};
}

} // namespace figureformat
