#include "accountfields.h"

#include "dataset.h"
#include "field.h"
#include "remoteconnection.h"

#include <QStringList>

namespace
{

const Field *fieldOf(const DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name));
}

} // namespace

namespace accountfields
{

QString textOf(const DataSet &d, const char *name)
{
    return fieldOf(d, name)->asString();
}

qint64 integerOf(const DataSet &d, const char *name)
{
    const Field *f = fieldOf(d, name);
    return f->isNull() ? 0 : f->asInteger();
}

int writeRow(RemoteConnection &db, const QString &table, const QString &key, int id,
             const QVariantMap &values)
{
    SqlParams params;
    QStringList columns, sets;
    for (auto v = values.constBegin(); v != values.constEnd(); ++v) {
        params.insert(QLatin1Char('_') + v.key(), v.value());
        columns << v.key();
        sets << v.key() + QStringLiteral("=:_") + v.key();
    }
    if (id != 0) {
        params.insert(QStringLiteral("_key"), id);
        db.exec(QStringLiteral("update %1 set %2 where %3=:_key")
                    .arg(table, sets.join(QLatin1Char(',')), key),
                params);
        return id;
    }
    return db
        .exec(QStringLiteral("insert into %1(%2) values(:_%3)")
                  .arg(table, columns.join(QLatin1Char(',')), columns.join(QStringLiteral(",:_"))),
              params)
        .newId.toInt();
}

} // namespace accountfields
