/*
 * Checks the pure parts of the updater's HTTP client one table at a time: splitting an update URL
 * into host and path, the exact bytes of its GET and HEAD requests, the reading of one reply
 * header line into a ReplyHead, the status code of a status line, and ReadUntil on a real loopback
 * socket. The helpers come in through the UpdateHttp namespace and need no running server, apart
 * from the readUntil rows, which make their own pair of connected sockets.
 */
#include "testregistry.h"
#include "updatehttp.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace UpdateHttp;

class TestUpdateHttp : public QObject
{
    Q_OBJECT

private slots:
    void urlParts_data();
    void urlParts();
    void requests_data();
    void requests();
    void headerLine_data();
    void headerLine();
    void status_data();
    void status();
    void readUntil_data();
    void readUntil();
};

void TestUpdateHttp::urlParts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "http://10.1.2.3/print-net.dat"
                           << "10.1.2.3"
                           << "print-net.dat";
    QTest::newRow("upper-case scheme") << "HTTP://10.1.2.3/print-net.dat"
                                       << "10.1.2.3"
                                       << "print-net.dat";
    QTest::newRow("mixed-case scheme") << "hTtP://h/a"
                                       << "h"
                                       << "a";
    QTest::newRow("blanks") << "  http://h/a/b.dat \t"
                            << "h"
                            << "a/b.dat";
    // With no slash the whole remainder serves as both host and path.
    QTest::newRow("no slash") << "http://h"
                              << "h"
                              << "h";
    QTest::newRow("no scheme") << "h/print-net.dat"
                               << "h"
                               << "print-net.dat";
    QTest::newRow("other scheme kept") << "https://h/a"
                                       << "https:"
                                       << "/h/a";
}

void TestUpdateHttp::urlParts()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QCOMPARE(UrlHost(url), host);
    QCOMPARE(UrlPath(url), path);
}

// The GET bytes are fixed field for field, in this order: request line, Accept, User-Agent, RANGE,
// Host, and a blank line.
void TestUpdateHttp::requests_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("get");
    const QByteArray agent =
        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n";
    const QByteArray accept =
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
    QTest::newRow("fresh") << qint64(0)
                           << "GET /print-net.dat HTTP/1.1\r\n" + accept + agent +
                                  "RANGE: bytes=0-\r\nHost: 10.1.2.3\r\n\r\n";
    QTest::newRow("resumed") << qint64(1000)
                             << "GET /print-net.dat HTTP/1.1\r\n" + accept + agent +
                                    "RANGE: bytes=1000-\r\nHost: 10.1.2.3\r\n\r\n";
    // An offset of 5000000000 must come out in full, so the offset is written from the 64-bit
    // value.
    QTest::newRow("beyond 4 GiB") << qint64(5000000000)
                                  << "GET /print-net.dat HTTP/1.1\r\n" + accept + agent +
                                         "RANGE: bytes=5000000000-\r\nHost: 10.1.2.3\r\n\r\n";
}

void TestUpdateHttp::requests()
{
    QFETCH(qint64, offset);
    QFETCH(QByteArray, get);
    QCOMPARE(getRequest("print-net.dat", "10.1.2.3", offset), get);
    // The HEAD request carries no Range or Accept line but does carry two no-cache lines; it takes
    // no offset, so it is the same for every row.
    QCOMPARE(headRequest("print-net.dat", "10.1.2.3"),
             QByteArray("HEAD /print-net.dat HTTP/1.1\r\nPragma: no-cache\r\n"
                        "Cache-Control: no-cache\r\n"
                        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; "
                        ".NET CLR 1.0.3705)\r\nHost: 10.1.2.3\r\n\r\n"));
}

