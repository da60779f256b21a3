#include "commitbreak.h"
#include "loginflood.h"
#include "rawclient.h"
#include "secretproof.h"
#include "testregistry.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <memory>
#include <vector>

namespace
{

const QString Other = QStringLiteral("other");

// The refusal of opening `c` with `options`; empty when it opened.
QString refusalOfOpening(const ConnectionOptions &options, RemoteConnection &c)
{
    try {
        c.open(options);
    } catch (const RemoteError &e) {
        return e.message();
    }
    return {};
}

QString refusalOfOpening(const ConnectionOptions &options)
{
    RemoteConnection c;
    return refusalOfOpening(options, c);
}

// How many of `tries` logins, one after the other, got in; the others' refusals in
// `failures`.
int loginsGotIn(const ConnectionOptions &options, int tries, QStringList &failures)
{
    int in = 0;
    for (int i = 0; i < tries; ++i) {
        const QString refused = refusalOfOpening(options);
        if (!refused.isEmpty())
            failures << refused;
        else
            ++in;
    }
    return in;
}

} // namespace

// What the server has for everyone (connections, the places of clients logging in) is
// shared out: no company and no crowd of addresses locks the others out.
class TestFairness : public QObject
{
    Q_OBJECT

private slots:
    // A company holding its whole share of connections leaves the rest to the others.
    void aCompanyKeepsWithinItsShare()
    {
        constexpr int Connections = 8, Share = Connections / 2;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_connections"), Connections}}));
        server.addCompany(Other);
        std::vector<std::unique_ptr<RemoteConnection>> held;
        for (int i = 0; i < Share; ++i) {
            held.push_back(std::make_unique<RemoteConnection>());
            held.back()->open(server.options(Other));
        }
        const QString refused = refusalOfOpening(server.options(Other));
        QVERIFY2(refused.contains(QStringLiteral("连接数已满")), qPrintable(refused));
        auto mine = server.connect();
        QVERIFY(mine->ping() >= 0);
        for (auto &c : held)
            QVERIFY(c->ping() >= 0);
        // A connection given back is the company's to take again.
        held.pop_back();
        QString again = QStringLiteral("not tried");
        for (QDeadlineTimer deadline(10000); !again.isEmpty() && !deadline.hasExpired();
             QTest::qWait(20))
            again = refusalOfOpening(server.options(Other));
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QVERIFY(server.admin({QStringLiteral("show")})
                    .contains(QStringLiteral("max_connections_per_company = %1").arg(Share)));
    }

    void aCompanyWithoutSessionsGetsIn_data()
    {
        QTest::addColumn<int>("companies");
        QTest::addColumn<int>("connections");
        QTest::newRow("three companies") << 3 << 12;
        QTest::newRow("five companies") << 5 << 10;
        QTest::newRow("three companies, four connections") << 3 << 4;
        QTest::newRow("two companies, two connections") << 2 << 2;
    }
    // The other companies take every connection they can get while silent sockets from
    // many addresses keep coming: a company with no session still logs its first
    // operators in (one at least, and a connection for each of its operators in every
    // twice as many as there are companies).
    void aCompanyWithoutSessionsGetsIn()
    {
        QFETCH(int, companies);
        QFETCH(int, connections);
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_connections"), connections}}));
        QStringList others;
        for (int i = 1; i < companies; ++i) {
            others << QStringLiteral("other%1").arg(i);
            server.addCompany(others.last());
        }
        LoginFlood flood(server.port(), 16, LoginFlood::Kind::Silent, server.connectionName());
        QTRY_VERIFY(flood.connected() >= 16);
        std::vector<std::unique_ptr<RemoteConnection>> held;
        for (const QString &other : std::as_const(others)) {
            const size_t before = held.size();
            QString refused;
            for (int i = 0; i < connections && refused.isEmpty(); ++i) {
                auto c = std::make_unique<RemoteConnection>();
                refused = refusalOfOpening(server.options(other), *c);
                if (refused.isEmpty())
                    held.push_back(std::move(c));
            }
            // Each company its first.
            QVERIFY2(held.size() > before, qPrintable(other + QStringLiteral(": ") + refused));
        }
        const int first = std::max(1, connections / (2 * companies));
        std::vector<std::unique_ptr<RemoteConnection>> mine;
        QStringList failures;
        for (int i = 0; i < first; ++i) {
            mine.push_back(std::make_unique<RemoteConnection>());
            const QString refused = refusalOfOpening(server.options(), *mine.back());
            if (!refused.isEmpty())
                failures << refused;
        }
        qInfo("%d of %d first operators got in beside %d connections of %d other companies",
              first - int(failures.size()), first, int(held.size()), companies - 1);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
        for (auto &c : held)
            QVERIFY(c->ping() >= 0);
    }

