#include "documentnumber.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "numberkeys.h"
#include "remoteerror.h"
#include "savekey.h"
#include "testregistry.h"

#include <QTest>
#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

// Whatever way a company came to be served, every table whose numbers must not repeat has its
// unique key, or a lock row that its saves take where the stored documents repeat a number.
class TestNumberKeys : public QObject
{
    Q_OBJECT

private slots:
    void everyPathLeavesKeysOrLocks_data();
    void everyPathLeavesKeysOrLocks();
    void restoreKeepsNothingOfTheReplacedCompany_data();
    void restoreKeepsNothingOfTheReplacedCompany();
    void oneNumberStoredOnceAfterAnOlderRestore_data();
    void oneNumberStoredOnceAfterAnOlderRestore();
};

namespace
{

// An upgrade cut short after the first of the steps that make the keys: the lock table and its
// rows are there, one table has its key, the others not yet. The program was ended there.
void cutUpgrade(const TestServer &server)
{
    const auto c = server.connect();
    for (const SchemaUpgrade::Step &step : SchemaUpgrade::steps()) {
        c->upgrade(step.changes);
        if (step.number == 65)
            return;
    }
}

// The rows a table holds in `column`; none where the company has no such table.
QStringList rowsOf(RemoteConnection &rado, TestServer::Backend backend, const QString &table,
                   const QString &column)
{
    const QString exists = backend == TestServer::Backend::Postgres
                               ? QStringLiteral("select 1 from pg_tables where "
                                                "schemaname=current_schema() and tablename=:t")
                               : QStringLiteral("select 1 from sqlite_master where type='table' "
                                                "and name=:t");
    QStringList rows;
    if (rado.query(exists, {{QStringLiteral("t"), table}}).rows.isEmpty())
        return rows;
    for (const QVariantList &row :
         rado.query(QStringLiteral("select %1 from %2 order by %1").arg(column, table)).rows)
        rows << row.value(0).toString().trimmed();
    return rows;
}

// A new issue bill stored by a window's save under the window's key, as the save writes it.
int storeUnderKey(RemoteConnection &rado, SaveKey key, const QString &number)
{
    rado.begin();
    rado.exec(QStringLiteral("insert into fldzz(fldzbh) values(:n)"),
              {{QStringLiteral("n"), number}});
    const int id = int(
        fieldvalue::toInteger(rado.query(QStringLiteral("select dj_bh from fldzz where fldzbh=:n"),
                                         {{QStringLiteral("n"), number}})
                                  .rows[0][0]));
    key.record(rado, QStringLiteral("fldzz"), id);
    rado.commit();
    return id;
}

// What the company a restore replaces did after the backup was made: its transfers came to
// repeat a number, so their table lost its key to the lock row, and a window stored a new bill
// under its key.
void workAfterTheBackup(TestServer &server, const SaveKey &key)
{
    DirectConnection(server).exec(QStringLiteral("drop index ux_zrdzz_zrdbh"));
    const auto rado = server.connect();
    for (int i = 0; i < 2; ++i)
        rado->exec(QStringLiteral("insert into zrdzz(zrdbh) values('RPL0001')"));
    rado->exec(QStringLiteral("insert into djbh_lock(bm) values('zrdzz')"));
    storeUnderKey(*rado, key, QStringLiteral("RPL0001"));
}

// The company's backup, older (its contracts repeat a number, it has neither the number keys
// nor the tables that came with them) or of this version, restored over the company that went
// on working after the backup was made.
void restoreOverALaterCompany(TestServer &server, bool older, const SaveKey &window)
{
    if (older)
        makeOlderTables(server, QStringLiteral("htkzb"), QStringLiteral("htbh"));
    backUp(server, QStringLiteral("backup"));
    if (older) {
        server.connect()->exec(QStringLiteral("delete from htkzb where htbh='OLD0001'"));
        startProgram(server);
    }
    workAfterTheBackup(server, window);
    restore(server, QStringLiteral("backup"));
}

struct Path {
    const char *name;
    std::function<void(TestServer &)> make;
    bool repeats; // the company's contracts repeat a number
};

const QList<Path> &paths()
{
    static const QList<Path> list{
        {"created", [](TestServer &) {}, false},
        {"older company upgraded",
         [](TestServer &s) {
             makeOlderCompany(s, QStringLiteral("htkzb"), QStringLiteral("htbh"));
         },
         true},
        {"older backup restored",
         [](TestServer &s) {
             restoreOlderCompany(s, QStringLiteral("htkzb"), QStringLiteral("htbh"));
         },
         true},
        {"new backup restored",
         [](TestServer &s) {
             backUp(s, QStringLiteral("new"));
             restore(s, QStringLiteral("new"));
             startProgram(s);
         },
         false},
        {"second start after a cut upgrade",
         [](TestServer &s) {
             makeOlderTables(s, QStringLiteral("htkzb"), QStringLiteral("htbh"));
             cutUpgrade(s);
             startProgram(s);
         },
         true},
    };
    return list;
}

} // namespace

