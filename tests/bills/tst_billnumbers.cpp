#include "billoperators.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "numberkeys.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>
#include <atomic>
#include <barrier>
#include <thread>

// Operators who save a new bill with the same typed number at the same moment: one of them
// saves it, every other one hears that the number exists and writes nothing, whatever the
// timing and on every backend.

namespace
{

const QString Repeated = QStringLiteral("对不起，这个单据编号已经存在，请重新输入！");

// How the company came to be what it is.
enum class History { New, Older, Restored };
const char *const HistoryNames[]{"new company", "older company", "older backup restored"};

} // namespace

class TestBillNumbers : public QObject
{
    Q_OBJECT

private slots:
    void sameNumberSavedOnce_data();
    void sameNumberSavedOnce();
};

void TestBillNumbers::sameNumberSavedOnce_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("operators");
    QTest::addColumn<int>("history");
    for (TestServer::Backend backend : TestServer::backends())
        for (BillKind::Id kind : {BillKind::Issue, BillKind::Transfer})
            for (int operators : {2, 4, 8})
                for (History history : {History::New, History::Older, History::Restored}) {
                    // A restore takes seconds: one number of operators shows it.
                    if (history == History::Restored && operators != 4)
                        continue;
                    QTest::addRow("%s %s %d %s", qPrintable(TestServer::backendName(backend)),
                                  billkinds::of(kind).caption, operators,
                                  HistoryNames[int(history)])
                        << backend << int(kind) << operators << int(history);
                }
}

// On PostgreSQL a third connection holds the bill table while the operators save, so every
// one of them has checked the number before any writes it.
void TestBillNumbers::sameNumberSavedOnce()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, operators);
    QFETCH(int, history);
    TestServer server(backend, true);
    const BillKind &k = billkinds::of(BillKind::Id(kind));
    const QString header = QLatin1String(k.header);
    const QString number = QLatin1String(k.numberColumn);
    if (History(history) == History::Older)
        makeOlderCompany(server, header, number);
    if (History(history) == History::Restored)
        restoreOlderCompany(server, header, number);
    const bool older = History(history) != History::New;
    OperatorBoxes boxes;
    const bool postgres = backend == TestServer::Backend::Postgres;
    TableHold holder(server, header);
    std::atomic<int> saved = 0;
    std::barrier ready(operators);
    std::vector<std::thread> threads;
    for (int i = 0; i < operators; ++i)
        threads.emplace_back([&] {
            BillOperator op(server.options());
            const std::unique_ptr<BillFrame> bill = frameOf(op.data, k.id);
            startBill(*bill, QStringLiteral("1"), 1, QStringLiteral("TY0001"));
            ready.arrive_and_wait();
            if (bill->save())
                ++saved;
        });
    const bool allWait = !postgres || LockWatch(server).waiting(operators);
    holder.release();
    for (std::thread &t : threads)
        t.join();
    QVERIFY(allWait);

    const auto rado = server.connect();
    const qint64 stored = fieldvalue::toInteger(
        rado->query(QStringLiteral("select count(*) from %1 where %2='TY0001'").arg(header, number))
            .rows[0][0]);
    const qint64 lines = fieldvalue::toInteger(
        rado->query(QStringLiteral("select count(*) from %1 m,%2 h where m.dj_bh=h.dj_bh and "
                                   "h.%3='TY0001'")
                        .arg(QLatin1String(k.lines), header, number))
            .rows[0][0]);
    const qint64 orphans = fieldvalue::toInteger(
        rado->query(QStringLiteral("select count(*) from %1 m where not exists "
                                   "(select 1 from %2 h where h.dj_bh=m.dj_bh)")
                        .arg(QLatin1String(k.lines), header))
            .rows[0][0]);
    qInfo("%s: %d operators saved the number %lld times", qPrintable(header), operators, stored);
    // Where the stored bills repeat a number, the saves take the table's lock instead of a key.
    QCOMPARE(fieldvalue::toInteger(
                 rado->query(QStringLiteral("select count(*) from djbh_lock where bm=:bm"),
                             {{"bm", header}})
                     .rows[0][0]),
             older ? 1 : 0);
    QCOMPARE(stored, 1);
    QCOMPARE(saved.load(), 1);
    QCOMPARE(lines, 1);
    QCOMPARE(orphans, 0);
    QCOMPARE(boxes.others(), QStringList(operators - 1, Repeated));
}

QINTRA_TEST(TestBillNumbers)
#include "tst_billnumbers.moc"
