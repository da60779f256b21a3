#include "rawclient.h"
#include "runningstatement.h"
#include "testregistry.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

// Rows whose every step costs a long function call: few engine steps, much time.
const QString CostlySteps =
    QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r "
                   "where i < 1000000) select sum(length(randomblob(30000000))) from r");
// A sort of large rows: the time goes to making, writing and comparing them.
const QString LargeRowSort =
    QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r "
                   "where i < 40) select length(b) from (select randomblob(8000000) b "
                   "from r) order by b");

// Steps that cost nothing each, without end: what the time limit stops at once.
const QString EndlessCheapSteps =
    QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r) "
                   "select count(*) from r");

// How long `call` took, in ms; its refusal, if any, in `message`.
qint64 timed(const std::function<void()> &call, QString &message)
{
    QElapsedTimer clock;
    clock.start();
    try {
        call();
    } catch (const RemoteError &e) {
        message = e.message();
    }
    return clock.elapsed();
}

} // namespace

// A SQLite statement ends at its time limit whatever its steps cost, and as soon as
// its client has gone.
class TestStatementTime : public QObject
{
    Q_OBJECT

private slots:
    void costlyStepsStopAtTheLimit_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("operands");
        QTest::newRow("recursive randomblob") << CostlySteps << QString();
        QTest::newRow("sort of large rows") << LargeRowSort << QString();
        QTest::newRow("long like pattern")
            << QStringLiteral("select printf('%.*c', 30000000, 'a') like '%' || "
                              "printf('%.*c', 990, 'a') || 'b'")
            << QStringLiteral("select length(printf('%.*c', 30000000, 'a')) + "
                              "length(printf('%.*c', 990, 'a'))");
    }
    void costlyStepsStopAtTheLimit()
    {
        QFETCH(QString, sql);
        QFETCH(QString, operands);
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("statement_timeout_s"), 2}}));
        auto c = server.connect();
        // Cheap steps stopped at the limit on this machine as it is loaded now, and the making
        // of the statement's operands, which no limit cuts short: what the costly steps are
        // held to, and not the minutes their whole run takes.
        QString stoppedCheap;
        const qint64 baselineMs = timed([&] { c->query(EndlessCheapSteps); }, stoppedCheap);
        QVERIFY2(!stoppedCheap.isEmpty(), "the endless statement was not stopped");
        // On a loaded machine the limit may stop the making of the operands too.
        QString operandsStopped;
        const qint64 operandsMs =
            operands.isEmpty() ? 0 : timed([&] { c->query(operands); }, operandsStopped);
        QString message;
        const qint64 ms = timed([&] { c->query(sql); }, message);
        QVERIFY2(!message.isEmpty(), "the statement was not stopped");
        qInfo("stopped after %lld ms, cheap steps after %lld ms, operands made in %lld ms: %s", ms,
              baselineMs, operandsMs, qPrintable(message));
        QVERIFY2(ms < 3 * (baselineMs + operandsMs),
                 qPrintable(QStringLiteral("%1 ms, cheap steps %2 ms, operands %3 ms")
                                .arg(ms)
                                .arg(baselineMs)
                                .arg(operandsMs)));
        QCOMPARE(c->query(QStringLiteral("select 1 + 1")).rows.value(0).value(0).toInt(), 2);
    }

    // LIKE and GLOB answer as SQLite's own do, refused only where a call takes seconds.
    void likeAndGlobAnswerAsBefore_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *sql, const char *expected) {
            QTest::newRow(sql) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
        };
        row("select 'Steel 钢管' like 'steel%'", "1");
        row("select '钢管' like '_管'", "1");
        row("select 'abc' like 'a_'", "0");
        row("select 'a%c' like 'a!%c' escape '!'", "1");
        row("select 'abc' like 'a!%c' escape '!'", "0");
        row("select 'a管c' like 'a钢_c' escape '钢'", "0");
        row("select 'a_c' like 'a钢_c' escape '钢'", "1");
        row("select null like 'a' is null", "1");
        row("select 'a' like null is null", "1");
        row("select 'abc' not like '%b%'", "0");
        row("select 'Abc' glob 'a*'", "0");
        row("select 'abc' glob '[a-c]?c'", "1");
        row("select 'abc' glob '*[^x]'", "1");
        row("select 12345 like '12%'", "1");
    }
    void likeAndGlobAnswerAsBefore()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        TestServer server(TestServer::Backend::Sqlite);
        auto c = server.connect();
        QCOMPARE(c->query(sql).rows.value(0).value(0).toString(), expected);
    }

    // A write left running by a client that went away gives up the write turn at once.
    void aStatementEndsWhenItsClientLeaves()
    {
        // Only the client's going can end the write before the next one gives up waiting.
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("busy_timeout_ms"), 25000},
                                        {QStringLiteral("statement_timeout_s"), 3600}}));
        server.connect()->exec(QStringLiteral("create table kept(n integer)"));
        {
            RawClient leaving(server.port());
            QVERIFY(leaving.logIn(server.connectionName(), server.secret()));
            const RunningStatement write(server, QStringLiteral("insert into kept"));
            leaving.sendRequest(QStringLiteral("exec"),
                                statementBody(QStringLiteral("insert into kept ") + CostlySteps));
            QVERIFY(write.running());
        }
        auto c = server.connect();
        QString message;
        const qint64 ms =
            timed([&] { c->exec(QStringLiteral("insert into kept values (1)")); }, message);
        qInfo("the next write went through after %lld ms", ms);
        QVERIFY2(message.isEmpty(), qPrintable(message));
    }
};

QINTRA_TEST(TestStatementTime)
#include "tst_statementtime.moc"
