#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QThread;

// The server's connections, and who gives way when they are all taken. A client that
// has not logged in yet holds one of the slots kept for logging in; when those are all
// taken (or every connection is), a newcomer takes the slot of a client still logging in,
// and when its address holds its share of them, the slot of one of its own address's.
// Clients that have said nothing for a while give way first, then those that have just
// come while such make up most of the slots, then those whose hello was answered, then
// the few that have just come; within each, addresses whose clients lately left without
// logging in (given way before their hello, timed out, refused at login) give way first,
// then the address holding the most slots, then the client waiting longest. A client that
// has said nothing for a while gives way to any newcomer: whatever its address did before, a
// client that says hello and proves its keys in time logs in. Other clients give way only
// to a newcomer no worse placed by its address's record and slots, and a refusal adds
// nothing to a record. So a crowd of silent sockets, from however many addresses, does not
// take the slot of a client that said hello. A crowd that says hello too may take it while
// the client derives its keys; the client's address keeps a clean record, and from a new
// connection the client proves its keys at once, among those that have just come.
class ConnectionSlots
{
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds
    using Key = QThread *;                 // the connection's session thread

    // A newcomer's first moments, in which it gives way only after those that said hello.
    static constexpr qint64 JustCameMs = 50;

    struct Settings {
        qint64 maxConnections = 1000;
        qint64 maxPrelogin = 64; // at most half of maxConnections (one at least)
        qint64 maxPreloginPerAddress = 32;
    };
    struct Admission {
        QString refusal;   // empty: admitted
        Key givesWay = {}; // the client logging in whose slot the newcomer took
    };

    ConnectionSlots(const Settings &settings, Clock clock);

    // Takes a newcomer from `address` (counted per AddressLoginThrottle::addressKey) as
    // `key`, unless refused; the client that gives way to it is told by the caller.
    Admission admit(Key key, const QString &address);
    // The client's hello was answered.
    void greeted(Key key);
    // The client proved its company's secret: its address's record is clean, and it holds
    // no slot of the clients logging in, whether or not its company has a connection free
    // for it (one that has none ends at once).
    void proved(Key key);
    void loggedIn(Key key);
    void ended(Key key);

private:
    enum class Stage { LoggingIn, Proved, LoggedIn, GivenWay };
    struct Slot {
        QString address;
        Stage stage = Stage::LoggingIn;
        qint64 admittedMs = 0;
        bool greeted = false;
    };
    // Clients of an address that left without logging in, halved every minute.
    struct Record {
        qint64 unfinished = 0;
        qint64 atMs = 0;
    };
    struct Rank {
        qint64 unfinished;
        int held;
        auto operator<=>(const Rank &) const = default;
    };
    // How soon a client gives way: the greater, the sooner.
    static constexpr int Greeted = 1, SilentAWhile = 3;
    struct Place {
        int turn;
        Rank rank;
        auto operator<=>(const Place &) const = default;
    };

    qint64 unfinished(const QString &address, qint64 now) const;
    void markUnfinished(const QString &address, qint64 now);
    Rank rankOf(const QString &address, qint64 now) const;
    static int turnOf(const Slot &slot, qint64 now, bool silentCrowd);
    bool silentCrowd(const QString &address) const;
    Key firstToGiveWay(qint64 now, const QString &address, Place *place) const;
    void leaveLoggingIn(Slot &slot, Stage to);

    Settings m_settings;
    qint64 m_preloginSlots;
    Clock m_clock;
    QHash<Key, Slot> m_slots;
    QHash<QString, int> m_loggingInByAddress;
    QHash<QString, Record> m_records;
    int m_loggingIn = 0;
    int m_loggedIn = 0;
};
