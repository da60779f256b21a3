/*
 * Sends malformed, oversized or out-of-order frames from a raw socket client to a running
 * appserver and checks that only that socket is closed, with the expected reason in the server
 * log. initTestCase starts one server per backend and keeps it for all rows, together with a good
 * connection that holds an open transaction while each bad frame arrives. After the bad socket
 * closes, the good connection must still commit its row, and the guard table's count and key sum
 * prove that every earlier row's commit also survived.
 */
#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QCborArray>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include <map>

namespace
{

// These limits are passed to the server as settings below, and the expected reasons quote them:
// 4096 and 1048576, with 4097 as one byte over.
constexpr qint64 FrameBeforeLogin = 4096;
constexpr qint64 FrameAfterLogin = 1024 * 1024;

// Builds only the four-byte big-endian length prefix of a frame, with no body; for 4097 the bytes
// are 00 00 10 01, so the server must judge such a frame from its header alone.
QByteArray header(quint32 length)
{
    QByteArray h(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, h.data());
    return h;
}

QByteArray frameOf(const QCborMap &m)
{
    return wire::encodeFrame(m);
}

QCborMap message(std::initializer_list<std::pair<QString, QCborValue>> fields)
{
    QCborMap m;
    for (const auto &[key, value] : fields)
        m.insert(key, value);
    return m;
}

// The log has a line that closes the client's connection for this reason.
bool closedFor(const QString &log, const QString &reason)
{
    const QString closing = QStringLiteral("closing connection from 127.0.0.1: ");
    for (const QString &line : log.split(u'\n'))
        if (line.contains(closing) && line.mid(line.indexOf(closing)).contains(reason))
            return true;
    return false;
}

QByteArray noise(int size)
{
    // The fixed seed gives the same bytes on every run, so a failing noise row can be reproduced.
    QRandomGenerator random(20261212);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    bytes[0] = char(0xff); // a "break" where a value must start: never valid CBOR
    return bytes;
}

} // namespace

// Frames that break a limit or the protocol close the connection that sent
// them, with the reason logged, while another client goes on undisturbed.
class TestBadFrames : public QObject
{
    Q_OBJECT

    struct Site {
        // Declared before good, so good is destroyed first when the map is cleared, while its
        // server still exists.
        std::unique_ptr<TestServer> server;
        std::unique_ptr<RemoteConnection> good;
        // Rows committed so far by good into guard; this also equals the largest key, since each
        // row inserts key rows + 1.
        qint64 rows = 0;
    };
    std::map<TestServer::Backend, Site> m_sites;

private slots:
    void initTestCase()
    {
        // The low limits keep the oversized cases small, and the three-second login timeout is
        // what closes the stalled mid-frame case.
        const TestServer::Setup setup =
            withSettings({{QStringLiteral("max_frame_before_login"), FrameBeforeLogin},
                          {QStringLiteral("max_frame"), FrameAfterLogin},
                          {QStringLiteral("login_timeout_ms"), 3000}});
        for (TestServer::Backend backend : TestServer::backends()) {
            Site &site = m_sites[backend];
            site.server = std::make_unique<TestServer>(backend, setup);
            site.good = site.server->connect();
            site.good->exec(QStringLiteral("create table guard (k integer primary key, "
                                           "v varchar(20))"));
        }
    }

