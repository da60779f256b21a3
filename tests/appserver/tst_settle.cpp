#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>

// A client that lost its session names it from a new connection: the server ends the lost
// session and answers how its last transaction ended, whatever that session was doing; a
// session the server does not know, or another company's, is neither ended nor told of.

namespace
{

const QString Other = QStringLiteral("other");

// What the lost session did before its client went silent.
enum class LastWork { OpenTransaction, Committed, RolledBack };

QString fateOf(RawClient &client, const QByteArray &session)
{
    QCborMap body;
    body.insert(wire::SessionField, session);
    const std::optional<QCborMap> answer = client.request(wire::op::Settle, body);
    return answer ? answer->value(wire::settle::Fate).toString() : QStringLiteral("no answer");
}

qint64 customers(RawClient &client)
{
    const std::optional<QCborMap> answer =
        client.request(wire::op::Exec, statementBody(QStringLiteral("update khda set khdm=khdm")));
    return answer ? answer->value(QStringLiteral("affected")).toInteger() : -1;
}

} // namespace

Q_DECLARE_METATYPE(LastWork)

class TestSettle : public QObject
{
    Q_OBJECT

private slots:
    void endsTheLostSession_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<LastWork>("work");
        QTest::addColumn<QString>("fate");
        QTest::addColumn<qint64>("stored");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::addRow("%s open transaction", qPrintable(name))
                << b << LastWork::OpenTransaction << QString(wire::settle::RolledBack) << 0LL;
            QTest::addRow("%s committed", qPrintable(name))
                << b << LastWork::Committed << QString(wire::settle::Committed) << 1LL;
            QTest::addRow("%s rolled back", qPrintable(name))
                << b << LastWork::RolledBack << QString(wire::settle::RolledBack) << 0LL;
        }
    }

    void endsTheLostSession()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(LastWork, work);
        QFETCH(QString, fate);
        QFETCH(qint64, stored);
        TestServer server(backend, false);
        RawClient lost(server.port());
        QVERIFY(lost.logIn(server.connectionName(), server.secret()));
        QVERIFY(!lost.session().isEmpty());
        QVERIFY(lost.request(wire::op::Begin));
        QVERIFY(lost.request(wire::op::Exec,
                             statementBody(QStringLiteral(
                                 "insert into khda(kh_bh,khdm,khqc) values(1,'A','鼓楼建设')"))));
        if (work == LastWork::Committed)
            QVERIFY(lost.request(wire::op::Commit));
        else if (work == LastWork::RolledBack)
            QVERIFY(lost.request(wire::op::Rollback));
        // The lost client says nothing more, and its connection stays as it was.
        RawClient again(server.port());
        QVERIFY(again.logIn(server.connectionName(), server.secret()));
        QCOMPARE(fateOf(again, lost.session()), fate);
        QVERIFY(lost.waitUntilClosed());
        QCOMPARE(customers(again), stored);
        // Once over, the session stays known for the client's later questions.
        QCOMPARE(fateOf(again, lost.session()), fate);
    }

    void strangersAreNotTold_data() { addBackendRows(); }

    void strangersAreNotTold()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, false);
        server.addCompany(Other);
        RawClient owner(server.port());
        QVERIFY(owner.logIn(server.connectionName(), server.secret()));
        QVERIFY(owner.request(wire::op::Begin));
        RawClient stranger(server.port());
        QVERIFY(stranger.logIn(Other, server.options(Other).secret));
        QCOMPARE(fateOf(stranger, owner.session()), QString(wire::settle::Unknown));
        QCOMPARE(fateOf(stranger, QByteArray(16, 'x')), QString(wire::settle::Unknown));
        QCOMPARE(fateOf(stranger, stranger.session()), QString(wire::settle::Unknown));
        // The owner's session and its transaction go on.
        const std::optional<QCborMap> answer = owner.request(wire::op::Commit);
        QVERIFY(answer && answer->value(QStringLiteral("ok")).toBool());
    }
};

QINTRA_TEST(TestSettle)
#include "tst_settle.moc"
