#pragma once

#include "wireformat.h"

#include <QCborMap>
#include <QHostAddress>
#include <QTcpSocket>
#include <optional>

// A client that writes whatever bytes and frames a test chooses, to see what
// the server does with them. Every wait is bounded.
class RawClient
{
public:
    // `from`: the loopback address to connect from, to stand for another machine.
    explicit RawClient(quint16 port, const QHostAddress &from = {});

    void sendBytes(const QByteArray &bytes);
    void sendFrame(const QCborMap &message);
    // Sends `chunk` over and over, up to `total` bytes, for as long as the server takes
    // them: stops once nothing more went out for `stallMs`. Answers what the system
    // took of it (what waits in this client's own buffer is not counted).
    qint64 sendWhileTaken(const QByteArray &chunk, qint64 total, int stallMs);
    std::optional<QCborMap> readFrame(int timeoutMs = 30000);
    // Sends a request with the next id; its answer is left to be read.
    void sendRequest(const QString &op, QCborMap body = {});
    // Sends a request with the next id and reads its answer.
    std::optional<QCborMap> request(const QString &op, QCborMap body = {});
    // hello, then login with the proof for `secret`; the login answer is kept. The proof
    // goes `keysMs` after the hello's answer, as from a machine that takes that long to
    // derive the keys.
    std::optional<QCborMap> hello(const QString &connectionName);
    bool logIn(const QString &connectionName, const QString &secret, int keysMs = 0);
    QByteArray lastProof() const { return m_proof; }
    // The session the login answer named; empty before a login or from an older server.
    QByteArray session() const { return m_session; }
    // Leaves the answers in the network's buffers, as a client that never reads.
    void stopReading() { m_socket.setReadBufferSize(1); }
    // True once the server has closed the connection; answers are read and dropped.
    bool waitUntilClosed(int timeoutMs = 30000);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    QTcpSocket m_socket;
    wire::FrameReader m_reader;
    qint64 m_nextId = 1;
    QByteArray m_clientNonce;
    QByteArray m_proof;
    QByteArray m_session;
};

// A frame around any bytes: the 4-byte length, then the bytes.
QByteArray framed(const QByteArray &body);

// A hello to `connectionName` with a fresh nonce, framed, as a socket that never goes on
// to prove anything sends it.
QByteArray helloFrame(const QString &connectionName);

// The body of a query or exec request.
QCborMap statementBody(const QString &sql);
