#include "decimal.h"
#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>

namespace
{

// Enough rows for a result to travel in many pieces.
constexpr int Rows = 100000;

// Rows k = 1..Rows with a money amount, a text, and a column whose last value
// alone has places, so its type is known only once every piece has gone.
void fillRows(RemoteConnection &c)
{
    c.exec(QStringLiteral("create table big_rows (k integer primary key, je numeric(18,4), "
                          "mc varchar(40))"));
    c.exec(QStringLiteral("insert into big_rows (k, je, mc) "
                          "with recursive r(n) as (select 1 union all select n + 1 from r "
                          "where n < :rows) "
                          "select n, 1000000 + n * 0.0125, 'row ' || n from r"),
           {{QStringLiteral("rows"), Rows}});
}

Decimal expectedAmount(qint64 k)
{
    return Decimal::fromUnits(qint64(1000000) * 10000 + k * 125, 4);
}

// A statement that fails in the database after many rows have been read (in the
// order they were written, with nothing to sort first).
QString failingHalfWay(TestServer::Backend backend)
{
    return (backend == TestServer::Backend::Sqlite
                ? QStringLiteral(
                      "select k, mc, case when k = %1 then abs(-9223372036854775807 - 1) "
                      "else k end from big_rows")
                : QStringLiteral("select k, mc, 1 / (%1 - k) from big_rows"))
        .arg(Rows / 2);
}

// Far more than the socket buffers of both ends hold together.
const char *const TenTimesTheRows =
    "select a.k, a.mc, b.k from big_rows a, big_rows b where b.k <= 10";

} // namespace

// Large results travel from the database to the client in pieces: they arrive
// whole and exact, and one that cannot be finished never passes for a whole one.
class TestLargeResults : public QObject
{
    Q_OBJECT

private slots:
    void aLargeResultArrivesWholeAndExact_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("tls");
        for (TestServer::Backend b : TestServer::backends())
            QTest::newRow(qPrintable(TestServer::backendName(b))) << b << false;
        QTest::newRow("sqlite over TLS") << TestServer::Backend::Sqlite << true;
    }
    void aLargeResultArrivesWholeAndExact()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, tls);
        TestServer::Setup setup;
        setup.tls = tls;
        TestServer server(backend, setup);
        auto c = server.connect();
        fillRows(*c);
        const ResultSet r = c->query(
            QStringLiteral("select k, je, mc, case when k = :last then k + 0.5 else k end as tail "
                           "from big_rows order by k"),
            {{QStringLiteral("last"), Rows}});
        QCOMPARE(r.rows.size(), Rows);
        QCOMPARE(r.columns[1].type, ColumnType::Decimal);
        QCOMPARE(r.columns[3].type, ColumnType::Decimal);
        Decimal total;
        for (int i = 0; i < Rows; ++i) {
            const QVariantList &row = r.rows[i];
            const qint64 k = i + 1;
            QCOMPARE(row[0].toLongLong(), k);
            QCOMPARE(row[1].value<Decimal>(), expectedAmount(k));
            QCOMPARE(row[2].toString(), QStringLiteral("row %1").arg(k));
            QCOMPARE(row[3].value<Decimal>(),
                     k == Rows ? Decimal::fromUnits(k * 10 + 5, 1) : Decimal(k));
            total = total + row[1].value<Decimal>();
        }
        const ResultSet sum = c->query(QStringLiteral("select sum(je) from big_rows"));
        QCOMPARE(sum.rows[0][0].value<Decimal>(), total);
        QCOMPARE(total,
                 Decimal::fromUnits(
                     qint64(Rows) * 1000000 * 10000 + qint64(Rows) * (Rows + 1) / 2 * 125, 4));
    }

    // The limit is found only after pieces of the result went out: the client
    // drops them, shows the limit's message, and the session, its transaction
    // included, goes on.
    void aResultOverTheLimitIsRefusedAfterItsFirstPieces_data() { addBackendRows(); }
    void aResultOverTheLimitIsRefusedAfterItsFirstPieces()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, {.settings = {{QStringLiteral("max_result_bytes"), 4 << 20}}});
        auto c = server.connect();
        fillRows(*c);
        c->exec(QStringLiteral("create table kept (k integer primary key)"));
        c->begin();
        c->exec(QStringLiteral("insert into kept (k) values (1)"));
        try {
            c->query(QStringLiteral("select k, je, mc from big_rows"));
            QFAIL("a result over the limit came back");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(
                         QStringLiteral("查询结果超过服务器允许的大小（4194304 字节）")),
                     qPrintable(e.message()));
        }
        c->exec(QStringLiteral("insert into kept (k) values (2)"));
        QCOMPARE(c->commit(), 0);
        QCOMPARE(c->query(QStringLiteral("select count(*) from kept")).rows[0][0].toLongLong(), 2);
        QCOMPARE(c->query(QStringLiteral("select k from big_rows where k <= 10")).rows.size(), 10);
    }

    void aFailureHalfWayIsAnErrorNotAResult_data() { addBackendRows(); }
    void aFailureHalfWayIsAnErrorNotAResult()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        fillRows(*c);
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->query(failingHalfWay(backend)));
        // What the client saw on the wire: pieces, then the failure in place of the answer.
        RawClient raw(server.port());
        QVERIFY(raw.logIn(server.connectionName(), server.secret()));
        raw.sendRequest(QStringLiteral("query"), statementBody(failingHalfWay(backend)));
        int pieces = 0;
        std::optional<QCborMap> frame;
        while ((frame = raw.readFrame()) && frame->contains(QStringLiteral("part")))
            ++pieces;
        QVERIFY(frame);
        QVERIFY(pieces > 1);
        QCOMPARE(frame->value(QStringLiteral("ok")).toBool(), false);
        QVERIFY(!frame->contains(QStringLiteral("result")));
        QCOMPARE(c->query(QStringLiteral("select count(*) from big_rows")).rows[0][0].toLongLong(),
                 Rows);
    }

    // A client that leaves in the middle of a result, in a transaction holding a
    // row, leaves nothing behind: its transaction is rolled back, the row is free
    // at once, and the server serves the others.
    void aClientGoneMidResultLeavesTheServerServing_data() { addBackendRows(); }
    void aClientGoneMidResultLeavesTheServerServing()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, {.settings = {{QStringLiteral("busy_timeout_ms"), 20000}}});
        auto other = server.connect();
        fillRows(*other);
        {
            RawClient leaving(server.port());
            QVERIFY(leaving.logIn(server.connectionName(), server.secret()));
            QVERIFY(leaving.request(QStringLiteral("begin")));
            QVERIFY(leaving.request(
                QStringLiteral("exec"),
                statementBody(QStringLiteral("update big_rows set mc = 'gone' where k = 1"))));
            leaving.sendRequest(QStringLiteral("query"),
                                statementBody(QLatin1String(TenTimesTheRows)));
            const std::optional<QCborMap> first = leaving.readFrame();
            QVERIFY(first && first->contains(QStringLiteral("part")));
        }
        // The row is free once the leaving client's transaction is rolled back.
        other->begin();
        QCOMPARE(
            other->exec(QStringLiteral("update big_rows set mc = 'kept' where k = 1")).rowsAffected,
            1);
        QCOMPARE(other->commit(), 0);
        const ResultSet r = other->query(QStringLiteral("select k, mc from big_rows order by k"));
        QCOMPARE(r.rows.size(), Rows);
        QCOMPARE(r.rows[0][1].toString(), QStringLiteral("kept"));
    }
};

QINTRA_TEST(TestLargeResults)
#include "tst_largeresults.moc"
