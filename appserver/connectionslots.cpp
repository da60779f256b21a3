#include "connectionslots.h"

#include <algorithm>
#include <tuple>

namespace
{

constexpr qint64 RecordHalfLifeMs = 60000;
// Beyond this many addresses with a record, those not seen for a half-life are
// forgotten, and all of them if that is not enough: memory stays bounded whatever
// number of addresses a crowd comes from.
constexpr qsizetype MaxRecords = 65536;

} // namespace

ConnectionSlots::ConnectionSlots(const Settings &settings, Clock clock)
    : m_settings(settings),
      m_preloginSlots(
          std::min(settings.maxPrelogin, std::max<qint64>(1, settings.maxConnections / 2))),
      m_clock(std::move(clock))
{
}

qint64 ConnectionSlots::unfinished(const QString &address, qint64 now) const
{
    const auto it = m_records.constFind(address);
    if (it == m_records.cend())
        return 0;
    const qint64 halvings = (now - it->atMs) / RecordHalfLifeMs;
    return halvings >= 62 ? 0 : it->unfinished >> halvings;
}

void ConnectionSlots::markUnfinished(const QString &address, qint64 now)
{
    const qint64 before = unfinished(address, now);
    if (m_records.size() >= MaxRecords && !m_records.contains(address)) {
        m_records.removeIf([now](const auto &it) { return now - it->atMs > RecordHalfLifeMs; });
        if (m_records.size() >= MaxRecords)
            m_records.clear();
    }
    m_records.insert(address, {std::min<qint64>(before + 1, 1LL << 40), now});
}

ConnectionSlots::Rank ConnectionSlots::rankOf(const QString &address, qint64 now,
                                              int heldMore) const
{
    return {unfinished(address, now), m_loggingInByAddress.value(address) + heldMore};
}

// Which clients logging in give way first: those that have said nothing for a while, then
// those that have just come while they make up most of the slots (a crowd of silent
// sockets, coming faster than they grow old), then those whose hello was answered, then
// the few that have just come, who have had no time to say hello yet (a client back with
// its keys derived needs no more than that and its proof).
int ConnectionSlots::turnOf(const Slot &slot, qint64 now, bool silentCrowd)
{
    if (slot.greeted)
        return 1;
    if (now - slot.admittedMs >= JustCameMs)
        return 3;
    return silentCrowd ? 2 : 0;
}

// The client logging in that gives way first: by its turn, then of the address with the worst
// record, then holding the most slots, the one waiting longest.
ConnectionSlots::Key ConnectionSlots::firstToGiveWay(qint64 now, Rank *rank) const
{
    const auto silent = std::count_if(m_slots.cbegin(), m_slots.cend(), [](const Slot &slot) {
        return slot.stage == Stage::LoggingIn && !slot.greeted;
    });
    const bool silentCrowd = 2 * silent > m_loggingIn;
    Key first = {};
    int turn = 0;
    qint64 since = 0;
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (it->stage != Stage::LoggingIn)
            continue;
        const Rank r = rankOf(it->address, now, 0);
        const int t = turnOf(*it, now, silentCrowd);
        if (!first || std::tie(t, r, since) > std::tie(turn, *rank, it->admittedMs)) {
            first = it.key();
            turn = t;
            *rank = r;
            since = it->admittedMs;
        }
    }
    return first;
}

ConnectionSlots::Admission ConnectionSlots::admit(Key key, const QString &address)
{
    const qint64 now = m_clock();
    Admission admission;
    if (m_loggingInByAddress.value(address) >= m_settings.maxPreloginPerAddress) {
        markUnfinished(address, now);
        admission.refusal = QStringLiteral("%1 clients of %2 are logging in")
                                .arg(m_settings.maxPreloginPerAddress)
                                .arg(address);
        return admission;
    }
    if (m_loggedIn >= m_settings.maxConnections) {
        admission.refusal =
            QStringLiteral("limit of %1 connections reached").arg(m_settings.maxConnections);
        return admission;
    }
    if (m_loggingIn >= m_preloginSlots || m_loggingIn + m_loggedIn >= m_settings.maxConnections) {
        Rank rank{};
        const Key giving = firstToGiveWay(now, &rank);
        // A newcomer takes the slot only from a client no better placed than itself.
        if (!giving || rank < rankOf(address, now, 1)) {
            markUnfinished(address, now);
            admission.refusal = QStringLiteral("%1 clients are logging in").arg(m_loggingIn);
            return admission;
        }
        Slot &slot = m_slots[giving];
        if (!slot.greeted)
            markUnfinished(slot.address, now);
        leaveLoggingIn(slot, Stage::GivenWay);
        admission.givesWay = giving;
    }
    m_slots.insert(key, {address, Stage::LoggingIn, now});
    ++m_loggingIn;
    ++m_loggingInByAddress[address];
    return admission;
}

void ConnectionSlots::leaveLoggingIn(Slot &slot, Stage to)
{
    slot.stage = to;
    --m_loggingIn;
    if (--m_loggingInByAddress[slot.address] <= 0)
        m_loggingInByAddress.remove(slot.address);
}

void ConnectionSlots::greeted(Key key)
{
    const auto it = m_slots.find(key);
    if (it != m_slots.end())
        it->greeted = true;
}

void ConnectionSlots::proved(Key key)
{
    auto it = m_slots.find(key);
    if (it == m_slots.end())
        return;
    if (it->stage == Stage::LoggingIn)
        leaveLoggingIn(*it, Stage::Proved);
    m_records.remove(it->address);
}

void ConnectionSlots::loggedIn(Key key)
{
    auto it = m_slots.find(key);
    if (it == m_slots.end() || it->stage == Stage::LoggedIn)
        return;
    // One told to give way may have logged in just before it heard.
    if (it->stage == Stage::LoggingIn)
        leaveLoggingIn(*it, Stage::LoggedIn);
    it->stage = Stage::LoggedIn;
    ++m_loggedIn;
}

void ConnectionSlots::ended(Key key)
{
    auto it = m_slots.find(key);
    if (it == m_slots.end())
        return;
    if (it->stage == Stage::LoggingIn) {
        markUnfinished(it->address, m_clock());
        leaveLoggingIn(*it, Stage::GivenWay);
    } else if (it->stage == Stage::LoggedIn) {
        --m_loggedIn;
    }
    m_slots.erase(it);
}
