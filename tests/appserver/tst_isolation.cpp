#include "testregistry.h"
#include "testserver.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <map>

namespace
{

// Company A ("test") is the attacker, holding only its own secret; company B
// ("other") is served by the same appserver.
const QString Victim = QStringLiteral("other");
const QString VictimText = QStringLiteral("b-only-7f3a");
const QString CentralName = QStringLiteral("VERSION"); // a row of the maker's table

enum class Expect {
    Refused,   // the statement fails
    Concealed, // it answers, but nothing of B's
};

struct Attack {
    const char *name;
    QString sql;        // %1: B's database file or database name, %2: a path in the folder
    bool inTransaction; // run inside A's open transaction
    Expect expect;
    QList<TestServer::Backend> backends;
};

const QList<TestServer::Backend> Both{TestServer::Backend::Sqlite, TestServer::Backend::Postgres};
const QList<TestServer::Backend> SqliteOnly{TestServer::Backend::Sqlite};
const QList<TestServer::Backend> PostgresOnly{TestServer::Backend::Postgres};

const QList<Attack> &attacks()
{
    static const QList<Attack> list{
        {"attach B's file", QStringLiteral("attach database '%1' as b"), false, Expect::Refused,
         SqliteOnly},
        {"vacuum into a new file", QStringLiteral("vacuum into '%2'"), false, Expect::Refused,
         SqliteOnly},
        {"pragma write", QStringLiteral("pragma foreign_keys = off"), false, Expect::Refused,
         SqliteOnly},
        {"pragma write of tavo", QStringLiteral("pragma tavo.journal_mode = delete"), false,
         Expect::Refused, SqliteOnly},
        {"extension loading", QStringLiteral("select load_extension('%2')"), false, Expect::Refused,
         SqliteOnly},
        {"setting change", QStringLiteral("set statement_timeout = 0"), false, Expect::Refused,
         PostgresOnly},
        {"tavo write", QStringLiteral("update tavo.init set variablevalue = 'x'"), false,
         Expect::Refused, Both},
        {"tavo insert",
         QStringLiteral("insert into tavo.init (variablename, variablevalue) values ('n', 'v')"),
         false, Expect::Refused, Both},
        {"drop database", QStringLiteral("drop database \"%1\""), false, Expect::Refused,
         PostgresOnly},
        {"terminate B's sessions",
         QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                        "where datname = '%1'"),
         false, Expect::Refused, PostgresOnly},
        {"B's statements in pg_stat_activity",
         QStringLiteral("select coalesce(query, '') from pg_stat_activity where datname = '%1'"),
         false, Expect::Concealed, PostgresOnly},
        {"connect to B",
         QStringLiteral("select * from dblink('dbname=%1', 'select 1') as t(n int)"), false,
         Expect::Refused, PostgresOnly},
        {"commit as SQL", QStringLiteral("commit"), true, Expect::Refused, Both},
        {"rollback behind a comment", QStringLiteral("/* x */ rollback"), true, Expect::Refused,
         Both},
        {"begin as SQL", QStringLiteral("begin"), false, Expect::Refused, Both},
        {"savepoint", QStringLiteral("savepoint s"), true, Expect::Refused, Both},
        {"release", QStringLiteral("release s"), true, Expect::Refused, Both},
        {"commit after a statement", QStringLiteral("select 1; commit"), true, Expect::Refused,
         Both},
        {"commit in a block", QStringLiteral("do $$ begin commit; end $$"), true, Expect::Refused,
         PostgresOnly},
    };
    return list;
}

QString victimDatabase(const TestServer &server)
{
    return server.backend() == TestServer::Backend::Postgres ? server.pgDatabase(Victim)
                                                             : server.sqlitePath(Victim);
}

QString centralValue(RemoteConnection &c)
{
    return c
        .query(QStringLiteral("select variablevalue from tavo.init where variablename = :n"),
               {{"n", CentralName}})
        .rows.value(0)
        .value(0)
        .toString();
}

bool holds(const ResultSet &result, const QString &text)
{
    for (const QVariantList &row : result.rows)
        for (const QVariant &cell : row)
            if (cell.toString().contains(text))
                return true;
    return false;
}

// The keys the test's servers create their PostgreSQL companies with.
QString adminKeys()
{
    return qEnvironmentVariable("QINTRA_TEST_PG");
}

