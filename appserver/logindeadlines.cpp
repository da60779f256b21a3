/*
 * Keeps each login's one deadline in a time-ordered multimap, with a per-login iterator index so
 * replacing or cancelling it is a single erase, and one single-shot precise timer armed for the
 * earliest entry on scheduling and after each pass.
 */
#include "logindeadlines.h"

#include "pendinglogin.h"

#include <algorithm>

LoginDeadlines::LoginDeadlines(QObject *parent) : QObject(parent), m_timer(this)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LoginDeadlines::passDeadlines);
}

void LoginDeadlines::schedule(PendingLogin *login, qint64 atMs)
{
    cancel(login);
    m_of.emplace(login, m_due.emplace(atMs, login));
    // The timer is re-armed only when the new entry became the earliest, because a later one does
    // not move the next shot.
    if (m_due.begin()->second == login)
        arm();
}

void LoginDeadlines::cancel(PendingLogin *login)
{
    const auto it = m_of.find(login);
    if (it == m_of.end())
        return;
    m_due.erase(it->second);
    m_of.erase(it);
}

void LoginDeadlines::passDeadlines()
{
    const qint64 at = now();
    while (!m_due.empty() && m_due.begin()->first <= at) {
        PendingLogin *login = m_due.begin()->second;
        cancel(login);
        login->deadlinePassed();
    }
    arm();
}

void LoginDeadlines::arm()
{
    if (m_due.empty()) {
        m_timer.stop();
        return;
    }
    // Clamping to 0 and 2^30 ms keeps the value within int, and a deadline already past fires at
    // once.
    m_timer.start(int(std::clamp<qint64>(m_due.begin()->first - now(), 0, 1 << 30)));
}
