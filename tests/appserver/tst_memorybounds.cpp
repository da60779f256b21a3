#include "rawclient.h"
#include "servermemory.h"
#include "testregistry.h"
#include "testserver.h"

#include <QCborStreamWriter>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <memory>
#include <vector>

namespace
{

constexpr qint64 MiB = 1024 * 1024;

// A query whose result is several MB on both backends: it travels in many pieces.
QString piecesQuery()
{
    return QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r "
                          "where n < 2000000) select n, 'abcdefghijklmnopqrstuvwxyz0123456789' "
                          "from r");
}

// `bytes` of ping requests, one after the other.
QByteArray pings(qint64 bytes)
{
    QCborMap ping;
    ping.insert(QStringLiteral("id"), 7);
    ping.insert(QStringLiteral("op"), QStringLiteral("ping"));
    const QByteArray one = wire::encodeFrame(ping);
    return one.repeated(bytes / one.size());
}

void companyAnswers(const TestServer &server)
{
    QVERIFY(server.isRunning());
    auto c = server.connect();
    QCOMPARE(c->query(QStringLiteral("select 1 + 1")).rows.value(0).value(0).toInt(), 2);
}

QString inMb(qint64 mb)
{
    return QStringLiteral("%1 MB").arg(mb);
}

// A query whose parameters are `count` integers, all named.
QCborMap queryWithParams(qint64 count)
{
    QCborMap params;
    for (qint64 i = 0; i < count; ++i)
        params.insert(QStringLiteral("p%1").arg(i), i);
    QCborMap body = statementBody(QStringLiteral("select :p0 + 1"));
    body.insert(QStringLiteral("params"), params);
    return body;
}

// The body of a query with a million parameters, written as a stream: a map of values
// made one by one would take the test minutes.
QByteArray millionParamsQuery()
{
    QByteArray body;
    QCborStreamWriter w(&body);
    w.startMap(4);
    w.append(QLatin1String("id"));
    w.append(1);
    w.append(QLatin1String("op"));
    w.append(QLatin1String("query"));
    w.append(QLatin1String("sql"));
    w.append(QLatin1String("select :p0 + 1"));
    w.append(QLatin1String("params"));
    constexpr int Count = 1000000;
    w.startMap(Count);
    for (int i = 0; i < Count; ++i) {
        w.append(QStringLiteral("p%1").arg(i));
        w.append(i);
    }
    w.endMap();
    w.endMap();
    return body;
}

bool answered(const std::optional<QCborMap> &answer)
{
    return answer && answer->value(QStringLiteral("ok")).toBool();
}

QString errorOf(const std::optional<QCborMap> &answer)
{
    return answer ? answer->value(QStringLiteral("error")).toString() : QString();
}

} // namespace

// What a client sends or leaves unread is held by the server only within bounds,
// however the client behaves: the memory of the server stays for everyone.
class TestMemoryBounds : public QObject
{
    Q_OBJECT

private slots:
    // While a result waits for its client to take it, the client's further requests
    // are not read: they wait in the network's buffers, and the sender stalls.
    void aClientThatStopsReadingCannotMakeTheServerKeepWhatItSends()
    {
        TestServer server(TestServer::Backend::Sqlite);
        RawClient greedy(server.port());
        QVERIFY(greedy.logIn(server.connectionName(), server.secret()));
        greedy.stopReading();
        greedy.sendRequest(QStringLiteral("query"), statementBody(piecesQuery()));
        qint64 taken = 0;
        const qint64 growth = serverGrowthMb(
            server, [&] { taken = greedy.sendWhileTaken(pings(MiB), 256 * MiB, 1000); });
        QVERIFY2(!ServerMemoryIsMeasured || growth < 32, qPrintable(inMb(growth)));
        QVERIFY2(taken < 64 * MiB, qPrintable(inMb(taken / MiB)));
        companyAnswers(server);
    }

