#pragma once

#include "companyshares.h"
#include "loginhandshake.h"
#include "loginthrottle.h"
#include "requestbudget.h"
#include "serverconfig.h"
#include "wireformat.h"

#include <QObject>
#include <QSslConfiguration>
#include <optional>

class LoginDeadlines;
class QTcpSocket;

// A client logging in, read and answered on one of the door's loops: its TLS handshake, its
// hello and its proof, each within its time limit, and the throttle's wait, all on the
// loop's events. It costs a socket and its buffers (some 20 KiB; TLS some 90). Once the client has
// proved its company's secret and its company has a connection free for it, the client is handed
// over to a session of its own.
class PendingLogin : public QObject
{
    Q_OBJECT
public:
    // What the session takes over: the connection, its company (whose share of connections
    // is taken for it) and the login to answer.
    struct Handover {
        QTcpSocket *socket = nullptr; // without a parent, for the session's thread
        QString peer;
        const CompanyConfig *company = nullptr;
        qint64 loginId = 0;
        QByteArray serverSignature;
    };

    PendingLogin(const ServerConfig &config, AddressLoginThrottle &throttle, CompanyShares &shares,
                 LoginDeadlines &deadlines, const std::optional<QSslConfiguration> &tls,
                 QObject *parent);
    ~PendingLogin() override;
    // Takes the connection; false when it is gone already (the descriptor is closed).
    bool open(qintptr socketDescriptor);
    void giveWay(); // a newcomer took its place
    void deadlinePassed();

signals:
    void proved(const PendingLogin::Handover &handover);
    void ended(); // the connection is closed or handed over; the login may be deleted

private:
    enum class State {
        AwaitHello,
        AwaitProof,
        CheckingProof,
        Refusing,
        Closing,
        HandingOver,
        Over
    };

    void onReadyRead();
    qint64 bytesOfFrame();
    void handle(const QCborMap &frame);
    void checkProof();
    void admit();
    void handOver();
    void sendRefusal();
    void send(const QCborMap &message);
    void refuseAndClose(const QString &message, const QString &reason);
    void closeWithReason(const QString &reason);
    void finish();

    const ServerConfig &m_config;
    AddressLoginThrottle &m_throttle;
    CompanyShares &m_shares;
    LoginDeadlines &m_deadlines;
    const std::optional<QSslConfiguration> &m_tls;
    QTcpSocket *m_socket = nullptr;
    QString m_peer;
    QString m_throttleKey;
    State m_state = State::AwaitHello;
    qint64 m_startedMs = 0;
    wire::FrameReader m_reader;
    qint64 m_frameBytes = 0; // of the frame being read, its head included; 0: not known yet
    requestbudget::Share m_requestShare;
    LoginHandshake m_handshake;
    qint64 m_loginId = 0;
    QByteArray m_proof;
    bool m_admitted = true; // by the throttle, to have the proof checked
};
