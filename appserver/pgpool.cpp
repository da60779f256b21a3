#include "pgpool.h"

#include "remoteerror.h"
#include "serverconfig.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QMutexLocker>
#include <cstdio>

namespace
{

// Connections a company's database server keeps for the backup and restore tools
// and an administrator, beside the pools.
constexpr int ToolConnections = 2;

QString keyValue(const QString &connectionKeys, const QString &wanted, const QString &fallback)
{
    for (const QString &pair : connectionKeys.split(u' ', Qt::SkipEmptyParts))
        if (pair.section(u'=', 0, 0).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return pair.section(u'=', 1);
    return fallback;
}

int poolSize(const CompanyConfig &company, const ServerConfig &server)
{
    return company.pgPoolSize > 0 ? company.pgPoolSize : int(server.limits.pgPoolSize);
}

} // namespace

PgPool::PgPool(const Settings &settings) : m_settings(settings), m_free(settings.size) {}

PgPool::~PgPool() = default;

std::shared_ptr<PgPool> PgPool::of(const CompanyConfig &company, const ServerConfig &server)
{
    static QMutex registryMutex;
    static QHash<QString, std::weak_ptr<PgPool>> registry;
    const Settings settings{company.pgConnection, company.pgDatabase,
                            1000 * server.limits.statementTimeoutSeconds, poolSize(company, server),
                            server.limits.busyTimeoutMs};
    const QString key =
        company.name.toLower() + u'\n' + settings.connectionKeys + u'\n' + settings.database;
    const QMutexLocker lock(&registryMutex);
    std::shared_ptr<PgPool> pool = registry.value(key).lock();
    if (!pool) {
        pool = std::make_shared<PgPool>(settings);
        registry.insert(key, pool);
    }
    return pool;
}

std::unique_ptr<PgConnection> PgPool::connectAlone() const
{
    return std::make_unique<PgConnection>(m_settings.connectionKeys, m_settings.database,
                                          m_settings.statementTimeoutMs);
}

std::unique_ptr<PgConnection> PgPool::connect()
{
    std::unique_ptr<PgConnection> connection = connectAlone();
    connection->endAtDatabaseWith([pool = weak_from_this()](int pid) {
        if (const std::shared_ptr<PgPool> p = pool.lock())
            p->endBackend(pid);
    });
    return connection;
}

// The counters' connection, opened again when the database server has ended it while it
// lay idle (an idle limit, a company's client ending its company's backends): it has closed
// its side, or told why before it did. Called with the counters' lock held.
PgConnection &PgPool::counter()
{
    if (m_counter && !m_counter->quietSinceLent())
        m_counter.reset();
    if (!m_counter)
        m_counter = connectAlone();
    return *m_counter;
}

// From the counters' connection, which the company's role owns as it owns the one let go:
// the wait is over when the backend has rolled back and left, its locks with it. A counters'
// connection that breaks under the call is opened again once.
void PgPool::endBackend(int pid)
{
    constexpr int EndWaitMs = 10000;
    const QString terminate = QStringLiteral("select pg_terminate_backend(pid, %1) from "
                                             "pg_stat_activity where pid = %2")
                                  .arg(EndWaitMs)
                                  .arg(pid);
    const QMutexLocker lock(&m_counterMutex);
    for (int attempt = 1;; ++attempt) {
        try {
            counter().query(terminate, {}, 1024);
            return;
        } catch (const RemoteError &e) {
            const bool broken = !m_counter || !m_counter->reusable();
            if (broken)
                m_counter.reset();
            if (!broken || attempt == 2) {
                std::fprintf(stderr,
                             "appserver: the backend %d of a connection let go was not ended: %s\n",
                             pid, qPrintable(e.message()));
                return;
            }
        }
    }
}

std::unique_ptr<PgPool::Loan> PgPool::borrow()
{
    std::unique_ptr<PgConnection> connection;
    bool takenBack = false;
    {
        std::unique_lock lock(m_mutex);
        const QDeadlineTimer deadline(m_settings.waitMs);
        for (;;) {
            m_line.wait(
                lock, std::max<qint64>(0, deadline.remainingTime()),
                [this] { return m_free > 0 || !m_setAside.empty(); },
                QStringLiteral("数据库连接都在使用中，等待 %1 秒后仍未轮到，请稍后再试")
                    .arg(m_settings.waitMs / 1000.0, 0, 'f', 1));
            if (m_free > 0) {
                --m_free;
                if (!m_idle.empty()) {
                    connection = std::move(m_idle.front());
                    m_idle.pop_front();
                }
                break;
            }
            connection = takeBack(lock);
            if (connection) {
                takenBack = true;
                break;
            }
        }
        if (m_free > 0 || !m_setAside.empty())
            m_line.wakeFirst();
    }
    // It passes from one session to another here.
    if (takenBack)
        connection->startReset();
    // One that the database server closed while it lay idle would fail its first
    // statement, and one whose reset failed would carry the last session's state: either
    // is dropped here instead.
    while (connection && !(connection->finishReset() && connection->quietSinceLent())) {
        connection.reset();
        const std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            connection = std::move(m_idle.front());
            m_idle.pop_front();
        }
    }
    if (!connection) {
        try {
            connection = connect();
        } catch (const RemoteError &) {
            putBack(nullptr, false);
            throw;
        }
    }
    return std::make_unique<Loan>(shared_from_this(), std::move(connection));
}

