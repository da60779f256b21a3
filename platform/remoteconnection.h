#pragma once

#include "remoteerror.h"
#include "resultset.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QElapsedTimer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

class QSslSocket;
namespace wire
{
class ResultReader;
}
class QTcpSocket;

struct ConnectionOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8000;
    QString connectionName; // the company's database alias
    QString secret;         // the company's connection secret; never sent
    // TLS is used when required or when a certificate is pinned. Without a pin
    // the server's certificate must be trusted by the system and name the host;
    // with one, only a certificate with that digest is accepted, self-signed or not.
    bool requireTls = false;
    QByteArray pinnedCertificateSha256; // hex SHA-256 of the certificate's DER form
    int timeoutMs = 30000;
    // Plug-in calls (backup, restore, packing) take as long as the database is large:
    // their answer is awaited this long, while the connection is seen to be alive.
    int longCallTimeoutMs = 12 * 3600 * 1000;
    bool usesTls() const { return requireTls || !pinnedCertificateSha256.isEmpty(); }
};

// A request made while the connection waits for the answer to another one (from a timer or
// a window's painting that ran meanwhile): it is refused, and the waiting request goes on.
class ConnectionBusy : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// Progress of a transfer: bytes done and the total (0 while unknown).
using TransferProgress = std::function<void(qint64 done, qint64 total)>;

// The program's one connection to the application server. Every call is a
// synchronous round trip; failures are thrown as RemoteError. While an answer is awaited
// long, the program's events run (serverwait), and the connection refuses every other request
// until the answer is in. A connection that
// went away (a restarted server, an idle session closed) is made again by the
// next request when no transaction is open; a transaction that lost its
// connection fails every request until it is rolled back.
class RemoteConnection
{
public:
    RemoteConnection();
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection &) = delete;
    RemoteConnection &operator=(const RemoteConnection &) = delete;

    void open(const ConnectionOptions &options);
    void close();
    bool isOpen() const;
    const ConnectionOptions &options() const { return m_options; }

    ResultSet query(const QString &sql, const SqlParams &params = {});
    ExecResult exec(const QString &sql, const SqlParams &params = {});
    ProcResult callProc(const QString &name, const SqlParams &params = {});

    // Nested transactions: the server keeps the count and returns it. Commit and
    // rollback do nothing when no transaction is open.
    int begin();
    int commit();
    int rollback();
    int transactionCount() const { return m_transactionCount; }
    bool inTransaction() const { return m_transactionCount > 0; }
    // What a request of a transaction that lost its connection is told: nothing of it was
    // kept. A lost answer to the commit itself is a CommitUnanswered instead.
    static QString transactionLostMessage();
    // What a request whose answer was lost is told: it may have been done or not.
    static QString mayNotBeDoneMessage();
    // What any request (a query, a save, a delete, a login) is told whose answer did not come
    // within the limit while the connection stood (a NoAnswerInTime): it may not be done.
    static QString lateAnswerMessage();
    // What a save is told whose commit went unanswered within the limit and which the server
    // then said it rolled back.
    static QString lateRolledBackMessage();
    // Whether `text` is one of the two that say a request may or may not be done.
    static bool tellsMayNotBeDone(const QString &text)
    {
        return text == mayNotBeDoneMessage() || text == lateAnswerMessage();
    }
    // What the operator is told the program waits for while it asks how a lost commit ended.
    static QString lostCommitWaitText();

    // After a CommitUnanswered: the session whose commit answer was lost, taken from the
    // connection by whoever settles it (empty when there is none).
    QByteArray takeLostSession() { return std::exchange(m_lostSession, {}); }
    // Has the server end `session` and tell, once nothing of it runs any more, how its
    // transaction ended. Running when its commit still ran as the server's wait ended (it may
    // be asked again); Unknown where nobody can say: a server that restarted since, or one too
    // old to know its sessions. Throws RemoteError when the server cannot be reached.
    enum class LostCommit { Committed, RolledBack, Unknown, Running };
    LostCommit settleLostCommit(const QByteArray &session);
    // How long the last request has gone unanswered: since it went out when its answer was lost,
    // 0 once answered. Asking at once how its commit ended holds the rest of the limit only.
    qint64 unansweredForMs() const;

    QVariantMap pluginCall(const QString &plugin, const QVariantMap &params);

    void download(const QString &serverName, const QString &localPath,
                  const TransferProgress &progress = {});
    void upload(const QString &localPath, const QString &serverName,
                const TransferProgress &progress = {});
    void deleteFile(const QString &serverName);

    int ping(); // round trip in milliseconds

    // Has the server make one step of a schema upgrade (wire::upgrade) in a transaction of
    // its own. A step the database would not take is answered, not thrown: `failure` holds
    // the database's reason and the step left nothing behind. Throws RemoteError when the
    // server refuses the request (a change it does not know, an open transaction) or is
    // too old to know it; nothing of the step is done then.
    struct UpgradeAnswer {
        bool applied = false; // false with no failure: nothing to do on this database
        QString failure;
    };
    UpgradeAnswer upgrade(const QCborArray &changes);

private:
    class Channel;
    // `pieces` takes the pieces of a result that come before the answer.
    QCborMap request(const QString &op, QCborMap body, wire::ResultReader *pieces = nullptr);
    QCborMap exchange(const QString &op, QCborMap body, wire::ResultReader *pieces = nullptr);
    void connectChannel();
    void reconnect();
    void authenticate();
    void refuseWhileWaiting() const;

    ConnectionOptions m_options;
    std::unique_ptr<Channel> m_channel;
    bool m_opened = false;
    int m_serverProtocol = 0; // told at each login
    QByteArray m_session;     // the server's name of this login; empty from older servers
    QByteArray m_lostSession; // the session whose commit answer was lost last
    int m_transactionCount = 0;
    bool m_transactionLost = false; // the server rolled back; the count still unwinds
    bool m_waiting = false;         // an answer is awaited
    QElapsedTimer m_unanswered;     // since the request awaiting or lost last went out
    qint64 m_nextId = 1;
};
