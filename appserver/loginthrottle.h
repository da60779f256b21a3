#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>

// Slows down guessing of connection secrets, per client address. The n-th
// failure in a row is answered only after base·2^(n-1) ms (up to a ceiling),
// and the next proof from that address is not checked before then: proofs sent
// at the same time queue behind each other, so parallel connections guess no
// faster than one. A success clears the address; so does a quiet spell of the
// forget time.
class AddressLoginThrottle
{
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    struct Settings {
        qint64 baseDelayMs = 500;
        qint64 maxDelayMs = 10000;
        qint64 forgetAfterMs = 900000;
    };
    struct Turn {
        qint64 waitMs = 0;    // before the proof is checked
        bool admitted = true; // false: the queue is full, refuse without checking
    };

    explicit AddressLoginThrottle(const Settings &settings, Clock clock = {});
    Turn reserve(const QString &address);
    qint64 recordFailure(const QString &address); // how long to hold back the refusal
    void recordSuccess(const QString &address);
    // The key under which an address is counted: IPv6 clients by their /64
    // network, since one host can hold a whole such network.
    static QString addressKey(const QString &address);
    // The key under which logins are slowed down: the address and the connection
    // name, so that guesses at one name from an office's shared address do not
    // hold up the logins of the others there.
    static QString clientKey(const QString &address, const QString &connectionName);

private:
    struct Entry {
        int failures = 0;
        qint64 nextCheckAt = 0;
        qint64 lastFailureAt = 0;
    };
    qint64 delayAfter(int failures) const;
    Entry &entry(const QString &key, qint64 now);
    void trim(qint64 now);

    Settings m_settings;
    Clock m_clock;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};
