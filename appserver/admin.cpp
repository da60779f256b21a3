#include "admin.h"

#include "backend.h"
#include "demodata.h"
#include "pgbackend.h"
#include "remoteconnection.h"
#include "schema.h"
#include "secretproof.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace {

Dialect dialectOf(const CompanyConfig &c)
{
    return c.isPostgres() ? Dialect::Postgres : Dialect::Sqlite;
}

void execAll(Backend &backend, const QStringList &statements)
{
    for (const QString &sql : statements)
        backend.exec(sql, {});
}

void seed(Backend &backend, const QList<SeedStatement> &rows)
{
    for (const SeedStatement &s : rows)
        backend.exec(s.sql, s.params);
}

// A statement against the server's maintenance database, outside any company.
void pgAdminStatement(const QString &keys, const QString &sql)
{
    const QString name = QStringLiteral("appserver-admin");
    {
        QSqlDatabase db = PgBackend::connect(name, keys, QStringLiteral("postgres"));
        QSqlQuery q(db);
        bool ok = q.exec(sql);
        QString error = q.lastError().text();
        db.close();
        if (!ok)
            throw RemoteError(error);
    }
    QSqlDatabase::removeDatabase(name);
}

QString readSecretFromStdin()
{
    QTextStream in(stdin);
    return in.readLine().trimmed();
}

} // namespace

const CompanyConfig &Admin::requireCompany(const QString &name) const
{
    const CompanyConfig *c = m_config.company(name);
    if (!c)
        throw RemoteError(QStringLiteral("unknown connection name: %1").arg(name));
    return *c;
}

void Admin::createCompany(const CreateOptions &options)
{
    if (options.name.trimmed().isEmpty())
        throw RemoteError(QStringLiteral("a connection name is required"));
    if (m_config.company(options.name))
        throw RemoteError(QStringLiteral("connection name %1 exists already").arg(options.name));
    CompanyConfig company;
    company.name = options.name.trimmed();
    const QString base = QFileInfo(m_config.iniPath).absolutePath();
    if (!options.pgConnection.isEmpty()) {
        company.backend = QStringLiteral("postgres");
        company.pgConnection = options.pgConnection;
        company.pgDatabase = options.pgDatabase.isEmpty()
                                 ? QStringLiteral("qintra_") + company.name.toLower()
                                 : options.pgDatabase;
        pgAdminStatement(company.pgConnection,
                         QStringLiteral("create database \"%1\" encoding 'UTF8' template template0")
                             .arg(company.pgDatabase));
    } else {
        company.sqlitePath = QDir::cleanPath(QDir(base).absoluteFilePath(
            options.sqlitePath.isEmpty() ? QStringLiteral("data/%1.sqlite").arg(company.name)
                                         : options.sqlitePath));
        if (QFileInfo::exists(company.sqlitePath))
            throw RemoteError(QStringLiteral("database file exists already: %1")
                                  .arg(company.sqlitePath));
        QDir().mkpath(QFileInfo(company.sqlitePath).absolutePath());
    }
    createCentral(company);
    {
        std::unique_ptr<Backend> backend = openBackend(company, m_config);
        backend->beginTransaction();
        execAll(*backend, schema::createCompanyStatements(dialectOf(company)));
        seed(*backend, demodata::requiredRows());
        if (options.demo)
            seed(*backend, demodata::demoRows());
        execAll(*backend, schema::resetIdentityStatements(dialectOf(company)));
        backend->commitTransaction();
    }
    m_config.setCompany(company);
    m_config.save();
}

void Admin::createCentral(const CompanyConfig &company)
{
    if (company.isPostgres()) {
        // The maker's central table lives in schema "tavo" of each company database.
        PgBackend backend(company.pgConnection, company.pgDatabase);
        backend.exec(QStringLiteral("create schema if not exists tavo"), {});
        backend.exec(QStringLiteral("set search_path to tavo"), {});
        execAll(backend, schema::createCentralStatements(Dialect::Postgres));
        seed(backend, demodata::centralRows());
        backend.exec(QStringLiteral("set search_path to public"), {});
        return;
    }
    if (QFileInfo::exists(m_config.centralDbPath))
        return;
    QDir().mkpath(QFileInfo(m_config.centralDbPath).absolutePath());
    CompanyConfig central;
    central.sqlitePath = m_config.centralDbPath;
    ServerConfig alone = m_config;
    alone.centralDbPath.clear();
    std::unique_ptr<Backend> backend = openBackend(central, alone);
    execAll(*backend, schema::createCentralStatements(Dialect::Sqlite));
    seed(*backend, demodata::centralRows());
}

void Admin::setSecret(const QString &name, const QString &secret)
{
    if (secret.isEmpty())
        throw RemoteError(QStringLiteral("the connection secret must not be empty"));
    CompanyConfig company = requireCompany(name);
    company.secretRecord = secretproof::makeVerifier(secret).toText();
    m_config.setCompany(company);
    m_config.save();
}

void Admin::addDemoData(const QString &name)
{
    const CompanyConfig &company = requireCompany(name);
    std::unique_ptr<Backend> backend = openBackend(company, m_config);
    backend->beginTransaction();
    seed(*backend, demodata::demoRows());
    execAll(*backend, schema::resetIdentityStatements(dialectOf(company)));
    backend->commitTransaction();
}

void Admin::dropCompany(const QString &name)
{
    const CompanyConfig company = requireCompany(name);
    if (company.isPostgres()) {
        pgAdminStatement(company.pgConnection,
                         QStringLiteral("drop database if exists \"%1\" with (force)")
                             .arg(company.pgDatabase));
    } else {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(company.sqlitePath + QLatin1String(suffix));
    }
    m_config.companies.remove(company.name.toLower());
    QSettings(m_config.iniPath, QSettings::IniFormat).remove(QStringLiteral("company.") + company.name);
}

int runAdminCommand(ServerConfig &config, const QStringList &args)
{
    Admin admin(config);
    const QString command = args.value(0);
    auto option = [&](const QString &flag) {
        int i = int(args.indexOf(flag));
        return i >= 0 ? args.value(i + 1) : QString();
    };
    try {
        if (command == QLatin1String("create")) {
            Admin::CreateOptions o;
            o.name = args.value(1);
            o.sqlitePath = option(QStringLiteral("--path"));
            o.pgConnection = option(QStringLiteral("--postgres"));
            o.pgDatabase = option(QStringLiteral("--database"));
            o.demo = args.contains(QStringLiteral("--demo"));
            admin.createCompany(o);
        } else if (command == QLatin1String("secret")) {
            admin.setSecret(args.value(1), readSecretFromStdin());
        } else if (command == QLatin1String("demo")) {
            admin.addDemoData(args.value(1));
        } else if (command == QLatin1String("drop")) {
            admin.dropCompany(args.value(1));
        } else if (command == QLatin1String("show")) {
            std::fputs(admin.show().toUtf8().constData(), stdout);
        } else {
            std::fprintf(stderr,
                         "usage: appserver [--config FILE] [serve]\n"
                         "       appserver [--config FILE] create NAME [--path FILE | "
                         "--postgres \"host=.. port=.. user=.. password=..\" [--database DB]] "
                         "[--demo]\n"
                         "       appserver [--config FILE] secret NAME   (reads the secret "
                         "from standard input)\n"
                         "       appserver [--config FILE] demo NAME\n"
                         "       appserver [--config FILE] drop NAME\n"
                         "       appserver [--config FILE] show\n");
            return 2;
        }
    } catch (const RemoteError &e) {
        std::fprintf(stderr, "appserver: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
