/*
 * Counts login failures per key in a hash under a mutex, on an injectable monotonic clock. reserve
 * hands out check times spaced by the current delay, recordFailure grows the delay and pushes the
 * next check back, and recordSuccess drops the key. Entries quiet past the forget time reset when
 * next touched and are pruned when the table outgrows its bound.
 */
#include "loginthrottle.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <algorithm>

namespace
{

// Beyond this many addresses the oldest are forgotten: memory stays bounded
// whatever number of addresses a client can send from.
constexpr qsizetype MaxAddresses = 65536;

qint64 steadyMilliseconds()
{
    // A static start point gives every caller's milliseconds one shared origin.
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}

} // namespace

AddressLoginThrottle::AddressLoginThrottle(const Settings &settings, Clock clock)
    : m_settings(settings), m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds))
{
}

QString AddressLoginThrottle::addressKey(const QString &address)
{
    QHostAddress host(address);
    bool isV4 = false;
    host.toIPv4Address(&isV4);
    // IPv4 and unparsable text are keyed as given, while IPv6 is keyed by its first eight bytes in
    // hex, e.g. 2001:db8:1:2::5 becomes 20010db800010002::/64.
    if (host.isNull() || isV4)
        return address;
    const Q_IPV6ADDR bytes = host.toIPv6Address();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.c), 8).toHex()) +
           QStringLiteral("::/64");
}

QString AddressLoginThrottle::clientKey(const QString &address, const QString &connectionName)
{
    return addressKey(address) + u'|' + connectionName.trimmed().toLower();
}

qint64 AddressLoginThrottle::delayAfter(int failures) const
{
    if (failures <= 0)
        return 0;
    // With a 500 ms base, failures 1, 2 and 3 give 500, 1000 and 2000 ms. The shift stops at 20,
    // and from the sixth failure 16000 is capped to the 10000 maximum.
    const qint64 delay = m_settings.baseDelayMs << std::min(failures - 1, 20);
    return std::min(delay, m_settings.maxDelayMs);
}

AddressLoginThrottle::Entry &AddressLoginThrottle::entry(const QString &key, qint64 now)
{
    Entry &e = m_entries[key];
    if (e.failures > 0 && now - e.lastFailureAt > m_settings.forgetAfterMs)
        e = Entry();
    return e;
}

AddressLoginThrottle::Turn AddressLoginThrottle::reserve(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    const QString key = addressKey(address);
    // Unknown keys return early, so a reservation never adds an entry.
    if (!m_entries.contains(key))
        return {};
    Entry &e = entry(key, now);
    if (e.failures == 0)
        return {};
    const qint64 slot = std::max(now, e.nextCheckAt);
    // A queue already more than maxDelayMs deep is refused without moving nextCheckAt.
    if (slot - now > m_settings.maxDelayMs)
        return {m_settings.maxDelayMs, false};
    e.nextCheckAt = slot + delayAfter(e.failures);
    return {slot - now, true};
}

qint64 AddressLoginThrottle::recordFailure(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    Entry &e = entry(addressKey(address), now);
    ++e.failures;
    e.lastFailureAt = now;
    e.nextCheckAt = std::max(e.nextCheckAt, now + delayAfter(e.failures));
    const qint64 delay = delayAfter(e.failures);
    if (m_entries.size() > MaxAddresses)
        trim(now);
    return delay;
}

void AddressLoginThrottle::recordSuccess(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_entries.remove(addressKey(address));
}

void AddressLoginThrottle::trim(qint64 now)
{
    m_entries.removeIf(
        [&](const auto &it) { return now - it.value().lastFailureAt > m_settings.forgetAfterMs; });
    if (m_entries.size() <= MaxAddresses / 2)
        return;
    QList<qint64> times;
    times.reserve(m_entries.size());
    for (const Entry &e : std::as_const(m_entries))
        times << e.lastFailureAt;
    auto middle = times.begin() + times.size() / 2;
    // nth_element finds the median failure time without a full sort, and the entries strictly
    // older than it are removed.
    std::nth_element(times.begin(), middle, times.end());
    const qint64 cut = *middle;
    m_entries.removeIf([cut](const auto &it) { return it.value().lastFailureAt < cut; });
}
