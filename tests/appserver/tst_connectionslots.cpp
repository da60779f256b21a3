#include "connectionslots.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// A connection's key: never followed, only compared.
ConnectionSlots::Key connectionKey(int n)
{
    return reinterpret_cast<ConnectionSlots::Key>(quintptr(n + 1));
}

QString crowdAddress(int n)
{
    return QStringLiteral("10.0.%1.%2").arg(n / 250).arg(n % 250 + 1);
}

// Slots of the usual sizes on a clock the test moves.
struct SlotsOnAClock {
    qint64 now = 0;
    ConnectionSlots connections{{1000, 64, 32}, [this] { return now; }};
    int next = 0;
    ConnectionSlots::Admission admit(const QString &address, ConnectionSlots::Key *key = nullptr)
    {
        const ConnectionSlots::Key k = connectionKey(next++);
        if (key)
            *key = k;
        return connections.admit(k, address);
    }
};

} // namespace

// Who gives way when every slot of the clients logging in is taken.
class TestConnectionSlots : public QObject
{
    Q_OBJECT

private slots:
    // Sockets from three times as many addresses as there are slots, each reconnecting as
    // soon as it is closed: they give way to the operator, and none takes the operator's
    // slot, however long the operator takes.
    void aCrowdNeverTakesAnOperatorsSlot()
    {
        SlotsOnAClock s;
        constexpr int Crowd = 200;
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < Crowd; ++i, s.now += 1)
                s.admit(crowdAddress(i));
        ConnectionSlots::Key operatorKey = nullptr;
        const ConnectionSlots::Admission in = s.admit(QStringLiteral("192.168.1.5"), &operatorKey);
        QVERIFY2(in.refusal.isEmpty(), qPrintable(in.refusal));
        QVERIFY(in.givesWay);
        for (int round = 0; round < 20; ++round)
            for (int i = 0; i < Crowd; ++i, s.now += 1)
                QVERIFY(s.admit(crowdAddress(i)).givesWay != operatorKey);
    }

    // An address's record of unfinished logins fades: a minute later it counts half, and
    // after a while it is clean again.
    void anAddressRecordFades()
    {
        SlotsOnAClock s;
        for (int i = 0; i < 64; ++i)
            QVERIFY(s.admit(crowdAddress(i)).refusal.isEmpty());
        // A second socket of a full address holds more than a newcomer of a fresh one.
        QVERIFY(!s.admit(crowdAddress(0)).refusal.isEmpty());
        QVERIFY(s.admit(QStringLiteral("192.168.1.5")).givesWay); // the slot of address 0
        QVERIFY(!s.admit(crowdAddress(0)).refusal.isEmpty());
        s.now += 30 * 60000;
        QVERIFY2(s.admit(crowdAddress(0)).refusal.isEmpty(), "the old record still counts");
    }

    // Every connection logged in: a newcomer has no client logging in to take from.
    void aFullServerRefuses()
    {
        qint64 now = 0;
        ConnectionSlots full({4, 64, 32}, [&now] { return now; });
        for (int i = 0; i < 4; ++i) {
            QVERIFY(full.admit(connectionKey(i), crowdAddress(i)).refusal.isEmpty());
            full.loggedIn(connectionKey(i));
        }
        QVERIFY(full.admit(connectionKey(4), crowdAddress(4)).refusal.contains(u"4 connections"));
        full.ended(connectionKey(0));
        QVERIFY(full.admit(connectionKey(5), crowdAddress(5)).refusal.isEmpty());
    }
};

QINTRA_TEST(TestConnectionSlots)
#include "tst_connectionslots.moc"
