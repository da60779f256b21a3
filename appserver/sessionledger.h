#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// How a session's last transaction ended, as far as the server knows it.
// Running: the session's last request was still running when the wait ended.
enum class TransactionFate { Committed, RolledBack, Unknown, Running };

// The logged-in sessions under the tokens their clients were given at login, and how each one's
// last transaction ended. A client whose connection broke while its commit was out names the
// session it lost from a new connection: the lost session is ended (its client has given it up)
// and the answer waits until it is over, so that nothing of it still runs when the client looks.
// Safe to use from every session's thread.
class SessionLedger
{
public:
    // However many sessions a company ends, the ledger keeps its latest this many, so that
    // every login costs the same whatever came before it.
    static constexpr size_t KeptPerCompany = 4096;

    SessionLedger();

    // A session of `company` logged in; `end` asks it to end, from any thread, until it left.
    QByteArray enter(const QString &company, std::function<void()> end);
    // The session is over: `fate` is its last transaction's.
    void left(const QByteArray &token, TransactionFate fate);
    // Ends the session of `company` that `token` names, waits up to `waitMs` for it to be over,
    // and answers its last transaction's fate: Unknown for a session this server does not know
    // (another company's, or one from before a restart), Running for one not over in time (it
    // may be asked again). The wait ends early, answering Unknown, once `giveUp` says so (the
    // asking client left, the server stops).
    TransactionFate settle(const QString &company, const QByteArray &token, int waitMs,
                           const std::function<bool()> &giveUp);

private:
    struct Entry {
        QString company;
        std::function<void()> end; // empty once asked, or once over
        bool over = false;
        TransactionFate fate = TransactionFate::Unknown;
        qint64 overAtMs = 0;
    };
    void forgetOld();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QHash<QByteArray, Entry> m_entries;
    // The sessions over, in the order they ended, per company: the oldest are forgotten
    // first, with no look at the others.
    QHash<QString, std::deque<QByteArray>> m_over;
    QElapsedTimer m_clock;
};
