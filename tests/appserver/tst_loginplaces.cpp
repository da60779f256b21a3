#include "loginplaces.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// A login's key: never followed, only compared.
LoginPlaces::Key loginKey(int n)
{
    return reinterpret_cast<LoginPlaces::Key>(quintptr(n + 1));
}

QString crowdAddress(int n)
{
    return QStringLiteral("10.%1.%2.%3").arg(n / 62500).arg(n / 250 % 250).arg(n % 250 + 1);
}

const QString OfficeAddress = QStringLiteral("192.168.1.5");

// Places of a server, and the clients that come to them one after the other; a client that
// gives way leaves, as the server lets it go.
struct Door {
    LoginPlaces places;
    int next = 0;
    explicit Door(const LoginPlaces::Settings &settings) : places(settings) {}
    // The newcomer's key, and in `givesWay` the client whose place it took.
    LoginPlaces::Key comes(const QString &address, LoginPlaces::Key *givesWay = nullptr)
    {
        const LoginPlaces::Key key = loginKey(next++);
        const LoginPlaces::Key given = places.admit(key, address);
        if (givesWay)
            *givesWay = given;
        return key;
    }
    // Fresh addresses come until one takes `client`'s place; answers how many came.
    int crowdUntilTaken(LoginPlaces::Key client, int atMost)
    {
        for (int n = 1; n <= atMost; ++n) {
            LoginPlaces::Key given = nullptr;
            comes(crowdAddress(next), &given);
            if (given == client)
                return n;
        }
        return -1;
    }
};

} // namespace

// Who gives way at the door: the places of the clients logging in are thousands, a socket
// each; when they are all taken, or an address holds its share, the one logging in longest.
class TestLoginPlaces : public QObject
{
    Q_OBJECT

private slots:
    void aPlaceLastsUntilEveryPlaceBeforeItIsRefilled_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<int>("earlier"); // clients logging in when the operator comes
        QTest::newRow("every place taken") << 64 << 200;
        QTest::newRow("half the places taken") << 64 << 32;
        QTest::newRow("the usual places, a crowd of thousands") << 4096 << 5000;
    }
    // However many addresses a crowd comes from and whatever it says, an operator keeps its
    // place until as many newcomers as there are places came after it: the places free when
    // it came are taken first, then those of the clients before it. Its address's record,
    // its first moments and its hello decide nothing.
    void aPlaceLastsUntilEveryPlaceBeforeItIsRefilled()
    {
        QFETCH(int, places);
        QFETCH(int, earlier);
        Door door({places, 64});
        for (int i = 0; i < earlier; ++i)
            door.comes(crowdAddress(i));
        const qint64 taken = door.places.taken();
        LoginPlaces::Key given = nullptr;
        const LoginPlaces::Key mine = door.comes(OfficeAddress, &given);
        QCOMPARE(given != nullptr, taken == places);
        QCOMPARE(door.crowdUntilTaken(mine, 2 * places), places);
    }

    // An address holding its share makes room among its own clients, the one logging in
    // longest first: a crowd from one address, or a port check's sockets left silent, never
    // takes another address's place, and its own operator still gets in.
    void anAddressMakesRoomAmongItsOwn()
    {
        constexpr int Share = 8;
        Door door({100, Share});
        const LoginPlaces::Key other = door.comes(crowdAddress(0));
        QList<LoginPlaces::Key> own;
        for (int i = 0; i < 3 * Share; ++i) {
            LoginPlaces::Key given = nullptr;
            own << door.comes(OfficeAddress, &given);
            QVERIFY(given != other);
            if (i >= Share)
                QCOMPARE(given, own.at(i - Share));
        }
        QCOMPARE(door.places.taken(), Share + 1);
    }

    // Fifty operators behind one address log in at once while a silent crowd comes at 600 a
    // second and stays its three seconds: each keeps its place for its whole login.
    void fiftyOperatorsBehindOneAddressKeepTheirPlaces()
    {
        Door door({4096, 64});
        QList<LoginPlaces::Key> crowd;
        for (int i = 0; i < 1800; ++i)
            crowd << door.comes(crowdAddress(i));
        QList<LoginPlaces::Key> operators;
        for (int i = 0; i < 50; ++i)
            operators << door.comes(OfficeAddress);
        // A second of derivation, 600 more sockets, and the crowd's first 600 time out.
        for (int i = 0; i < 600; ++i) {
            LoginPlaces::Key given = nullptr;
            door.comes(crowdAddress(1800 + i), &given);
            QVERIFY(!operators.contains(given));
            door.places.leave(crowd.at(i));
        }
        for (LoginPlaces::Key key : std::as_const(operators))
            door.places.leave(key);
        QCOMPARE(door.places.taken(), 1800);
    }

    // A client that logged in or left frees its place, and leaving twice frees one.
    void aClientLeavingFreesItsPlace()
    {
        Door door({2, 2});
        const LoginPlaces::Key first = door.comes(OfficeAddress);
        const LoginPlaces::Key second = door.comes(OfficeAddress);
        door.places.leave(first);
        door.places.leave(first);
        QCOMPARE(door.places.taken(), 1);
        LoginPlaces::Key given = nullptr;
        door.comes(crowdAddress(0), &given);
        QCOMPARE(given, LoginPlaces::Key{});
        door.comes(crowdAddress(1), &given);
        QCOMPARE(given, second);
    }
};

QINTRA_TEST(TestLoginPlaces)
#include "tst_loginplaces.moc"
