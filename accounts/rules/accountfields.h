#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>

class DataSet;

// The values a save of the internal accounts binds from a document's fields.
namespace accountfields
{

QString textOf(const DataSet &d, const char *name);
// 0 for an empty field.
qint64 integerOf(const DataSet &d, const char *name);
// An exact figure as the Decimal it is bound as.
QVariant numberOf(const DataSet &d, const char *name);

// A figure that is a charge or a price and never runs the other way, with its caption.
struct Amount {
    const char *column;
    const char *caption;
};
// The first of `amounts` below 0 on the current row of `d`; none when none is.
std::optional<Amount> negativeAmong(const DataSet &d, std::initializer_list<Amount> amounts);

} // namespace accountfields