std::unique_ptr<PgConnection> PgPool::takeBack(std::unique_lock<std::mutex> &lock)
{
    while (!m_setAside.empty()) {
        Loan *owner = m_setAside.front();
        m_setAside.pop_front();
        owner->m_beingChecked = true;
        std::unique_ptr<PgConnection> connection = std::move(owner->m_connection);
        lock.unlock();
        const bool holds = holdsAdvisoryLocks(*connection);
        lock.lock();
        owner->m_beingChecked = false;
        m_checked.notify_all();
        if (!holds)
            return connection;
        owner->m_connection = std::move(connection);
        owner->m_holdsLocks = true;
        owner->m_place = m_holdingLocks.insert(m_holdingLocks.end(), owner);
    }
    return nullptr;
}

bool PgPool::holdsAdvisoryLocks(PgConnection &connection)
{
    try {
        return connection
            .query(QStringLiteral("select exists (select 1 from pg_locks where "
                                  "locktype = 'advisory' and pid = pg_backend_pid())"),
                   {}, 1024)
            .rows.value(0)
            .value(0)
            .toBool();
    } catch (const RemoteError &) {
        return false; // a connection that cannot answer is reset or dropped
    }
}

void PgPool::putBack(std::unique_ptr<PgConnection> connection, bool reuse)
{
    // One that keeps a large row's buffer goes, and the memory with it.
    if (connection && reuse && connection->reusable() && !connection->keepsLargeBuffer())
        connection->startReset();
    else
        connection.reset();
    const std::lock_guard lock(m_mutex);
    if (connection)
        m_idle.push_back(std::move(connection));
    ++m_free;
    m_line.wakeFirst();
}

ResultSet PgPool::drawFromCounter(const QString &sql, const SqlParams &params)
{
    const QMutexLocker lock(&m_counterMutex);
    try {
        return counter().query(sql, params, 64 * 1024);
    } catch (const RemoteError &) {
        if (m_counter && !m_counter->reusable())
            m_counter.reset();
        throw;
    }
}

PgPool::Loan::Loan(std::shared_ptr<PgPool> pool, std::unique_ptr<PgConnection> connection)
    : m_pool(std::move(pool)), m_connection(std::move(connection))
{
}

PgPool::Loan::~Loan()
{
    {
        std::unique_lock lock(m_pool->m_mutex);
        awaitCheck(lock);
        if (!m_taken && m_connection)
            list().erase(m_place);
    }
    // A connection that broke or still holds a transaction is closed, never lent again.
    if (m_connection)
        m_pool->putBack(std::move(m_connection), m_giveBack);
}

std::list<PgPool::Loan *> &PgPool::Loan::list() const
{
    return m_holdsLocks ? m_pool->m_holdingLocks : m_pool->m_setAside;
}

void PgPool::Loan::awaitCheck(std::unique_lock<std::mutex> &lock) const
{
    m_pool->m_checked.wait(lock, [this] { return !m_beingChecked; });
}

// Set aside even while others wait: the first of them takes it back, unless its session
// holds an advisory lock on it.
void PgPool::Loan::setAside()
{
    if (!m_taken || !m_connection)
        return;
    const std::lock_guard lock(m_pool->m_mutex);
    m_taken = false;
    m_holdsLocks = false;
    m_place = m_pool->m_setAside.insert(m_pool->m_setAside.end(), this);
    m_pool->m_line.wakeFirst();
}

bool PgPool::Loan::takeUp()
{
    if (m_taken)
        return m_connection != nullptr;
    {
        std::unique_lock lock(m_pool->m_mutex);
        awaitCheck(lock);
        m_taken = true;
        if (!m_connection)
            return false;
        list().erase(m_place);
    }
    if (m_connection->quietSinceLent())
        return true;
    m_pool->putBack(std::move(m_connection), false);
    return false;
}

void fitPoolsToDatabaseServers(ServerConfig &config, QStringList &warnings)
{
    // The companies of each database server, known by its address.
    QMap<QString, QList<CompanyConfig *>> byServer;
    for (CompanyConfig &company : config.companies) {
        if (!company.isPostgres())
            continue;
        const QString host =
            keyValue(company.pgConnection, QStringLiteral("host"), QStringLiteral("localhost"));
        byServer[host + u':' +
                 keyValue(company.pgConnection, QStringLiteral("port"), QStringLiteral("5432"))]
            .append(&company);
    }
    for (auto it = byServer.begin(); it != byServer.end(); ++it) {
        const QList<CompanyConfig *> &companies = it.value();
        qint64 allowed = 0;
        try {
            PgConnection probe(companies.first()->pgConnection, companies.first()->pgDatabase, 0);
            allowed =
                probe
                    .query(QStringLiteral("select current_setting('max_connections')::int - "
                                          "current_setting('superuser_reserved_connections')::int"),
                           {}, 1024)
                    .rows.value(0)
                    .value(0)
                    .toLongLong();
        } catch (const RemoteError &) {
            warnings << QStringLiteral("PostgreSQL at %1 did not answer; its pools are not "
                                       "checked against its max_connections")
                            .arg(it.key());
            continue;
        }
        // Each company also keeps a connection for its counters.
        qint64 wanted = 0;
        for (const CompanyConfig *company : companies)
            wanted += poolSize(*company, config) + 1;
        const qint64 room = allowed - ToolConnections;
        if (wanted <= room)
            continue;
        const int fitting = int(std::max<qint64>(1, room / companies.size() - 1));
        for (CompanyConfig *company : companies)
            company->pgPoolSize = std::min(poolSize(*company, config), fitting);
        warnings << QStringLiteral("PostgreSQL at %1 allows %2 connections, the pools of its %3 "
                                   "companies want %4: each pool now holds at most %5")
                        .arg(it.key())
                        .arg(allowed)
                        .arg(companies.size())
                        .arg(wanted)
                        .arg(fitting);
    }
}