    // One company's clients each hold most of a large request, as much of the server's
    // memory for unfinished requests as they can get: another company's large request
    // still goes through at once, not after their frames time out.
    void aCompanysUnfinishedRequestsLeaveRoomForOthers()
    {
        constexpr qint64 KiB = 1024, MiB = 1024 * KiB;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_frame"), MiB},
                                        {QStringLiteral("max_unfinished_requests_bytes"), 4 * MiB},
                                        {QStringLiteral("frame_timeout_s"), 60}}));
        server.addCompany(Other);
        std::vector<std::unique_ptr<RawClient>> hoarders;
        QByteArray length(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(MiB - KiB), length.data());
        qint64 held = 0;
        for (int i = 0; i < 8; ++i) {
            hoarders.push_back(std::make_unique<RawClient>(server.port()));
            QVERIFY(hoarders.back()->logIn(Other, server.options(Other).secret));
            hoarders.back()->sendBytes(length);
            held += hoarders.back()->sendWhileTaken(QByteArray(64 * KiB, 'x'), 900 * KiB, 300);
        }
        // Within the client's wait only if it does not wait for the frames to time out.
        ConnectionOptions options = server.options();
        options.timeoutMs = 30000;
        RemoteConnection mine;
        mine.open(options);
        const QString text(500 * 1000, u'x');
        QElapsedTimer clock;
        clock.start();
        QString refused;
        try {
            QCOMPARE(mine.query(QStringLiteral("select length(:t)"), {{QStringLiteral("t"), text}})
                         .rows.value(0)
                         .value(0)
                         .toLongLong(),
                     qint64(text.size()));
        } catch (const RemoteError &e) {
            refused = e.message();
        }
        qInfo("a 500 KB request answered after %lld ms beside %lld KiB of another company's "
              "unfinished requests%s",
              clock.elapsed(), held / KiB,
              qPrintable(refused.isEmpty() ? QString() : QStringLiteral(": ") + refused));
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    // Silent sockets from a few machines fill every place of the clients logging in, one
    // round more than they hold; an operator of another machine still logs in, taking the
    // place of the oldest socket.
    void silentCrowdsLeaveRoomForALogin()
    {
        constexpr int Machines = 8, SocketsEach = 8;
        TestServer server(
            TestServer::Backend::Sqlite,
            withSettings({{QStringLiteral("login_timeout_ms"), 120000},
                          {QStringLiteral("hello_timeout_ms"), 120000},
                          {QStringLiteral("max_login_places"), Machines * SocketsEach}}));
        std::vector<std::unique_ptr<RawClient>> silent;
        for (int round = 0; round < SocketsEach + 1; ++round)
            for (int m = 0; m < Machines; ++m)
                silent.push_back(std::make_unique<RawClient>(
                    server.port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(m + 2))));
        const auto open = [&silent] {
            int n = 0;
            for (auto &s : silent)
                n += s->waitUntilClosed(1) ? 0 : 1;
            return n;
        };
        // Each socket of the last round took the place of an older one.
        QTRY_COMPARE_WITH_TIMEOUT(open(), Machines * SocketsEach, 30000);
        auto operatorsConnection = server.connect();
        QVERIFY(operatorsConnection->ping() >= 0);
        // The loop that holds the socket whose place the operator took closes it.
        QTRY_COMPARE_WITH_TIMEOUT(open(), Machines * SocketsEach - 1, 30000);
        QVERIFY(server.log().contains(QStringLiteral("its place given to another client")));
    }

    void operatorsGetPastAnyCrowd_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("kind");
        for (int addresses : {64, 200}) {
            QTest::addRow("%d silent", addresses) << addresses << int(LoginFlood::Kind::Silent);
            QTest::addRow("%d hello only", addresses)
                << addresses << int(LoginFlood::Kind::HelloOnly);
        }
    }
    // One socket from each of many addresses, opened again as soon as it is closed, with the
    // usual settings: an operator logs in all the same, every time, at once.
    void operatorsGetPastAnyCrowd()
    {
        QFETCH(int, addresses);
        QFETCH(int, kind);
        constexpr int Tries = 10;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("login_timeout_ms"), 600000},
                                        {QStringLiteral("hello_timeout_ms"), 600000}}));
        LoginFlood flood(server.port(), addresses, LoginFlood::Kind(kind), server.connectionName());
        // The server has taken them all in.
        QTRY_VERIFY_WITH_TIMEOUT(server.connectionsHeld() >= addresses, 30000);
        QStringList failures;
        const int in = loginsGotIn(server.options(), Tries, failures);
        qInfo("%d of %d logins got in past %d sockets (%d connections made)", in, Tries, addresses,
              flood.connected());
        QVERIFY2(in == Tries, qPrintable(failures.join(QStringLiteral("; "))));
    }

    // A crowd may take the place of a client while the client derives its keys: the program
    // logs in on a new connection at once, with the keys it derived meanwhile.
    void aLoginWhoseSlotWasTakenGetsInOnANewConnection()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_login_places"), 1}}));
        // The keys kept from the last derivation are another secret's: this login derives.
        secretproof::deriveKeys(QStringLiteral("another secret"), QByteArray(16, 'x'), 1,
                                8 * 1024 * 1024);
        // The login's proof is held on its way, as if its keys took that long, until the crowd
        // has taken the login's one place: however busy the machine, the crowd comes in between.
        QSemaphore proofOnItsWay, placeTaken;
        std::atomic<bool> proofHeld = false;
        CommitBreak relay(server.options(), CommitBreak::When::AfterCommitted);
        relay.beforePassedOn = [&](const QCborMap &request) {
            if (request.value(QStringLiteral("op")).toString() == wire::op::Login &&
                !proofHeld.exchange(true)) {
                proofOnItsWay.release();
                placeTaken.acquire();
            }
        };
        QString refusal = QStringLiteral("not tried");
        std::unique_ptr<QThread> login(
            QThread::create([&] { refusal = refusalOfOpening(relay.options()); }));
        login->start();
        const auto ending = qScopeGuard([&] {
            placeTaken.release();
            login->wait();
        });
        QVERIFY(proofOnItsWay.tryAcquire(1, 60000));
        RawClient crowd(server.port(), QHostAddress(QStringLiteral("127.0.0.9")));
        crowd.sendBytes(helloFrame(server.connectionName()));
        QTRY_VERIFY_WITH_TIMEOUT(
            server.log().contains(QStringLiteral("its place given to another client")), 30000);
        placeTaken.release();
        QVERIFY(login->wait(60000));
        QCOMPARE(refusal, QString());
    }

    // A socket that sends nothing is let go well before the login's own time is up.
    void aSilentSocketIsLetGoSoon()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("hello_timeout_ms"), 300},
                                        {QStringLiteral("login_timeout_ms"), 600000}}));
        // The greeting client came first: had the hello's limit still held it, the server
        // would have closed it before the silent one.
        RawClient greeting(server.port());
        QVERIFY(greeting.hello(server.connectionName()));
        RawClient silent(server.port());
        QVERIFY(silent.waitUntilClosed(60000));
        QVERIFY(!greeting.waitUntilClosed(1));
    }
};

QINTRA_TEST(TestFairness)
#include "tst_fairness.moc"
