#include "testserver.h"

#include "collation.h"
#include "tcptable.h"
#include "testport.h"
#include "writerqueue.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <map>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

QString pgKeys()
{
    return QString::fromLocal8Bit(qgetenv("QINTRA_TEST_PG")).trimmed();
}

// A server's own files, which a reset of its company leaves as they are.
QStringList keptFiles()
{
    return {QStringLiteral("appserver.ini"), QStringLiteral("appserver.log")};
}

bool copyFolder(const QString &from, const QString &to, const QStringList &except)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot)) {
        if (except.contains(entry.fileName()))
            continue;
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target, {})
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

void openPgKeys(QSqlDatabase &db)
{
    for (const QString &pair : pgKeys().split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0), value = pair.section(u'=', 1);
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("password"))
            db.setPassword(value);
    }
}

// Statements on the database server as its administrator, one after the other;
// false at the first that fails. The names in them are the fixture's own.
bool pgAdminStatements(const QStringList &statements)
{
    const QString name = QStringLiteral("test-pg-admin");
    bool done = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        openPgKeys(db);
        db.setDatabaseName(QStringLiteral("postgres"));
        done = db.open();
        for (const QString &sql : statements) {
            if (!done)
                break;
            QSqlQuery q(db);
            done = q.exec(sql);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

int s_faultsOutsideTests = 0; // servers that did not stop cleanly after their tests

} // namespace

QList<TestServer::Backend> TestServer::backends()
{
    QList<Backend> list{Backend::Sqlite};
    if (!pgKeys().isEmpty())
        list.append(Backend::Postgres);
    return list;
}

QString TestServer::backendName(Backend backend)
{
    return backend == Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

QString TestServer::appserverPath()
{
    QString path = QString::fromLocal8Bit(qgetenv("QINTRA_APPSERVER"));
    return path.isEmpty() ? QStringLiteral(QINTRA_APPSERVER_PATH) : path;
}

TestServer::TestServer(Backend backend, bool withDemoData)
    : TestServer(backend, Setup{withDemoData, {}, false, false})
{
}

// The folder, the company databases and the process of one server; a pool keeps it
// between tests.
struct TestServer::Site {
    QTemporaryDir dir;
    QTemporaryDir fresh; // the company's files as they were made, for a reset
    bool demoData = false;
    QMap<QString, QString> pgDatabases; // by company
    QString pgFresh; // PostgreSQL: the company database as it was made, a template
    std::unique_ptr<QProcess> process;
    TestPort port;
    qint64 startLog = 0; // the size of the log once the server first listened
};

// Servers with the usual settings that no test holds now, by backend and data.
class TestServer::Pool
{
public:
    static Pool &instance()
    {
        static Pool pool;
        return pool;
    }

    // A waiting server put back as it was made; none when no server waits or none
    // can be put back (those are stopped).
    std::unique_ptr<Site> take(Backend backend, bool demoData)
    {
        std::vector<std::unique_ptr<Site>> &idle = m_idle[{backend, demoData}];
        while (!idle.empty()) {
            std::unique_ptr<Site> site = std::move(idle.back());
            idle.pop_back();
            if (reset(*site, backend))
                return site;
            TestServer(backend, std::move(site));
        }
        return nullptr;
    }
    void giveBack(Backend backend, std::unique_ptr<Site> site)
    {
        m_idle[{backend, site->demoData}].push_back(std::move(site));
    }
    void stopAll()
    {
        auto idle = std::move(m_idle);
        m_idle.clear();
        for (auto &[key, sites] : idle)
            for (std::unique_ptr<Site> &site : sites)
                TestServer(key.first, std::move(site));
    }

private:
    Pool()
    {
        qAddPostRoutine([] { stopIdleServers(); }); // while the application still runs
    }

    std::map<std::pair<Backend, bool>, std::vector<std::unique_ptr<Site>>> m_idle;
};

TestServer::TestServer(Backend backend, const Setup &setup)
    : m_backend(backend), m_spent(!lendable(setup))
{
    if (!m_spent)
        m_site = Pool::instance().take(backend, setup.demoData);
    if (m_site)
        m_logStart = QFileInfo(m_site->dir.filePath(QStringLiteral("appserver.log"))).size();
    else
        setUp(setup);
}

TestServer::TestServer(Backend backend, std::unique_ptr<Site> site)
    : m_backend(backend), m_site(std::move(site)), m_spent(true)
{
}

bool TestServer::lendable(const Setup &setup)
{
    return !setup.ownServer && !setup.tls && setup.settings.isEmpty();
}

void TestServer::setUp(const Setup &setup)
{
    m_site = std::make_unique<Site>();
    if (!m_site->dir.isValid() || !m_site->fresh.isValid())
        qFatal("cannot create a temporary folder for appserver");
    m_site->demoData = setup.demoData;
    {
        QSettings ini(iniFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("server/address"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("server/port"), m_site->port.number());
        // Tests log in wrongly on purpose: keep the slow-down short.
        ini.setValue(QStringLiteral("server/failed_login_delay_ms"), 50);
        ini.setValue(QStringLiteral("server/failed_login_max_delay_ms"), 200);
        for (auto it = setup.settings.begin(); it != setup.settings.end(); ++it)
            ini.setValue(QStringLiteral("server/") + it.key(), it.value());
    }
    if (setup.tls)
        makeCertificate(setup.rsaKey);
    createCompany(connectionName(), setup.demoData);
    if (!m_spent)
        keepFresh();
    launch();
    // Its start-up, which a later test that borrows it sees at the head of its log.
    m_site->startLog = QFileInfo(m_site->dir.filePath(QStringLiteral("appserver.log"))).size();
}

TestServer::~TestServer()
{
    if (!m_spent && isRunning() && !log().contains(QLatin1String("appserver: refused login"))) {
        Pool::instance().giveBack(m_backend, std::move(m_site));
        return;
    }
    stop();
    if (!m_site->pgFresh.isEmpty())
        pgAdminStatements({QStringLiteral("drop database if exists %1").arg(m_site->pgFresh)});
    for (const QString &company : m_site->pgDatabases.keys())
        runAdmin({QStringLiteral("drop"), company});
}

int TestServer::stopIdleServers()
{
    const int before = s_faultsOutsideTests;
    Pool::instance().stopAll();
    return s_faultsOutsideTests - before;
}

// The company as it was made, before any client saw it: its files (the server's own
// ini file and log stay) and, on PostgreSQL, a copy of its database.
void TestServer::keepFresh()
{
    if (!copyFolder(m_site->dir.path(), m_site->fresh.path(), keptFiles()))
        spend();
    if (!m_spent && m_backend == Backend::Postgres) {
        const QString database = m_site->pgDatabases.value(connectionName());
        const QString fresh = database + QStringLiteral("_fresh");
        if (pgAdminStatements(
                {QStringLiteral("create database %1 template %2 owner %2").arg(fresh, database)}))
            m_site->pgFresh = fresh;
        else
            spend(); // nothing to put it back from: stopped after the test
    }
}

// Puts a lent server's company back as it was made, once no session of the test
// before is left. False when that cannot be done: the server is not lent again.
bool TestServer::reset(Site &site, Backend backend)
{
    if (!site.process || site.process->state() != QProcess::Running)
        return false;
    const QDeadlineTimer deadline(10000);
    while (!settled(site)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    for (const QFileInfo &entry : QDir(site.dir.path())
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot)) {
        if (keptFiles().contains(entry.fileName()))
            continue;
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.filePath()).removeRecursively()
                                 : QFile::remove(entry.filePath());
        if (!removed)
            return false;
    }
    if (!copyFolder(site.fresh.path(), site.dir.path(), {}))
        return false;
    if (backend == Backend::Postgres) {
        const QString database = site.pgDatabases.value(QStringLiteral("test"));
        // The database server may still be ending the connections the server closed.
        while (!pgAdminStatements({QStringLiteral("drop database if exists %1").arg(database)}))
            if (deadline.hasExpired())
                return false;
            else
                QThread::msleep(20);
        return pgAdminStatements(
            {QStringLiteral("create database %1 template %2 owner %1").arg(database, site.pgFresh),
             QStringLiteral("revoke all on database %1 from public").arg(database)});
    }
    return true;
}

// The TCP connections a process holds, in any state but listening: its clients', its
// database connections.
int TestServer::connectionsOf(qint64 processId)
{
    QSet<QString> sockets;
    static const QRegularExpression socket(QStringLiteral("^socket:\\[(\\d+)\\]$"));
    for (const QString &target : descriptorTargets(processId)) {
        if (const auto m = socket.match(target); m.hasMatch())
            sockets.insert(m.captured(1));
    }
    int held = 0;
    for (const QStringList &columns : tcpSockets(QString::number(processId))) {
        if (columns.at(3) != QLatin1String("0A") && sockets.contains(columns.at(9)))
            ++held;
    }
    return held;
}

// No client is connected and no file of the folder but the log is open: every
// session of the test before has ended and let go of its database.
bool TestServer::settled(const Site &site)
{
    const QString folder = QDir(site.dir.path()).canonicalPath() + u'/'; // as the links name it
    for (const QString &target : descriptorTargets(site.process->processId())) {
        if (target.startsWith(folder) && !target.endsWith(QLatin1String("/appserver.log")))
            return false;
    }
    return connectionsOf(site.process->processId()) == 0;
}

// What the descriptors of a process name: "/path" for a file (" (deleted)" after it
// once unlinked), "socket:[inode]", "pipe:[inode]", ... The links to files are
// listed too: to QDir they are links to regular files, not system entries.
QList<QString> TestServer::descriptorTargets(qint64 processId)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(processId);
    QList<QString> targets;
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                 QDir::NoDotAndDotDot)) {
        char link[4096];
        const ssize_t size = ::readlink(qPrintable(fds + u'/' + fd), link, sizeof link);
        if (size > 0)
            targets.append(QString::fromLocal8Bit(link, int(size)));
    }
    return targets;
}

