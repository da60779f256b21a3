#include "remoteconnection.h"
#include "testregistry.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// A server lent again gets its company's files put back only once the sessions of the test
// before have let go of them: a file replaced under an open SQLite connection, or its
// journal removed, makes the server answer "disk I/O error" to the next test.
class TestServerPool : public QObject
{
    Q_OBJECT

private slots:
    void descriptorsNameTheFilesAProcessHolds_data()
    {
        QTest::addColumn<QString>("after");  // what happens to the file once opened
        QTest::addColumn<QString>("suffix"); // what the descriptor's target ends with, if held
        QTest::addColumn<bool>("held");
        QTest::newRow("open") << "nothing"
                              << "" << true;
        QTest::newRow("removed while open") << "remove"
                                            << " (deleted)" << true;
        QTest::newRow("closed") << "close"
                                << "" << false;
    }
    void descriptorsNameTheFilesAProcessHolds()
    {
        QFETCH(QString, after);
        QFETCH(QString, suffix);
        QFETCH(bool, held);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).canonicalPath() + QStringLiteral("/test.sqlite");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (after == QLatin1String("remove"))
            QVERIFY(QFile::remove(path));
        else if (after == QLatin1String("close"))
            file.close();
        const QList<QString> targets =
            TestServer::descriptorTargets(QCoreApplication::applicationPid());
        QCOMPARE(targets.contains(path + suffix), held);
    }

    // Each round writes and leaves at once; the next borrower finds the company as made and
    // writes to it without error, and the server holds no file the resets removed.
    void aLentServerIsPutBackAfterItsSessionsEnd()
    {
        for (int round = 0; round < 12; ++round) {
            TestServer server(TestServer::Backend::Sqlite);
            const auto c = server.connect();
            QCOMPARE(c->query(QStringLiteral("select count(*) from sqlite_master where "
                                             "name='left_behind'"))
                         .rows[0][0]
                         .toInt(),
                     0);
            c->exec(QStringLiteral("create table left_behind (k integer primary key)"));
            c->exec(QStringLiteral("insert into left_behind values (:k)"), {{"k", round}});
        }
        TestServer server(TestServer::Backend::Sqlite);
        server.connect()->exec(QStringLiteral("create table left_behind (k integer)"));
        const QString folder = QDir(server.folder()).canonicalPath() + u'/';
        // The session ends after its connection: SQLite removes the -shm file, closes it and
        // closes the database last. Until then a removed file held is the close under way.
        const QString database =
            QFileInfo(server.sqlitePath(server.connectionName())).canonicalFilePath();
        QVERIFY(!database.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            !TestServer::descriptorTargets(server.processId()).contains(database), 60000);
        for (const QString &target : TestServer::descriptorTargets(server.processId()))
            QVERIFY2(!target.startsWith(folder) || !target.endsWith(QLatin1String(" (deleted)")),
                     qPrintable(target));
    }
};

QINTRA_TEST(TestServerPool)
#include "tst_serverpool.moc"
