/*
 * Keeps every session of each company in one process-wide registry, so that a restore run through
 * one session can take the company offline and make the others let go of their connections. A
 * CompanySession joins the registry in its constructor and leaves it in its destructor. A
 * GuardedBackend opens its database only at the first statement, after it checks the session under
 * the registry's lock and marks it connected. takeOffline marks the other sessions lost, posts a
 * drop to each connected one in its own thread, and waits on the registry's condition, which every
 * disconnect and every session end wakes.
 */
#include "companyguard.h"

#include "pgbackend.h"
#include "remoteerror.h"
#include "sqlitebackend.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

// The sessions of each company and the one, if any, that holds it offline.
struct CompanyRegistry {
    struct Company {
        QList<CompanySession *> sessions;
        CompanySession *offlineBy = nullptr;
    };

    static CompanyRegistry &instance()
    {
        static CompanyRegistry registry;
        return registry;
    }

    // Names that differ only in case or surrounding spaces share one entry: " Shop" and "shop" are
    // one company here.
    static QString key(const CompanyConfig &company) { return company.name.trimmed().toLower(); }

    // operator[] adds an empty entry for a company not yet listed; callers hold the mutex.
    Company &of(const CompanySession &session) { return companies[key(session.company())]; }

    // Used under the mutex by takeOffline's wait: true while any other session of the company
    // still holds a database connection.
    bool anotherConnected(const CompanySession &self)
    {
        for (const CompanySession *s : std::as_const(of(self).sessions))
            if (s != &self && s->m_connected)
                return true;
        return false;
    }

    QMutex mutex;
    QWaitCondition changed;
    QHash<QString, Company> companies;
};

namespace
{

QString offlineMessage(const CompanyConfig &company)
{
    return QStringLiteral("数据库%1正在恢复数据，暂时不能使用，请稍后再登录").arg(company.name);
}

QString lostMessage(const CompanyConfig &company)
{
    return QStringLiteral("数据库%1已经由其他操作员恢复，请退出系统后重新登录").arg(company.name);
}

QString inMasterMessage(const CompanyConfig &company)
{
    return QStringLiteral("当前连接没有打开数据库%1").arg(company.name);
}

std::unique_ptr<Backend> openDatabase(const CompanyConfig &company, const ServerConfig &server)
{
    if (company.isPostgres())
        return std::make_unique<PgBackend>(PgPool::of(company, server));
    return std::make_unique<SqliteBackend>(company.sqlitePath, server.centralDbPath, server.limits);
}

} // namespace

// --- CompanySession ------------------------------------------------------------

CompanySession::CompanySession(const CompanyConfig &company)
    : m_company(company), m_mailbox(std::make_unique<QObject>())
{
    // Joining happens before any connection can be made, so a restore that starts from now on
    // marks this session lost as well.
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    registry.of(*this).sessions.append(this);
}

CompanySession::~CompanySession()
{
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    CompanyRegistry::Company &c = registry.of(*this);
    c.sessions.removeOne(this);
    // If the session ending is the one holding the company offline, the company comes back online
    // here. The entry goes with its last session. The wake lets a waiting restore see that this
    // session is gone.
    if (c.offlineBy == this)
        c.offlineBy = nullptr;
    if (c.sessions.isEmpty())
        registry.companies.remove(CompanyRegistry::key(m_company));
    registry.changed.wakeAll();
}

std::unique_ptr<Backend> CompanySession::open(const ServerConfig &server)
{
    // The opener captures copies of company and server, so it does not depend on the caller's
    // objects living on.
    const CompanyConfig company = m_company;
    return std::make_unique<GuardedBackend>(
        *this, server, [company, server] { return openDatabase(company, server); });
}

std::unique_ptr<Backend> CompanySession::openAlone(const CompanyConfig &company,
                                                   const ServerConfig &server)
{
    // The session is handed to the backend as owned, so it lives exactly as long as that
    // connection; the reference s is taken before the move.
    auto session = std::make_unique<CompanySession>(company);
    CompanySession &s = *session;
    auto backend = std::make_unique<GuardedBackend>(
        s, server, [company, server] { return openDatabase(company, server); }, std::move(session));
    backend->inner(); // connect now: the caller hears of a database it cannot open at once
    return backend;
}

void CompanySession::requireConnected() const
{
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    // Checked in this order: lost to a restore, then in master, then the company offline.
    if (m_lost)
        throw RemoteError(lostMessage(m_company));
    if (m_inMaster)
        throw RemoteError(inMasterMessage(m_company));
    if (registry.of(*this).offlineBy)
        throw RemoteError(offlineMessage(m_company));
}

void CompanySession::dropConnection()
{
    // The connection is rolled back and closed before the flag is cleared, so a waiting restore
    // sees this session as gone only after its connection really is.
    if (m_backend)
        m_backend->disconnect();
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    m_connected = false;
    registry.changed.wakeAll();
}

void CompanySession::useMaster()
{
    // The flag is set first, so the next statement is refused by requireConnected instead of
    // reconnecting.
    m_inMaster = true;
    dropConnection();
}

void CompanySession::useCompany()
{
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    if (m_lost)
        throw RemoteError(lostMessage(m_company));
    if (registry.of(*this).offlineBy)
        throw RemoteError(offlineMessage(m_company));
    m_inMaster = false; // the connection is made by the next statement
}

