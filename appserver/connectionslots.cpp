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

ConnectionSlots::Rank ConnectionSlots::rankOf(const QString &address, qint64 now) const
{
    return {unfinished(address, now), m_loggingInByAddress.value(address)};
}

// Which clients logging in give way first: those that have said nothing for a while, then
// those that have just come while they make up most of the slots (a crowd of silent
// sockets, coming faster than they grow old), then those whose hello was answered, then
// the few that have just come, who have had no time to say hello yet (a client back with
// its keys derived needs no more than that and its proof).
int ConnectionSlots::turnOf(const Slot &slot, qint64 now, bool silentCrowd)
{
    if (slot.greeted)
        return Greeted;
    if (now - slot.admittedMs >= JustCameMs)
        return SilentAWhile;
    return silentCrowd ? 2 : 0;
}

// Whether silent clients make up most of those logging in (of `address` alone, unless it is
// empty).
bool ConnectionSlots::silentCrowd(const QString &address) const
{
    qsizetype silent = 0, loggingIn = 0;
    for (const Slot &slot : m_slots) {
        if (slot.stage != Stage::LoggingIn || (!address.isEmpty() && slot.address != address))
            continue;
        ++loggingIn;
        silent += slot.greeted ? 0 : 1;
    }
    return 2 * silent > loggingIn;
}

// The client logging in that gives way first (of `address` alone, unless it is empty): by its
// turn, then of the address with the worst record, then holding the most slots, the one
// waiting longest.
ConnectionSlots::Key ConnectionSlots::firstToGiveWay(qint64 now, const QString &address,
                                                     Place *place) const
{
    const bool crowd = silentCrowd(address);
    Key first = {};
    qint64 since = 0;
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (it->stage != Stage::LoggingIn || (!address.isEmpty() && it->address != address))
            continue;
        const Place p{turnOf(*it, now, crowd), rankOf(it->address, now)};
        if (!first || std::tie(p, since) > std::tie(*place, it->admittedMs)) {
            first = it.key();
            *place = p;
            since = it->admittedMs;
        }
    }
    return first;
}

// A newcomer takes the slot of the client that gives way first unless that one stands before
// it. One that has said nothing for a while never does: whatever the newcomer's address did
// before, it gets in. Else the records and the slots held decide, so that a crowd from a few
// addresses cannot wear away the slots of clients that are saying hello or deriving their
// keys. An address holding its share makes room among its own clients, those that said
// hello (they come back at once with their keys) and those silent a while; while all of its
// clients have just come, its newcomer waits. A refusal, which holds nothing, adds nothing to a
// record.
ConnectionSlots::Admission ConnectionSlots::admit(Key key, const QString &address)
{
    const qint64 now = m_clock();
    Admission admission;
    if (m_loggedIn >= m_settings.maxConnections) {
        admission.refusal =
            QStringLiteral("limit of %1 connections reached").arg(m_settings.maxConnections);
        return admission;
    }
    const int held = m_loggingInByAddress.value(address);
    const bool addressFull = held >= m_settings.maxPreloginPerAddress;
    if (addressFull || m_loggingIn >= m_preloginSlots ||
        m_loggingIn + m_loggedIn >= m_settings.maxConnections) {
        Place giving{};
        const Key first = firstToGiveWay(now, addressFull ? address : QString(), &giving);
        const bool ownSlot = first && m_slots.value(first).address == address;
        const Rank newcomer{unfinished(address, now), held + (ownSlot ? 0 : 1)};
        const bool yields = giving.turn == SilentAWhile ||
                            (addressFull ? giving.turn == Greeted : !(giving.rank < newcomer));
        if (!first || !yields) {
            admission.refusal = addressFull
                                    ? QStringLiteral("%1 clients of %2 are logging in")
                                          .arg(m_settings.maxPreloginPerAddress)
                                          .arg(address)
                                    : QStringLiteral("%1 clients are logging in").arg(m_loggingIn);
            return admission;
        }
        leaveLoggingIn(m_slots[first], Stage::GivenWay);
        admission.givesWay = first;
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
    // One given way counts once it is over: a hello it had already sent is answered first.
    if (it->stage == Stage::LoggingIn || (it->stage == Stage::GivenWay && !it->greeted))
        markUnfinished(it->address, m_clock());
    if (it->stage == Stage::LoggingIn) {
        leaveLoggingIn(*it, Stage::GivenWay);
    } else if (it->stage == Stage::LoggedIn) {
        --m_loggedIn;
    }
    m_slots.erase(it);
}
