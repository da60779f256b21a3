#include "peakmemory.h"
#include "rawclient.h"
#include "secretproof.h"
#include "server.h"
#include "testregistry.h"
#include "testserver.h"

#include <QSslSocket>
#include <QTest>
#include <memory>
#include <vector>

namespace
{

constexpr int CrowdSockets = 300;
// Threads the server may start for its own work meanwhile.
constexpr int FewThreads = 10;

QHostAddress crowdLoopback(int n)
{
    return QHostAddress(0x7f020000 + quint32(n) + 1);
}

qint64 serverThreads(const TestServer &server)
{
    return peakmemory::statusKb("Threads:", server.processId());
}

// The login frame proving `secret` in answer to `challenge`, the hello `client` sent.
QByteArray loginFrame(const QByteArray &clientNonce, const QCborMap &challenge, const QString &name,
                      const QString &secret)
{
    const secretproof::ClientKeys keys =
        secretproof::deriveKeys(secret, challenge.value(QStringLiteral("salt")).toByteArray(),
                                quint64(challenge.value(QStringLiteral("ops")).toInteger()),
                                quint64(challenge.value(QStringLiteral("mem")).toInteger()));
    QCborMap login;
    login.insert(QStringLiteral("id"), 2);
    login.insert(QStringLiteral("op"), QStringLiteral("login"));
    login.insert(
        QStringLiteral("proof"),
        secretproof::clientProof(
            keys, secretproof::authMessage(
                      name, clientNonce, challenge.value(QStringLiteral("nonce")).toByteArray())));
    return wire::encodeFrame(login);
}

// A TLS client from `from` that made its handshake and said hello, its answer read; null when
// the server did not take it so far.
std::unique_ptr<QSslSocket> tlsHello(quint16 port, const QHostAddress &from, const QString &name)
{
    constexpr int WaitMs = 30000;
    auto socket = std::make_unique<QSslSocket>();
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->bind(from);
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!socket->waitForEncrypted(WaitMs))
        return nullptr;
    socket->write(helloFrame(name));
    wire::FrameReader reader(1024 * 1024);
    while (!reader.next()) {
        if (reader.failed() || !socket->waitForReadyRead(WaitMs))
            return nullptr;
        reader.append(socket->readAll());
    }
    return socket;
}

} // namespace

