#include "admin.h"

#include "backend.h"
#include "demodata.h"
#include "pgbackend.h"
#include "pgtempfiles.h"
#include "remoteerror.h"
#include "schema.h"
#include "secretproof.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>
#include <cstdio>

namespace
{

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

// Statements against the server's maintenance database, outside any company,
// in order; the first that fails ends the run.
void pgAdminStatements(const QString &keys, const QStringList &statements)
{
    PgConnection db(keys, QStringLiteral("postgres"), 0);
    for (const QString &sql : statements)
        db.command(sql.toUtf8().constData());
}

// Database and role names come from the command line: quoted, never pasted bare.
QString quotedName(QString name)
{
    return u'"' + name.replace(u'"', QLatin1String("\"\"")) + u'"';
}

// The same server keys with another login.
QString withLogin(const QString &keys, const QString &user, const QString &password)
{
    QStringList kept;
    for (const QString &pair : keys.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed().toLower();
        if (key != QLatin1String("user") && key != QLatin1String("password"))
            kept << pair;
    }
    kept << QStringLiteral("user=") + user << QStringLiteral("password=") + password;
    return kept.join(u' ');
}

// A company's role is named like its database; both names go into statements.
QString checkedDatabaseName(const QString &database)
{
    static const QRegularExpression plainName(QStringLiteral("^[^\\s\"'=\\\\]{1,63}$"));
    if (!plainName.match(database).hasMatch())
        throw RemoteError(QStringLiteral("unusable PostgreSQL database name: %1").arg(database));
    return quotedName(database);
}

QString newRolePassword()
{
    return QString::fromLatin1(secretproof::randomBytes(24).toHex());
}

QString createRoleStatement(const QString &role, const QString &password)
{
    return QStringLiteral("create role %1 login password '%2'").arg(role, password);
}

// Each company database belongs to a login role of its own, named like it, that
// owns nothing else and may connect nowhere else: one company's client cannot
// see, stop or drop another's. The admin role stays a member, for the admin
// commands. Answers the company's own connection keys.
QString createPgCompanyDatabase(const QString &adminKeys, const QString &database)
{
    const QString name = checkedDatabaseName(database);
    const QString password = newRolePassword();
    // A role or database of that name already there fails the run and stays as it is.
    pgAdminStatements(adminKeys,
                      {createRoleStatement(name, password),
                       QStringLiteral("grant %1 to current_user").arg(name),
                       QStringLiteral("create database %1 owner %1 encoding 'UTF8' "
                                      "template template0")
                           .arg(name),
                       QStringLiteral("revoke all on database %1 from public").arg(name)});
    return withLogin(adminKeys, database, password);
}

// The company's role may read the maker's central table, never write it.
void grantCentralReading(Backend &adminBackend, const QString &role)
{
    adminBackend.exec(QStringLiteral("grant usage on schema tavo to %1").arg(role), {});
    adminBackend.exec(QStringLiteral("grant select on all tables in schema tavo to %1").arg(role),
                      {});
}

// Hands the company's own tables, views and free sequences to its role; a
// sequence of an identity or serial column goes with its table.
void handCompanyObjectsTo(Backend &adminBackend, const QString &role, const QString &roleName)
{
    const ResultSet objects = adminBackend.query(
        QStringLiteral("select c.relname, c.relkind from pg_class c "
                       "join pg_namespace n on n.oid = c.relnamespace "
                       "where n.nspname = 'public' and c.relkind in ('r', 'p', 'v', 'm', 'f') "
                       "order by c.relname"),
        {}, 64 * 1024 * 1024);
    for (const QVariantList &row : objects.rows)
        adminBackend.exec(QStringLiteral("alter table public.%1 owner to %2")
                              .arg(quotedName(row.value(0).toString()), role),
                          {});
    const ResultSet sequences =
        adminBackend.query(QStringLiteral("select c.relname from pg_class c "
                                          "join pg_namespace n on n.oid = c.relnamespace "
                                          "where n.nspname = 'public' and c.relkind = 'S' "
                                          "and pg_get_userbyid(c.relowner) <> :role"),
                           {{QStringLiteral("role"), roleName}}, 64 * 1024 * 1024);
    for (const QVariantList &row : sequences.rows)
        adminBackend.exec(QStringLiteral("alter sequence public.%1 owner to %2")
                              .arg(quotedName(row.value(0).toString()), role),
                          {});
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
        company.pgAdminConnection = options.pgConnection;
        company.pgDatabase = options.pgDatabase.isEmpty()
                                 ? QStringLiteral("qintra_") + company.name.toLower()
                                 : options.pgDatabase;
        company.pgConnection = createPgCompanyDatabase(options.pgConnection, company.pgDatabase);
    } else {
        company.sqlitePath = QDir::cleanPath(QDir(base).absoluteFilePath(
            options.sqlitePath.isEmpty() ? QStringLiteral("data/%1.sqlite").arg(company.name)
                                         : options.sqlitePath));
        if (QFileInfo::exists(company.sqlitePath))
            throw RemoteError(
                QStringLiteral("database file exists already: %1").arg(company.sqlitePath));
        QDir().mkpath(QFileInfo(company.sqlitePath).absolutePath());
    }
    // A company's SQLite connection reads the central file, so it must be there
    // first; on PostgreSQL the central table is put into the company's database.
    if (!company.isPostgres())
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
    if (company.isPostgres())
        createCentral(company);
    m_config.setCompany(company);
    m_config.save();
}

