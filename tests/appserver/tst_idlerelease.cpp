/*
 * With db_release_idle_s set to 1, the server process's open descriptors are counted to see
 * whether any still point at the company's SQLite file. One test sees the count stay at zero after
 * login, rise after the first statements, fall back to zero when idle, and rise again at the next
 * query, with the data intact. The other test, run on each backend, leaves a temporary table or an
 * open transaction on the connection for three seconds and checks that it survives.
 */
#include "testregistry.h"
#include "testserver.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace
{

TestServer::Setup releasingAfterASecond()
{
    return withSettings({{QStringLiteral("db_release_idle_s"), 1}});
}

// How many files of the server process are the company's SQLite database.
int openDatabaseFiles(const TestServer &server)
{
    // The canonical path resolves links, so it compares equal to the real targets the descriptors
    // point at.
    const QString database =
        QFileInfo(QDir(server.folder()).filePath(QStringLiteral("data/test.sqlite")))
            .canonicalFilePath();
    // Each descriptor open on the file counts once, so zero means the database is fully closed.
    return int(TestServer::descriptorTargets(server.processId()).count(database));
}

} // namespace

// An idle session lets go of its database connection and opens it again at
// its next request, unless something still lives on the connection.
class TestIdleRelease : public QObject
{
    Q_OBJECT

private slots:
    void anIdleSessionClosesItsDatabaseAndOpensItAgain()
    {
        TestServer server(TestServer::Backend::Sqlite, releasingAfterASecond());
        auto c = server.connect();
        // Logging in alone opens no database file.
        QCOMPARE(openDatabaseFiles(server), 0); // logged in, nothing asked yet
        c->exec(QStringLiteral("create table kept (k integer primary key)"));
        c->exec(QStringLiteral("insert into kept values (1)"));
        QVERIFY(openDatabaseFiles(server) > 0);
        // This polls for up to thirty seconds for the roughly one-second idle release.
        QTRY_COMPARE_WITH_TIMEOUT(openDatabaseFiles(server), 0, 30000);
        QCOMPARE(c->query(QStringLiteral("select count(*) from kept")).rows[0][0].toInt(), 1);
        QVERIFY(openDatabaseFiles(server) > 0);
    }

    void whatLivesOnTheConnectionKeepsIt_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("transaction"); // else a temporary table
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::addRow("%s: temporary table", qPrintable(name)) << b << false;
            QTest::addRow("%s: open transaction", qPrintable(name)) << b << true;
        }
    }
    void whatLivesOnTheConnectionKeepsIt()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, transaction);
        TestServer server(backend, releasingAfterASecond());
        auto c = server.connect();
        c->exec(QStringLiteral("create table kept (k integer primary key)"));
        if (transaction) {
            c->begin();
            c->exec(QStringLiteral("insert into kept values (1)"));
        } else {
            c->exec(QStringLiteral("create temporary table scratch (k integer)"));
            c->exec(QStringLiteral("insert into scratch values (7)"));
        }
        // Three seconds is three times the one-second release period, so a release would have
        // happened had nothing held the connection.
        QTest::qWait(3000); // three release periods
        if (transaction) {
            QCOMPARE(c->commit(), 0);
            // A fresh connection sees the row only if the first connection's transaction survived
            // until its commit, since closing it would have rolled it back.
            QCOMPARE(server.connect()
                         ->query(QStringLiteral("select count(*) from kept"))
                         .rows[0][0]
                         .toInt(),
                     1);
        } else {
            // A temporary table exists only on its own connection, so reading 7 shows that
            // connection was kept.
            QCOMPARE(c->query(QStringLiteral("select k from scratch")).rows[0][0].toInt(), 7);
        }
    }
};

QINTRA_TEST(TestIdleRelease)
#include "tst_idlerelease.moc"
