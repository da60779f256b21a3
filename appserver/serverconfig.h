#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One company database that the server offers under a connection name.
struct CompanyConfig {
    QString name;                               // the connection name the client sends
    QString backend = QStringLiteral("sqlite"); // "sqlite" or "postgres"
    QString sqlitePath;                         // absolute path of the SQLite file
    QString pgConnection;                       // libpq-style keys: host, port, user, password
    QString pgAdminConnection; // the keys that made it, for the admin commands only
    QString pgDatabase;        // the PostgreSQL database
    QString secretRecord;      // salted verifier of the connection secret
    int pgPoolSize = 0;        // connections of its pool, fitted at start; 0: the setting
    bool isPostgres() const { return backend == QLatin1String("postgres"); }
};

// Limits that keep one client from hurting the others. Each is a key of the
// ini file's [server] section; the table in serverconfig.cpp gives its bounds.
struct ServerLimits {
    qint64 maxFrameBeforeLogin = 4 * 1024;
    qint64 maxFrame = 16 * 1024 * 1024;
    qint64 loginTimeoutMs = 15000;
    qint64 helloTimeoutMs = 3000; // from connecting to the client's first request
    qint64 idleTimeoutSeconds = 4 * 3600;
    // Saves take milliseconds: a transaction left idle longer holds up every writer.
    qint64 transactionIdleTimeoutSeconds = 10;
    qint64 keepAliveSeconds = 60;
    qint64 frameTimeoutSeconds = 120; // from a frame's first byte to its last
    qint64 maxConnections = 1000;
    qint64 maxConnectionsPerCompany = 500; // unless set, half of maxConnections
    qint64 maxLoginPlaces = 4096;          // of clients logging in, at most half the descriptors
    qint64 maxLoginPlacesPerAddress = 64;
    qint64 maxResultBytes = 256 * 1024 * 1024;
    qint64 maxResultsInFlightBytes = 1024 * 1024 * 1024; // all sessions' together
    qint64 maxBufferedOutput = 64 * 1024 * 1024;
    // All sessions' partly received requests together (at least one whole frame).
    qint64 maxUnfinishedRequestsBytes = 256 * 1024 * 1024;
    // A request's parameters: none binds more on either database.
    qint64 maxRequestParams = 32766;
    qint64 failedLoginBaseDelayMs = 500;
    qint64 failedLoginMaxDelayMs = 10000;
    qint64 failedLoginForgetSeconds = 900;
    // A writer's wait for its turn; below the client's 30 s wait for an answer, and
    // above the idle transaction limit, so a writer behind a hung client is served.
    qint64 busyTimeoutMs = 15000;
    qint64 statementTimeoutSeconds = 600;
    qint64 maxUploadBytes = 4LL * 1024 * 1024 * 1024;
    qint64 maxTransferFolderBytes = 16LL * 1024 * 1024 * 1024;
    qint64 maxTransferFolderFiles = 1000;
    qint64 databaseReleaseSeconds = 60;
    // PostgreSQL connections each company's sessions share.
    qint64 pgPoolSize = 20;
    // What all SQLite statements together may hold in memory, and in temporary files
    // (on PostgreSQL each company role's temp_file_limit, where the admin role may set it).
    qint64 maxSqliteHeapBytes = 512 * 1024 * 1024;
    qint64 maxTempBytes = 2LL * 1024 * 1024 * 1024;
};

// appserver.ini: the server's own section, then one section per company.
struct ServerConfig {
    QString iniPath;
    QString address = QStringLiteral("127.0.0.1");
    int port = 8000;        // 0: any free port (printed at start)
    QString transferDir;    // absolute
    QString centralDbPath;  // SQLite file of the maker's central database
    QString tlsCertificate; // PEM; with the key, every connection is TLS
    QString tlsKey;
    ServerLimits limits;
    QMap<QString, CompanyConfig> companies; // keyed by lower-cased name
    QStringList warnings;                   // settings that were out of bounds and fell back

    static ServerConfig load(const QString &iniPath);
    void save() const; // owner-only, whatever the file's mode was
    // Empty when the settings file is its owner's only (or not there); else why the
    // server must not start, and how to mend it.
    QString exposure() const;
    const CompanyConfig *company(const QString &name) const;
    void setCompany(const CompanyConfig &company);
    bool usesTls() const { return !tlsCertificate.isEmpty() || !tlsKey.isEmpty(); }
    QString describe() const; // the settings in use, secrets left out
};