void Admin::createCentral(const CompanyConfig &company)
{
    if (company.isPostgres()) {
        // The maker's central table lives in schema "tavo" of each company database,
        // owned by the admin role: the company's own role may only read it.
        PgBackend backend(company.pgAdminConnection, company.pgDatabase);
        backend.exec(QStringLiteral("create schema if not exists tavo"), {});
        backend.exec(QStringLiteral("set search_path to tavo"), {});
        execAll(backend, schema::createCentralStatements(Dialect::Postgres));
        seed(backend, demodata::centralRows());
        backend.exec(QStringLiteral("set search_path to public"), {});
        grantCentralReading(backend, quotedName(company.pgDatabase));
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

// A PostgreSQL company made before companies had roles of their own connects with
// the admin keys: it gets its role now, as a new company would, and the admin keys
// move to the admin commands. Run while appserver is stopped: the new keys are
// read at its start.
void Admin::giveOwnRole(const QString &name)
{
    CompanyConfig company = requireCompany(name);
    if (!company.isPostgres())
        throw RemoteError(QStringLiteral("%1 is not a PostgreSQL company").arg(company.name));
    if (!company.pgAdminConnection.isEmpty())
        throw RemoteError(QStringLiteral("%1 has its own role already").arg(company.name));
    const QString adminKeys = company.pgConnection;
    const QString role = checkedDatabaseName(company.pgDatabase);
    const QString password = newRolePassword();
    pgAdminStatements(adminKeys, {createRoleStatement(role, password),
                                  QStringLiteral("grant %1 to current_user").arg(role)});
    try {
        PgBackend backend(adminKeys, company.pgDatabase);
        backend.beginTransaction();
        // First the database, which makes the role the owner of schema public,
        // where its tables are to go.
        backend.exec(QStringLiteral("alter database %1 owner to %1").arg(role), {});
        backend.exec(QStringLiteral("revoke all on database %1 from public").arg(role), {});
        handCompanyObjectsTo(backend, role, company.pgDatabase);
        grantCentralReading(backend, role);
        backend.commitTransaction();
    } catch (const RemoteError &) {
        // Nothing was handed over: the company stays as it was, without the new role.
        pgAdminStatements(adminKeys, {QStringLiteral("drop role %1").arg(role)});
        throw;
    }
    company.pgAdminConnection = adminKeys;
    company.pgConnection = withLogin(adminKeys, company.pgDatabase, password);
    m_config.setCompany(company);
    m_config.save();
}

void Admin::dropCompany(const QString &name)
{
    const CompanyConfig company = requireCompany(name);
    if (company.isPostgres()) {
        // A company made before it had a role of its own names the admin keys only.
        const bool ownRole = !company.pgAdminConnection.isEmpty();
        const QString name = quotedName(company.pgDatabase);
        QStringList statements{QStringLiteral("drop database if exists %1 with (force)").arg(name)};
        if (ownRole)
            statements << QStringLiteral("drop role if exists %1").arg(name);
        pgAdminStatements(ownRole ? company.pgAdminConnection : company.pgConnection, statements);
    } else {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(company.sqlitePath + QLatin1String(suffix));
    }
    m_config.companies.remove(company.name.toLower());
    QSettings(m_config.iniPath, QSettings::IniFormat)
        .remove(QStringLiteral("company.") + company.name);
    m_config.save();
}

void Admin::setPort(const QString &port)
{
    bool number = false;
    const int value = port.toInt(&number);
    if (!number || value < 1 || value > 65535)
        throw RemoteError(QStringLiteral("not a port number (1 to 65535): %1").arg(port));
    m_config.port = value;
    m_config.save();
}

QString Admin::show() const
{
    QString out = m_config.describe();
    // This command runs in a process of its own: what a running server's statements hold
    // of the heap is not to be seen from here, only the bound they share.
    out += QStringLiteral("sqlite heap: at most %1 bytes for all statements of the server "
                          "(this command does not see how much a running server uses)\n")
               .arg(m_config.limits.maxSqliteHeapBytes);
    for (const QString &line : temporaryFileLimits(m_config, false))
        out += line + u'\n';
    return out;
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
        } else if (command == QLatin1String("own-role")) {
            admin.giveOwnRole(args.value(1));
        } else if (command == QLatin1String("port")) {
            admin.setPort(args.value(1));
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
                         "       appserver [--config FILE] own-role NAME   (a PostgreSQL "
                         "company made without a role of its own)\n"
                         "       appserver [--config FILE] port NUMBER   (the port it listens on "
                         "from its next start)\n"
                         "       appserver [--config FILE] show\n");
            return 2;
        }
    } catch (const RemoteError &e) {
        std::fprintf(stderr, "appserver: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
