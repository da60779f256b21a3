/*
 * Tests the stock count bill, which stores for each specification a book figure (zm_sl), the
 * counted pieces (kc_sl) and their difference (sy_sl), and on saving moves the warehouse's stock
 * to the counted figure. Each test builds a MaterialBillServer for one backend and seeds stock
 * through a purchase bill with stockPukou. It then drives StockCountBill through LoadBill,
 * editHeader, addLine/post and save, and checks pcdzz, pcdmxz and db.stock. ShownMessages captures
 * every message box, so its last text can be compared. The unreadable-figure test instead shares
 * one CouplerServer per backend and must put back the purchase line it spoils.
 */
#include "billfigures.h"
#include "materialbillfixture.h"
#include "shownmessages.h"
#include "stockcountbill.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QTest>

namespace
{

// Sets 100 pieces of every specification in 浦口分仓 by a purchase, so the book is known.
void stockPukou(MaterialBillServer &db, const QList<int> &specifications)
{
    // The lines below join this header through dj_bh 9001, the same key that
    // unreadableFigureStopsTheCount later corrupts and restores.
    db.rado().exec("insert into gmrkd(dj_bh,rkdbh,rq,kh_bh,ck_bh) values(9001,'GM9001',:d,3,2)",
                   {{"d", QDate(2024, 6, 1)}});
    // Each listed specification gets one line of 100 pieces at price 1; an empty list leaves the
    // header with no lines.
    for (int s : specifications)
        db.rado().exec("insert into gmrkdmxz(dj_bh,clgg_bh,sl,dj) values(9001,:s,100,1)",
                       {{"s", s}});
}

// 浦口分仓 holding 100 couplers by the purchase GM9001.
struct CouplerServer : MaterialBillServer {
    // Seeding happens once, at construction, so every test row that reuses this server sees the
    // same purchase and must leave it as it found it.
    explicit CouplerServer(TestServer::Backend backend) : MaterialBillServer(backend)
    {
        stockPukou(*this, {Coupler});
    }
};

} // namespace

class TestStockCountBill : public QObject
{
    Q_OBJECT

    ServersByBackend<CouplerServer> couplers;

private slots:
    // Gives the test one row per backend, which the test reads back with
    // QFETCH(TestServer::Backend, backend).
    void differenceMovesStockToTheCount_data() { addBackendRows(); }
    void differenceMovesStockToTheCount();
    void bookTakenWhenTheCountStarts_data() { addBackendRows(); }
    void bookTakenWhenTheCountStarts();
    void wholeCountListsTheWarehouse_data() { addBackendRows(); }
    void wholeCountListsTheWarehouse();
    void lineAddedToSavedCountGetsItsBook_data() { addBackendRows(); }
    void lineAddedToSavedCountGetsItsBook();
    // Rows carry both the backend and the kind of unreadable figure, and the test fetches both.
    void unreadableFigureStopsTheCount_data() { unreadablefigures::addRows(); }
    void unreadableFigureStopsTheCount();
};

namespace
{

// A new count of 浦口分仓 with the counted pieces of each specification.
void count(StockCountBill &bill, const QList<std::pair<int, QString>> &lines)
{
    // LoadBill(0) starts a new, unsaved bill, and editHeader must come before any header field is
    // set.
    bill.LoadBill(0);
    bill.editHeader();
    // The warehouse is set before any line is added, so each line's book figure can be looked up
    // in it.
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(MaterialBillServer::Pukou);
    bill.ADO_zz().fieldByName("pcr")->setString("王磊");
    for (const auto &[specification, counted] : lines) {
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specification);
        // setText hands the counted pieces over as text, so "97" or a computed number goes through
        // the bill's own parsing.
        bill.ADO_mx().fieldByName("kc_sl")->setText(counted);
        // Each line is posted before the next addLine, so a later line never overwrites an earlier
        // one.
        bill.ADO_mx().post();
    }
}

} // namespace

