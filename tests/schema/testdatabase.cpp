/*
 * Opens and tears down the throwaway databases behind the schema tests, and runs statements and
 * probes on them through named Qt SQL connections. openAll always tries SQLite in a temporary
 * directory. It tries PostgreSQL only when QINTRA_TEST_PG holds connection keys, creating a
 * uniquely named database through an admin connection to the postgres database. Open failures are
 * collected as text rather than aborting. Every query fetches the backend's connection again by
 * name, and parameterised calls are prepared with high numeric precision. The destructor removes
 * the connection and force-drops any PostgreSQL database that was created.
 */
#include "testdatabase.h"

#include "collation.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace
{

// One connection name for every PostgreSQL instance. The destructor looks it up again to issue the
// drop.
const QString adminConnection = QStringLiteral("schema-test-pg-admin");

QString errorOf(const QSqlQuery &query, const QString &sql)
{
    return query.lastError().text() + QStringLiteral(" in: ") + sql;
}

// Prepared and bound, so seeds and probes go the way the application sends SQL.
bool run(QSqlQuery &query, const QString &sql, const QVariantMap &params)
{
    // Must be set before exec; high precision makes numbers come back as text, so decimals keep
    // every digit.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(sql))
        return false;
    for (auto it = params.begin(); it != params.end(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    return query.exec();
}

QSqlDatabase postgresConnection(const QString &name, const QString &keys, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setConnectOptions(keys);
    db.setDatabaseName(database);
    return db;
}

} // namespace

// The connection name calls name(), which reads m_dialect. That works only because m_dialect is
// declared, and therefore initialised, before m_connection.
TestDatabase::TestDatabase(Dialect dialect)
    : m_dialect(dialect), m_connection(QStringLiteral("schema-test-") + name())
{
}

std::vector<std::unique_ptr<TestDatabase>> TestDatabase::openAll(QStringList *failures)
{
    std::vector<std::unique_ptr<TestDatabase>> out;
    // Uses new rather than make_unique because the constructor is private.
    std::unique_ptr<TestDatabase> sqlite(new TestDatabase(Dialect::Sqlite));
    const QString sqliteError = sqlite->openSqlite();
    if (sqliteError.isEmpty())
        out.push_back(std::move(sqlite));
    else
        *failures << sqliteError;
    const QString keys = qEnvironmentVariable("QINTRA_TEST_PG");
    if (!keys.isEmpty()) {
        std::unique_ptr<TestDatabase> postgres(new TestDatabase(Dialect::Postgres));
        const QString postgresError = postgres->openPostgres(keys);
        if (postgresError.isEmpty())
            out.push_back(std::move(postgres));
        else
            *failures << postgresError;
    }
    return out;
}

QString TestDatabase::openSqlite()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_dir.filePath(QStringLiteral("company.db")));
    if (!db.open())
        return db.lastError().text();
    const QVariant handle = db.driver()->handle();
    // The driver handle is a QVariant holding a sqlite3 pointer. The collation is registered on
    // that connection before the session statements run, so they and every later query can use it.
    registerSqliteCollation(*static_cast<sqlite3 *const *>(handle.constData()));
    return execute(schema::sessionStatements(Dialect::Sqlite));
}

QString TestDatabase::openPostgres(const QString &keys)
{
    m_pgKeys = keys;
    // The process id plus a random number keep concurrent runs from colliding on one database
    // name.
    m_pgDatabase = QStringLiteral("qintra_schema_test_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QRandomGenerator::global()->generate());
    QSqlDatabase admin = postgresConnection(adminConnection, keys, QStringLiteral("postgres"));
    if (!admin.open())
        return admin.lastError().text();
    QSqlQuery create(admin);
    if (!create.exec(QStringLiteral("create database ") + m_pgDatabase)) {
        // Cleared so that the destructor does not try to drop a database that was never created.
        m_pgDatabase.clear();
        return create.lastError().text();
    }
    QSqlDatabase db = postgresConnection(m_connection, keys, m_pgDatabase);
    return db.open() ? QString() : db.lastError().text();
}

TestDatabase::~TestDatabase()
{
    QSqlDatabase::removeDatabase(m_connection);
    if (m_pgDatabase.isEmpty())
        return;
    {
        // Scoped so that the query is destroyed before removeDatabase, which warns when a
        // connection is still in use.
        QSqlQuery drop(QSqlDatabase::database(adminConnection));
        drop.exec(QStringLiteral("drop database %1 with (force)").arg(m_pgDatabase));
    }
    QSqlDatabase::removeDatabase(adminConnection);
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(m_connection);
}

QString TestDatabase::execute(const QStringList &statements) const
{
    for (const QString &sql : statements) {
        // Each statement gets a fresh query. The loop stops at the first failure, leaving earlier
        // statements applied.
        QSqlQuery query(db());
        if (!query.exec(sql))
            return errorOf(query, sql);
    }
    return {};
}

QString TestDatabase::execute(const QList<SeedStatement> &statements) const
{
    for (const SeedStatement &statement : statements) {
        QSqlQuery query(db());
        if (!run(query, statement.sql, statement.params))
            return errorOf(query, statement.sql);
    }
    return {};
}

QVariant TestDatabase::value(const QString &sql, const QVariantMap &params) const
{
    QSqlQuery query(db());
    // An execution error and an empty result both yield an invalid QVariant.
    if (!run(query, sql, params) || !query.next())
        return {};
    return query.value(0);
}

QStringList TestDatabase::column(const QString &sql, const QVariantMap &params) const
{
    QSqlQuery query(db());
    QStringList out;
    if (!run(query, sql, params))
        return {errorOf(query, sql)};
    while (query.next())
        out << query.value(0).toString();
    return out;
}

QStringList TestDatabase::columnNames(const QString &table) const
{
    QSqlQuery query(db());
    // "1 = 0" returns no rows but still gives the record of column names. Names are lowercased
    // because backends may report them in different case.
    if (!query.exec(QStringLiteral("select * from %1 where 1 = 0").arg(table)))
        return {};
    QStringList out;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        out << record.fieldName(i).toLower();
    return out;
}
