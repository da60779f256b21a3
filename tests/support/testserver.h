#pragma once

#include "remoteconnection.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A real appserver on loopback for one test: its own folder, ini file and
// company database ("test"), on SQLite or on PostgreSQL. PostgreSQL is used
// when QINTRA_TEST_PG holds connection keys ("host=... port=... user=... password=...").
class TestServer
{
public:
    enum class Backend { Sqlite, Postgres };

    explicit TestServer(Backend backend = Backend::Sqlite, bool withDemoData = false);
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
    QString secret() const { return QStringLiteral("test-secret"); }
    QString folder() const { return m_dir.path(); }
    QString iniPath() const;
    QString transferDir() const;
    ConnectionOptions options() const;
    std::unique_ptr<RemoteConnection> connect() const;

    // Runs an administration command of appserver on this server's ini file.
    QString admin(const QStringList &args, int *exitCode = nullptr) const;
    void start();
    void stop();       // orderly
    void kill();       // SIGKILL, for crash tests
    bool isRunning() const;

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    QString m_pgDatabase;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};
