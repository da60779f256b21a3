#include "decimal.h"
#include "rawclient.h"
#include "runningstatement.h"
#include "testregistry.h"
#include "testserver.h"

#include <QAtomicInt>
#include <QCborMap>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>

namespace
{

constexpr int Clients = 6;
constexpr int Crashes = 2;
constexpr int CommitsBeforeCrash = 40;

// Transaction `seq` of a client writes a header, 1 to 5 lines and its total.
int linesOf(int seq)
{
    return 1 + seq % 5;
}

qint64 amountOf(int seq, int line)
{
    return seq * 100 + line;
}

// Every fourth transaction is rolled back on purpose.
bool rolledBackOnPurpose(int seq)
{
    return seq % 4 == 3;
}

// What one client knows of its transactions when the server dies under it.
struct Ledger {
    QSet<int> committed;  // the commit was answered
    QSet<int> rolledBack; // rolled back on purpose
    int inDoubt = -1;     // commit sent, no answer: either outcome is right
    QString error;        // how the client's run ended
};

void runClient(const ConnectionOptions &options, int client, int firstSeq, Ledger &ledger,
               QAtomicInt &commits)
{
    try {
        RemoteConnection c;
        c.open(options);
        for (int seq = firstSeq;; ++seq) {
            c.begin();
            c.exec(QStringLiteral("insert into crash_txn (client, seq, lines) "
                                  "values (:c, :s, :n)"),
                   {{"c", client}, {"s", seq}, {"n", linesOf(seq)}});
            qint64 sum = 0;
            for (int line = 1; line <= linesOf(seq); ++line) {
                c.exec(QStringLiteral("insert into crash_line (client, seq, line, amount) "
                                      "values (:c, :s, :l, :a)"),
                       {{"c", client}, {"s", seq}, {"l", line}, {"a", amountOf(seq, line)}});
                sum += amountOf(seq, line);
            }
            c.exec(QStringLiteral("update crash_total set last_seq = :s, amount = amount + :a "
                                  "where client = :c"),
                   {{"c", client}, {"s", seq}, {"a", sum}});
            if (rolledBackOnPurpose(seq)) {
                c.rollback();
                ledger.rolledBack.insert(seq);
                continue;
            }
            ledger.inDoubt = seq;
            c.commit();
            ledger.inDoubt = -1;
            ledger.committed.insert(seq);
            commits.ref();
        }
    } catch (const RemoteError &e) {
        ledger.error = e.message();
    }
}

} // namespace

// The server is killed while clients commit a stream of multi-statement
// transactions; after a restart every committed transaction is there whole
// and nothing of an uncommitted one is.
class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void committedWorkSurvivesAKill_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        for (TestServer::Backend b : TestServer::backends())
            QTest::newRow(qPrintable(TestServer::backendName(b))) << b;
    }

    void committedWorkSurvivesAKill()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        {
            auto c = server.connect();
            c->exec(QStringLiteral("create table crash_txn (client integer, seq integer, "
                                   "lines integer, primary key (client, seq))"));
            c->exec(QStringLiteral("create table crash_line (client integer, seq integer, "
                                   "line integer, amount numeric(18,4), "
                                   "primary key (client, seq, line))"));
            c->exec(QStringLiteral("create table crash_total (client integer primary key, "
                                   "last_seq integer, amount numeric(18,4))"));
            for (int client = 0; client < Clients; ++client)
                c->exec(QStringLiteral("insert into crash_total values (:c, 0, 0)"),
                        {{"c", client}});
        }
        QList<Ledger> ledgers(Clients);
        for (int crash = 0; crash < Crashes; ++crash) {
            QAtomicInt commits;
            std::vector<std::unique_ptr<QThread>> threads;
            for (int client = 0; client < Clients; ++client) {
                const int firstSeq = 1 + crash * 100000;
                threads.emplace_back(QThread::create(runClient, server.options(), client, firstSeq,
                                                     std::ref(ledgers[client]), std::ref(commits)));
                threads.back()->start();
            }
            QDeadlineTimer deadline(120000);
            while (commits.loadRelaxed() < CommitsBeforeCrash && !deadline.hasExpired())
                QThread::msleep(5);
            server.kill();
            for (auto &t : threads)
                QVERIFY(t->wait(60000));
            QVERIFY2(commits.loadRelaxed() >= CommitsBeforeCrash,
                     qPrintable(ledgers[0].error + server.log()));
            server.start();
            verify(server, ledgers);
        }
    }

    // Stopped right after a client left, while its session still winds down, the
    // server ends cleanly (the test server fails a test on any other exit).
    void stopsCleanlyRightAfterAClientLeaves_data() { addBackendRows(); }
    void stopsCleanlyRightAfterAClientLeaves()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        for (int round = 0; round < StopRounds; ++round) {
            try {
                std::vector<std::unique_ptr<RemoteConnection>> leaving;
                for (int client = 0; client < Clients; ++client) {
                    leaving.push_back(server.connect());
                    leaving.back()->query(QStringLiteral("select count(*) from gs_tz"));
                }
                leaving.front()->begin(); // one leaves its transaction to roll back
            } catch (const RemoteError &e) {
                QFAIL(qPrintable(e.message() + server.log()));
            }
            server.restart();
        }
    }

    // A statement that would run for an hour does not hold up the server's stop.
    void stopsCleanlyWhileAStatementRuns_data() { addBackendRows(); }
    void stopsCleanlyWhileAStatementRuns()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, withSettings({{QStringLiteral("statement_timeout_s"), 3600}}));
        RawClient endless(server.port());
        QVERIFY(endless.logIn(server.connectionName(), server.secret()));
        const RunningStatement statement(server, QStringLiteral("recursive r(n)"));
        endless.sendRequest(QStringLiteral("query"),
                            statementBody(QStringLiteral("with recursive r(n) as (select 1 union "
                                                         "all select n + 1 from r) "
                                                         "select count(*) from r")));
        QVERIFY(statement.running());
        // Fails when the server is not gone by itself within the stop's wait.
        server.stop();
    }

