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
    if (type == FieldType::DateTime)
        return {};
    return patternOf(kind);
}

QString textOf(Figure kind, const Decimal &value)
{
    return displayformat::formatNumber(value, patternOf(kind));
}

QString dateText(const QDate &day)
{
    return day.toString(patternOf(Figure::Date));
}

QString spanText(const QDate &from, const QDate &to)
{
    return dateText(from) + QStringLiteral(" - ") + dateText(to);
}

} // namespace figureformat
