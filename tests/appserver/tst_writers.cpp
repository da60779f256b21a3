#include "testregistry.h"
#include "testserver.h"

#include <QSet>
#include <QTest>
#include <QThread>

namespace
{

constexpr int Writers = 32;
constexpr int SavesPerWriter = 25;

// What one writer knows of its saves.
struct WriterLedger {
    QSet<int> acknowledged;
    QString error;
};

void save(RemoteConnection &c, int writer, int seq)
{
    c.begin();
    c.exec(QStringLiteral("insert into saves (writer, seq) values (:w, :s)"),
           {{"w", writer}, {"s", seq}});
    c.exec(QStringLiteral("update tally set n = n + 1 where writer = :w"), {{"w", writer}});
    c.commit();
}

void runWriter(const ConnectionOptions &options, int writer, WriterLedger &ledger)
{
    try {
        RemoteConnection c;
        c.open(options);
        for (int seq = 1; seq <= SavesPerWriter; ++seq) {
            save(c, writer, seq);
            ledger.acknowledged.insert(seq);
        }
    } catch (const RemoteError &e) {
        ledger.error = e.message();
    }
}

void makeTables(TestServer &server)
{
    auto c = server.connect();
    c->exec(QStringLiteral("create table saves (writer integer, seq integer, "
                           "primary key (writer, seq))"));
    c->exec(QStringLiteral("create table tally (writer integer primary key, n integer)"));
    for (int w = 0; w < Writers; ++w)
        c->exec(QStringLiteral("insert into tally values (:w, 0)"), {{"w", w}});
}

// Each writer of `ledgers` saves once on a connection of its own, in a thread started here.
std::vector<std::unique_ptr<QThread>> startSavingOnce(const TestServer &server,
                                                      QList<WriterLedger> &ledgers)
{
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < ledgers.size(); ++w) {
        threads.emplace_back(QThread::create([&server, &ledger = ledgers[w], w] {
            try {
                RemoteConnection c;
                c.open(server.options());
                save(c, w, 1);
                ledger.acknowledged.insert(1);
            } catch (const RemoteError &e) {
                ledger.error = e.message();
            }
        }));
        threads.back()->start();
    }
    return threads;
}

} // namespace

// Many operators saving at once on one company: each waits its turn, none is
// turned away while the others save, and a client that went silent in the middle
// of a save holds the others up only until the server gives up on it.
class TestWriters : public QObject
{
    Q_OBJECT

private slots:
    void everyWriterIsServed_data() { addBackendRows(); }
    void everyWriterIsServed()
    {
        QFETCH(TestServer::Backend, backend);
        // A writer that has to wait longer than this is refused: none may be.
        TestServer server(backend, withSettings({{QStringLiteral("busy_timeout_ms"), 2000}}));
        makeTables(server);
        QList<WriterLedger> ledgers(Writers);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < Writers; ++w) {
            threads.emplace_back(
                QThread::create(runWriter, server.options(), w, std::ref(ledgers[w])));
            threads.back()->start();
        }
        for (auto &t : threads)
            QVERIFY(t->wait(120000));

        auto c = server.connect();
        for (int w = 0; w < Writers; ++w) {
            QVERIFY2(ledgers[w].error.isEmpty(), qPrintable(ledgers[w].error));
            QSet<int> present;
            const ResultSet rows =
                c->query(QStringLiteral("select seq from saves where writer = :w"), {{"w", w}});
            for (const QVariantList &row : rows.rows)
                present.insert(int(row[0].toLongLong()));
            QCOMPARE(present, ledgers[w].acknowledged);
            QCOMPARE(c->query(QStringLiteral("select n from tally where writer = :w"), {{"w", w}})
                         .rows[0][0]
                         .toLongLong(),
                     qint64(SavesPerWriter));
        }
    }

    void aSilentTransactionIsEndedForTheWritersBehindIt_data() { addBackendRows(); }
    void aSilentTransactionIsEndedForTheWritersBehindIt()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, withSettings({{QStringLiteral("transaction_idle_timeout_s"), 1},
                                                 {QStringLiteral("busy_timeout_ms"), 5000}}));
        makeTables(server);
        auto silent = server.connect();
        silent->begin();
        silent->exec(QStringLiteral("update tally set n = 99 where writer = 0"));

        QList<WriterLedger> ledgers(3);
        const auto threads = startSavingOnce(server, ledgers);
        for (auto &t : threads)
            QVERIFY(t->wait(60000));
        for (const WriterLedger &ledger : ledgers)
            QVERIFY2(ledger.error.isEmpty(), qPrintable(ledger.error));
        auto c = server.connect();
        QCOMPARE(c->query(QStringLiteral("select n from tally where writer = 0"))
                     .rows[0][0]
                     .toLongLong(),
                 1);
        QVERIFY_THROWS_EXCEPTION(RemoteError, silent->ping());
    }

    // A writer whose turn does not come in time hears why, with nothing written, and
    // saves once the turn is free.
    void aWriterNotServedInTimeIsToldSo()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("busy_timeout_ms"), 300}}));
        makeTables(server);
        auto holder = server.connect();
        holder->begin();
        holder->exec(QStringLiteral("update tally set n = 5 where writer = 0"));
        auto waiting = server.connect();
        try {
            waiting->exec(QStringLiteral("update tally set n = n + 1 where writer = 1"));
            QFAIL("a write went past an open transaction");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("其他操作员正在保存数据")),
                     qPrintable(e.message()));
        }
        // The writer that gave up is in line no more.
        QCOMPARE(server.sessionsWaitingTurn(), 0);
        QCOMPARE(holder->commit(), 0);
        QCOMPARE(waiting->exec(QStringLiteral("update tally set n = n + 1 where writer = 1"))
                     .rowsAffected,
                 1);
        QCOMPARE(waiting->query(QStringLiteral("select sum(n) from tally")).rows[0][0].toLongLong(),
                 6);
    }

    // An administrator sees by the names of the server's threads how many writers wait for
    // their turn: not the one holding it, each one in line, and none once they are served.
    void theWritersInLineAreSeen()
    {
        TestServer server(TestServer::Backend::Sqlite);
        makeTables(server);
        auto holder = server.connect();
        holder->begin();
        holder->exec(QStringLiteral("update tally set n = 5 where writer = 0"));
        QCOMPARE(server.sessionsWaitingTurn(), 0);
        QList<WriterLedger> ledgers(2);
        const auto threads = startSavingOnce(server, ledgers);
        QTRY_COMPARE_WITH_TIMEOUT(server.sessionsWaitingTurn(), 2, 30000);
        QCOMPARE(holder->commit(), 0);
        for (auto &t : threads)
            QVERIFY(t->wait(60000));
        for (const WriterLedger &ledger : ledgers)
            QVERIFY2(ledger.error.isEmpty(), qPrintable(ledger.error));
        QCOMPARE(server.sessionsWaitingTurn(), 0);
    }
};

QINTRA_TEST(TestWriters)
#include "tst_writers.moc"
