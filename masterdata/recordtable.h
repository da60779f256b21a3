#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class DataSet;
class RemoteConnection;

// A master-data table written one record at a time from a form: insert, update and delete by
// the identity key. The table and column names are the program's own, never the operator's;
// every value is bound. The statements run on the caller's transaction.
class RecordTable
{
public:
    RecordTable(RemoteConnection &rado, const QString &table, const QString &key,
                const QStringList &columns);

    // Writes `values` of the columns as record `key`, or as a new record when `key` is 0;
    // answers the record's key.
    int save(int key, const QVariantMap &values);
    void remove(int key);

    // The current record of `dataSet` by lower-case field name; empty without a record.
    static QVariantMap currentValues(DataSet &dataSet);

private:
    RemoteConnection &m_rado;
    QString m_table;
    QString m_key;
    QStringList m_columns;
};
