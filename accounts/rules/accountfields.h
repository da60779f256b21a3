#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class DataSet;
class RemoteConnection;

// The values a save of the internal accounts binds from a document's fields.
namespace accountfields
{

QString textOf(const DataSet &d, const char *name);
// 0 for an empty field.
qint64 integerOf(const DataSet &d, const char *name);

// Writes a document's row of `table`: an update of the row whose `key` is `id`, or for 0 an
// insert, whose key it answers. `values` are the columns written, each bound as the
// parameter "_" and its name; the column names are the caller's own, never input.
int writeRow(RemoteConnection &db, const QString &table, const QString &key, int id,
             const QVariantMap &values);

} // namespace accountfields
