#include "pgbackend.h"

#include "clientwatch.h"
#include "decimal.h"
#include "remoteconnection.h"
#include "schema.h"
#include "sqlparams.h"

#include <QAtomicInteger>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>

namespace
{

// PostgreSQL type ids the driver reports.
enum PgType : int {
    Bool = 16,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Oid = 26,
    Float4 = 700,
    Float8 = 701,
    Date = 1082,
    Timestamp = 1114,
    TimestampTz = 1184,
    Numeric = 1700,
    Bytea = 17
};

ColumnInfo describe(const QSqlField &f)
{
    ColumnInfo c;
    c.name = f.name();
    switch (f.typeID()) {
    case Int2:
    case Int4:
    case Int8:
    case Oid:
        c.type = ColumnType::Integer;
        break;
    case Float4:
    case Float8:
        c.type = ColumnType::Float;
        break;
    case Numeric:
        c.type = ColumnType::Decimal;
        c.scale = f.precision() >= 0 ? f.precision() : -1; // -1: each value's own scale
        break;
    case Date:
        c.type = ColumnType::Date;
        break;
    case Timestamp:
    case TimestampTz:
        c.type = ColumnType::DateTime;
        break;
    case Bool:
        c.type = ColumnType::Boolean;
        break;
    case Bytea:
        c.type = ColumnType::Blob;
        break;
    default:
        c.type = ColumnType::Text;
        c.size = qMax(0, f.length()); // a varchar's declared length
        break;
    }
    return c;
}

QVariant convert(const QVariant &v, const ColumnInfo &c)
{
    if (v.isNull())
        return {};
    switch (c.type) {
    case ColumnType::Integer:
        return QVariant(v.toLongLong());
    case ColumnType::Decimal: {
        auto d = Decimal::parse(v.toString());
        if (!d)
            return {};
        return QVariant::fromValue(c.scale >= 0 ? d->rounded(c.scale) : *d);
    }
    case ColumnType::Float:
        return QVariant(v.toDouble());
    case ColumnType::Date:
        return QVariant(v.toDate());
    case ColumnType::DateTime:
        return QVariant(v.toDateTime());
    case ColumnType::Boolean:
        return QVariant(v.toBool());
    case ColumnType::Blob:
        return QVariant(v.toByteArray());
    case ColumnType::Text:
        break;
    }
    return QVariant(v.toString());
}

QVariant bindable(const QVariant &v)
{
    if (!v.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.metaType() == QMetaType::fromType<QString>()) {
        // Stored texts lose their trailing blanks on the way in, so a value
        // compared with them must too: the collation ignores trailing blanks.
        QString text = v.toString();
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == u' ')
            --end;
        text.truncate(end);
        // The driver sends a null QString as NULL; an empty text must stay a text.
        return text.isNull() ? QString("") : text;
    }
    return v;
}

// The server's own code of a statement cancelled at the time limit.
const QString QueryCanceled = QStringLiteral("57014");

[[noreturn]] void fail(const QSqlError &e)
{
    if (e.nativeErrorCode() == QueryCanceled)
        throw StatementStopped();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    throw RemoteError(text.isEmpty() ? QStringLiteral("数据库操作失败") : text);
}

// "insert ...;" names its statement's end; the key's "returning" goes before it.
QString withoutFinalSemicolons(const QString &sql)
{
    qsizetype end = sql.size();
    while (end > 0 && (sql[end - 1] == u';' || sql[end - 1].isSpace()))
        --end;
    return sql.left(end);
}

QSqlQuery run(QSqlDatabase db, const QString &sql, const SqlParams &params)
{
    PositionalSql positional = toPositional(sql);
    const QVariantList values = bindOrder(positional, params);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (values.isEmpty()) {
        if (!q.exec(positional.sql))
            fail(q.lastError());
        return q;
    }
    if (!q.prepare(positional.sql))
        fail(q.lastError());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bindable(values[i]));
    if (!q.exec())
        fail(q.lastError());
    return q;
}

} // namespace

QSqlDatabase PgBackend::connect(const QString &name, const QString &connectionKeys,
                                const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    QStringList options;
    for (const QString &pair : connectionKeys.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed().toLower();
        const QString value = pair.section(u'=', 1);
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("password"))
            db.setPassword(value);
        else if (key == QLatin1String("dbname"))
            continue;
        else
            options << pair;
    }
    db.setDatabaseName(database);
    db.setConnectOptions(options.join(u';'));
    if (!db.open()) {
        QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        fail(e);
    }
    return db;
}