void TestNumberKeys::everyPathLeavesKeysOrLocks_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("path");
    for (TestServer::Backend backend : TestServer::backends())
        for (int i = 0; i < paths().size(); ++i)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)), paths()[i].name)
                << backend << i;
}

void TestNumberKeys::everyPathLeavesKeysOrLocks()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, path);
    TestServer server(backend, true);
    paths()[path].make(server);
    const auto rado = server.connect();
    const QStringList unguarded = unguardedTables(*rado, backend);
    qInfo("tables with neither key nor lock row: %s", qPrintable(unguarded.join(u',')));
    QCOMPARE(unguarded, QStringList());
    // Only the table whose documents repeat a number keeps its lock row.
    QStringList locked;
    for (const QVariantList &row : rado->query(QStringLiteral("select bm from djbh_lock")).rows)
        locked << row.value(0).toString().trimmed();
    QCOMPARE(locked, paths()[path].repeats ? QStringList{"htkzb"} : QStringList());
    // A lock row or a key never makes a free number look taken, nor a stored one free.
    for (const auto &[table, column] : numberedTables())
        QVERIFY2(!documentnumber::taken(*rado, table, column, QStringLiteral("FREE0001")),
                 qPrintable(table));
    QCOMPARE(documentnumber::taken(*rado, QStringLiteral("htkzb"), QStringLiteral("htbh"),
                                   QStringLiteral("OLD0001")),
             paths()[path].repeats);
}

void TestNumberKeys::restoreKeepsNothingOfTheReplacedCompany_data()
{
    addCompanyAgeRows();
}

// A restore brings back the backup's company and nothing of the one it replaces: no lock row
// and no save key of it outlive the restore. A window whose save stored a bill of the replaced
// company under its key, saving again after the restore, would otherwise take a bill of the
// restored company (stored since under the same row number) for the one it stored.
void TestNumberKeys::restoreKeepsNothingOfTheReplacedCompany()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, older);
    TestServer server(backend, true);
    // A bill of the backup's, stored under its window's key before the backup was made.
    SaveKey backedUp;
    const int backedUpBill =
        older ? 0 : storeUnderKey(*server.connect(), backedUp, QStringLiteral("BAK0001"));
    SaveKey window;
    restoreOverALaterCompany(server, older, window);

    const auto rado = server.connect();
    const QStringList locks =
        rowsOf(*rado, backend, QStringLiteral("djbh_lock"), QStringLiteral("bm"));
    const QStringList keys =
        rowsOf(*rado, backend, QStringLiteral("save_key"), QStringLiteral("doc_id"));
    qInfo("after the restore: lock rows %s, save keys of bills %s", qPrintable(locks.join(u',')),
          qPrintable(keys.join(u',')));
    QCOMPARE(locks, QStringList());
    QCOMPARE(keys, older ? QStringList() : QStringList{QString::number(backedUpBill)});

    startProgram(server);
    QCOMPARE(unguardedTables(*rado, backend), QStringList());
    QCOMPARE(rowsOf(*rado, backend, QStringLiteral("djbh_lock"), QStringLiteral("bm")),
             older ? QStringList{"htkzb"} : QStringList());
    // Another operator stores a new bill of the restored company.
    const int stored = storeUnderKey(*rado, SaveKey(), QStringLiteral("NEW0001"));
    qInfo("the restored company's new bill is row %d", stored);
    QCOMPARE(window.storedDocument(*rado), 0);
    if (!older)
        QCOMPARE(backedUp.storedDocument(*rado), backedUpBill);
}

