#pragma once

#include <QMap>
#include <QString>

// One company database that the server offers under a connection name.
struct CompanyConfig
{
    QString name;                 // the connection name the client sends
    QString backend = QStringLiteral("sqlite"); // "sqlite" or "postgres"
    QString sqlitePath;           // absolute path of the SQLite file
    QString pgConnection;         // libpq-style keys: host, port, user, password
    QString pgDatabase;           // the PostgreSQL database
    QString secretRecord;         // salted verifier of the connection secret
    bool isPostgres() const { return backend == QLatin1String("postgres"); }
};

// Limits that keep one client from hurting the others.
struct ServerLimits
{
    qint64 maxFrameBeforeLogin = 4 * 1024;
    qint64 maxFrame = 64 * 1024 * 1024;
    int loginTimeoutMs = 15000;
    int idleTimeoutSeconds = 4 * 3600;
    int maxConnections = 1000;
    qint64 maxResultBytes = 256 * 1024 * 1024;
    qint64 maxBufferedOutput = 512 * 1024 * 1024;
    int failedLoginBaseDelayMs = 500;
    int failedLoginMaxDelayMs = 10000;
    int busyTimeoutMs = 30000;
};

// appserver.ini: the server's own section, then one section per company.
struct ServerConfig
{
    QString iniPath;
    QString address = QStringLiteral("127.0.0.1");
    int port = 8000;          // 0: any free port (printed at start)
    QString transferDir;      // absolute
    QString centralDbPath;    // SQLite file of the maker's central database
    QString tlsCertificate;
    QString tlsKey;
    ServerLimits limits;
    QMap<QString, CompanyConfig> companies; // keyed by lower-cased name

    static ServerConfig load(const QString &iniPath);
    void save() const;
    const CompanyConfig *company(const QString &name) const;
    void setCompany(const CompanyConfig &company);
    QString describe() const; // the settings in use, secrets left out
};