PgBackend::PgBackend(const QString &connectionKeys, const QString &database,
                     qint64 statementTimeoutMs)
    : m_connectionKeys(connectionKeys), m_database(database),
      m_statementTimeoutMs(statementTimeoutMs)
{
    static QAtomicInteger<quint64> counter;
    m_name = QStringLiteral("pg-session-%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = connect(m_name, connectionKeys, database);
    const QVariant handle = db.driver()->handle();
    // The driver's handle is libpq's connection; its type has the struct's own name.
    if (qstrcmp(handle.typeName(), "pg_conn*") == 0)
        m_cancel = PQgetCancel(*static_cast<PGconn *const *>(handle.constData()));
    for (const QString &sql : schema::sessionStatements(Dialect::Postgres))
        run(db, sql, {});
    if (statementTimeoutMs > 0)
        run(db, QStringLiteral("select set_config('statement_timeout', :ms, false)"),
            {{QStringLiteral("ms"), QString::number(statementTimeoutMs)}});
}

PgBackend::~PgBackend()
{
    m_prepared.clear();
    m_oneOff = QSqlQuery();
    if (m_cancel)
        PQfreeCancel(m_cancel);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Each statement is prepared once per connection and kept by its text, so running it
// again costs one round trip and no new plan. Very long texts are run once.
QSqlQuery &PgBackend::prepared(QSqlDatabase db, const QString &sql, const SqlParams &params)
{
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        if (params.isEmpty() || sql.size() > CachedTextLength)
            return m_oneOff = run(db, sql, params);
        if (m_prepared.size() >= CachedStatements)
            m_prepared.clear();
        const PositionalSql positional = toPositional(sql);
        Prepared p{std::make_shared<QSqlQuery>(db), positional.names};
        p.query->setForwardOnly(true);
        p.query->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!p.query->prepare(positional.sql))
            fail(p.query->lastError());
        it = m_prepared.insert(sql, p);
    }
    const QVariantList values = bindOrder(PositionalSql{QString(), it->names}, params);
    for (int i = 0; i < values.size(); ++i)
        it->query->bindValue(i, bindable(values[i]));
    if (!it->query->exec()) {
        const QSqlError error = it->query->lastError();
        m_prepared.erase(it); // prepared afresh next time, in case the tables changed
        fail(error);
    }
    return *it->query;
}

// A failed statement would abort the whole transaction here, where SQLite goes on with
// the others: in a transaction each statement runs, and is read, under a savepoint that
// a failure rolls back to.
template <typename Work>
auto PgBackend::statement(Work work) -> decltype(work(std::declval<QSqlDatabase>()))
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!m_inTransaction)
        return work(db);
    run(db, QStringLiteral("savepoint statement"), {});
    try {
        auto result = work(db);
        run(db, QStringLiteral("release savepoint statement"), {});
        return result;
    } catch (const StatementStopped &) {
        throw; // its transaction goes whole
    } catch (const RemoteError &) {
        run(db, QStringLiteral("rollback to savepoint statement"), {});
        throw;
    }
}

template <typename Work> auto PgBackend::cancellable(Work work)
{
    if (!m_cancel)
        return work();
    // The time limit is kept here too: the client's SQL can change the database's own.
    const clientwatch::CancelWhileRunning watch(
        [cancel = m_cancel] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
        },
        m_statementTimeoutMs > 0 ? QDeadlineTimer(m_statementTimeoutMs)
                                 : QDeadlineTimer(QDeadlineTimer::Forever));
    if (clientwatch::clientGone())
        throw StatementStopped();
    return work();
}

// The rows come while the statement still runs: the cancel watch spans them too.
ResultSet PgBackend::query(const QString &sql, const SqlParams &params, qint64 maxBytes)
{
    return cancellable([&] {
        return statement([&](QSqlDatabase db) {
            QSqlQuery &q = prepared(db, sql, params);
            const auto done = qScopeGuard([&q] { q.finish(); }); // the rows are read
            ResultSet r;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                r.columns.append(describe(rec.field(i)));
            qint64 bytes = 0;
            while (q.next()) {
                QVariantList row;
                row.reserve(r.columns.size());
                for (int i = 0; i < r.columns.size(); ++i) {
                    row.append(convert(q.value(i), r.columns[i]));
                    bytes += approximateSize(row.last());
                }
                r.rows.append(std::move(row));
                if (bytes > maxBytes)
                    throw RemoteError(
                        QStringLiteral("查询结果超过服务器允许的大小（%1 字节）").arg(maxBytes));
            }
            for (ColumnInfo &c : r.columns)
                if (c.scale < 0)
                    c.scale = 0;
            return r;
        });
    });
}

ExecResult PgBackend::exec(const QString &text, const SqlParams &params)
{
    const QString sql = withoutFinalSemicolons(text);
    const QString table = insertTarget(sql);
    const QString identity = table.isEmpty() ? QString() : schema::identityColumn(table);
    return cancellable([&] {
        return statement([&](QSqlDatabase db) {
            ExecResult result;
            if (!identity.isEmpty() &&
                !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive)) {
                // The key an insert gave its identity column comes back with the insert itself.
                QSqlQuery &q = prepared(db, sql + QStringLiteral(" returning ") + identity, params);
                const auto done = qScopeGuard([&q] { q.finish(); }); // the rows are read
                while (q.next()) {
                    ++result.rowsAffected;
                    result.newId = QVariant(q.value(0).toLongLong());
                }
                return result;
            }
            QSqlQuery &q = prepared(db, sql, params);
            const auto done = qScopeGuard([&q] { q.finish(); }); // the rows are read
            result.rowsAffected = q.numRowsAffected();
            return result;
        });
    });
}

ResultSet PgBackend::drawFromCounter(const QString &sql, const SqlParams &params)
{
    if (!m_inTransaction)
        return query(sql, params, 64 * 1024);
    // The counter row stays locked by nobody's transaction: drawing waits only for
    // another draw, never for another operator's save.
    if (!m_counters)
        m_counters = std::make_unique<PgBackend>(m_connectionKeys, m_database);
    return m_counters->query(sql, params, 64 * 1024);
}

void PgBackend::beginTransaction()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.transaction())
        fail(db.lastError());
    m_inTransaction = true;
}

void PgBackend::commitTransaction()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    m_inTransaction = false;
    if (!db.commit())
        fail(db.lastError());
}

void PgBackend::rollbackTransaction()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!db.rollback())
        fail(db.lastError());
}