    // A request's parameters are bounded in number and in what they take decoded: a
    // request past either is answered with the reason, and the connection goes on.
    void parametersAreBounded()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_request_params"), 1000},
                                        {QStringLiteral("max_frame"), MiB}}));
        RawClient client(server.port());
        QVERIFY(client.logIn(server.connectionName(), server.secret()));
        QVERIFY(answered(client.request(QStringLiteral("query"), queryWithParams(1000))));
        const auto many = client.request(QStringLiteral("query"), queryWithParams(1001));
        QVERIFY(!answered(many));
        QVERIFY2(errorOf(many).contains(QStringLiteral("1000")), qPrintable(errorOf(many)));
        // 700 KB of text fits the frame; decoded it takes twice that.
        QCborMap text = statementBody(QStringLiteral("select length(:t)"));
        text.insert(QStringLiteral("params"),
                    QCborMap{{QStringLiteral("t"), QString(700 * 1000, u'x')}});
        const auto large = client.request(QStringLiteral("query"), text);
        QVERIFY(!answered(large));
        QVERIFY2(errorOf(large).contains(QString::number(MiB)), qPrintable(errorOf(large)));
        QVERIFY(answered(client.request(QStringLiteral("ping"))));
        companyAnswers(server);
    }

    // Requests of a million parameters each, several at once, cost the server about
    // what they weigh on the wire, not the many times more of their decoded maps.
    void manyParametersAtOnceAreRefusedCheaply()
    {
        TestServer server(TestServer::Backend::Sqlite);
        constexpr int Clients = 4;
        const QByteArray frame = framed(millionParamsQuery());
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < Clients; ++i) {
            clients.push_back(std::make_unique<RawClient>(server.port()));
            QVERIFY(clients.back()->logIn(server.connectionName(), server.secret()));
        }
        const qint64 growth = serverGrowthMb(server, [&] {
            for (auto &c : clients)
                c->sendBytes(frame);
            for (auto &c : clients)
                QVERIFY(!answered(c->readFrame()));
        });
        QVERIFY2(!ServerMemoryIsMeasured || growth < 8 * frame.size() / MiB,
                 qPrintable(inMb(growth)));
        companyAnswers(server);
    }

    // Many clients each holding most of a large request take no more together than
    // the server's budget of unfinished requests; small requests still pass, and the
    // budget is whole again once the frame time-out has let the hoarders go.
    void unfinishedRequestsShareOneBudget()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_unfinished_requests_bytes"), 16 * MiB},
                                        {QStringLiteral("frame_timeout_s"), 3}}));
        constexpr int Clients = 10;
        std::vector<std::unique_ptr<RawClient>> senders;
        for (int i = 0; i < Clients; ++i) {
            senders.push_back(std::make_unique<RawClient>(server.port()));
            QVERIFY(senders.back()->logIn(server.connectionName(), server.secret()));
        }
        QByteArray length(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(16 * MiB - 1024), length.data());
        const qint64 growth = serverGrowthMb(server, [&] {
            for (auto &s : senders) {
                s->sendBytes(length);
                s->sendWhileTaken(QByteArray(MiB, 'x'), 15 * MiB, 300);
            }
        });
        QVERIFY2(!ServerMemoryIsMeasured || growth < 48, qPrintable(inMb(growth)));
        companyAnswers(server);
        auto c = server.connect();
        const QString text(4 * 1000 * 1000, u'x');
        QTRY_COMPARE_WITH_TIMEOUT(
            c->query(QStringLiteral("select length(:t)"), {{QStringLiteral("t"), text}})
                .rows.value(0)
                .value(0)
                .toLongLong(),
            qint64(text.size()), 20000);
        for (auto &s : senders)
            QVERIFY(s->waitUntilClosed());
    }

    // One PostgreSQL row larger than a result may be is refused as it arrives, before
    // the server holds it whole, as a query and as a command, and in a transaction
    // (undone whole); the company's next statements are served.
    void aHugePostgresRowIsRefusedAsItArrives_data()
    {
        QTest::addColumn<bool>("asCommand");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("query") << false << false;
        QTest::newRow("exec") << true << false;
        QTest::newRow("query in a transaction") << false << true;
    }
    void aHugePostgresRowIsRefusedAsItArrives()
    {
        QFETCH(bool, asCommand);
        QFETCH(bool, inTransaction);
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("max_result_bytes"), 16 * MiB}}));
        auto c = server.connect();
        if (inTransaction) {
            c->begin();
            c->exec(QStringLiteral("create table kept (k integer)"));
        }
        const QString huge = QStringLiteral("select repeat('x', 100000000)");
        QString refusal;
        const qint64 growth = serverGrowthMb(server, [&] {
            try {
                asCommand ? void(c->exec(huge)) : void(c->query(huge));
            } catch (const RemoteError &e) {
                refusal = e.message();
            }
        });
        QVERIFY2(refusal.contains(QString::number(16 * MiB)), qPrintable(refusal));
        QVERIFY2(!inTransaction || refusal.contains(QStringLiteral("事务已全部回滚")),
                 qPrintable(refusal));
        QVERIFY2(!ServerMemoryIsMeasured || growth < 80, qPrintable(inMb(growth)));
        c->rollback();
        QCOMPARE(c->query(QStringLiteral("select count(*) from pg_tables where tablename = "
                                         "'kept'"))
                     .rows.value(0)
                     .value(0)
                     .toLongLong(),
                 0);
        companyAnswers(server);
    }

    // Large rows read at once hold the server's real memory within its budget of results
    // in flight: a row the budget has no room for is refused for room, the others come
    // whole.
    void largePostgresRowsAtOnceKeepWithinTheBudget()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        constexpr qint64 Budget = 48 * MiB;
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("max_results_in_flight_bytes"), Budget}}));
        QAtomicInteger<int> whole, refusedForRoom, wrong;
        const qint64 growth = serverGrowthMb(server, [&] {
            std::vector<std::unique_ptr<QThread>> readers;
            for (int i = 0; i < 4; ++i)
                readers.emplace_back(QThread::create([&] {
                    auto c = server.connect();
                    for (int round = 0; round < 2; ++round) {
                        try {
                            const ResultSet r =
                                c->query(QStringLiteral("select repeat('x', %1)").arg(6 * MiB));
                            (r.rows.value(0).value(0).toString().size() == 6 * MiB ? whole : wrong)
                                .fetchAndAddRelaxed(1);
                        } catch (const RemoteError &e) {
                            (e.message().contains(QStringLiteral("服务器正在传送其他大量数据"))
                                 ? refusedForRoom
                                 : wrong)
                                .fetchAndAddRelaxed(1);
                        }
                    }
                }));
            for (auto &r : readers)
                r->start();
            for (auto &r : readers)
                r->wait();
        });
        qInfo("%d rows whole, %d refused for room, server peak +%lld MB", whole.loadRelaxed(),
              refusedForRoom.loadRelaxed(), growth);
        QCOMPARE(wrong.loadRelaxed(), 0);
        QVERIFY(whole.loadRelaxed() > 0);
        QCOMPARE(whole.loadRelaxed() + refusedForRoom.loadRelaxed(), 8);
        QVERIFY2(!ServerMemoryIsMeasured || growth <= Budget * 3 / 2 / MiB,
                 qPrintable(QStringLiteral("%1 MB").arg(growth)));
        companyAnswers(server);
    }

    // libpq keeps the buffer a large row grew to: the connection that read one is let go
    // once its statement is over, unless the session keeps a temporary table on it.
    void aConnectionALargeRowGrewIsLetGo_data()
    {
        QTest::addColumn<bool>("temporaryTable");
        QTest::newRow("nothing kept on it") << false;
        QTest::newRow("a temporary table on it") << true;
    }
    void aConnectionALargeRowGrewIsLetGo()
    {
        QFETCH(bool, temporaryTable);
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres);
        auto c = server.connect();
        const auto backendPid = [&] {
            return c->query(QStringLiteral("select pg_backend_pid()")).rows.value(0).value(0);
        };
        if (temporaryTable)
            c->exec(QStringLiteral("create temporary table kept (k integer)"));
        const QVariant before = backendPid();
        QCOMPARE(backendPid(), before); // the session keeps its connection between requests
        QCOMPARE(c->query(QStringLiteral("select repeat('x', %1)").arg(4 * MiB))
                     .rows.value(0)
                     .value(0)
                     .toString()
                     .size(),
                 4 * MiB);
        QCOMPARE(backendPid() == before, temporaryTable);
    }

    // A SQLite row counts against the server's budget of results as a PostgreSQL row does,
    // with what SQLite holds for it: a row or a value built (a long blob, a group_concat)
    // larger than the budget could hold is refused, the same value used inside the
    // statement is not, and the company goes on.
    void aLargeSqliteRowTakesFromTheBudget_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::newRow("a long value") << QStringLiteral("select randomblob(20000000)");
        QTest::newRow("a group_concat")
            << QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r "
                              "where n < 400000) select group_concat(printf('%050d', n)) from r");
    }
    void aLargeSqliteRowTakesFromTheBudget()
    {
        QFETCH(QString, refused);
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_results_in_flight_bytes"), 8 * MiB}}));
        auto c = server.connect();
        QString refusal, detail;
        try {
            c->query(refused);
        } catch (const RemoteError &e) {
            refusal = e.message();
            detail = e.detail();
        }
        qInfo("%s (%s)", qPrintable(refusal), qPrintable(detail));
        QVERIFY2(isChineseText(refusal), qPrintable(refusal));
        QVERIFY2(!detail.contains(QStringLiteral("memory")), qPrintable(detail));
        QCOMPARE(c->query(QStringLiteral("select length(printf('%.*c', 1000000, 'x'))"))
                     .rows.value(0)
                     .value(0)
                     .toLongLong(),
                 1000000);
        companyAnswers(server);
    }

    // Clients that ask for large SQLite rows and stop reading hold the server's memory
    // within its budget of results in flight: a row the budget has no room for waits its
    // turn a while and is then refused, and the company goes on.
    void sqliteRowsOfClientsThatStopReadingKeepWithinTheBudget()
    {
        constexpr qint64 Budget = 48 * MiB;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_results_in_flight_bytes"), Budget}}));
        std::vector<std::unique_ptr<RawClient>> clients;
        const qint64 growth = serverGrowthMb(server, [&] {
            for (int i = 0; i < 8; ++i) {
                clients.push_back(std::make_unique<RawClient>(server.port()));
                QVERIFY(clients.back()->logIn(server.connectionName(), server.secret()));
                clients.back()->stopReading();
                clients.back()->sendRequest(
                    QStringLiteral("query"),
                    statementBody(QStringLiteral("select printf('%.*c', 6000000, 'x')")));
            }
            QThread::msleep(8000); // past the wait for room of the rows that found none
        });
        QVERIFY2(!ServerMemoryIsMeasured || growth <= Budget * 3 / 2 / MiB,
                 qPrintable(inMb(growth)));
        clients.clear();
        companyAnswers(server);
    }

    // Clients that stop reading hold the budget of results in flight with large SQLite rows:
    // a reading client's large row finds no room and is refused with a reason in Chinese that
    // names the budget, and nothing in it reads as the machine's memory failing (SQLite says
    // "out of memory" for the block the budget refused).
    void aSqliteRowWithoutRoomIsRefusedNamingTheBudget()
    {
        constexpr qint64 Budget = 16 * MiB;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_results_in_flight_bytes"), Budget}}));
        std::vector<std::unique_ptr<RawClient>> holders;
        for (int i = 0; i < 6; ++i) {
            holders.push_back(std::make_unique<RawClient>(server.port()));
            QVERIFY(holders.back()->logIn(server.connectionName(), server.secret()));
            holders.back()->stopReading();
            holders.back()->sendRequest(
                QStringLiteral("query"),
                statementBody(QStringLiteral("select printf('%.*c', 3000000, 'x')")));
        }
        auto c = server.connect();
        QString refusal, detail;
        const auto refused = [&] {
            try {
                c->query(QStringLiteral("select printf('%.*c', 3000000, 'y')"));
            } catch (const RemoteError &e) {
                refusal = e.message();
                detail = e.detail();
            }
            return !refusal.isEmpty();
        };
        // Asked again until the holders' rows have taken the budget.
        QTRY_VERIFY_WITH_TIMEOUT(refused(), 30000);
        qInfo("%s (%s)", qPrintable(refusal), qPrintable(detail));
        QVERIFY2(refusal.contains(QStringLiteral("max_results_in_flight_bytes")),
                 qPrintable(refusal));
        QVERIFY2(!detail.contains(QStringLiteral("memory")), qPrintable(detail));
        QVERIFY2(!server.log().contains(QStringLiteral("out of memory")), qPrintable(server.log()));
        holders.clear();
        companyAnswers(server);
    }

    // Two PostgreSQL rows that each fit the budget alone, asked at the same moment, come one
    // after the other rather than both refused.
    void postgresRowsThatFitAloneComeInTurn()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        constexpr qint64 Budget = 48 * MiB;
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("max_results_in_flight_bytes"), Budget}}));
        QAtomicInteger<int> whole, refused;
        for (int round = 0; round < 5; ++round) {
            std::vector<std::unique_ptr<QThread>> readers;
            for (int i = 0; i < 2; ++i)
                readers.emplace_back(QThread::create([&] {
                    try {
                        const ResultSet r = server.connect()->query(
                            QStringLiteral("select repeat('x', %1)").arg(5 * MiB));
                        if (r.rows.value(0).value(0).toString().size() == 5 * MiB)
                            whole.fetchAndAddRelaxed(1);
                    } catch (const RemoteError &e) {
                        qWarning("%s", qPrintable(e.message()));
                        refused.fetchAndAddRelaxed(1);
                    }
                }));
            for (auto &r : readers)
                r->start();
            for (auto &r : readers)
                r->wait();
        }
        QCOMPARE(refused.loadRelaxed(), 0);
        QCOMPARE(whole.loadRelaxed(), 10);
    }

    // A row held whole on its way counts against the server's budget of results.
    void aLargePostgresRowTakesFromTheBudget()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("max_results_in_flight_bytes"), 8 * MiB}}));
        auto c = server.connect();
        QVERIFY_THROWS_EXCEPTION(RemoteError,
                                 c->query(QStringLiteral("select repeat('x', 40000000)")));
        QCOMPARE(c->query(QStringLiteral("select length(repeat('x', 40000000))"))
                     .rows.value(0)
                     .value(0)
                     .toLongLong(),
                 40000000);
        companyAnswers(server);
    }
};

QINTRA_TEST(TestMemoryBounds)
#include "tst_memorybounds.moc"