// Each row gives what readHeaderLine returns and what it leaves in a fresh ReplyHead:
// contentLength stays 0 and contentRange false unless their header is understood.
void TestUpdateHttp::headerLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("range");
    QTest::addColumn<qint64>("rangeStart"); // -1: none understood
    QTest::newRow("length") << QByteArray("Content-Length: 1234\r\n") << true << qint64(1234)
                            << false << qint64(-1);
    QTest::newRow("length in lower case")
        << QByteArray("content-length: 99\r\n") << true << qint64(99) << false << qint64(-1);
    QTest::newRow("length in upper case, blanks around")
        << QByteArray("CONTENT-LENGTH:  77 \r\n") << true << qint64(77) << false << qint64(-1);
    // Without the blank after the colon the line still counts as readable, but the length is left
    // at 0.
    QTest::newRow("length without the blank")
        << QByteArray("Content-Length:1234\r\n") << true << qint64(0) << false << qint64(-1);
    QTest::newRow("length not a number")
        << QByteArray("Content-Length: 12a\r\n") << false << qint64(0) << false << qint64(-1);
    // A value that is not a plain non-negative number makes the line unreadable; "12a" and "-5"
    // both give false.
    QTest::newRow("negative length")
        << QByteArray("Content-Length: -5\r\n") << false << qint64(0) << false << qint64(-1);
    // Only the exact header name matches; a longer name ending in it is ignored.
    QTest::newRow("other header") << QByteArray("X-Content-Length: 5\r\n") << true << qint64(0)
                                  << false << qint64(-1);
    QTest::newRow("range") << QByteArray("Content-Range: bytes 1000-19999/20000\r\n") << true
                           << qint64(0) << true << qint64(1000);
    QTest::newRow("range without blank, lower case")
        << QByteArray("content-range:bytes 0-1/2\r\n") << true << qint64(0) << true << qint64(0);
    // Any Content-Range sets the flag, but a start is read only from "bytes" ranges, so here
    // rangeStart stays empty.
    QTest::newRow("range of other units")
        << QByteArray("Content-Range: items 1-2/3\r\n") << true << qint64(0) << true << qint64(-1);
}

void TestUpdateHttp::headerLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, readable);
    QFETCH(qint64, length);
    QFETCH(bool, range);
    QFETCH(qint64, rangeStart);
    // Default-constructed, so every row starts from the zero and empty values the table lists.
    ReplyHead head;
    QCOMPARE(readHeaderLine(line, head), readable);
    QCOMPARE(head.contentLength, length);
    QCOMPARE(head.contentRange, range);
    QCOMPARE(head.rangeStart.value_or(-1), rangeStart);
}

void TestUpdateHttp::status_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("status");
    QTest::newRow("partial") << QByteArray("HTTP/1.1 206 Partial Content\r\n") << 206;
    QTest::newRow("no reason") << QByteArray("HTTP/1.0 200\r\n") << 200;
    // Lines that are not status lines give 0 rather than failing.
    QTest::newRow("not a status line") << QByteArray("Content-Length: 5\r\n") << 0;
    QTest::newRow("empty") << QByteArray("\r\n") << 0;
}

void TestUpdateHttp::status()
{
    QFETCH(QByteArray, line);
    QFETCH(int, status);
    QCOMPARE(statusCode(line), status);
}

// ReadUntil must return everything up to and including the terminator and leave the rest unread in
// the socket; a close or a silence before the terminator gives an empty result.
void TestUpdateHttp::readUntil_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("rest");
    QTest::newRow("line, then the body") << QByteArray("HTTP/1.1 200 OK\r\nBODY") << false
                                         << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("BODY");
    // The first "\r\n" ends the read even when it makes up the whole line.
    QTest::newRow("empty line") << QByteArray("\r\n\r\nX") << true << QByteArray("\r\n")
                                << QByteArray("\r\nX");
    QTest::newRow("closed before the end")
        << QByteArray("HTTP/1.1 2") << true << QByteArray() << QByteArray();
    QTest::newRow("silent before the end")
        << QByteArray("HTTP/1.1 2") << false << QByteArray() << QByteArray();
    // A lone carriage return is not the terminator; reading goes on to the "\r\n".
    QTest::newRow("lone carriage return")
        << QByteArray("a\rb\r\nc") << false << QByteArray("a\rb\r\n") << QByteArray("c");
}

void TestUpdateHttp::readUntil()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, closed);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, rest);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    // The client connects before the server is asked for the pending connection, so the peer
    // exists to write from.
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(5000));
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket *peer = server.nextPendingConnection();
    peer->write(sent);
    QVERIFY(peer->waitForBytesWritten(5000));
    // Closing after the write is what tells the "closed" rows apart from the "silent" ones with
    // the same bytes.
    if (closed)
        peer->disconnectFromHost();

    QCOMPARE(ReadUntil(client, 200, "\r\n"), line);
    // Nothing after the terminator was taken from the socket.
    QByteArray left = client.readAll();
    // The rest may arrive in several pieces, so reading goes on until the expected length is
    // reached or a wait of one second passes with nothing new.
    while (left.size() < rest.size() && client.waitForReadyRead(1000))
        left += client.readAll();
    QCOMPARE(left, rest);
}

QINTRA_TEST(TestUpdateHttp)
#include "tst_updatehttp.moc"
