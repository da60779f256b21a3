/*
 * Drives one TCP connection to the server on loopback, writing length-prefixed CBOR frames and
 * feeding whatever the socket delivers into a frame reader that hands back whole answers. Requests
 * carry ids counting up from 1, and request() takes the next frame read as that request's answer.
 * hello() keeps its nonce for logIn(), which builds the proof from both nonces. Every wait runs
 * against a deadline, so a silent server ends a call instead of hanging it.
 */
#include "rawclient.h"

#include "secretproof.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtEndian>

QByteArray framed(const QByteArray &body)
{
    // The length is the body's size as a big-endian 32-bit number: a 5-byte body is sent as 00 00
    // 00 05 and then its five bytes.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

QByteArray helloFrame(const QString &connectionName)
{
    QCborMap hello;
    // The id is fixed at 1, since a socket sending this goes no further.
    hello.insert(QStringLiteral("id"), 1);
    hello.insert(QStringLiteral("op"), QStringLiteral("hello"));
    hello.insert(QStringLiteral("conn"), connectionName);
    hello.insert(QStringLiteral("nonce"), secretproof::randomBytes(32));
    return wire::encodeFrame(hello);
}

// The reader is given a 1 GiB limit (1024 × 1024 × 1024). Binding comes before connecting so the
// connection leaves from `from`; a null address leaves the choice to the system. Whether the
// connection came up is left to isConnected().
RawClient::RawClient(quint16 port, const QHostAddress &from) : m_reader(1024LL * 1024 * 1024)
{
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    m_socket.waitForConnected(30000);
}

void RawClient::sendBytes(const QByteArray &bytes)
{
    m_socket.write(bytes);
    // Loops until the socket's buffer is empty or a wait fails or times out.
    while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(30000)) {
    }
}

qint64 RawClient::sendWhileTaken(const QByteArray &chunk, qint64 total, int stallMs)
{
    qint64 handed = 0;
    // The stall timer restarts each time some bytes go out, so only a full `stallMs` with nothing
    // written ends the loop.
    QDeadlineTimer stall(stallMs);
    while (isConnected() && !stall.hasExpired()) {
        // A new chunk goes in only once less than one chunk waits, keeping this client's buffer
        // small, so the count shows what the server took.
        if (handed < total && m_socket.bytesToWrite() < chunk.size()) {
            m_socket.write(chunk);
            handed += chunk.size();
        } else if (handed >= total && m_socket.bytesToWrite() == 0) {
            break;
        }
        // At least 1 ms, so the wait is never handed zero or a negative time.
        if (m_socket.waitForBytesWritten(int(std::max<qint64>(1, stall.remainingTime()))))
            stall.setRemainingTime(stallMs);
    }
    // Example: 10 chunks of 64 KiB handed, 40 KiB still waiting when the loop ends, answers 600
    // KiB.
    return handed - m_socket.bytesToWrite();
}

void RawClient::sendFrame(const QCborMap &message)
{
    sendBytes(wire::encodeFrame(message));
}

std::optional<QCborMap> RawClient::readFrame(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Frames already buffered come first, so nothing is waited for while an answer is at hand.
        if (std::optional<QCborMap> frame = m_reader.next())
            return frame;
        if (m_reader.failed())
            return std::nullopt;
        // Waits only when the socket holds nothing unread; a timeout or a closed connection
        // answers nullopt.
        if (m_socket.bytesAvailable() == 0 &&
            !m_socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        m_reader.append(m_socket.readAll());
    }
}

void RawClient::sendRequest(const QString &op, QCborMap body)
{
    body.insert(QStringLiteral("id"), m_nextId++);
    body.insert(QStringLiteral("op"), op);
    sendFrame(body);
}

std::optional<QCborMap> RawClient::request(const QString &op, QCborMap body)
{
    sendRequest(op, std::move(body));
    return readFrame();
}

std::optional<QCborMap> RawClient::hello(const QString &connectionName)
{
    m_clientNonce = secretproof::randomBytes(32);
    QCborMap body;
    body.insert(QStringLiteral("conn"), connectionName);
    body.insert(QStringLiteral("nonce"), m_clientNonce);
    return request(QStringLiteral("hello"), body);
}

bool RawClient::logIn(const QString &connectionName, const QString &secret, int keysMs)
{
    const std::optional<QCborMap> challenge = hello(connectionName);
    if (!challenge)
        return false;
    // The pause falls between the hello's answer and deriving the keys, so the server sees the
    // proof arrive that late.
    QThread::msleep(keysMs);
    const secretproof::ClientKeys keys =
        secretproof::deriveKeys(secret, challenge->value(QStringLiteral("salt")).toByteArray(),
                                quint64(challenge->value(QStringLiteral("ops")).toInteger()),
                                quint64(challenge->value(QStringLiteral("mem")).toInteger()));
    const QByteArray message = secretproof::authMessage(
        connectionName, m_clientNonce, challenge->value(QStringLiteral("nonce")).toByteArray());
    m_proof = secretproof::clientProof(keys, message);
    QCborMap body;
    body.insert(QStringLiteral("proof"), m_proof);
    const std::optional<QCborMap> answer = request(QStringLiteral("login"), body);
    if (answer)
        m_session = answer->value(wire::SessionField).toByteArray();
    return answer && answer->value(QStringLiteral("ok")).toBool();
}

bool RawClient::waitUntilClosed(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // A read buffer of 0 is unlimited in Qt, undoing stopReading() so the data can be drained and
    // the close seen.
    m_socket.setReadBufferSize(0);
    while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        m_socket.readAll();
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

QCborMap statementBody(const QString &sql)
{
    QCborMap body;
    body.insert(QStringLiteral("sql"), sql);
    return body;
}
