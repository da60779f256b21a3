#pragma once

#include "dataset.h"
#include "resultset.h"

#include <QStringList>
#include <QVariantMap>

class RemoteConnection;

// A data set whose rows come from SQL text with named parameters (":name"),
// run on the application server. The rows stay in memory: editing them changes
// nothing on the server; the windows write with statements of their own.
class Query : public DataSet
{
public:
    explicit Query(RemoteConnection *connection = nullptr);

    void setConnection(RemoteConnection *connection) { m_connection = connection; }
    RemoteConnection *connection() const { return m_connection; }

    void setSql(const QString &sql); // closes the query
    const QString &sql() const { return m_sql; }
    // The parameters the text names, in the order they first appear.
    const QStringList &paramNames() const { return m_paramNames; }
    void setParam(const QString &name, const QVariant &value); // throws for an unknown name
    QVariant param(const QString &name) const;
    SqlParams params() const; // every parameter of the text; unset ones null

    // Parameters named like fields of `master` take their values from its current
    // record, and the query runs again when they change.
    using DataSet::setMasterSource;
    void setMasterSource(DataSet *master);

    ExecResult execSql(); // runs the text as a statement

    static QStringList parameterNames(const QString &sql);

protected:
    void openData() override;
    void masterChanged() override;

private:
    RemoteConnection &requireConnection() const;
    QString canonicalName(const QString &name) const;

    RemoteConnection *m_connection;
    QString m_sql;
    QStringList m_paramNames;
    QVariantMap m_values;        // by lower-case name
    bool m_followFailed = false; // closed because the last reopening for the master failed
};
