/*
 * Keeps a record of each logged-in session under a random token, and of ended sessions with how
 * their last transaction ended. enter registers a session with a callback that ends it; left marks
 * it over and wakes waiters; settle lets another session of the same company end a lost session
 * and wait for its fate. Ended entries are kept per company in order of ending, and pruned under
 * the one mutex.
 */
#include "sessionledger.h"

#include "secretproof.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr int TokenBytes = 16;
// A client asks about its lost session as soon as it is connected again; what ended long ago
// is asked by nobody.
constexpr qint64 ForgetAfterMs = 3600 * 1000;
} // namespace

SessionLedger::SessionLedger()
{
    m_clock.start();
}

QByteArray SessionLedger::enter(const QString &company, std::function<void()> end)
{
    const QByteArray token = secretproof::randomBytes(TokenBytes);
    const std::lock_guard lock(m_mutex);
    // Pruning runs only here, so ended entries can outlive the hour until the next session enters.
    forgetOld();
    m_entries.insert(token, {company, std::move(end)});
    return token;
}

void SessionLedger::left(const QByteArray &token, TransactionFate fate)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(token);
        if (it == m_entries.end())
            return;
        // With end cleared, a settle that comes after the session left reads its fate at once.
        it->end = nullptr;
        it->over = true;
        it->fate = fate;
        it->overAtMs = m_clock.elapsed();
        std::deque<QByteArray> &over = m_over[it->company];
        over.push_back(token);
        // The deque is in order of ending, so its front is this company's oldest ended entry.
        if (over.size() > KeptPerCompany) {
            m_entries.remove(over.front());
            over.pop_front();
        }
    }
    m_changed.notify_all();
}

TransactionFate SessionLedger::settle(const QString &company, const QByteArray &token, int waitMs,
                                      const std::function<bool()> &giveUp)
{
    constexpr auto Look = std::chrono::milliseconds(100);
    std::unique_lock lock(m_mutex);
    auto known = [&] {
        const auto it = m_entries.constFind(token);
        return it != m_entries.constEnd() && it->company == company;
    };
    if (!known())
        return TransactionFate::Unknown;
    // The callback runs under the mutex and only once; the session's own callback just queues its
    // close.
    if (auto &end = m_entries[token].end) {
        std::exchange(end, nullptr)();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    const auto over = [&] { return !known() || m_entries[token].over; };
    // Waking at least every 100 ms lets giveUp be checked even when no session leaves.
    while (!over()) {
        const auto now = std::chrono::steady_clock::now();
        if (giveUp())
            return TransactionFate::Unknown;
        if (now >= deadline)
            return TransactionFate::Running;
        m_changed.wait_for(lock,
                           std::min<std::chrono::steady_clock::duration>(Look, deadline - now));
    }
    return known() ? m_entries[token].fate : TransactionFate::Unknown;
}

void SessionLedger::forgetOld()
{
    const qint64 now = m_clock.elapsed();
    for (auto company = m_over.begin(); company != m_over.end();) {
        std::deque<QByteArray> &over = company.value();
        while (!over.empty()) {
            const auto oldest = m_entries.constFind(over.front());
            // The first entry still within the hour stops the scan, since the ones behind it ended
            // later.
            if (oldest != m_entries.cend() && now - oldest->overAtMs <= ForgetAfterMs)
                break;
            // A token the cap already removed only leaves its place in the deque.
            if (oldest != m_entries.cend())
                m_entries.erase(oldest);
            over.pop_front();
        }
        company = over.empty() ? m_over.erase(company) : std::next(company);
    }
}
