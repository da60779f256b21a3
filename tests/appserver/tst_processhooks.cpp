#include "processhooks.h"
#include "serverconfig.h"
#include "sqlitebounds.h"
#include "testregistry.h"

#include <QTest>
#include <sqlite3.h>

namespace
{

constexpr qint64 HookMiB = 1024 * 1024;

// An in-memory database of its own, closed at the end of the scope.
class MemoryDatabase
{
public:
    MemoryDatabase() { m_opened = sqlite3_open(":memory:", &m_db); }
    ~MemoryDatabase() { sqlite3_close(m_db); }
    MemoryDatabase(const MemoryDatabase &) = delete;
    MemoryDatabase &operator=(const MemoryDatabase &) = delete;
    int opened() const { return m_opened; }
    int run(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
    int m_opened = SQLITE_ERROR;
};

ServerLimits withHeap(qint64 bytes)
{
    ServerLimits limits;
    limits.maxSqliteHeapBytes = bytes;
    return limits;
}

} // namespace

// The server's two mechanisms that reach the whole process, here in the test's own
// process: set up before SQLite is used, they take effect and say so; SQLite's memory
// is counted as it is taken and given back.
class TestProcessHooks : public QObject
{
    Q_OBJECT

private slots:
    // SQLite started with its own allocator cannot take the server's any more: set-up
    // says why, and the server would not start.
    void aHeapSetUpTooLateIsRefused()
    {
        sqlite3_shutdown(); // whatever the tests before started
        QCOMPARE(sqlite3_initialize(), SQLITE_OK);
        const QString refusal = processhooks::install(withHeap(64 * HookMiB));
        QVERIFY2(refusal.contains(QStringLiteral("max_sqlite_heap_bytes")), qPrintable(refusal));
    }

    void theHeapCountsWhatSqliteHolds()
    {
        sqlite3_shutdown();
        // 0 leaves the heap unbounded: SQLite works, and what it holds is still counted.
        QCOMPARE(processhooks::install(withHeap(0)), QString());
        {
            MemoryDatabase unbounded;
            QCOMPARE(unbounded.opened(), SQLITE_OK);
            QCOMPARE(unbounded.run("create table t (b blob); "
                                   "insert into t values (zeroblob(1000000))"),
                     SQLITE_OK);
            QVERIFY(sqlitebounds::heapRoom() < -1000000);
        }
        QCOMPARE(processhooks::install(withHeap(16 * HookMiB)), QString());
        const qint64 idle = sqlitebounds::heapRoom();
        QVERIFY2(idle > 15 * HookMiB, qPrintable(QString::number(idle)));
        {
            MemoryDatabase db;
            QCOMPARE(db.opened(), SQLITE_OK);
            QCOMPARE(db.run("create table t (b blob); insert into t values (zeroblob(4000000))"),
                     SQLITE_OK);
            QVERIFY(sqlitebounds::heapRoom() < idle - 4000000);
            // Past the bound the statement fails, and SQLite goes on.
            QCOMPARE(db.run("insert into t values (randomblob(20000000))"), SQLITE_NOMEM);
            QCOMPARE(db.run("insert into t values (x'01')"), SQLITE_OK);
        }
        QCOMPARE(sqlitebounds::heapRoom(), idle); // every byte given back
        processhooks::install(withHeap(0));       // the tests after use SQLite as they like
    }
};

QINTRA_TEST(TestProcessHooks)
#include "tst_processhooks.moc"
