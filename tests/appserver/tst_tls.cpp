/*
 * Tests of the application server with TLS turned on. Each test starts a TestServer, which
 * tlsSetup() gives a certificate, and opens connections whose ConnectionOptions vary requireTls
 * and the pinned SHA-256 digest, then checks which are accepted and which message refuses the
 * others. A raw client checks that the server drops an unencrypted frame. The appserver started on
 * an ini that names unreadable certificate files must exit with code 1.
 */
#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// A Setup with tls on and every other field left at its default, so TestServer starts the server
// with a certificate.
TestServer::Setup tlsSetup()
{
    TestServer::Setup setup;
    setup.tls = true;
    return setup;
}

// The pin written the way a certificate viewer shows it.
QByteArray withColons(const QByteArray &hex)
{
    // Takes the hex two characters at a time and upper-cases each pair, with a colon before every
    // pair but the first (i is 0 there): "ab12cd" becomes "AB:12:CD".
    QByteArray out;
    for (qsizetype i = 0; i < hex.size(); i += 2)
        out += (i ? ":" : "") + hex.mid(i, 2).toUpper();
    return out;
}

} // namespace

// With a certificate in appserver.ini every connection is encrypted; a client
// that pins the certificate accepts that one alone.
class TestTls : public QObject
{
    Q_OBJECT

private slots:
    void aPinnedClientWorksOverTls()
    {
        TestServer server(TestServer::Backend::Sqlite, tlsSetup());
        auto c = server.connect();
        // The options TestServer hands out for a TLS server already require TLS.
        QVERIFY(server.options().requireTls);
        // The digest a client pins is the one the administrator is shown.
        QVERIFY(server.admin({QStringLiteral("show")})
                    .contains(QString::fromLatin1(server.certificateSha256())));
        c->exec(QStringLiteral("create table t (k integer primary key, s varchar(20))"));
        c->begin();
        c->exec(QStringLiteral("insert into t values (1, :s)"), {{"s", QStringLiteral("加密")}});
        QCOMPARE(c->commit(), 0);
        QCOMPARE(c->query(QStringLiteral("select s from t")).rows[0][0].toString(),
                 QStringLiteral("加密"));

        QTemporaryDir local;
        const QString source = local.filePath(QStringLiteral("a.bin"));
        // 600 KiB of one byte value, uploaded and downloaded over the encrypted connection and
        // compared byte for byte.
        const QByteArray content(600 * 1024, 'z');
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        f.close();
        c->upload(source, QStringLiteral("a.zip"));
        c->download(QStringLiteral("a.zip"), local.filePath(QStringLiteral("b.bin")));
        QFile back(local.filePath(QStringLiteral("b.bin")));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), content);
    }

    // A well-formed pin accepts with requireTls false, so the pin alone is enough. The 64 'a'
    // characters are valid hex that is not this certificate's digest. The plain client has
    // neither, and its empty message only asks that it be refused.
    void clientsThatCannotTrustTheServerAreRefused_data()
    {
        QTest::addColumn<bool>("requireTls");
        QTest::addColumn<QString>("pin"); // "right", "right with colons", or a literal pin
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("pinned") << true << "right" << true << "";
        QTest::newRow("pinned, pin only") << false << "right" << true << "";
        QTest::newRow("pin with colons") << true << "right with colons" << true << "";
        QTest::newRow("another certificate's pin")
            << true << QString(64, u'a') << false << "指纹不符";
        QTest::newRow("pin not hex") << true << "xyz" << false << "指纹格式不正确";
        QTest::newRow("self-signed without pin") << true << "" << false << "加密连接";
        QTest::newRow("plain client") << false << "" << false << "";
    }
    void clientsThatCannotTrustTheServerAreRefused()
    {
        QFETCH(bool, requireTls);
        QFETCH(QString, pin);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        TestServer server(TestServer::Backend::Sqlite, tlsSetup());
        ConnectionOptions o = server.options();
        o.requireTls = requireTls;
        o.timeoutMs = 10000;
        // "right" gives the server's digest and "right with colons" that digest in colon form. Any
        // other value is used literally, so the empty string leaves the client with no pin.
        o.pinnedCertificateSha256 = pin == QLatin1String("right") ? server.certificateSha256()
                                    : pin == QLatin1String("right with colons")
                                        ? withColons(server.certificateSha256())
                                        : pin.toLatin1();
        RemoteConnection c;
        try {
            c.open(o);
            // Reaching this line means open() succeeded, so only rows that expect acceptance may
            // pass here.
            QVERIFY2(accepted, "the connection was accepted");
            QVERIFY(c.ping() >= 0);
        } catch (const RemoteError &e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            // Every message contains the empty string, so rows with an empty expected message
            // check only that the connection was refused.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY(!c.isOpen());
        }
    }

    void aPlainConnectionToATlsServerIsClosed()
    {
        TestServer server(TestServer::Backend::Sqlite, tlsSetup());
        RawClient plain(server.port());
        QCborMap hello;
        hello.insert(QStringLiteral("id"), 1);
        hello.insert(QStringLiteral("op"), QStringLiteral("hello"));
        plain.sendFrame(hello);
        // The server must close a connection whose first frame is unencrypted. QTRY_VERIFY retries
        // because the log line may be written after the socket is closed.
        QVERIFY(plain.waitUntilClosed());
        QTRY_VERIFY(
            server.log().contains(QStringLiteral("closing connection from 127.0.0.1: TLS")));
    }

    void aClientThatRequiresTlsRefusesAPlainServer_data()
    {
        QTest::addColumn<bool>("requireTls");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("required") << true << false;
        QTest::newRow("pinned") << false << true;
    }
    void aClientThatRequiresTlsRefusesAPlainServer()
    {
        QFETCH(bool, requireTls);
        QFETCH(bool, pinned);
        TestServer server(TestServer::Backend::Sqlite);
        ConnectionOptions o = server.options();
        o.requireTls = requireTls;
        // 64 'b' characters are well-formed hex. The refusal must therefore come from the server
        // being plain, not from the pin's format.
        o.pinnedCertificateSha256 = pinned ? QByteArray(64, 'b') : QByteArray();
        RemoteConnection c;
        try {
            c.open(o);
            QFAIL("a plain server was accepted");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("加密连接")), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
        // The client gives up before it logs in, so the server never records a refused login and
        // still serves a normal connection afterward.
        QVERIFY(!server.log().contains(QStringLiteral("refused login")));
        QCOMPARE(server.connect()->ping() >= 0, true);
    }

    void aCertificateThatCannotBeReadStopsTheServer()
    {
        TestServer server(TestServer::Backend::Sqlite);
        // The test server is left plain; only its ini file is reused, with certificate and key
        // paths to files that do not exist. The appserver is then started directly on that ini and
        // must fail at startup.
        QSettings ini(server.iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("server/tls_certificate"), QStringLiteral("missing.crt"));
        ini.setValue(QStringLiteral("server/tls_key"), QStringLiteral("missing.key"));
        ini.sync();
        QProcess p;
        p.start(TestServer::appserverPath(), {QStringLiteral("--config"), server.iniPath()});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("TLS: no certificate"));
    }
};

QINTRA_TEST(TestTls)
#include "tst_tls.moc"