void TestNumberKeys::oneNumberStoredOnceAfterAnOlderRestore_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("started");
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString name = TestServer::backendName(backend);
        // The older backup's contracts repeat a number: their saves take the lock row.
        QTest::addRow("%s contracts, lock row", qPrintable(name))
            << backend << QStringLiteral("htkzb") << QStringLiteral("htbh") << true;
        QTest::addRow("%s issue bills, unique key", qPrintable(name))
            << backend << QStringLiteral("fldzz") << QStringLiteral("fldzbh") << true;
        // Programs that reconnect after the restore, before one starts and upgrades.
        QTest::addRow("%s issue bills, before a start", qPrintable(name))
            << backend << QStringLiteral("fldzz") << QStringLiteral("fldzbh") << false;
    }
}

// An older backup restored over a company of this version: four operators save a new
// document under one typed number at once, checking the number as every save does. On
// PostgreSQL a third connection holds the table until all four wait. Once the program has
// started on the restored company one of them stores it; before, none may store it twice.
void TestNumberKeys::oneNumberStoredOnceAfterAnOlderRestore()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, started);
    TestServer server(backend, true);
    restoreOverALaterCompany(server, true, SaveKey());
    if (started)
        startProgram(server);
    constexpr int Operators = 4;
    TableHold holder(server, table);
    std::atomic<int> saved = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> finished = 0;
    std::barrier ready(Operators);
    std::vector<std::thread> threads;
    for (int i = 0; i < Operators; ++i)
        threads.emplace_back([&] {
            const auto rado = server.connect();
            ready.arrive_and_wait();
            rado->begin();
            try {
                if (documentnumber::taken(*rado, table, column, QStringLiteral("TY0001"))) {
                    rado->rollback();
                    ++refused;
                } else {
                    rado->exec(
                        QStringLiteral("insert into %1(%2) values('TY0001')").arg(table, column));
                    rado->commit();
                    ++saved;
                }
            } catch (const RemoteError &e) {
                rado->rollback();
                if (!started || documentnumber::repeated(e, table, column))
                    ++refused;
            }
            ++finished;
        });
    // Before a start the saves fail at once where the company has no lock table yet; where they
    // wait for the hold instead, they are let go after a while. SQLite's writers take turns
    // in the server with nothing held for them to wait on all at once.
    const bool allWait = !started || backend != TestServer::Backend::Postgres ||
                         LockWatch(server).waiting(Operators);
    if (!started && !QTest::qWaitFor([&] { return finished == Operators; }, 3000))
        qInfo("the saves wait for the table held");
    holder.release();
    for (std::thread &t : threads)
        t.join();
    QVERIFY(allWait);
    const qint64 stored = fieldvalue::toInteger(
        server.connect()
            ->query(QStringLiteral("select count(*) from %1 where %2='TY0001'").arg(table, column))
            .rows[0][0]);
    qInfo("%s: %d operators stored the number %lld times", qPrintable(table), Operators, stored);
    QCOMPARE(saved.load(), int(stored));
    QCOMPARE(refused.load(), Operators - saved.load());
    if (started)
        QCOMPARE(stored, 1);
    else
        QVERIFY(stored <= 1);
}

QINTRA_TEST(TestNumberKeys)
#include "tst_numberkeys.moc"
