/*
 * Runs SQL text with :name parameters through a remote connection and keeps the parameter values
 * by lower-case name. setSql scans the text for parameters, keeps only the values of names still
 * present, and rebuilds a master link that supplies values. When the master's current record
 * changes, masterChanged copies the matching master fields into the parameters and reopens the
 * query. A failed reopen is reported later instead of thrown.
 */
#include "query.h"

#include "dataseterror.h"
#include "failurereport.h"
#include "masterlink.h"
#include "remoteconnection.h"

Query::Query(RemoteConnection *connection) : m_connection(connection) {}

QStringList Query::parameterNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text and names hold no parameters; a doubled quote stays inside.
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1]) &&
                   (i == 0 || sql[i - 1] != u':')) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            bool known = false;
            for (const QString &k : std::as_const(names))
                known = known || k.compare(name, Qt::CaseInsensitive) == 0;
            if (!known)
                names.append(name);
            i = end - 1;
        }
    }
    return names;
}

void Query::setSql(const QString &sql)
{
    close();
    m_followFailed = false;
    m_sql = sql;
    m_paramNames = parameterNames(sql);
    // Values survive only for names the new text still uses, so setting the same text again keeps
    // its parameters.
    QVariantMap kept;
    for (const QString &name : std::as_const(m_paramNames)) {
        const QString key = name.toLower();
        if (m_values.contains(key))
            kept.insert(key, m_values.value(key));
    }
    m_values = kept;
    if (masterLink() && !masterLink()->filtersRows() && masterLink()->master())
        setMasterSource(masterLink()->master());
}

QString Query::canonicalName(const QString &name) const
{
    // Accepts ':name' or '@name' with blanks around it and answers the spelling used in the text,
    // so ' @ID ' finds parameter 'id'.
    QString bare = name.trimmed();
    if (bare.startsWith(u':') || bare.startsWith(u'@'))
        bare.remove(0, 1);
    for (const QString &known : m_paramNames)
        if (known.compare(bare, Qt::CaseInsensitive) == 0)
            return known;
    throw DataSetError(QStringLiteral("参数'%1'未找到").arg(name));
}

void Query::setParam(const QString &name, const QVariant &value)
{
    m_values.insert(canonicalName(name).toLower(), value);
}

QVariant Query::param(const QString &name) const
{
    return m_values.value(canonicalName(name).toLower());
}

SqlParams Query::params() const
{
    SqlParams out;
    for (const QString &name : m_paramNames)
        out.insert(name, m_values.value(name.toLower()));
    return out;
}

void Query::setMasterSource(DataSet *master)
{
    if (!master) {
        setMasterLink(nullptr);
        return;
    }
    // The parameter names serve as master fields and no detail fields are given, so the link
    // supplies values instead of filtering rows.
    setMasterLink(std::make_unique<MasterLink>(*this, *master, m_paramNames, QStringList()));
}

RemoteConnection &Query::requireConnection() const
{
    if (!m_connection)
        throw DataSetError(QStringLiteral("查询没有连接"));
    return *m_connection;
}

void Query::openData()
{
    loadResultSet(requireConnection().query(m_sql, params()));
}

ExecResult Query::execSql()
{
    return requireConnection().exec(m_sql, params());
}

void Query::masterChanged()
{
    MasterLink *link = masterLink();
    if (!link || link->filtersRows()) {
        DataSet::masterChanged();
        return;
    }
    DataSet *master = link->master();
    if (!master || !master->active())
        return;
    const QVariantList values = link->values();
    // When the master has no current record, values is empty and no parameter changes; a parameter
    // whose field the master lacks keeps its value.
    for (int i = 0; i < link->masterFields().size() && i < values.size(); ++i)
        if (master->findField(link->masterFields()[i]))
            m_values.insert(link->masterFields()[i].toLower(), values[i]);
    // A closed query is not opened just because the master moved, unless a failed follow closed
    // it, in which case it tries again.
    if (!active() && !m_followFailed)
        return;
    // A detail that cannot follow stays closed rather than show the lines of another
    // master record, and tries again when the master moves on. The master's move
    // itself stands: the error is shown once the event that moved it is done.
    close();
    // Set before opening, so a throwing open leaves it set and the next master change retries.
    m_followFailed = true;
    try {
        open();
        m_followFailed = false;
    } catch (const std::exception &error) {
        failurereport::showLater(error);
    }
}
