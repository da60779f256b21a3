#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QTcpSocket;

// The little HTTP/1.1 the updater speaks with the update server, over a plain TCP socket.
namespace UpdateHttp
{

// Both trim the URL and drop a leading "http://" in any letter case; the host is the text
// before the first "/", the path the text after it (each the whole text without a "/").
QString UrlHost(const QString &url);
QString UrlPath(const QString &url);

QByteArray headRequest(const QString &path, const QString &host);
QByteArray getRequest(const QString &path, const QString &host, qint64 resumeOffset);
// The request of the signed manifest that lies beside the file.
QByteArray manifestRequest(const QString &path, const QString &host);

// Reads one byte at a time until the buffer ends with `terminator`, so that whatever follows
// stays in the socket. Empty when the connection ended, no byte came within `waitMs`, or the
// line grew beyond any sensible header.
QByteArray ReadUntil(QTcpSocket &socket, int waitMs, const QByteArray &terminator);

// What the updater reads of a reply's header lines.
struct ReplyHead {
    int status = 0;
    qint64 contentLength = 0; // 0 when the reply names none
    bool contentRange = false;
    std::optional<qint64> rangeStart;
};

// A header line's effect on the head read so far; false when a length is not a number.
bool readHeaderLine(const QByteArray &line, ReplyHead &head);
// The status code of a status line, 0 when it is none.
int statusCode(const QByteArray &statusLine);

} // namespace UpdateHttp