void CompanySession::takeOffline(int waitMs)
{
    CompanyRegistry &registry = CompanyRegistry::instance();
    {
        QMutexLocker lock(&registry.mutex);
        CompanyRegistry::Company &c = registry.of(*this);
        // A restore by another session is refused. The session that already holds the company
        // offline may take it again.
        if (c.offlineBy && c.offlineBy != this)
            throw RemoteError(offlineMessage(m_company));
        c.offlineBy = this;
        // Each session drops its connection in its own thread, between two of its
        // requests; one in the middle of a request finishes it first.
        for (CompanySession *s : std::as_const(c.sessions)) {
            if (s == this)
                continue;
            // Every other session is marked lost, even one with no connection, so that it can
            // never connect again. Only the connected ones get a drop, posted to their mailbox,
            // which lives in the thread that made it.
            s->m_lost = true;
            if (s->m_connected)
                QMetaObject::invokeMethod(
                    s->m_mailbox.get(), [s] { s->dropConnection(); }, Qt::QueuedConnection);
        }
    }
    // The own connection is dropped after the lock is released, since dropConnection takes the
    // same mutex itself.
    dropConnection();
    QMutexLocker lock(&registry.mutex);
    QDeadlineTimer deadline(waitMs);
    while (registry.anotherConnected(*this)) {
        // The wait releases the mutex while it sleeps and answers false once the deadline passes.
        // The offline mark is then cleared before the throw.
        if (!registry.changed.wait(&registry.mutex, deadline)) {
            registry.of(*this).offlineBy = nullptr;
            throw RemoteError(QStringLiteral("其他操作员正在使用数据库%1，不能设置离线，请稍后再试")
                                  .arg(m_company.name));
        }
    }
}

void CompanySession::bringOnline()
{
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    CompanyRegistry::Company &c = registry.of(*this);
    if (c.offlineBy == this)
        c.offlineBy = nullptr;
}

bool CompanySession::holdsOffline() const
{
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    return registry.of(*this).offlineBy == this;
}

// --- GuardedBackend ------------------------------------------------------------

GuardedBackend::GuardedBackend(CompanySession &session, const ServerConfig &server, Opener opener,
                               std::unique_ptr<CompanySession> owned)
    : m_owned(std::move(owned)), m_session(session), m_server(server), m_opener(std::move(opener))
{
    // A second connection opened for the session closes the first one, so the session holds one at
    // a time.
    if (m_session.m_backend)
        m_session.m_backend->disconnect();
    m_session.m_backend = this;
}

GuardedBackend::~GuardedBackend()
{
    // m_owned is declared first, so it is destroyed last, after this body has finished using
    // m_session.
    disconnect();
    if (m_session.m_backend == this)
        m_session.m_backend = nullptr;
    CompanyRegistry &registry = CompanyRegistry::instance();
    QMutexLocker lock(&registry.mutex);
    m_session.m_connected = false;
    registry.changed.wakeAll();
}

Backend &GuardedBackend::inner()
{
    if (m_inner)
        return *m_inner;
    m_session.requireConnected();
    CompanyRegistry &registry = CompanyRegistry::instance();
    {
        // Checked again under the lock that taking the company offline holds.
        QMutexLocker lock(&registry.mutex);
        // requireConnected let go of the lock, so a restore may have started since then.
        // m_connected is set before the opener runs, so a restore that starts during the open
        // waits for this connection instead of missing it. On failure the flag is cleared and
        // waiters are woken.
        if (m_session.m_lost)
            throw RemoteError(lostMessage(m_session.company()));
        if (registry.of(m_session).offlineBy)
            throw RemoteError(offlineMessage(m_session.company()));
        m_session.m_connected = true;
    }
    try {
        m_inner = m_opener();
    } catch (...) {
        QMutexLocker lock(&registry.mutex);
        m_session.m_connected = false;
        registry.changed.wakeAll();
        throw;
    }
    return *m_inner;
}

void GuardedBackend::disconnect()
{
    if (!m_inner)
        return;
    try {
        m_inner->rollbackTransaction();
    } catch (const RemoteError &) {
        // closing the connection ends its transaction anyway
    }
    // With m_inner empty, the next statement connects anew through inner(), and the session is
    // checked again then.
    m_inner.reset();
}

void GuardedBackend::streamQuery(const QString &sql, const SqlParams &params, RowSink &rows)
{
    // Each statement goes through inner(). The session is checked only when a connection is made,
    // not on every statement that runs on an open one.
    inner().streamQuery(sql, params, rows);
}

ExecResult GuardedBackend::exec(const QString &sql, const SqlParams &params)
{
    return inner().exec(sql, params);
}

ResultSet GuardedBackend::drawFromCounter(const QString &sql, const SqlParams &params)
{
    return inner().drawFromCounter(sql, params);
}

void GuardedBackend::beginTransaction()
{
    inner().beginTransaction();
}

void GuardedBackend::commitTransaction()
{
    inner().commitTransaction();
}

void GuardedBackend::rollbackTransaction()
{
    // Nothing to undo on a connection that is gone: its transaction went with it.
    if (m_inner)
        m_inner->rollbackTransaction();
}
