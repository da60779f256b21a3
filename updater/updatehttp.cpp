/*
 * Builds the updater's HTTP requests as raw bytes and reads replies a line at a time from a
 * QTcpSocket. The URL helpers split a configured address into the host for the Host header and the
 * path for the request line. The request builders end every line with CRLF. ReadUntil, statusCode
 * and readHeaderLine together turn a reply's status and header lines into a ReplyHead, leaving the
 * body unread in the socket.
 */
#include "updatehttp.h"

#include <QTcpSocket>

namespace UpdateHttp
{

namespace
{

// This caps one header line at 64 KiB, so a reply that never sends CRLF cannot grow the buffer
// past it.
constexpr qsizetype MaxLine = 64 * 1024;

QString withoutScheme(const QString &url)
{
    const QString text = url.trimmed();
    const QString scheme = QStringLiteral("http://");
    return text.startsWith(scheme, Qt::CaseInsensitive) ? text.mid(scheme.size()) : text;
}

const QByteArray userAgent =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)";

QByteArray request(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    // The extra CRLF after the last header line is the blank line that ends the request header.
    return out + "\r\n";
}

QByteArray requestLine(const char *method, const QString &path)
{
    // UrlPath returns the path without its leading slash, so the slash is put back here:
    // "dir/file" gives "GET /dir/file HTTP/1.1".
    return method + QByteArray(" /") + path.toUtf8() + " HTTP/1.1";
}

QByteArray hostLine(const QString &host)
{
    return "Host: " + host.toUtf8();
}

const QByteArray acceptLine = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

std::optional<qint64> number(const QByteArray &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // trimmed() drops the CRLF that header values still carry. Negative or non-numeric text gives
    // none.
    return ok && n >= 0 ? std::optional(n) : std::nullopt;
}

} // namespace

QString UrlHost(const QString &url)
{
    const QString text = withoutScheme(url);
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? text : text.left(slash);
}

QString UrlPath(const QString &url)
{
    const QString text = withoutScheme(url);
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? text : text.mid(slash + 1);
}

QByteArray headRequest(const QString &path, const QString &host)
{
    return request({requestLine("HEAD", path), "Pragma: no-cache", "Cache-Control: no-cache",
                    userAgent, hostLine(host)});
}

QByteArray getRequest(const QString &path, const QString &host, qint64 resumeOffset)
{
    return request({requestLine("GET", path), acceptLine, userAgent,
                    "RANGE: bytes=" + QByteArray::number(resumeOffset) + "-", hostLine(host)});
}

QByteArray manifestRequest(const QString &path, const QString &host)
{
    // The manifest's path is the file's path plus ".manifest".
    return request({requestLine("GET", path + QStringLiteral(".manifest")), acceptLine, userAgent,
                    hostLine(host)});
}

QByteArray ReadUntil(QTcpSocket &socket, int waitMs, const QByteArray &terminator)
{
    QByteArray buffer;
    while (!buffer.endsWith(terminator)) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(waitMs))
            return {};
        char c;
        // getChar fails once the connection has ended. Checking the size before appending keeps
        // the buffer at MaxLine bytes at most.
        if (!socket.getChar(&c) || buffer.size() >= MaxLine)
            return {};
        buffer.append(c);
    }
    return buffer;
}

bool readHeaderLine(const QByteArray &line, ReplyHead &head)
{
    const QByteArray lower = line.toLower();
    if (lower.startsWith("content-length: ")) {
        // 16 is the length of "content-length: ". The original line is sliced, while the match is
        // made on its lower-case copy.
        const std::optional<qint64> n = number(line.mid(16));
        if (!n)
            return false;
        head.contentLength = *n;
    } else if (lower.startsWith("content-range:")) {
        head.contentRange = true;
        // "bytes FIRST-LAST/TOTAL"
        const QByteArray range = lower.mid(14).trimmed();
        const qsizetype dash = range.indexOf('-');
        // For "bytes 100-199/200" the dash is at index 9 and range.mid(6, 3) is "100", so
        // rangeStart is 100. Anything without the "bytes " prefix or a number before the dash
        // gives none.
        head.rangeStart =
            range.startsWith("bytes ") && dash > 0 ? number(range.mid(6, dash - 6)) : std::nullopt;
    }
    // Any other header line leaves the head unchanged.
    return true;
}

int statusCode(const QByteArray &statusLine)
{
    // For "HTTP/1.1 206 Partial Content\r\n", simplified() drops the CRLF and repeated spaces, so
    // parts[1] is "206". A non-numeric code gives 0.
    const QList<QByteArray> parts = statusLine.simplified().split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/"))
        return 0;
    return number(parts[1]).value_or(0);
}

} // namespace UpdateHttp
