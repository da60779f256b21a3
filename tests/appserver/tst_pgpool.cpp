#include "testregistry.h"
#include "testserver.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

namespace
{

constexpr int SavesPerClient = 3;

int maxConnections(const TestServer &server)
{
    const QString name = QStringLiteral("pool-test-admin");
    int n = 0;
    {
        QSqlQuery q(server.pgAdminDatabase(name));
        if (q.exec(QStringLiteral("show max_connections")) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// What one client knows of its saves.
struct PoolLedger {
    QSet<int> acknowledged;
    QString error;
};

void runPoolClient(const ConnectionOptions &options, int client, PoolLedger &ledger)
{
    try {
        RemoteConnection c;
        c.open(options);
        for (int seq = 1; seq <= SavesPerClient; ++seq) {
            c.begin();
            c.exec(QStringLiteral("insert into saves (client, seq) values (:c, :s)"),
                   {{"c", client}, {"s", seq}});
            c.query(QStringLiteral("select count(*) from saves where client = :c"),
                    {{"c", client}});
            c.commit();
            ledger.acknowledged.insert(seq);
        }
    } catch (const RemoteError &e) {
        ledger.error = e.message();
    }
}

} // namespace

// The sessions of a PostgreSQL company share a pool of database connections: more
// operators than the database server takes are all served, one beyond the pool
// waits its turn, and what a session keeps on its connection stays its own.
class TestPgPool : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("QINTRA_TEST_PG is not set");
    }

    void moreClientsThanTheDatabaseTakesAreAllServed()
    {
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 4},
                                        {QStringLiteral("max_connections"), 4000},
                                        {QStringLiteral("max_login_places"), 1000},
                                        {QStringLiteral("max_login_places_per_address"), 1000}}));
        server.connect()->exec(QStringLiteral("create table saves (client integer, seq integer, "
                                              "primary key (client, seq))"));
        const int clients = maxConnections(server) + 20;
        QVERIFY(clients > 20);
        QList<PoolLedger> ledgers(clients);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back(
                QThread::create(runPoolClient, server.options(), i, std::ref(ledgers[i])));
            threads.back()->start();
        }
        for (auto &t : threads)
            QVERIFY(t->wait(180000));
        auto c = server.connect();
        for (int i = 0; i < clients; ++i) {
            QVERIFY2(ledgers[i].error.isEmpty(), qPrintable(ledgers[i].error));
            QSet<int> present;
            for (const QVariantList &row :
                 c->query(QStringLiteral("select seq from saves where client = :c"), {{"c", i}})
                     .rows)
                present.insert(int(row[0].toLongLong()));
            QCOMPARE(present, ledgers[i].acknowledged);
        }
    }

    // The wait for a connection ends in time with a message of the system's own, never
    // the database server's English; the connection is lent again once free.
    void aClientBeyondThePoolIsToldInPlainWords()
    {
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 1},
                                        {QStringLiteral("busy_timeout_ms"), 300}}));
        auto holder = server.connect();
        holder->begin();
        holder->query(QStringLiteral("select count(*) from gs_tz"));
        auto waiting = server.connect();
        try {
            waiting->query(QStringLiteral("select count(*) from gs_tz"));
            QFAIL("a second connection was lent from a pool of one");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("数据库连接都在使用中")),
                     qPrintable(e.message()));
        }
        QCOMPARE(holder->commit(), 0);
        QCOMPARE(waiting->query(QStringLiteral("select count(*) from gs_tz")).rows.size(), 1);
    }

    // A pool the database server could not hold is made to fit at start, and said so.
    void aPoolTooLargeForTheDatabaseIsMadeToFit()
    {
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 10000}}));
        QVERIFY2(server.log().contains(QStringLiteral("each pool now holds at most")),
                 qPrintable(server.log()));
        QCOMPARE(server.connect()->query(QStringLiteral("select count(*) from gs_tz")).rows.size(),
                 1);
    }

    // A pooled connection that the database server ended while it lay idle is not lent
    // again: the next statement runs on a new one.
    void aConnectionEndedByTheDatabaseIsNotLentAgain()
    {
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 1}}));
        auto c = server.connect();
        QCOMPARE(c->query(QStringLiteral("select count(*) from gs_tz")).rows.size(), 1);
        const QString name = QStringLiteral("pool-test-terminate");
        {
            // Client connections only: an autovacuum worker that happens to be in the
            // database may be ended by a superuser alone.
            const QString others = QStringLiteral("from pg_stat_activity "
                                                  "where datname = current_database() "
                                                  "and backend_type = 'client backend' "
                                                  "and pid <> pg_backend_pid()");
            QSqlQuery q(server.pgAdminDatabase(name));
            QVERIFY2(q.exec(QStringLiteral("select pg_terminate_backend(pid) ") + others),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            // The ended connection has said its last words once its process is gone.
            QTRY_VERIFY_WITH_TIMEOUT(q.exec(QStringLiteral("select count(*) ") + others) &&
                                         q.next() && q.value(0).toInt() == 0,
                                     30000);
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(c->query(QStringLiteral("select count(*) from gs_tz")).rows.size(), 1);
    }

    // A temporary table lives on a connection: the session that made it keeps that
    // connection, and no other session sees the table.
    void aTemporaryTableStaysWithItsSession()
    {
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 2}}));
        auto owner = server.connect();
        owner->exec(QStringLiteral("create temporary table scratch (n integer)"));
        auto other = server.connect();
        for (int n = 1; n <= 3; ++n) {
            owner->exec(QStringLiteral("insert into scratch values (:n)"), {{"n", n}});
            QVERIFY_THROWS_EXCEPTION(RemoteError,
                                     other->query(QStringLiteral("select * from scratch")));
        }
        QCOMPARE(owner->query(QStringLiteral("select sum(n) from scratch")).rows[0][0].toInt(), 6);
        owner->exec(QStringLiteral("drop table scratch"));
        // With the table gone, the connection is lent again: three sessions share two.
        auto third = server.connect();
        for (auto *c : {owner.get(), other.get(), third.get()})
            QCOMPARE(c->query(QStringLiteral("select count(*) from gs_tz")).rows.size(), 1);
    }

    // Sessions take connections from each other all the time in a pool smaller than
    // they are: each still sees its own setting or none, never another session's.
    void aSessionNeverSeesAnothersSetting()
    {
        constexpr int Clients = 6;
        constexpr int Rounds = 20;
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 2}}));
        QList<QString> failures(Clients);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < Clients; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                const QString mine = QStringLiteral("pool-client-%1").arg(i);
                try {
                    RemoteConnection c;
                    c.open(server.options());
                    for (int round = 0; round < Rounds && failures[i].isEmpty(); ++round) {
                        c.query(QStringLiteral("select set_config('application_name', :n, false)"),
                                {{"n", mine}});
                        const QString seen =
                            c.query(QStringLiteral("select current_setting('application_name')"))
                                .rows[0][0]
                                .toString();
                        if (seen.startsWith(QStringLiteral("pool-client-")) && seen != mine)
                            failures[i] = mine + QStringLiteral(" saw ") + seen;
                    }
                } catch (const RemoteError &e) {
                    failures[i] = e.message();
                }
            }));
            threads.back()->start();
        }
        for (auto &t : threads)
            QVERIFY(t->wait(120000));
        for (const QString &failure : std::as_const(failures))
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // However a temporary table is spelt, it goes with its connection when that passes to
    // another session: the other operators are served, and their rows reach the company's
    // own table, never one that shadows it.
    void aTemporaryTableNeitherShadowsNorHolds_data()
    {
        QTest::addColumn<QString>("create");
        QTest::newRow("temporary")
            << QStringLiteral("create temporary table kept_rows (x integer)");
        QTest::newRow("schema") << QStringLiteral("create table pg_temp.kept_rows (x integer)");
        QTest::newRow("escaped schema")
            << QStringLiteral("create table U&\"pg_t\\0065mp\".kept_rows (x integer)");
        QTest::newRow("select into") << QStringLiteral("select 1 as x into temp kept_rows");
    }
    void aTemporaryTableNeitherShadowsNorHolds()
    {
        QFETCH(QString, create);
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 1},
                                        {QStringLiteral("busy_timeout_ms"), 3000}}));
        auto maker = server.connect();
        maker->exec(QStringLiteral("create table kept_rows (x integer)"));
        maker->exec(create);
        for (int x = 1; x <= 4; ++x) {
            try {
                server.connect()->exec(QStringLiteral("insert into kept_rows values (:x)"),
                                       {{"x", x}});
            } catch (const RemoteError &e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        QCOMPARE(maker->query(QStringLiteral("select count(*) from public.kept_rows"))
                     .rows[0][0]
                     .toInt(),
                 4);
    }
};

QINTRA_TEST(TestPgPool)
#include "tst_pgpool.moc"
