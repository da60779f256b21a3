#include "testserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include "collation.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/prctl.h>

namespace
{

QString pgKeys()
{
    return QString::fromLocal8Bit(qgetenv("QINTRA_TEST_PG")).trimmed();
}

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
    : TestServer(backend, Setup{withDemoData, {}, false})
{
}

TestServer::TestServer(Backend backend, const Setup &setup) : m_backend(backend)
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder for appserver");
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("server/address"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("server/port"), 0);
        // Tests log in wrongly on purpose: keep the slow-down short.
        ini.setValue(QStringLiteral("server/failed_login_delay_ms"), 50);
        ini.setValue(QStringLiteral("server/failed_login_max_delay_ms"), 200);
        for (auto it = setup.settings.begin(); it != setup.settings.end(); ++it)
            ini.setValue(QStringLiteral("server/") + it.key(), it.value());
    }
    if (setup.tls)
        makeCertificate();
    createCompany(connectionName(), setup.demoData);
    start();
}

TestServer::~TestServer()
{
    stop();
    for (const QString &company : m_pgDatabases.keys())
        admin({QStringLiteral("drop"), company});
}

QString TestServer::secretOf(const QString &company)
{
    return company + QStringLiteral("-secret");
}

void TestServer::createCompany(const QString &name, bool demoData)
{
    QStringList create{QStringLiteral("create"), name};
    if (m_backend == Backend::Postgres) {
        static std::atomic<int> counter{0};
        const QString database = QStringLiteral("qintra_test_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(counter.fetch_add(1));
        m_pgDatabases.insert(name, database);
        create << QStringLiteral("--postgres") << pgKeys() << QStringLiteral("--database")
               << database;
    }
    if (demoData)
        create << QStringLiteral("--demo");
    int code = 0;
    QString out = admin(create, &code);
    if (code != 0)
        qFatal("appserver create failed: %s", qPrintable(out));
    QProcess secret;
    secret.start(appserverPath(),
                 {QStringLiteral("--config"), iniPath(), QStringLiteral("secret"), name});
    secret.waitForStarted();
    secret.write((secretOf(name) + u'\n').toUtf8());
    secret.closeWriteChannel();
    secret.waitForFinished(60000);
    if (secret.exitCode() != 0)
        qFatal("appserver secret failed: %s", secret.readAllStandardError().constData());
}

void TestServer::addCompany(const QString &name)
{
    createCompany(name, false);
    stop();
    start();
}

QString TestServer::sqlitePath(const QString &company) const
{
    return m_dir.filePath(QStringLiteral("data/%1.sqlite").arg(company));
}

QString TestServer::pgDatabase(const QString &company) const
{
    return m_pgDatabases.value(company);
}

QString TestServer::iniPath() const
{
    return m_dir.filePath(QStringLiteral("appserver.ini"));
}

QString TestServer::transferDir(const QString &company) const
{
    return m_dir.filePath(QStringLiteral("transfer/") + company);
}

QString TestServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("appserver.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A self-signed certificate made for this server alone, by the openssl tool.
void TestServer::makeCertificate()
{
    const QString certificate = m_dir.filePath(QStringLiteral("server.crt"));
    const QString key = m_dir.filePath(QStringLiteral("server.key"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=appserver-test"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), certificate});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        qFatal("openssl cannot make a certificate: %s", openssl.readAll().constData());
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificate);
    if (chain.isEmpty())
        qFatal("openssl made no readable certificate");
    m_certificateSha256 =
        QCryptographicHash::hash(chain.first().toDer(), QCryptographicHash::Sha256).toHex();
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("server/tls_certificate"), certificate);
    ini.setValue(QStringLiteral("server/tls_key"), key);
}

QSqlDatabase TestServer::pgAdminDatabase(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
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
            db.setDatabaseName(m_dir.filePath(QStringLiteral("tavo.sqlite")));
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
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(appserverPath(), QStringList{QStringLiteral("--config"), iniPath()} + args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

void TestServer::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("appserver.log")),
                                    QIODevice::Append);
    // A test run killed on a time-out takes its servers with it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(appserverPath(), {QStringLiteral("--config"), iniPath()});
    if (!m_process->waitForStarted(10000))
        qFatal("appserver does not start");
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    QByteArray out;
    while (m_process->waitForReadyRead(20000)) {
        out += m_process->readAllStandardOutput();
        auto m = listening.match(QString::fromUtf8(out));
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            return;
        }
    }
    qFatal("appserver does not listen: %s %s", out.constData(), qPrintable(log()));
}

// A server must end cleanly when told to: a crash, a hang or an error status on
// the way out fails the test that stopped it.
void TestServer::stop()
{
    if (!m_process)
        return;
    QString fault;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished();
            fault = QStringLiteral("appserver did not stop within 10 s");
        }
    }
    if (fault.isEmpty() && m_process->exitStatus() == QProcess::CrashExit)
        fault = QStringLiteral("appserver crashed on stop");
    else if (fault.isEmpty() && m_process->exitCode() != 0)
        fault = QStringLiteral("appserver stopped with status %1").arg(m_process->exitCode());
    m_process.reset();
    if (fault.isEmpty())
        return;
    const QString message = fault + QStringLiteral("; its log:\n") + log().right(4000);
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
}

void TestServer::restart()
{
    stop();
    QSettings(iniPath(), QSettings::IniFormat).setValue(QStringLiteral("server/port"), m_port);
    start();
}

void TestServer::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished();
    m_process.reset();
}

bool TestServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

ConnectionOptions TestServer::options() const
{
    return options(connectionName());
}

ConnectionOptions TestServer::options(const QString &company) const
{
    ConnectionOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = m_port;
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
