#include "rawclient.h"
#include "runningstatement.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>

namespace
{

// A statement of `count` selects joined by UNION ALL.
QString unionOf(int count)
{
    QStringList selects;
    for (int i = 0; i < count; ++i)
        selects << QStringLiteral("select %1").arg(i);
    return selects.join(QStringLiteral(" union all "));
}

// A sum of `depth` + 1 terms: an expression tree as deep as that.
QString deepSum(int depth)
{
    return QStringLiteral("select 1") + QStringLiteral(" + 1").repeated(depth);
}

const QString EndlessQuery = QStringLiteral(
    "with recursive r(n) as (select 1 union all select n + 1 from r) select count(*) from r");

// The table every case works on, with its one row.
void makeStock(const TestServer &server)
{
    auto c = server.connect();
    c->exec(QStringLiteral("create table stock (k integer primary key)"));
    c->exec(QStringLiteral("insert into stock (k) values (1)"));
}

// Another client takes the write lock and commits: the stopped statement's
// transaction holds nothing any more, and none of its rows stayed.
void anotherWriterCommits(const TestServer &server)
{
    auto writer = server.connect();
    writer->begin();
    // The key the stopped transaction wrote: the insert waits for its end.
    writer->exec(QStringLiteral("insert into stock (k) values (2)"));
    QCOMPARE(writer->commit(), 0);
    const ResultSet r = writer->query(QStringLiteral("select k from stock order by k"));
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[1][0].toLongLong(), 2);
}

// Another client of the company can still work.
void othersGoOn(const TestServer &server)
{
    QVERIFY(server.isRunning());
    auto other = server.connect();
    QCOMPARE(other->query(QStringLiteral("select count(*) from stock")).rows.size(), 1);
}

} // namespace

