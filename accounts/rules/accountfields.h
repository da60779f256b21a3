#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class DataSet;

// The values a save of the internal accounts binds from a document's fields.
namespace accountfields
{

QString textOf(const DataSet &d, const char *name);
// 0 for an empty field.
qint64 integerOf(const DataSet &d, const char *name);
// An exact figure as the Decimal it is bound as.
QVariant numberOf(const DataSet &d, const char *name);

} // namespace accountfields
