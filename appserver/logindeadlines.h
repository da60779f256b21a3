#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <map>

class PendingLogin;

// The times the clients logging in wait for (their time limits, the throttle's turns and
// delays), on one timer of the server's thread: thousands of them cost a map entry each,
// not a timer of the event loop each.
class LoginDeadlines : public QObject
{
    Q_OBJECT
public:
    explicit LoginDeadlines(QObject *parent = nullptr);

    qint64 now() const { return m_clock.elapsed(); } // monotonic milliseconds
    // The login's next deadline, in place of the one it had; it hears of it through
    // PendingLogin::deadlinePassed.
    void schedule(PendingLogin *login, qint64 atMs);
    void cancel(PendingLogin *login);

private:
    void passDeadlines();
    void arm();

    QElapsedTimer m_clock;
    QTimer m_timer;
    std::multimap<qint64, PendingLogin *> m_due;
    std::map<PendingLogin *, std::multimap<qint64, PendingLogin *>::iterator> m_of;
};