// Whatever one client asks, the server answers it or refuses it, and goes on
// for everyone else: no statement can exhaust a session's stack, hold the
// database for ever, or outlive the client that sent it.
class TestRequestSafety : public QObject
{
    Q_OBJECT

private slots:
    void aSingleRequestCannotTakeTheServerDown_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("refused"); // false: answered with one row per select
        const QString a = QStringLiteral("a");
        for (TestServer::Backend b : TestServer::backends()) {
            // PostgreSQL's own limits are far beyond these; SQLite's caps refuse
            // what would not fit a session's stack.
            const bool sqlite = b == TestServer::Backend::Sqlite;
            const QByteArray name = TestServer::backendName(b).toUtf8() + ": ";
            QTest::newRow(name + "union all of 499")
                << b << unionOf(499) << QVariantMap{} << sqlite;
            QTest::newRow(name + "union all of 200") << b << unionOf(200) << QVariantMap{} << false;
            QTest::newRow(name + "like, 2000 wildcards")
                << b << QStringLiteral("select :s like :p")
                << QVariantMap{{"s", a.repeated(3000)}, {"p", QStringLiteral("%a").repeated(2000)}}
                << sqlite;
            QTest::newRow(name + "like, 500 wildcards")
                << b << QStringLiteral("select :s like :p")
                << QVariantMap{{"s", a.repeated(3000)}, {"p", QStringLiteral("%a").repeated(500)}}
                << false;
            QTest::newRow(name + "expression 2000 deep")
                << b << deepSum(2000) << QVariantMap{} << sqlite;
            QTest::newRow(name + "expression 400 deep")
                << b << deepSum(400) << QVariantMap{} << false;
            // The server reads every text before the database does: past its cap on both.
            QTest::newRow(name + "statement of 2 MiB")
                << b << QStringLiteral("select '%1' is not null").arg(a.repeated(2 << 20))
                << QVariantMap{} << true;
        }
        // GLOB is SQLite's alone.
        QTest::newRow("sqlite: glob, 20000 wildcards")
            << TestServer::Backend::Sqlite << QStringLiteral("select :s glob :p")
            << QVariantMap{{"s", a.repeated(30000)}, {"p", QStringLiteral("*a").repeated(20000)}}
            << true;
        QTest::newRow("sqlite: a value of 1 GB")
            << TestServer::Backend::Sqlite << QStringLiteral("select length(zeroblob(:n))")
            << QVariantMap{{"n", 1 << 30}} << true;
    }
    void aSingleRequestCannotTakeTheServerDown()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(bool, refused);
        TestServer server(backend);
        makeStock(server);
        auto c = server.connect();
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(RemoteError, c->query(sql, params));
        } else {
            const ResultSet r = c->query(sql, params);
            QCOMPARE(r.rows.size(), qMax(1, int(sql.count(QStringLiteral(" union all ")) + 1)));
        }
        QCOMPARE(c->query(QStringLiteral("select count(*) from stock")).rows[0][0].toLongLong(), 1);
        othersGoOn(server);
    }

    void anEndlessStatementIsStoppedAndItsTransactionUndone_data() { addBackendRows(); }
    void anEndlessStatementIsStoppedAndItsTransactionUndone()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, withSettings({{QStringLiteral("statement_timeout_s"), 1},
                                                 {QStringLiteral("busy_timeout_ms"), 20000}}));
        makeStock(server);
        auto endless = server.connect();
        endless->begin();
        endless->exec(QStringLiteral("insert into stock (k) values (2)"));
        try {
            endless->query(EndlessQuery);
            QFAIL("an endless statement came to an end");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("事务已全部回滚")),
                     qPrintable(e.message()));
        }
        anotherWriterCommits(server);
        // The stopped client ends its transaction and goes on with a new one of its own.
        QCOMPARE(endless->rollback(), 0);
        QCOMPARE(endless->begin(), 1);
        endless->exec(QStringLiteral("insert into stock (k) values (4)"));
        QCOMPARE(endless->commit(), 0);
        othersGoOn(server);
    }

    // The time limit is long; the client's leaving stops the statement at once.
    void aStatementEndsWithItsClient_data() { addBackendRows(); }
    void aStatementEndsWithItsClient()
    {
        QFETCH(TestServer::Backend, backend);
        // A statement run on to its time limit holds the other writer past its wait.
        TestServer server(backend, withSettings({{QStringLiteral("statement_timeout_s"), 3600},
                                                 {QStringLiteral("busy_timeout_ms"), 60000}}));
        makeStock(server);
        {
            RawClient leaving(server.port());
            QVERIFY(leaving.logIn(server.connectionName(), server.secret()));
            QVERIFY(leaving.request(QStringLiteral("begin")));
            QVERIFY(
                leaving.request(QStringLiteral("exec"),
                                statementBody(QStringLiteral("insert into stock (k) values (2)"))));
            const RunningStatement statement(server, QStringLiteral("recursive r(n)"));
            leaving.sendRequest(QStringLiteral("query"), statementBody(EndlessQuery));
            QVERIFY(statement.running());
        }
        anotherWriterCommits(server);
        othersGoOn(server);
    }

    // The client's SQL may change the database's own setting of the time limit;
    // the server's limit holds all the same.
    void theTimeLimitCannotBeLiftedBySql_data()
    {
        QTest::addColumn<QString>("lift");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("for the session")
            << QStringLiteral("select set_config('statement_timeout', '0', false)") << false;
        QTest::newRow("for the transaction")
            << QStringLiteral("select set_config('statement_timeout', '0', true)") << true;
    }
    void theTimeLimitCannotBeLiftedBySql()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("the time limit is a setting of PostgreSQL alone");
        QFETCH(QString, lift);
        QFETCH(bool, inTransaction);
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("statement_timeout_s"), 1}}));
        auto c = server.connect();
        if (inTransaction)
            c->begin();
        c->query(lift);
        try {
            c->query(QStringLiteral("select pg_sleep(20)"));
            QFAIL("the statement ran past the server's time limit");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("已被停止")), qPrintable(e.message()));
        }
        c->rollback(); // the stopped statement's transaction, if any, is the client's to end
        QCOMPARE(c->query(QStringLiteral("select 1")).rows.size(), 1);
    }
};

QINTRA_TEST(TestRequestSafety)
#include "tst_requestsafety.moc"
