#include "operatorwait.h"
#include "remoteconnection.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>
#include <thread>

// What the check before every wait on the operator counts as a transaction of the program: one
// open on a watched connection of the thread that would wait, and nothing else.
class TestOperatorWait : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheWatchedConnectionsOfThisThreadCount()
    {
        TestServer server;
        const auto program = server.connect();
        const auto another = server.connect();
        operatorwait::watch(*program);
        QVERIFY(!operatorwait::insideTransaction());

        // A test's third connection holding a row is no transaction of the program.
        another->begin();
        QVERIFY(!operatorwait::insideTransaction());
        another->rollback();

        program->begin();
        QVERIFY(operatorwait::insideTransaction());
        bool otherThreadInside = true;
        std::thread([&] { otherThreadInside = operatorwait::insideTransaction(); }).join();
        QVERIFY(!otherThreadInside);
        program->rollback();
        QVERIFY(!operatorwait::insideTransaction());

        program->begin();
        operatorwait::unwatch(*program);
        QVERIFY(!operatorwait::insideTransaction());
        program->rollback();
    }
};

QINTRA_TEST(TestOperatorWait)
#include "tst_operatorwait.moc"
