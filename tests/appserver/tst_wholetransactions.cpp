#include "testregistry.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>

namespace wholetransactions
{

constexpr qint64 MiB = 1024 * 1024;
const QString RolledBack = QStringLiteral("全部回滚");

// The message a refused call was answered with; empty when it went through.
QString refusalIn(const std::function<void()> &call)
{
    try {
        call();
    } catch (const RemoteError &e) {
        return e.message();
    }
    return {};
}

// The keys the table holds, as another client sees them.
QList<qint64> storedKeys(const TestServer &server)
{
    QList<qint64> keys;
    for (const QVariantList &row :
         server.connect()->query(QStringLiteral("select k from kept order by k")).rows)
        keys << row.value(0).toLongLong();
    return keys;
}

// After its transaction failed, the client's next statement and its commit are refused and
// nothing is stored; once it has rolled back, its next transaction is stored as usual.
bool failedUntilRolledBack(const TestServer &server, RemoteConnection &c)
{
    const bool refusedAfter = refusalIn([&] {
                                  c.exec(QStringLiteral("insert into kept (k, v) values (2, 'b')"));
                              }).contains(RolledBack);
    const bool commitRefused = refusalIn([&] { c.commit(); }).contains(RolledBack);
    const bool nothingStored = storedKeys(server).isEmpty();
    if (!refusedAfter || !commitRefused || !nothingStored || c.rollback() != 0 || c.begin() != 1)
        return false;
    c.exec(QStringLiteral("insert into kept (k, v) values (4, 'd')"));
    return c.commit() == 0 && storedKeys(server) == QList<qint64>{4};
}

// A select of `columns` over a sort larger than a few MiB of temporary files.
QString sqliteSortOf(const QString &columns)
{
    return QStringLiteral(
               "with recursive r(n) as (select 1 union all select n + 1 from r where n < 100000) "
               "select %1 from (select n, randomblob(500) b from r order by b)")
        .arg(columns);
}

} // namespace wholetransactions

using namespace wholetransactions;

