#include "lockwatch.h"
#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

namespace
{

bool loggedClosing(const TestServer &server, const QString &reason)
{
    return server.log().contains(QStringLiteral("closing connection from 127.0.0.1: ") + reason);
}

// A query of about 60 bytes a row on both backends.
QString rowsQuery(int rows)
{
    return QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r "
                          "where n < %1) select n, 'abcdefghijklmnopqrstuvwxyz0123456789' "
                          "from r")
        .arg(rows);
}

} // namespace

// Each limit of appserver.ini holds: the client that breaks it loses its own
// connection, or its request, and the server goes on for everyone else.
class TestLimits : public QObject
{
    Q_OBJECT

private slots:
    void loginMustFinishInTime_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("silent") << QStringList{};
        QTest::newRow("hello only") << QStringList{QStringLiteral("hello")};
    }
    void loginMustFinishInTime()
    {
        QFETCH(QStringList, steps);
        // Long enough for the hello's answer on a machine loaded to several times its cores.
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("login_timeout_ms"), 5000}}));
        RawClient client(server.port());
        if (steps.contains(QStringLiteral("hello")))
            QVERIFY(client.hello(server.connectionName()));
        QVERIFY(client.waitUntilClosed());
        QTRY_VERIFY(loggedClosing(server, QStringLiteral("login not completed in time")));
    }

    void idleClientsAreClosed()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("idle_timeout_s"), 1}}));
        RawClient idle(server.port());
        QVERIFY(idle.logIn(server.connectionName(), server.secret()));
        QVERIFY(idle.request(QStringLiteral("ping")));
        QVERIFY(idle.waitUntilClosed());
        QTRY_VERIFY(loggedClosing(server, QStringLiteral("idle too long")));
    }

    // The idle limit is long; a frame that stops half way is let go much sooner.
    void aHalfSentFrameIsLetGo()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("frame_timeout_s"), 1}}));
        RawClient client(server.port());
        QVERIFY(client.logIn(server.connectionName(), server.secret()));
        client.sendBytes(framed(QByteArray(4096, 'x')).left(100));
        QVERIFY(client.waitUntilClosed());
        QTRY_VERIFY(loggedClosing(server, QStringLiteral("frame not completed in time")));
    }

    void aTransactionLeftOpenIsRolledBack_data() { addBackendRows(); }
    void aTransactionLeftOpenIsRolledBack()
    {
        QFETCH(TestServer::Backend, backend);
        // Longer than a loaded machine leaves between the transaction's first two requests.
        TestServer server(backend, withSettings({{QStringLiteral("transaction_idle_timeout_s"), 3},
                                                 {QStringLiteral("idle_timeout_s"), 3600}}));
        auto other = server.connect();
        other->exec(QStringLiteral("create table held (k integer primary key)"));
        auto holder = server.connect();
        holder->begin();
        holder->exec(QStringLiteral("insert into held (k) values (1)"));
        QTRY_VERIFY_WITH_TIMEOUT(
            loggedClosing(server, QStringLiteral("transaction left open too long")), 30000);
        QVERIFY_THROWS_EXCEPTION(RemoteError, holder->ping());
        other->begin();
        other->exec(QStringLiteral("insert into held (k) values (1)"));
        QCOMPARE(other->commit(), 0);
        QCOMPARE(other->query(QStringLiteral("select count(*) from held")).rows[0][0].toInt(), 1);
    }

    void aClientGoneMidTransactionFreesItsLocksAtOnce_data() { addBackendRows(); }
    void aClientGoneMidTransactionFreesItsLocksAtOnce()
    {
        QFETCH(TestServer::Backend, backend);
        // Only the drop itself can free the lock in time: the open transaction
        // would otherwise stand for its full five minutes.
        TestServer server(backend, withSettings({{QStringLiteral("busy_timeout_ms"), 20000}}));
        auto setup = server.connect();
        setup->exec(QStringLiteral("create table stock (k integer primary key, sl integer)"));
        setup->exec(QStringLiteral("insert into stock (k, sl) values (1, 10)"));
        auto leaving = server.connect();
        leaving->begin();
        leaving->exec(QStringLiteral("update stock set sl = 99 where k = 1"));
        leaving->exec(QStringLiteral("insert into stock (k, sl) values (2, 99)"));

        QString waiterError;
        ConnectionOptions options = server.options();
        options.timeoutMs = 25000;
        std::unique_ptr<QThread> waiter(QThread::create([&] {
            try {
                RemoteConnection c;
                c.open(options);
                c.begin();
                c.exec(QStringLiteral("update stock set sl = sl + 1 where k = 1"));
                c.commit();
            } catch (const RemoteError &e) {
                waiterError = e.message();
            }
        }));
        waiter->start();
        // The waiter queues for the lock first.
        QVERIFY(LockWatch(server).waiting(1));
        leaving->close();
        QVERIFY(waiter->wait(60000));
        QVERIFY2(waiterError.isEmpty(), qPrintable(waiterError));
        const ResultSet r = setup->query(QStringLiteral("select k, sl from stock order by k"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][1].toLongLong(), 11);
        QTRY_VERIFY(server.log().contains(QStringLiteral("rolling back the open transaction")));
    }

    void theNumberOfConnectionsIsLimited()
    {
        constexpr int Limit = 3;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_connections"), Limit},
                                        {QStringLiteral("max_connections_per_company"), Limit}}));
        std::vector<std::unique_ptr<RemoteConnection>> open;
        for (int i = 0; i < Limit; ++i)
            open.push_back(server.connect());
        RemoteConnection refused;
        try {
            refused.open(server.options());
            QFAIL("a connection over the limit was accepted");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("连接数已满")), qPrintable(e.message()));
        }
        for (auto &c : open)
            QVERIFY(c->ping() >= 0);
        open.pop_back();
        // The server counts the closed connection out as soon as its session ends.
        std::unique_ptr<RemoteConnection> again;
        for (QDeadlineTimer deadline(30000); !again && !deadline.hasExpired();) {
            try {
                again = server.connect();
            } catch (const RemoteError &) {
                QTest::qWait(20);
            }
        }
        QVERIFY(again);
        QVERIFY(again->ping() >= 0);
    }

    // Silent sockets of one machine hold no more than its share of the places of clients
    // logging in, each newcomer taking the place of its own oldest; the logins of other
    // machines go on.
    void silentSocketsLeaveTheSlotsOfLogins()
    {
        // The silent sockets are counted while they keep the places they have: no time limit
        // may close them meanwhile, however slowly the logins go.
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_connections"), 12},
                                        {QStringLiteral("max_login_places_per_address"), 3},
                                        {QStringLiteral("hello_timeout_ms"), 600000},
                                        {QStringLiteral("login_timeout_ms"), 600000}}));
        const QHostAddress flooding(QStringLiteral("127.0.0.2"));
        std::vector<std::unique_ptr<RawClient>> silent;
        for (int i = 0; i < 30; ++i)
            silent.push_back(std::make_unique<RawClient>(server.port(), flooding));
        std::vector<std::unique_ptr<RemoteConnection>> logins;
        for (int i = 0; i < 6; ++i)
            logins.push_back(server.connect());
        for (auto &c : logins)
            QVERIFY(c->ping() >= 0);
        const auto open = [&silent] {
            int n = 0;
            for (auto &s : silent)
                n += s->waitUntilClosed(1) ? 0 : 1;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(open(), 3, 30000);
        QTRY_COMPARE(server.log().count(QStringLiteral(
                         "closing connection from 127.0.0.2: its place given to another client")),
                     27);
    }

    void resultsAreLimitedInSize_data() { addBackendRows(); }
    void resultsAreLimitedInSize()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, withSettings({{QStringLiteral("max_result_bytes"), 65536}}));
        auto c = server.connect();
        QCOMPARE(c->query(rowsQuery(100)).rows.size(), 100);
        try {
            c->query(rowsQuery(5000));
            QFAIL("a result over the limit came back");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("65536")), qPrintable(e.message()));
        }
        QCOMPARE(c->query(rowsQuery(100)).rows.size(), 100);
    }

    // The results in flight share one budget, and a query's result holds only the
    // piece on its way: results far larger than the budget arrive whole, several
    // at once.
    void resultsLargerThanTheBudgetTravelInPieces_data() { addBackendRows(); }
    void resultsLargerThanTheBudgetTravelInPieces()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(
            backend, withSettings({{QStringLiteral("max_results_in_flight_bytes"), 1024 * 1024}}));
        constexpr int Clients = 4, Rows = 60000;
        std::vector<qsizetype> received(Clients, -1);
        std::vector<std::unique_ptr<QThread>> clients;
        for (int i = 0; i < Clients; ++i)
            clients.emplace_back(QThread::create([&server, &received, i] {
                try {
                    received[i] = server.connect()->query(rowsQuery(Rows)).rows.size();
                } catch (const RemoteError &e) {
                    qWarning("%s", qPrintable(e.message()));
                }
            }));
        for (auto &c : clients)
            c->start();
        for (auto &c : clients)
            QVERIFY(c->wait(120000));
        QVERIFY(received == std::vector<qsizetype>(Clients, Rows));
    }

    void aClientThatDoesNotReadIsClosed()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_buffered_output"), 65536}}));
        auto other = server.connect();
        RawClient greedy(server.port());
        QVERIFY(greedy.logIn(server.connectionName(), server.secret()));
        // Far more answers than the socket buffers of both ends hold together.
        QByteArray requests;
        for (int i = 0; i < 2000; ++i) {
            QCborMap body;
            body.insert(QStringLiteral("id"), 100 + i);
            body.insert(QStringLiteral("op"), QStringLiteral("query"));
            body.insert(QStringLiteral("sql"), rowsQuery(500));
            requests += wire::encodeFrame(body);
        }
        greedy.stopReading();
        greedy.sendBytes(requests);
        QTRY_VERIFY_WITH_TIMEOUT(
            loggedClosing(server, QStringLiteral("client does not read its answers")), 60000);
        QVERIFY(greedy.waitUntilClosed());
        QCOMPARE(other->query(rowsQuery(10)).rows.size(), 10);
    }

    void theOldNamesOfThePlacesAreNotRead_data()
    {
        QTest::addColumn<QString>("oldKey");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("inForce");
        QTest::newRow("places") << "max_prelogin_connections"
                                << "max_login_places"
                                << "4096";
        QTest::newRow("places per address") << "max_prelogin_per_address"
                                            << "max_login_places_per_address"
                                            << "64";
    }
    // The places' settings had these names when each client logging in held a thread and one
    // more was turned away: a site's value for that (the default was 64) would leave each place
    // a fraction of a second under a crowd. It is not read; the start and `show` say so once.
    void theOldNamesOfThePlacesAreNotRead()
    {
        QFETCH(QString, oldKey);
        QFETCH(QString, key);
        QFETCH(QString, inForce);
        TestServer server(TestServer::Backend::Sqlite, withSettings({{oldKey, 60}}));
        const QString shown = server.admin({QStringLiteral("show")});
        QVERIFY2(shown.contains(key + QStringLiteral(" = ") + inForce + u'\n'), qPrintable(shown));
        const QString warning = oldKey + QStringLiteral(" = 60 is no longer read");
        QVERIFY2(shown.contains(warning), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("using %1 = %2").arg(key, inForce)),
                 qPrintable(shown));
        QCOMPARE(server.log().count(warning), 1);
    }

    void settingsOutOfBoundsKeepTheirDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("inForce");
        QTest::newRow("not a number") << "max_frame"
                                      << "lots"
                                      << "16777216";
        QTest::newRow("negative") << "idle_timeout_s"
                                  << "-5"
                                  << "14400";
        QTest::newRow("too small") << "max_frame_before_login"
                                   << "10"
                                   << "4096";
        QTest::newRow("too large") << "max_connections"
                                   << "10000000"
                                   << "1000";
        QTest::newRow("in bounds") << "login_timeout_ms"
                                   << "2500"
                                   << "2500";
    }
    void settingsOutOfBoundsKeepTheirDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, inForce);
        TestServer server(TestServer::Backend::Sqlite, withSettings({{key, value}}));
        const QString shown = server.admin({QStringLiteral("show")});
        QVERIFY2(shown.contains(key + QStringLiteral(" = ") + inForce + u'\n'), qPrintable(shown));
        const QString warning = key + QStringLiteral(" = ") + value + QStringLiteral(" is not");
        QCOMPARE(shown.contains(warning), value != inForce);
        // Said once at the server's start, though the server starts itself once more.
        QCOMPARE(server.log().count(warning), value != inForce ? 1 : 0);
        QVERIFY2(shown.contains(QStringLiteral("sqlite heap: at most 536870912 bytes")),
                 qPrintable(shown));
        // Its own short-lived process's heap would pass for the running server's.
        QVERIFY2(!shown.contains(QStringLiteral("bytes free")), qPrintable(shown));
    }
};

QINTRA_TEST(TestLimits)
#include "tst_limits.moc"
