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
class TestServer
{
public:
    enum class Backend { Sqlite, Postgres };

    struct Setup
    {
        bool demoData = false;
        QVariantMap settings; // keys of the ini file's [server] section
        bool tls = false;     // a fresh self-signed certificate; clients pin it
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
    quint16 port() const { return m_port; }
    QString connectionName() const { return QStringLiteral("test"); }
    QString secret() const { return secretOf(connectionName()); }
    QString folder() const { return m_dir.path(); }
    QString iniPath() const;
    // The company's own transfer folder, made by the server at the first login.
    QString transferDir() const { return transferDir(connectionName()); }
    QString transferDir(const QString &company) const;
    QString log() const; // everything the server has logged so far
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
    void stop();       // orderly
    void restart();    // orderly, and started again on the same port
    void kill();       // SIGKILL, for crash tests
    bool isRunning() const;
    qint64 processId() const { return m_process ? m_process->processId() : 0; }

private:
    void makeCertificate();
    void createCompany(const QString &name, bool demoData);
    static QString secretOf(const QString &company);

    Backend m_backend;
    QByteArray m_certificateSha256;
    QTemporaryDir m_dir;
    QMap<QString, QString> m_pgDatabases; // by company
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

Q_DECLARE_METATYPE(TestServer::Backend)

// The "backend" column of a data-driven test: one row per backend of this run.
inline void addBackendRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    for (TestServer::Backend b : TestServer::backends())
        QTest::newRow(qPrintable(TestServer::backendName(b))) << b;
}