// The door: clients logging in are read on its loops, each holding a socket and its place,
// and only one that proved its secret gets a session and its thread.
class TestLoginDoor : public QObject
{
    Q_OBJECT

private slots:
    void loginsInProgressHoldNoThread_data()
    {
        QTest::addColumn<bool>("wrongSecret");
        QTest::newRow("said hello") << false;
        QTest::newRow("proved a wrong secret") << true;
    }
    // Hundreds of clients from many addresses said hello, or proved a wrong secret and wait
    // out the throttle's delay: none of them holds a thread, none gave way to another, and an
    // operator logs in beside them.
    void loginsInProgressHoldNoThread()
    {
        QFETCH(bool, wrongSecret);
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("login_timeout_ms"), 120000},
                                        {QStringLiteral("failed_login_delay_ms"), 60000},
                                        {QStringLiteral("failed_login_max_delay_ms"), 60000}}));
        const qint64 threadsBefore = serverThreads(server);
        std::vector<std::unique_ptr<RawClient>> crowd;
        for (int i = 0; i < CrowdSockets; ++i) {
            crowd.push_back(std::make_unique<RawClient>(server.port(), crowdLoopback(i)));
            QVERIFY(crowd.back()->hello(server.connectionName()));
            if (wrongSecret) {
                QCborMap proof;
                proof.insert(QStringLiteral("proof"), QByteArray(32, 'x'));
                crowd.back()->sendRequest(QStringLiteral("login"), proof);
            }
        }
        if (wrongSecret)
            QTRY_COMPARE(server.log().count(QStringLiteral("refused login from 127.2.")),
                         CrowdSockets);
        QVERIFY2(serverThreads(server) < threadsBefore + FewThreads,
                 qPrintable(QStringLiteral("%1 threads, %2 before")
                                .arg(serverThreads(server))
                                .arg(threadsBefore)));
        auto mine = server.connect();
        QVERIFY(mine->ping() >= 0);
        for (auto &client : crowd)
            QVERIFY(client->isConnected());
        QVERIFY(!server.log().contains(QStringLiteral("its place given")));
    }

    // Hundreds of TLS clients made their handshakes and said hello: the server holds no more
    // threads than an idle one, whose door is its loops, and an operator logs in beside them.
    void aTlsCrowdHoldsNoThreadBeyondTheDoorsLoops()
    {
        TestServer::Setup setup;
        setup.tls = true;
        setup.settings = {{QStringLiteral("login_timeout_ms"), 120000}};
        TestServer server(TestServer::Backend::Sqlite, setup);
        const qint64 idle = serverThreads(server);
        QVERIFY2(idle <= Server::doorLoops() + FewThreads,
                 qPrintable(QStringLiteral("%1 threads idle, %2 door loops")
                                .arg(idle)
                                .arg(Server::doorLoops())));
        std::vector<std::unique_ptr<QSslSocket>> crowd;
        for (int i = 0; i < CrowdSockets; ++i) {
            crowd.push_back(tlsHello(server.port(), crowdLoopback(i), server.connectionName()));
            QVERIFY2(crowd.back(), qPrintable(QStringLiteral("TLS client %1").arg(i)));
        }
        const qint64 held = serverThreads(server);
        QVERIFY2(held < idle + FewThreads,
                 qPrintable(QStringLiteral("%1 threads, %2 idle").arg(held).arg(idle)));
        auto mine = server.connect();
        QVERIFY(mine->ping() >= 0);
        for (auto &client : crowd)
            QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    }

    void slowAndEagerClientsLogIn_data() { addBackendRows(); }
    // A client whose hello and proof arrive a few bytes at a time logs in, and one that sends
    // its first request behind its proof, before the login's answer, has it answered by its
    // session.
    void slowAndEagerClientsLogIn()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        for (const bool eager : {false, true}) {
            RawClient client(server.port());
            const QByteArray nonce = secretproof::randomBytes(32);
            QCborMap hello;
            hello.insert(QStringLiteral("id"), 1);
            hello.insert(QStringLiteral("op"), QStringLiteral("hello"));
            hello.insert(QStringLiteral("conn"), server.connectionName());
            hello.insert(QStringLiteral("nonce"), nonce);
            const QByteArray helloBytes = wire::encodeFrame(hello);
            for (qsizetype at = 0; at < helloBytes.size(); at += 7) {
                client.sendBytes(helloBytes.mid(at, 7));
                QTest::qWait(5);
            }
            const std::optional<QCborMap> challenge = client.readFrame();
            QVERIFY(challenge && challenge->value(QStringLiteral("ok")).toBool());
            const QByteArray login =
                loginFrame(nonce, *challenge, server.connectionName(), server.secret());
            if (eager) {
                QCborMap ping;
                ping.insert(QStringLiteral("id"), 3);
                ping.insert(QStringLiteral("op"), QStringLiteral("ping"));
                client.sendBytes(login + wire::encodeFrame(ping));
            } else {
                client.sendBytes(login.left(10));
                QTest::qWait(50);
                client.sendBytes(login.mid(10));
            }
            const std::optional<QCborMap> answer = client.readFrame();
            QVERIFY(answer && answer->value(QStringLiteral("ok")).toBool());
            if (eager) {
                const std::optional<QCborMap> pong = client.readFrame();
                QVERIFY(pong);
                QCOMPARE(pong->value(QStringLiteral("id")).toInteger(), 3);
                QVERIFY(pong->value(QStringLiteral("ok")).toBool());
            }
        }
    }
};

QINTRA_TEST(TestLoginDoor)
#include "tst_logindoor.moc"