    void aBadFrameClosesOnlyItsOwnConnection_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("afterLogin");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const QByteArray hello =
            message({{"id", 1}, {"op", "hello"}, {"conn", "test"}, {"nonce", QByteArray(32, 'n')}})
                .toCborValue()
                .toCbor();
        QByteArray deep(3000, char(0x81));
        deep.append(char(0));
        const QByteArray hugeArray = QByteArray::fromHex("9b0000001000000000");
        // Each case says whether the bad client logs in first and gives the exact bytes it sends.
        // In plain text, the first four bytes of the HTTP request are read as a length far above
        // 4096, so the reason names only the limit. The stalled case declares 100 bytes, sends 10
        // and then waits.
        const struct {
            const char *name;
            bool afterLogin;
            QByteArray bytes;
            QString reason;
        } cases[] = {
            {"plain text", false, "GET / HTTP/1.1\r\nHost: appserver\r\n\r\n",
             "exceeds the limit of 4096"},
            {"oversized before login", false, header(FrameBeforeLogin + 1),
             "frame of 4097 bytes exceeds the limit of 4096"},
            {"empty frame", false, header(0), "malformed frame"},
            {"noise", false, framed(noise(200)), "malformed frame"},
            {"cut short", false, framed(hello.left(hello.size() - 6)), "malformed frame"},
            {"array, not a map", false, framed(QCborArray{1, "hello"}.toCborValue().toCbor()),
             "malformed frame"},
            {"nested too deep", false, framed(deep), "malformed frame"},
            {"declared length beyond the frame", false, framed(hugeArray), "malformed frame"},
            {"id as text", false, frameOf(message({{"id", "1"}, {"op", "hello"}})),
             "field 'id' must be an integer"},
            {"op missing", false, frameOf(message({{"id", 1}})), "field 'op' must be text"},
            {"unknown request", false, frameOf(message({{"id", 1}, {"op", "shutdown"}})),
             "unknown request 'shutdown'"},
            {"query before login", false,
             frameOf(message({{"id", 1}, {"op", "query"}, {"sql", "select * from guard"}})),
             "request 'query' before hello"},
            {"login before hello", false,
             frameOf(message({{"id", 1}, {"op", "login"}, {"proof", QByteArray(32, 'p')}})),
             "request 'login' before hello"},
            {"nonce as text", false,
             frameOf(message({{"id", 1}, {"op", "hello"}, {"conn", "test"}, {"nonce", "n"}})),
             "field 'nonce' must be bytes"},
            {"nonce too short", false,
             frameOf(message(
                 {{"id", 1}, {"op", "hello"}, {"conn", "test"}, {"nonce", QByteArray(4, 'n')}})),
             "client nonce of 4 bytes"},
            {"stalled mid-frame", false, header(100) + QByteArray(10, 'x'),
             "login not completed in time"},
            {"oversized after login", true, header(FrameAfterLogin + 1),
             "exceeds the limit of 1048576"},
            {"noise after login", true, framed(noise(5000)), "malformed frame"},
            {"unknown request after login", true,
             frameOf(message({{"id", 7}, {"op", "drop_database"}})),
             "unknown request 'drop_database'"},
            {"sql as a number", true, frameOf(message({{"id", 7}, {"op", "query"}, {"sql", 42}})),
             "field 'sql' must be text"},
            {"params as a list", true,
             frameOf(message({{"id", 7},
                              {"op", "exec"},
                              {"sql", "delete from guard"},
                              {"params", QCborArray{1}}})),
             "field 'params' must be a map"},
            {"negative offset", true,
             frameOf(message({{"id", 7}, {"op", "download"}, {"name", "x"}, {"offset", -1}})),
             "field 'offset' must not be negative"},
            {"schema changes as a map", true,
             frameOf(message({{"id", 7}, {"op", "upgrade"}, {"changes", QCborMap{}}})),
             "field 'changes' must be a list"},
            {"schema change kind as a number", true,
             frameOf(message(
                 {{"id", 7}, {"op", "upgrade"}, {"changes", QCborArray{QCborMap{{"do", 1}}}}})),
             "field 'do' of a schema change must be text"},
            {"hello again", true,
             frameOf(message(
                 {{"id", 7}, {"op", "hello"}, {"conn", "test"}, {"nonce", QByteArray(32, 'n')}})),
             "request 'hello' after login"},
        };
        // Rows are every backend crossed with every case, named backend: case, so each backend's
        // shared server sees all cases in turn.
        for (TestServer::Backend backend : TestServer::backends())
            for (const auto &c : cases)
                QTest::addRow("%s: %s", qPrintable(TestServer::backendName(backend)), c.name)
                    << backend << c.afterLogin << c.bytes << c.reason;
    }

    void aBadFrameClosesOnlyItsOwnConnection()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, afterLogin);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Site &site = m_sites.at(backend);
        TestServer &server = *site.server;
        // The server and its log are shared by all rows, so only lines written after this point
        // are searched; otherwise an earlier row's line with the same reason would pass.
        const qsizetype logStart = server.log().size();

        // The other client is mid-transaction while the bad frame arrives.
        site.good->rollback(); // whatever a failed row before left open
        // After three committed rows k is 4; if a row fails before its commit, rows stays put, and
        // the next row reuses k once the rollback has dropped the insert.
        const qint64 k = site.rows + 1;
        site.good->begin();
        site.good->exec(QStringLiteral("insert into guard (k, v) values (:k, :v)"),
                        {{"k", k}, {"v", QStringLiteral("行%1").arg(k)}});

        RawClient bad(server.port());
        // Cases after login first complete the login exchange with the server's real name and
        // secret, so the later frame is judged under the larger limit.
        if (afterLogin)
            QVERIFY(bad.logIn(server.connectionName(), server.secret()));
        bad.sendBytes(bytes);
        QVERIFY(bad.waitUntilClosed());
        // Retried because the log line may be written after the socket is seen closed; on failure
        // the new log text is printed.
        QTRY_VERIFY2(closedFor(server.log().mid(logStart), reason),
                     qPrintable(server.log().mid(logStart)));

        // commit returns the remaining nesting depth, so 0 means the transaction begun above was
        // committed at the top level.
        QCOMPARE(site.good->commit(), 0);
        site.rows = k;
        QVERIFY(server.isRunning());
        // With keys 1 to k each committed once, the count must be k and the sum k(k+1)/2; after
        // four rows that is 4 and 10, so a lost or doubled row shows here.
        const ResultSet r = site.good->query(QStringLiteral("select count(*), sum(k) from guard"));
        QCOMPARE(r.rows.value(0).value(0).toLongLong(), k);
        QCOMPARE(r.rows.value(0).value(1).toLongLong(), k * (k + 1) / 2);
    }

    void cleanupTestCase() { m_sites.clear(); }
};

QINTRA_TEST(TestBadFrames)
#include "tst_badframes.moc"
