#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <functional>

class PendingLogin;

// The places of the clients logging in, one table for every loop of the door. Such a client
// costs a socket and a few KiB, not a thread, so there are thousands of places, as the
// descriptors allow; each address may hold its share of them. When its address holds its
// share, a newcomer takes the place of that address's client logging in longest; when every
// place is taken, the place of the client logging in longest of all. No one guesses from its
// first moments who is an operator: each client keeps its place for as long as it takes the
// newcomers to fill every place before it (or its address's share), which at any rate the
// places were made for is longer than its own time limit.
class LoginPlaces
{
public:
    using Key = PendingLogin *;
    // Tells a client that its place was taken. It is called while the table is held, so the
    // client, which leaves the table before it is deleted, is still there to be told.
    using LetGo = std::function<void(Key)>;

    struct Settings {
        qint64 places = 4096;
        qint64 perAddress = 64;
    };
    explicit LoginPlaces(const Settings &settings) : m_settings(settings) {}

    // Takes a newcomer from `address` (counted per AddressLoginThrottle::addressKey) as
    // `key`; answers the client logging in whose place it took, if any, having told it
    // through `letGo`.
    Key admit(Key key, const QString &address, const LetGo &letGo = {});
    // The client logged in, gave way, or left: its place is free.
    void leave(Key key);
    qint64 taken() const;
    qint64 places() const { return m_settings.places; }

private:
    Key oldestOf(const QString &address) const;
    void leaveHeld(Key key);

    const Settings m_settings;
    mutable QMutex m_mutex; // the door's loops come from threads of their own
    quint64 m_next = 0;
    QMap<quint64, Key> m_order; // by arrival
    struct Place {
        quint64 arrival;
        QString address;
    };
    QHash<Key, Place> m_places;
    QHash<QString, QMap<quint64, Key>> m_byAddress;
};