private:
    static constexpr int StopRounds = 20;

    static void verify(TestServer &server, QList<Ledger> &ledgers)
    {
        auto c = server.connect();
        // Nothing half written: each header has exactly its lines, each line its header.
        const ResultSet broken =
            c->query(QStringLiteral("select t.client, t.seq from crash_txn t "
                                    "where t.lines <> (select count(*) from crash_line l "
                                    "where l.client = t.client and l.seq = t.seq)"));
        QVERIFY2(broken.rows.isEmpty(), "a transaction is there in part");
        const ResultSet orphans = c->query(QStringLiteral(
            "select count(*) from crash_line l where not exists (select 1 from crash_txn t "
            "where t.client = l.client and t.seq = l.seq)"));
        QCOMPARE(orphans.rows[0][0].toLongLong(), 0);

        for (int client = 0; client < ledgers.size(); ++client) {
            Ledger &ledger = ledgers[client];
            QSet<int> present;
            const ResultSet rows = c->query(
                QStringLiteral("select seq from crash_txn where client = :c"), {{"c", client}});
            for (const QVariantList &row : rows.rows)
                present.insert(int(row[0].toLongLong()));
            for (int seq : ledger.committed)
                QVERIFY2(present.contains(seq),
                         qPrintable(QStringLiteral("client %1 lost committed transaction %2")
                                        .arg(client)
                                        .arg(seq)));
            for (int seq : present)
                QVERIFY2(ledger.committed.contains(seq) || seq == ledger.inDoubt,
                         qPrintable(QStringLiteral("client %1 has uncommitted transaction %2")
                                        .arg(client)
                                        .arg(seq)));
            QVERIFY(!present.intersects(ledger.rolledBack));
            // The transaction in doubt is settled now, for the next round.
            if (present.contains(ledger.inDoubt))
                ledger.committed.insert(ledger.inDoubt);
            ledger.inDoubt = -1;

            // The running total moved with exactly the transactions present.
            Decimal expected;
            int lastSeq = 0;
            for (int seq : present) {
                for (int line = 1; line <= linesOf(seq); ++line)
                    expected += Decimal(amountOf(seq, line));
                lastSeq = std::max(lastSeq, seq);
            }
            const ResultSet total = c->query(
                QStringLiteral("select last_seq, amount from crash_total where client = :c"),
                {{"c", client}});
            QCOMPARE(total.rows[0][0].toLongLong(), qint64(lastSeq));
            QCOMPARE(total.rows[0][1].value<Decimal>(), expected);
        }
    }
};

QINTRA_TEST(TestCrashSafety)
#include "tst_crashsafety.moc"
