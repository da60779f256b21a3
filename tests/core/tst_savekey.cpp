#include "lockwatch.h"
#include "savekey.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>
#include <atomic>
#include <thread>

// Two saves of one window under one key, the second made while the first is still being
// committed (its answer lost, the server unable to say): the second waits for the first, and
// keeps the key only when the first was rolled back; when the first was committed it keeps
// nothing, and the key finds the first one's document.

namespace
{
constexpr int FirstDocument = 7;
constexpr int SecondDocument = 8;
} // namespace

class TestSaveKey : public QObject
{
    Q_OBJECT

private slots:
    void secondSaveWaitsForTheFirst_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("firstCommits");
        for (TestServer::Backend b : TestServer::backends())
            for (bool commits : {true, false})
                QTest::addRow("%s, first %s", qPrintable(TestServer::backendName(b)),
                              commits ? "committed" : "rolled back")
                    << b << commits;
    }

    void secondSaveWaitsForTheFirst()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, firstCommits);
        TestServer server(backend, false);
        const auto first = server.connect();
        const auto second = server.connect();
        SaveKey key;
        SaveKey sameKey = key; // the window's, on its second try
        first->begin();
        QVERIFY(key.record(*first, QStringLiteral("jf"), FirstDocument));
        std::atomic<int> secondKept = -1;
        std::thread secondSave([&] {
            second->begin();
            const bool kept = sameKey.record(*second, QStringLiteral("jf"), SecondDocument);
            second->commit();
            secondKept = kept ? 1 : 0;
        });
        const bool secondWaits = LockWatch(server).waiting(1);
        const int keptWhileFirstOpen = secondKept;
        if (firstCommits)
            first->commit();
        else
            first->rollback();
        secondSave.join();
        QVERIFY(secondWaits);
        QCOMPARE(keptWhileFirstOpen, -1);
        QCOMPARE(secondKept.load(), firstCommits ? 0 : 1);
        QCOMPARE(key.storedDocument(*first), firstCommits ? FirstDocument : SecondDocument);
    }
};

QINTRA_TEST(TestSaveKey)
#include "tst_savekey.moc"