QString TestServer::secretOf(const QString &company)
{
    return company + QStringLiteral("-secret");
}

void TestServer::createCompany(const QString &name, bool demoData)
{
    QStringList create{QStringLiteral("create"), name};
    if (m_backend == Backend::Postgres) {
        // A random tag beside the process id: a killed run leaves its databases and roles
        // behind, and a later process may get the same id.
        static const QString run =
            QStringLiteral("%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::system()->bounded(1u << 24), 6, 16, QChar(u'0'));
        static std::atomic<int> counter{0};
        const QString database =
            QStringLiteral("qintra_test_%1_%2").arg(run).arg(counter.fetch_add(1));
        m_site->pgDatabases.insert(name, database);
        create << QStringLiteral("--postgres") << pgKeys() << QStringLiteral("--database")
               << database;
    }
    if (demoData)
        create << QStringLiteral("--demo");
    int code = 0;
    QString out = runAdmin(create, &code);
    if (code != 0)
        qFatal("appserver create failed: %s", qPrintable(out));
    QProcess secret;
    secret.start(appserverPath(),
                 {QStringLiteral("--config"), iniFile(), QStringLiteral("secret"), name});
    secret.waitForStarted();
    secret.write((secretOf(name) + u'\n').toUtf8());
    secret.closeWriteChannel();
    secret.waitForFinished(60000);
    if (secret.exitCode() != 0)
        qFatal("appserver secret failed: %s", secret.readAllStandardError().constData());
}

void TestServer::addCompany(const QString &name)
{
    spend();
    createCompany(name, false);
    stop();
    start();
}

QString TestServer::sqlitePath(const QString &company) const
{
    return m_site->dir.filePath(QStringLiteral("data/%1.sqlite").arg(company));
}

QString TestServer::pgDatabase(const QString &company) const
{
    return m_site->pgDatabases.value(company);
}

QString TestServer::iniPath() const
{
    spend(); // what the test writes there, a reset would not undo
    return iniFile();
}

QString TestServer::folder() const
{
    spend();
    return m_site->dir.path();
}

quint16 TestServer::port() const
{
    return m_site->port.number();
}

qint64 TestServer::processId() const
{
    spend();
    return m_site->process ? m_site->process->processId() : 0;
}

int TestServer::connectionsHeld() const
{
    return m_site->process ? connectionsOf(m_site->process->processId()) : 0;
}

int TestServer::sessionsWaitingTurn() const
{
    if (!m_site->process)
        return 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(m_site->process->processId());
    int waiting = 0;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + u'/' + task + QStringLiteral("/comm"));
        // A thread may end between the listing and the read: it waits no more.
        if (name.open(QIODevice::ReadOnly) &&
            name.readAll().trimmed() == QByteArrayView(WaitLine::WaitingName))
            ++waiting;
    }
    return waiting;
}

