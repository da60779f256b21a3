/*
 * Builds insert, update and delete statements for one table from the table, key and column names
 * given at construction, binding each value under the column's name with a leading underscore.
 * currentValues copies a dataset's current record into a map keyed by lower-case field name.
 */
#include "recordtable.h"

#include "dataset.h"
#include "remoteconnection.h"

RecordTable::RecordTable(RemoteConnection &rado, const QString &table, const QString &key,
                         const QStringList &columns)
    : m_rado(rado), m_table(table), m_key(key), m_columns(columns)
{
}

int RecordTable::save(int key, const QVariantMap &values)
{
    SqlParams params;
    for (const QString &column : m_columns)
        params.insert(u'_' + column, values.value(column));
    // Key 0 means a new record. With columns {a,b} the join gives "a,:_b", so the statement reads
    // "values (:_a,:_b)". The answer is the new identity the connection reports.
    if (key == 0) {
        const QString sql =
            QStringLiteral("insert into %1 (%2) values (:_%3)")
                .arg(m_table, m_columns.join(u','), m_columns.join(QStringLiteral(",:_")));
        return m_rado.exec(sql, params).newId.toInt();
    }
    QStringList sets;
    for (const QString &column : m_columns)
        sets << column + QStringLiteral("=:_") + column;
    params.insert(u'_' + m_key, key);
    m_rado.exec(
        QStringLiteral("update %1 set %2 where %3=:_%3").arg(m_table, sets.join(u','), m_key),
        params);
    return key;
}

void RecordTable::remove(int key)
{
    m_rado.exec(QStringLiteral("delete from %1 where %2=:_%2").arg(m_table, m_key),
                {{u'_' + m_key, key}});
}

QVariantMap RecordTable::currentValues(DataSet &dataSet)
{
    QVariantMap values;
    if (!dataSet.active() || dataSet.isEmpty())
        return values;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        values.insert(dataSet.field(i)->name().toLower(), dataSet.field(i)->value());
    return values;
}
