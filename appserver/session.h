#pragma once

#include "backend.h"
#include "filetransfer.h"
#include "loginthrottle.h"
#include "secretproof.h"
#include "serverconfig.h"
#include "wireformat.h"

#include <QCborMap>
#include <QObject>
#include <QTimer>
#include <memory>

class QTcpSocket;

// One client connection, living in a thread of its own: it proves the client
// knows the company's secret, then runs its requests one after the other on
// its own database connection. Whatever goes wrong closes this connection only.
class Session : public QObject
{
    Q_OBJECT
public:
    Session(qintptr socketDescriptor, const ServerConfig &config, LoginThrottle &throttle);
    ~Session() override;

public slots:
    void start();

signals:
    void finished();

private:
    enum class State { AwaitHello, AwaitProof, Ready, Closing };

    void onReadyRead();
    void handle(const QCborMap &request);
    void handleHello(qint64 id, const QCborMap &request);
    void handleLogin(qint64 id, const QCborMap &request);
    QCborMap dispatch(const QString &op, const QCborMap &request);
    QCborMap transaction(const QString &op);
    QCborMap download(const QCborMap &request);
    QCborMap upload(const QCborMap &request);
    void reply(qint64 id, QCborMap body);
    void replyError(qint64 id, const QString &message);
    void closeWithReason(const QString &reason);
    void shutdown();

    const ServerConfig &m_config;
    LoginThrottle &m_throttle;
    qintptr m_descriptor;
    QTcpSocket *m_socket = nullptr;
    wire::FrameReader m_reader;
    State m_state = State::AwaitHello;
    QTimer m_loginTimer;
    QTimer m_idleTimer;
    QString m_peer;

    const CompanyConfig *m_company = nullptr;
    std::optional<secretproof::Verifier> m_verifier;
    QByteArray m_authMessage;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<TransferFolder> m_transfer;
    int m_transactionCount = 0;
    bool m_finished = false;
};