QString TestServer::iniFile() const
{
    return m_site->dir.filePath(QStringLiteral("appserver.ini"));
}

QString TestServer::transferDir(const QString &company) const
{
    return m_site->dir.filePath(QStringLiteral("transfer/") + company);
}

QString TestServer::log() const
{
    // A lent server's log as if it had started for this test.
    QFile file(m_site->dir.filePath(QStringLiteral("appserver.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.read(m_logStart == 0 ? file.size() : m_site->startLog);
    if (m_logStart > 0 && file.seek(m_logStart))
        text += file.readAll();
    return QString::fromUtf8(text);
}

// A self-signed certificate made for this server alone, by the openssl tool.
void TestServer::makeCertificate(bool rsaKey)
{
    const QString certificate = m_site->dir.filePath(QStringLiteral("server.crt"));
    const QString key = m_site->dir.filePath(QStringLiteral("server.key"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList keyKind = rsaKey
                                    ? QStringList{QStringLiteral("rsa:2048")}
                                    : QStringList{QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                                  QStringLiteral("ec_paramgen_curve:prime256v1")};
    openssl.start(
        QStringLiteral("openssl"),
        QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey")} +
            keyKind +
            QStringList{QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=appserver-test"),
                        QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        qFatal("openssl cannot make a certificate: %s", openssl.readAll().constData());
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificate);
    if (chain.isEmpty())
        qFatal("openssl made no readable certificate");
    m_certificateSha256 =
        QCryptographicHash::hash(chain.first().toDer(), QCryptographicHash::Sha256).toHex();
    QSettings ini(iniFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("server/tls_certificate"), certificate);
    ini.setValue(QStringLiteral("server/tls_key"), key);
}

QSqlDatabase TestServer::pgAdminDatabase(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    openPgKeys(db);
    db.setDatabaseName(pgDatabase(connectionName()));
    if (!db.open())
        qFatal("cannot open the company database: %s", qPrintable(db.lastError().text()));
    return db;
}

void TestServer::execCentral(const QString &sql, const QVariantMap &params) const
{
    const QString name = QStringLiteral("test-central");
    {
        QSqlDatabase db;
        if (m_backend == Backend::Postgres) {
            db = pgAdminDatabase(name);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_site->dir.filePath(QStringLiteral("tavo.sqlite")));
            if (!db.open())
                qFatal("cannot open the central database: %s", qPrintable(db.lastError().text()));
            // Its texts compare in the server's collation.
            registerSqliteCollation(*static_cast<sqlite3 *const *>(db.driver()->handle().data()));
        }
        QSqlQuery q(db);
        q.prepare(QString(sql).replace(QStringLiteral("tavo.init"),
                                       m_backend == Backend::Postgres ? QStringLiteral("tavo.init")
                                                                      : QStringLiteral("init")));
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        if (!q.exec())
            qFatal("central statement failed: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

QString TestServer::admin(const QStringList &args, int *exitCode) const
{
    spend();
    return runAdmin(args, exitCode);
}

QString TestServer::runAdmin(const QStringList &args, int *exitCode) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(appserverPath(), QStringList{QStringLiteral("--config"), iniFile()} + args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

void TestServer::start()
{
    spend();
    launch();
}

void TestServer::launch()
{
    m_site->process = std::make_unique<QProcess>();
    m_site->process->setStandardErrorFile(m_site->dir.filePath(QStringLiteral("appserver.log")),
                                          QIODevice::Append);
    // A test run killed on a time-out takes its servers with it.
    m_site->process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_site->process->start(appserverPath(), {QStringLiteral("--config"), iniFile()});
    if (!m_site->process->waitForStarted(60000))
        qFatal("appserver does not start");
    QByteArray out;
    while (m_site->process->waitForReadyRead(60000)) {
        out += m_site->process->readAllStandardOutput();
        if (out.contains("listening on "))
            return;
    }
    qFatal("appserver does not listen: %s %s", out.constData(), qPrintable(log()));
}

// A server must end cleanly when told to: a crash, a hang or an error status on
// the way out fails the test that stopped it.
void TestServer::stop()
{
    spend();
    if (!m_site->process)
        return;
    QString fault;
    if (m_site->process->state() != QProcess::NotRunning) {
        m_site->process->terminate();
        if (!m_site->process->waitForFinished(30000)) {
            m_site->process->kill();
            m_site->process->waitForFinished();
            fault = QStringLiteral("appserver did not stop within 30 s");
        }
    }
    if (fault.isEmpty() && m_site->process->exitStatus() == QProcess::CrashExit)
        fault = QStringLiteral("appserver crashed on stop");
    else if (fault.isEmpty() && m_site->process->exitCode() != 0)
        fault = QStringLiteral("appserver stopped with status %1").arg(m_site->process->exitCode());
    m_site->process.reset();
    if (fault.isEmpty())
        return;
    const QString message = fault + QStringLiteral("; its log:\n") + log().right(4000);
    if (QTest::currentTestFunction()) {
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    } else {
        ++s_faultsOutsideTests;
        qWarning("%s", qPrintable(message));
    }
}

void TestServer::restart()
{
    stop();
    start();
}

void TestServer::kill()
{
    spend();
    if (!m_site->process)
        return;
    m_site->process->kill();
    m_site->process->waitForFinished();
    m_site->process.reset();
}

bool TestServer::isRunning() const
{
    return m_site->process && m_site->process->state() == QProcess::Running;
}

ConnectionOptions TestServer::options() const
{
    return options(connectionName());
}

ConnectionOptions TestServer::options(const QString &company) const
{
    ConnectionOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = m_site->port.number();
    o.connectionName = company;
    o.secret = secretOf(company);
    o.requireTls = !m_certificateSha256.isEmpty();
    o.pinnedCertificateSha256 = m_certificateSha256;
    return o;
}

std::unique_ptr<RemoteConnection> TestServer::connect() const
{
    auto c = std::make_unique<RemoteConnection>();
    c->open(options());
    return c;
}
