#pragma once

#include "remoteconnection.h"

#include <QList>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <memory>

// A real appserver on loopback for one test: its own folder, ini file and
// company database ("test"), on SQLite or on PostgreSQL. PostgreSQL is used
// when QINTRA_TEST_PG holds connection keys ("host=... port=... user=... password=...").
// What the server writes to standard error goes to a log file the test can read.
//
// Starting a server and making a company take seconds, so a server with the usual
// settings is lent from a pool and given back at the end of the test: the next test
// that asks for the same backend and data gets it with the company's files and
// database put back as they were made, and no session of the test before it left.
// A test that stops, restarts, kills or reconfigures its server, or reaches into
// its folder, ini file or process, spends it: the server is not lent again.
class TestServer
{
public:
    enum class Backend { Sqlite, Postgres };

    struct Setup {
        bool demoData = false;
        QVariantMap settings;   // keys of the ini file's [server] section
        bool tls = false;       // a fresh self-signed certificate; clients pin it
        bool rsaKey = false;    // its key RSA 2048, as most sites' are, in place of EC P-256
        bool ownServer = false; // never lent: started for this test, stopped after it
    };

    explicit TestServer(Backend backend = Backend::Sqlite, bool withDemoData = false);
    TestServer(Backend backend, const Setup &setup);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // The backends this run can test: SQLite always, PostgreSQL when configured.
    static QList<Backend> backends();
    static QString backendName(Backend backend);
    static QString appserverPath();

    Backend backend() const { return m_backend; }
    quint16 port() const;
    QString connectionName() const { return QStringLiteral("test"); }
    QString secret() const { return secretOf(connectionName()); }
    QString folder() const;
    QString iniPath() const;
    // The company's own transfer folder, made by the server at the first login.
    QString transferDir() const { return transferDir(connectionName()); }
    QString transferDir(const QString &company) const;
    QString log() const; // everything the server has logged in this test
    QByteArray certificateSha256() const { return m_certificateSha256; }
    ConnectionOptions options() const; // TLS with the pin when the server has it
    std::unique_ptr<RemoteConnection> connect() const;

    // A second company on the same server, with a secret of its own; the server
    // restarts to offer it. Its database: sqlitePath() or pgDatabase().
    void addCompany(const QString &name);
    ConnectionOptions options(const QString &company) const;
    QString sqlitePath(const QString &company) const;
    QString pgDatabase(const QString &company) const;

    // Runs a statement on the maker's central table as the maker would: it is
    // read-only to the companies' clients.
    void execCentral(const QString &sql, const QVariantMap &params) const;
    // A connection of the test's own, named `name`, to the company's PostgreSQL
    // database with the administrative keys: what a database administrator sees.
    QSqlDatabase pgAdminDatabase(const QString &name) const;
    // Runs an administration command of appserver on this server's ini file.
    QString admin(const QStringList &args, int *exitCode = nullptr) const;
    void start();
    void stop();    // orderly
    void restart(); // orderly; a server keeps its port, stopped or running
    void kill();    // SIGKILL, for crash tests
    bool isRunning() const;
    qint64 processId() const;
    // The TCP connections the server holds: its clients' (logging in or logged in) and its
    // database connections. Only looks.
    int connectionsHeld() const;
    // The server's sessions waiting in line for their turn (a SQLite writer's, a pooled
    // connection): what an administrator sees of the names of its threads. Only looks.
    int sessionsWaitingTurn() const;

    // Stops the servers waiting in the pool, answering how many did not stop
    // cleanly; the next test starts new ones.
    static int stopIdleServers();
    // What the open descriptors of a process lead to: the files' paths, sockets, pipes.
    static QList<QString> descriptorTargets(qint64 processId);

private:
    struct Site;
    class Pool;
    TestServer(Backend backend, std::unique_ptr<Site> site); // to stop a pool's server
    static bool lendable(const Setup &setup);
    static bool reset(Site &site, Backend backend);
    static bool settled(const Site &site);
    static int connectionsOf(qint64 processId);
    void keepFresh();
    void setUp(const Setup &setup);
    void launch();
    QString iniFile() const;
    QString runAdmin(const QStringList &args, int *exitCode = nullptr) const;
    void spend() const { m_spent = true; }

    void makeCertificate(bool rsaKey);
    void createCompany(const QString &name, bool demoData);
    static QString secretOf(const QString &company);

    Backend m_backend;
    QByteArray m_certificateSha256;
    std::unique_ptr<Site> m_site; // the folder, the databases and the process
    // Not to be lent again: made for this test alone, or changed in ways a reset does not undo.
    mutable bool m_spent = false;
    qint64 m_logStart = 0; // the log's size when this test got the server
};

Q_DECLARE_METATYPE(TestServer::Backend)

// The setup of a server with these keys in its ini file's [server] section.
inline TestServer::Setup withSettings(const QVariantMap &settings)
{
    TestServer::Setup setup;
    setup.settings = settings;
    return setup;
}

// The "backend" column of a data-driven test: one row per backend of this run.
inline void addBackendRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    for (TestServer::Backend b : TestServer::backends())
        QTest::newRow(qPrintable(TestServer::backendName(b))) << b;
}