void TestStockCountBill::differenceMovesStockToTheCount()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    stockPukou(db, {MaterialBillServer::Coupler});
    // The book is read back rather than taken as 100, so the test does not depend on any coupler
    // stock the fixture already has.
    const qint64 book = db.stock(MaterialBillServer::Pukou, MaterialBillServer::Coupler);
    StockCountBill bill(*db.data);
    // Couplers counted 3 short; formwork, which has no book row in the warehouse, found.
    count(bill, {{MaterialBillServer::Coupler, QString::number(book - 3)},
                 {MaterialBillServer::Formwork, "12"}});
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));
    // The checks below take row 0 as the coupler and row 1 as the formwork, which relies on the
    // order of their specification keys.
    const ResultSet lines =
        db.rado().query("select clgg_bh,zm_sl,kc_sl,sy_sl from pcdmxz where dj_bh=:id order by "
                        "clgg_bh",
                        {{"id", bill.CurDjBh()}});
    QCOMPARE(lines.rows.size(), 2);
    // With the 100 seeded couplers plus any the fixture holds as book B, counting B − 3 stores
    // zm_sl B and sy_sl −3.
    QCOMPARE(decimalText(lines.value(0, "zm_sl")), QString::number(book));
    QCOMPARE(decimalText(lines.value(0, "sy_sl")), QStringLiteral("-3"));
    QCOMPARE(decimalText(lines.value(1, "zm_sl")), QStringLiteral("0"));
    QCOMPARE(decimalText(lines.value(1, "sy_sl")), QStringLiteral("12"));
    // Saving writes the difference into stock: the coupler book of B becomes B − 3, and the
    // formwork, which had no book row, becomes 12.
    QCOMPARE(db.stock(MaterialBillServer::Pukou, MaterialBillServer::Coupler), book - 3);
    QCOMPARE(db.stock(MaterialBillServer::Pukou, MaterialBillServer::Formwork), 12);
    // A count never switched to countWhole saves pc_fs 0; wholeCountListsTheWarehouse expects 2
    // once countWhole is used.
    QCOMPARE(db.scalar("select pc_fs from pcdzz where dj_bh=:id", {{"id", bill.CurDjBh()}}).toInt(),
             0);
}

void TestStockCountBill::bookTakenWhenTheCountStarts()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    stockPukou(db, {MaterialBillServer::Coupler});
    const qint64 book = db.stock(MaterialBillServer::Pukou, MaterialBillServer::Coupler);
    StockCountBill bill(*db.data);
    // The count is started before the sale below is written, while the warehouse is chosen only
    // afterwards.
    bill.LoadBill(0);
    // Sold while the count is being taken: not in its book pieces.
    db.rado().exec("insert into csdzz(dj_bh,csdbh,rq,kh_bh,ck_bh) values(9002,'CS9002',:d,3,2)",
                   {{"d", QDate(2024, 6, 2)}});
    db.rado().exec("insert into csdmxz(dj_bh,clgg_bh,sl,dj) values(9002,4,20,1)");
    bill.editHeader();
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(MaterialBillServer::Pukou);
    // bookPieces must still equal the book read before the sale; toInt64Truncated drops any
    // fraction so it compares with the qint64.
    QCOMPARE(bill.bookPieces(MaterialBillServer::Coupler).toInt64Truncated(), book);
}

void TestStockCountBill::wholeCountListsTheWarehouse()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    stockPukou(db, {MaterialBillServer::Tube6m, MaterialBillServer::Coupler,
                    MaterialBillServer::Formwork});
    StockCountBill bill(*db.data);
    bill.LoadBill(0);
    // Without a warehouse countWhole returns false and asks for one to be chosen first.
    QVERIFY(!bill.countWhole());
    QCOMPARE(boxes.texts.last(),
             QStringLiteral("对不起，你没有选择仓库，请选择仓库后，重新选择盘点方式！"));

    bill.editHeader();
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(MaterialBillServer::Pukou);
    // Once a warehouse is chosen, countWhole fills one line per row of StockRule's
    // per-specification query for it, which the record count below checks.
    QVERIFY(bill.countWhole());
    const ResultSet warehouse = db.rado().query(
        QStringLiteral("select clgg_bh from (%1) s").arg(StockRule().perSpecification()),
        {{"ck_bh", MaterialBillServer::Pukou}});
    QCOMPARE(bill.ADO_mx().recordCount(), warehouse.rows.size());
    // Counted 5 short on the first line; choosing the method again keeps the entry.
    bill.ADO_mx().first();
    const qint64 first = bill.ADO_mx().fieldByName("clgg_bh")->asInteger();
    bill.ADO_mx().edit();
    // The counted pieces are set 5 below the book figure on the line, so the save must lower that
    // specification's stock by 5.
    bill.ADO_mx().fieldByName("kc_sl")->setDecimal(bill.ADO_mx().fieldByName("zm_sl")->asDecimal() -
                                                   Decimal(5));
    bill.ADO_mx().post();
    // Choosing the whole count again keeps the lines and the edited kc_sl: the record count stays
    // the same and the save still lowers stock by 5.
    QVERIFY(bill.countWhole());
    QCOMPARE(bill.ADO_mx().recordCount(), warehouse.rows.size());
    const qint64 before = db.stock(MaterialBillServer::Pukou, int(first));
    QVERIFY(bill.save());
    QCOMPARE(db.stock(MaterialBillServer::Pukou, int(first)), before - 5);
    // A whole count is saved with pc_fs 2.
    QCOMPARE(db.scalar("select pc_fs from pcdzz where dj_bh=:id", {{"id", bill.CurDjBh()}}).toInt(),
             2);
    bill.LoadBill(bill.CurDjBh());
    // Reloading the saved bill brings the whole-count method back from what was stored.
    QVERIFY(bill.wholeCount());

    // "差异盘存法" then "全部盘存法" on a new count lists the warehouse anew.
    bill.LoadBill(0);
    bill.editHeader();
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(MaterialBillServer::Pukou);
    QVERIFY(bill.countWhole());
    bill.ADO_mx().first();
    bill.ADO_mx().deleteRecord();
    bill.countDifferences();
    QVERIFY(bill.countWhole());
    QCOMPARE(bill.ADO_mx().recordCount(), warehouse.rows.size());
}