// A transaction is stored whole or not at all: when a bound of the server ends it part
// way, it stays failed for its client until the client ends it, and nothing sent in it
// afterwards is stored on its own.
class TestWholeTransactions : public QObject
{
    Q_OBJECT

private slots:
    // Begin, insert A, a write a bound refuses, insert B, commit: nothing is stored,
    // and the commit fails.
    void aTransactionABoundEndedStaysFailed_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("bound");
        const TestServer::Backend sqlite = TestServer::Backend::Sqlite;
        const QVariantMap heap{{QStringLiteral("max_sqlite_heap_bytes"), 32 * MiB}};
        const QString big = QStringLiteral("printf('%.*c', 12000000, 'x') || "
                                           "printf('%.*c', 12000000, 'y')");
        QTest::newRow("sqlite heap, insert of one row")
            << sqlite << heap << QStringLiteral("insert into kept (k, v) values (3, %1)").arg(big)
            << QStringLiteral("max_sqlite_heap_bytes");
        QTest::newRow("sqlite heap, insert of a select")
            << sqlite << heap << QStringLiteral("insert into kept (k, v) select 3, ") + big
            << QStringLiteral("max_sqlite_heap_bytes");
        QTest::newRow("sqlite heap, update")
            << sqlite << heap << QStringLiteral("update kept set v = ") + big
            << QStringLiteral("max_sqlite_heap_bytes");
        const QVariantMap temp{{QStringLiteral("max_temp_bytes"), 4 * MiB}};
        QTest::newRow("sqlite temporary files, insert of one row")
            << sqlite << temp
            << QStringLiteral("insert into kept (k, v) values (3, (%1))")
                   .arg(sqliteSortOf(QStringLiteral("count(*)")))
            << QStringLiteral("max_temp_bytes");
        QTest::newRow("sqlite temporary files, insert of a select")
            << sqlite << temp
            << QStringLiteral("insert into kept (k, v) ") +
                   sqliteSortOf(QStringLiteral("100 + count(*), 'c'"))
            << QStringLiteral("max_temp_bytes");
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            return;
        // A row larger than a result may be, or than the budget of results has room for,
        // makes the server let the connection go.
        const QString returning =
            QStringLiteral("insert into kept (k, v) values (3, 'c') returning repeat('x', %1)");
        QTest::newRow("postgres row bound")
            << TestServer::Backend::Postgres
            << QVariantMap{{QStringLiteral("max_result_bytes"), 16 * MiB}}
            << returning.arg(40000000) << QString::number(16 * MiB);
        QTest::newRow("postgres results in flight")
            << TestServer::Backend::Postgres
            << QVariantMap{{QStringLiteral("max_results_in_flight_bytes"), 8 * MiB}}
            << returning.arg(20000000) << QStringLiteral("服务器正在传送其他大量数据");
    }
    void aTransactionABoundEndedStaysFailed()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QVariantMap, settings);
        QFETCH(QString, refused);
        QFETCH(QString, bound);
        TestServer server(backend, withSettings(settings));
        auto c = server.connect();
        c->exec(QStringLiteral("create table kept (k integer primary key, v text)"));
        c->begin();
        c->exec(QStringLiteral("insert into kept (k, v) values (1, 'a')"));
        const QString refusal = refusalIn([&] { c->exec(refused); });
        QVERIFY2(refusal.contains(bound) && refusal.contains(RolledBack), qPrintable(refusal));
        QVERIFY(failedUntilRolledBack(server, *c));
    }

    // A begin the server refused (here: another client holds the writers' turn past the
    // wait) leaves a failed transaction, not statements that each store themselves: what
    // the client sends in it is refused and its commit fails, until it rolls back.
    void aRefusedBeginLeavesAFailedTransaction()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("busy_timeout_ms"), 200}}));
        auto c = server.connect();
        c->exec(QStringLiteral("create table kept (k integer primary key, v text)"));
        auto holder = server.connect();
        holder->begin();
        holder->exec(QStringLiteral("insert into kept (k, v) values (9, 'held')"));
        QVERIFY(!refusalIn([&] { c->begin(); }).isEmpty());
        holder->rollback();
        QVERIFY(failedUntilRolledBack(server, *c));
    }

    // Another company's heavy reads take the memory all SQLite statements share: this
    // company's transactions that meet the bound are refused whole, never stored in part.
    void anotherCompanyDrivingTheHeapBoundSplitsNoTransaction()
    {
        const QString other = QStringLiteral("other");
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_sqlite_heap_bytes"), 32 * MiB}}));
        server.addCompany(other);
        auto c = server.connect();
        c->exec(QStringLiteral("create table kept (k integer primary key, v text)"));
        std::atomic<bool> done{false};
        std::unique_ptr<QThread> reader(QThread::create([&] {
            RemoteConnection heavy;
            heavy.open(server.options(other));
            while (!done) {
                refusalIn([&] {
                    heavy.query(QStringLiteral(
                        "with recursive r(n, v) as (select 1, printf('%.*c', 10000000, 'x') "
                        "union all select n + 1, v from r where n < 40) "
                        "select sum(length(v)) from r"));
                });
            }
        }));
        reader->start();
        // The reader uses this function's locals: it stops and is waited for however the
        // function ends, a failed check or a refusal thrown included.
        const auto stopReader = qScopeGuard([&] {
            done = true;
            reader->wait();
        });
        const QString insert = QStringLiteral(
            "insert into kept (k, v) values (:k, printf('%.*c', 6000000, 'a') || :k)");
        int refused = 0, failedCommits = 0, split = 0;
        qint64 key = 0;
        for (QDeadlineTimer deadline(15000); refused < 8 && !deadline.hasExpired();) {
            // The bound may refuse the begin too, leaving a failed transaction to roll back.
            if (!refusalIn([&] { c->begin(); }).isEmpty()) {
                ++refused;
                c->rollback();
                continue;
            }
            const qint64 first = ++key, second = ++key;
            for (qint64 k : {first, second})
                refused += !refusalIn([&] {
                                c->exec(insert, {{QStringLiteral("k"), k}});
                            }).isEmpty();
            const bool committed = refusalIn([&] { c->commit(); }).isEmpty();
            if (!committed) {
                ++failedCommits;
                c->rollback();
            }
            qint64 stored = -1;
            // The count may meet the bound too: it is asked again until answered.
            for (QDeadlineTimer asked(30000); stored < 0 && !asked.hasExpired();) {
                refusalIn([&] {
                    stored = c->query(QStringLiteral("select count(*) from kept where k in "
                                                     "(:a, :b)"),
                                      {{QStringLiteral("a"), first}, {QStringLiteral("b"), second}})
                                 .rows.value(0)
                                 .value(0)
                                 .toLongLong();
                });
            }
            QVERIFY(stored >= 0);
            split += stored != (committed ? 2 : 0);
        }
        qInfo("%lld transactions, %d statements refused, %d commits failed, %d split", key / 2,
              refused, failedCommits, split);
        QVERIFY(refused > 0);
        QCOMPARE(split, 0);
    }
};

QINTRA_TEST(TestWholeTransactions)
#include "tst_wholetransactions.moc"