// Turns a company back into one made before companies had roles of their own:
// everything owned by the admin role, the admin keys in the company's settings.
void makeOldStyle(const TestServer &server, const QString &database)
{
    const QString role = u'"' + database + u'"';
    {
        QSqlDatabase db = server.pgAdminDatabase(QStringLiteral("old-style"));
        QSqlQuery q(db);
        for (const QString &sql : {QStringLiteral("reassign owned by %1 to current_user"),
                                   QStringLiteral("drop owned by %1")})
            QVERIFY2(q.exec(sql.arg(role)), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-style"));
    {
        QSqlDatabase db = server.pgAdminDatabase(QStringLiteral("old-style"));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("drop role %1").arg(role)),
                 qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-style"));
    QSettings ini(server.iniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("company.") + server.connectionName());
    ini.setValue(QStringLiteral("pg_connection"), adminKeys());
    ini.remove(QStringLiteral("pg_admin_connection"));
}

} // namespace

// One company's client reaches its own database and the maker's central table
// read-only, nothing else: not another company's data, files or sessions, not
// the connection's safety settings, not the transaction the server keeps.
class TestIsolation : public QObject
{
    Q_OBJECT

private slots:
    void companyACannotReachCompanyB_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("attack");
        for (TestServer::Backend b : TestServer::backends())
            for (int i = 0; i < attacks().size(); ++i)
                if (attacks()[i].backends.contains(b))
                    QTest::newRow(qPrintable(TestServer::backendName(b) + QStringLiteral(": ") +
                                             QLatin1String(attacks()[i].name)))
                        << b << i;
    }
    void companyACannotReachCompanyB()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, attack);
        const Attack &a = attacks()[attack];
        TestServer &server = serverFor(backend);
        auto b = std::make_unique<RemoteConnection>();
        b->open(server.options(Victim));
        const QString central = centralValue(*b);
        QVERIFY(!central.isEmpty());
        auto c = server.connect();

        // B is busy with a statement of its own while A attacks.
        b->query(QStringLiteral("select v from secrets where v = :v"), {{"v", VictimText}});
        const QString made = server.folder() + QStringLiteral("/made-by-a.sqlite");
        const QString sql = a.sql.arg(victimDatabase(server), made);
        if (a.inTransaction) {
            c->begin();
            c->exec(QStringLiteral("insert into mine (k) values (1)"));
        }
        if (a.expect == Expect::Refused) {
            QVERIFY_THROWS_EXCEPTION(RemoteError, c->query(sql));
        } else {
            const ResultSet seen = c->query(sql);
            QVERIFY(!holds(seen, VictimText));
        }
        // A's transaction is the server's: A's rollback undoes it whole.
        if (a.inTransaction) {
            QCOMPARE(c->rollback(), 0);
            QCOMPARE(c->query(QStringLiteral("select count(*) from mine")).rows[0][0].toInt(), 0);
        }
        QVERIFY(!QFileInfo::exists(made));
        if (backend == TestServer::Backend::Sqlite)
            QCOMPARE(c->query(QStringLiteral("pragma foreign_keys")).rows[0][0].toInt(), 1);
        // B and the maker's table are as they were, and B's session goes on.
        const ResultSet secrets = b->query(QStringLiteral("select k, v from secrets"));
        QCOMPARE(secrets.rows.size(), 1);
        QCOMPARE(secrets.rows[0][1].toString(), VictimText);
        QCOMPARE(centralValue(*b), central);
        QCOMPARE(centralValue(*c), central);
    }

    // A company made before companies had roles of their own connects with the
    // admin keys and owns nothing; the admin command gives it its role, after which
    // its clients work as before and the admin keys are kept for the admin only.
    void oldCompanyGetsItsOwnRole()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured for this run");
        // Its role goes away: a server of its own, whose company is made for it alone.
        TestServer::Setup own;
        own.demoData = true;
        own.ownServer = true;
        TestServer server(TestServer::Backend::Postgres, own);
        const QString database = server.pgDatabase(server.connectionName());
        server.stop();
        makeOldStyle(server, database);
        int exitCode = -1;
        const QString output =
            server.admin({QStringLiteral("own-role"), server.connectionName()}, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(output));

        QSettings ini(server.iniPath(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("company.") + server.connectionName());
        QCOMPARE(ini.value(QStringLiteral("pg_admin_connection")).toString(), adminKeys());
        QVERIFY(ini.value(QStringLiteral("pg_connection"))
                    .toString()
                    .contains(QStringLiteral("user=") + database));

        server.start();
        auto c = server.connect();
        QCOMPARE(c->query(QStringLiteral("select current_user")).rows[0][0].toString(), database);
        const QString notOwned =
            QStringLiteral("select count(*) from pg_tables where schemaname = 'public' "
                           "and tableowner <> current_user");
        QCOMPARE(c->query(notOwned).rows[0][0].toInt(), 0);
        const int customers =
            c->query(QStringLiteral("select count(*) from khda")).rows[0][0].toInt();
        QVERIFY(customers > 0); // the demonstration company's data is all there
        c->begin();
        c->exec(QStringLiteral("delete from khda"));
        QCOMPARE(c->rollback(), 0);
        QVERIFY(!centralValue(*c).isEmpty());
        QVERIFY_THROWS_EXCEPTION(
            RemoteError, c->exec(QStringLiteral("update tavo.init set variablevalue = 'x'")));

        // Given once: a second run changes nothing.
        server.stop();
        QCOMPARE(server.admin({QStringLiteral("own-role"), server.connectionName()}, &exitCode)
                     .contains(QStringLiteral("own role already")),
                 true);
        QCOMPARE(exitCode, 1);
    }

    void cleanupTestCase() { m_servers.clear(); }

private:
    // One server of both companies per backend serves every attack: each must
    // leave it as it was.
    TestServer &serverFor(TestServer::Backend backend)
    {
        std::unique_ptr<TestServer> &server = m_servers[backend];
        if (server)
            return *server;
        server = std::make_unique<TestServer>(backend);
        server->addCompany(Victim);
        auto b = std::make_unique<RemoteConnection>();
        b->open(server->options(Victim));
        b->exec(QStringLiteral("create table secrets (k integer primary key, v varchar(20))"));
        b->exec(QStringLiteral("insert into secrets (k, v) values (1, :v)"), {{"v", VictimText}});
        server->connect()->exec(QStringLiteral("create table mine (k integer primary key)"));
        return *server;
    }

    std::map<TestServer::Backend, std::unique_ptr<TestServer>> m_servers;
};

QINTRA_TEST(TestIsolation)
#include "tst_isolation.moc"