void TestStockCountBill::lineAddedToSavedCountGetsItsBook()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    stockPukou(db, {MaterialBillServer::Coupler, MaterialBillServer::Tube6m});
    const qint64 couplers = db.stock(MaterialBillServer::Pukou, MaterialBillServer::Coupler);
    StockCountBill bill(*db.data);
    // Counting 90 couplers sets their stock to 90 on save, whatever the book was.
    count(bill, {{MaterialBillServer::Coupler, "90"}});
    QVERIFY(bill.save());
    // The tube stock is read only after the coupler count is saved.
    const qint64 tubes = db.stock(MaterialBillServer::Pukou, MaterialBillServer::Tube6m);

    bill.LoadBill(bill.CurDjBh());
    bill.beginEditing();
    bill.addLine();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(MaterialBillServer::Tube6m);
    // A line added to a saved count takes the warehouse's current stock as its book figure.
    QCOMPARE(bill.ADO_mx().fieldByName("zm_sl")->asDecimal().toInt64Truncated(), tubes);
    bill.ADO_mx().fieldByName("kc_sl")->setText("100");
    bill.ADO_mx().post();
    // The count's own difference is not part of its book figure.
    bill.addLine();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(MaterialBillServer::Coupler);
    // The coupler's book figure is the stock before this count's own difference, not the 90 it
    // saved.
    QCOMPARE(bill.ADO_mx().fieldByName("zm_sl")->asDecimal().toInt64Truncated(), couplers);
    // cancel drops the unposted coupler line, so the second save does not hold the coupler twice.
    bill.ADO_mx().cancel();
    QVERIFY(bill.save());
    // After the second save the tubes stand at the 100 counted, and the couplers stay at the first
    // save's 90.
    QCOMPARE(db.stock(MaterialBillServer::Pukou, MaterialBillServer::Tube6m), 100);
    QCOMPARE(db.stock(MaterialBillServer::Pukou, MaterialBillServer::Coupler), 90);
}

// A bill of the warehouse whose pieces are not a finite number: the book stock would count
// it as 0, so neither a whole count nor a save takes it, and the bill is named.
void TestStockCountBill::unreadableFigureStopsTheCount()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    CouplerServer &db = couplers.of(backend);
    const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
    ShownMessages boxes;
    // write tries to store a spoiled value in sl of purchase GM9001's lines and returns whether
    // the backend kept it; held(backend, k) predicts the same for each kind.
    const bool held = unreadablefigures::write(*db.server, k, QStringLiteral("gmrkdmxz"),
                                               QStringLiteral("sl"), QStringLiteral("dj_bh=9001"));
    QCOMPARE(held, unreadablefigures::held(backend, k));
    // When the backend refuses the value there is no unreadable figure, so nothing more is
    // checked.
    if (held) {
        const QString message =
            billfigures::unreadableMessage({QStringLiteral("GM9001")}, billfigures::Stops::Count);
        // The number of count headers is taken first, to show that the refused save writes none.
        const qint64 counts = db.scalar("select count(*) from pcdzz").toLongLong();
        StockCountBill bill(*db.data);
        count(bill, {{MaterialBillServer::Coupler, "97"}});
        // countWhole fails with the same message, which names GM9001, as the save below.
        QVERIFY(!bill.countWhole());
        QCOMPARE(boxes.texts.last(), message);
        QVERIFY(!bill.save());
        QCOMPARE(boxes.texts.last(), message);
        QCOMPARE(db.scalar("select count(*) from pcdzz").toLongLong(), counts);
    }
    // The seeded 100 pieces are written back on every row, held or not, because the CouplerServer
    // is shared by the following rows.
    db.rado().exec("update gmrkdmxz set sl=100 where dj_bh=9001");
}

QINTRA_TEST(TestStockCountBill)
#include "tst_stockcountbill.moc"
