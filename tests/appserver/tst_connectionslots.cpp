#include "connectionslots.h"
#include "testregistry.h"

#include <QSet>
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
    // The client that gives way ends at once, as its session does when told.
    ConnectionSlots::Admission admit(const QString &address, ConnectionSlots::Key *key = nullptr)
    {
        const ConnectionSlots::Key k = connectionKey(next++);
        if (key)
            *key = k;
        const ConnectionSlots::Admission in = connections.admit(k, address);
        if (in.givesWay)
            connections.ended(in.givesWay);
        return in;
    }
};

// Sockets each from an address never seen before, one every `everyMs`, that say hello or
// say nothing: the crowd no record of addresses can tell apart.
struct FreshCrowd {
    SlotsOnAClock &s;
    bool sayHello;
    qint64 everyMs;
    int next = 0;
    // The next socket comes; answers the client whose slot it took, if any.
    ConnectionSlots::Key comes()
    {
        s.now += everyMs;
        ConnectionSlots::Key key = nullptr;
        const ConnectionSlots::Admission in = s.admit(crowdAddress(next++), &key);
        if (in.refusal.isEmpty() && sayHello)
            s.connections.greeted(key);
        return in.givesWay;
    }
};

const QString OperatorAddress = QStringLiteral("192.168.1.5");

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

    // An address's record of clients that left without logging in decides who gives way
    // first, and fades: half a minute later the client waiting longest goes first again.
    void anAddressRecordDecidesWhoGivesWayAndFades()
    {
        SlotsOnAClock s;
        ConnectionSlots::Key portCheck = nullptr, mine = nullptr, again = nullptr;
        s.admit(OperatorAddress, &portCheck);
        s.connections.ended(portCheck);
        for (int i = 0; i < 63; ++i)
            s.admit(crowdAddress(i));
        s.admit(OperatorAddress, &mine);
        s.now += 100;
        QCOMPARE(s.admit(crowdAddress(100)).givesWay, mine);
        s.now += 30 * 60000;
        QVERIFY(s.admit(OperatorAddress, &again).refusal.isEmpty());
        s.now += 100;
        QVERIFY(s.admit(crowdAddress(101)).givesWay != again);
    }

    // The operator's address left connections unfinished and holds more of them, silent,
    // while sockets from fresh addresses come at 300 and 600 a second: every login of the
    // operator, its proof 0.3 s or 1 s after the hello's answer, gets in and keeps its slot
    // to the end. Before, its address's record kept it out while the crowd lasted, each
    // refusal adding to the record.
    void anOperatorGetsInWhateverItsAddressDidBefore_data()
    {
        QTest::addColumn<int>("unfinished");
        QTest::addColumn<qint64>("everyMs");
        QTest::addColumn<qint64>("keysMs");
        for (int unfinished : {1, 10, 100})
            for (qint64 perSecond : {300, 600})
                for (qint64 keysMs : {300, 1000})
                    QTest::addRow("%d unfinished, %lld a second, login %lld ms", unfinished,
                                  perSecond, keysMs)
                        << unfinished << 1000 / perSecond << keysMs;
    }
    void anOperatorGetsInWhateverItsAddressDidBefore()
    {
        QFETCH(int, unfinished);
        QFETCH(qint64, everyMs);
        QFETCH(qint64, keysMs);
        SlotsOnAClock s;
        FreshCrowd crowd{s, false, everyMs};
        ConnectionSlots::Key portCheck = nullptr;
        s.admit(OperatorAddress, &portCheck);
        s.connections.ended(portCheck);
        for (int i = 0; i < unfinished; ++i) {
            s.admit(OperatorAddress);
            crowd.comes();
        }
        for (int i = 0; i < 1000 / everyMs; ++i)
            crowd.comes();
        for (int login = 0; login < 10; ++login) {
            ConnectionSlots::Key client = nullptr;
            const ConnectionSlots::Admission in = s.admit(OperatorAddress, &client);
            QVERIFY2(in.refusal.isEmpty(), qPrintable(in.refusal));
            crowd.comes();
            s.connections.greeted(client);
            for (qint64 waited = 0; waited < keysMs; waited += everyMs)
                QVERIFY(crowd.comes() != client);
            s.connections.proved(client);
            s.connections.loggedIn(client);
            s.connections.ended(client);
            s.admit(OperatorAddress); // one more left unfinished
        }
    }

    // Fifty operators behind one address log in at once, more than the slots one address
    // may hold, while a silent crowd comes at 600 a second: the crowd takes none of their
    // slots, and each one whose slot its own office's newcomer took comes back once with
    // its keys, as the program does, and gets in.
    void manyOperatorsBehindOneAddressAllGetIn()
    {
        constexpr int Operators = 50;
        SlotsOnAClock s;
        FreshCrowd crowd{s, false, 2};
        for (int i = 0; i < 500; ++i)
            crowd.comes();
        QSet<ConnectionSlots::Key> givenWay;
        auto hello = [&s, &givenWay] {
            ConnectionSlots::Key key = nullptr;
            const ConnectionSlots::Admission in = s.admit(OperatorAddress, &key);
            if (!in.refusal.isEmpty())
                return ConnectionSlots::Key{};
            givenWay.insert(in.givesWay);
            s.connections.greeted(key);
            return key;
        };
        QList<ConnectionSlots::Key> operators;
        for (int i = 0; i < Operators; ++i) {
            operators << hello();
            QVERIFY(operators.last());
            QVERIFY(!operators.contains(crowd.comes()));
        }
        int cameBack = 0;
        for (ConnectionSlots::Key key : std::as_const(operators)) {
            if (givenWay.contains(key)) {
                s.connections.ended(key);
                key = hello();
                QVERIFY(key);
                ++cameBack;
            }
            s.connections.proved(key);
            s.connections.loggedIn(key);
        }
        QVERIFY(cameBack >= Operators - 32);
    }

    // However many fresh addresses a silent crowd comes from, at 300 and 1000 sockets a
    // second or in one burst, a client whose hello was answered keeps its slot for its
    // whole login.
    void aSilentCrowdNeverTakesTheSlotOfAClientThatSaidHello_data()
    {
        QTest::addColumn<qint64>("everyMs");
        QTest::newRow("300 a second") << qint64(3);
        QTest::newRow("1000 a second") << qint64(1);
        QTest::newRow("all at once") << qint64(0);
    }
    void aSilentCrowdNeverTakesTheSlotOfAClientThatSaidHello()
    {
        QFETCH(qint64, everyMs);
        SlotsOnAClock s;
        FreshCrowd crowd{s, false, everyMs};
        for (int i = 0; i < 200; ++i)
            crowd.comes();
        ConnectionSlots::Key client = nullptr;
        QVERIFY(s.admit(OperatorAddress, &client).refusal.isEmpty());
        s.connections.greeted(client);
        for (int i = 0; i < 5000; ++i)
            QVERIFY(crowd.comes() != client);
    }

    // A crowd that says hello from fresh addresses takes a slot after another, the slot of
    // a client deriving its keys among them; that client's address keeps a clean record,
    // and the client, back at once on a new connection, says hello and proves its keys
    // before the crowd reaches its new slot.
    void aClientGivenWayAfterItsHelloGetsInAtOnceOnANewConnection_data()
    {
        QTest::addColumn<qint64>("everyMs");
        QTest::newRow("300 a second") << qint64(3);
        QTest::newRow("600 a second") << qint64(2);
    }
    void aClientGivenWayAfterItsHelloGetsInAtOnceOnANewConnection()
    {
        QFETCH(qint64, everyMs);
        SlotsOnAClock s;
        FreshCrowd crowd{s, true, everyMs};
        for (int i = 0; i < 200; ++i)
            crowd.comes();
        ConnectionSlots::Key first = nullptr;
        QVERIFY(s.admit(OperatorAddress, &first).refusal.isEmpty());
        s.connections.greeted(first);
        int comers = 0;
        while (crowd.comes() != first)
            QVERIFY(++comers < 1000);
        s.connections.ended(first);
        // The new connection's hello and proof, a round trip each, take a few milliseconds;
        // it keeps its slot far longer than that.
        ConnectionSlots::Key again = nullptr;
        const ConnectionSlots::Admission in = s.admit(OperatorAddress, &again);
        QVERIFY2(in.refusal.isEmpty(), qPrintable(in.refusal));
        for (int i = 0; i < 5; ++i)
            QVERIFY(crowd.comes() != again);
        s.connections.greeted(again);
        for (int i = 0; i < 20; ++i)
            QVERIFY(crowd.comes() != again);
        s.connections.proved(again);
        s.connections.loggedIn(again);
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
