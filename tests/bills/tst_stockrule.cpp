/*
 * Tests StockRule's SQL for the stock of each specification in one warehouse, comparing it on
 * every backend with expectedStock, which is worked out from the StockServers fixture's bills.
 * stockIn runs the query with :ck_bh bound and maps clgg_bh to sl. The cases cover filtering out
 * zero stock, counting a header whose bills normally carry sign 0 through countEveryKind, and
 * lines whose bill is missing or null. Servers are shared per backend through m_servers, so
 * linesWithoutACountedBill writes only inside a transaction that it rolls back.
 */
#include "stockfixture.h"
#include "stockrule.h"
#include "testregistry.h"

#include <QTest>

namespace
{

QMap<int, Decimal> stockIn(ConnectedData &db, int warehouse, bool nonZeroOnly = false)
{
    // perSpecification takes the warehouse as the named parameter ck_bh; nonZeroOnly asks the rule
    // to drop rows whose stock is zero.
    const ResultSet r =
        db.rado().query(StockRule().perSpecification(nonZeroOnly), {{"ck_bh", warehouse}});
    QMap<int, Decimal> stock;
    for (int i = 0; i < r.rows.size(); ++i)
        stock.insert(r.value(i, "clgg_bh").toInt(), decimalOf(r.value(i, "sl")));
    return stock;
}

// Takes the map by value, so the caller's expected map stays whole; an entry equal to a default
// Decimal counts as zero stock.
QMap<int, Decimal> withoutZeros(QMap<int, Decimal> stock)
{
    stock.removeIf([](auto it) { return it.value() == Decimal(); });
    return stock;
}

} // namespace

class TestStockRule : public QObject
{
    Q_OBJECT

private slots:
    void sumsEveryKindBySign_data();
    void sumsEveryKindBySign();
    void reportsCountEveryKindWhenAsked_data() { addBackendRows(); }
    void reportsCountEveryKindWhenAsked();
    void linesWithoutACountedBill_data() { addBackendRows(); }
    void linesWithoutACountedBill();

private:
    StockServers m_servers;
};

void TestStockRule::sumsEveryKindBySign_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("warehouse");
    QTest::addColumn<bool>("nonZeroOnly");
    // Every backend is paired with warehouses 901 and 902, each both with and without zero rows,
    // giving four rows per backend.
    for (TestServer::Backend b : TestServer::backends())
        for (int warehouse : {901, 902})
            for (bool nonZero : {false, true})
                QTest::addRow("%s ck %d%s", qPrintable(TestServer::backendName(b)), warehouse,
                              nonZero ? " without zeros" : "")
                    << b << warehouse << nonZero;
}

void TestStockRule::sumsEveryKindBySign()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, warehouse);
    QFETCH(bool, nonZeroOnly);
    StockServer &db = m_servers.of(backend);
    const QMap<int, Decimal> expected = expectedStock(warehouse);
    // With nonZeroOnly the query must return exactly the expected map minus its zero entries.
    QCOMPARE(stockIn(db, warehouse, nonZeroOnly), nonZeroOnly ? withoutZeros(expected) : expected);
}

void TestStockRule::reportsCountEveryKindWhenAsked()
{
    QFETCH(TestServer::Backend, backend);
    StockServer &db = m_servers.of(backend);
    const ResultSet r =
        db.rado().query(StockRule().countEveryKind("zrdzz").perSpecification(), {{"ck_bh", 901}});
    Decimal extra;
    // extra adds up the pieces of every zrdzz bill in warehouse 901 whose sign is 0, which is what
    // countEveryKind brings in.
    for (const StockBill &b : stockBills())
        if (QLatin1String(b.header) == u"zrdzz" && b.warehouse == 901 && stockSign(b) == 0)
            extra += *Decimal::parse(QString::fromLatin1(b.pieces));
    // Guards against a fixture with no such bills, where the comparison below would pass without
    // testing anything.
    QVERIFY(extra != Decimal());
    // Finds the row for specification 4, or −1 so that the QVERIFY below fails when it is missing.
    const int row = [&] {
        for (int i = 0; i < r.rows.size(); ++i)
            if (r.value(i, "clgg_bh").toInt() == 4)
                return i;
        return -1;
    }();
    QVERIFY(row >= 0);
    // value(4) gives a default Decimal if the fixture expects no stock of 4, so the sum is then
    // extra alone.
    QCOMPARE(decimalOf(r.value(row, "sl")), expectedStock(901).value(4) + extra);
}

// Lines whose bill is gone, wherever their key falls among the bills, or that name none never
// count; a counted line without pieces gives its specification a row of empty stock, also where
// lines of other warehouses have pieces of it.
void TestStockRule::linesWithoutACountedBill()
{
    QFETCH(TestServer::Backend, backend);
    StockServer &db = m_servers.of(backend);
    RemoteConnection &c = db.rado();
    // All inserts below run in one transaction, so the shared server is left as it was for the
    // other tests.
    c.begin();
    // Between the fixture's issue bills 9010..9012 and 9026, above every bill and below them.
    for (const int key : {9020, 99999, -1})
        c.exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(:k,1,1000),(:k,904,1000)",
               {{"k", key}});
    // A line with a null bill key must not count either.
    c.exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(null,1,1000)");
    c.exec("insert into gmrkd(dj_bh,ck_bh) values(9901,901)");
    // A purchase of warehouse 901 whose only line has null pieces, for a specification that has no
    // other stock there.
    c.exec("insert into gmrkdmxz(dj_bh,clgg_bh,sl) values(9901,903,null)");
    // Both warehouses are read before the rollback, while the inserted rows still exist.
    const QMap<int, Decimal> inEast = stockIn(db, 901), inWest = stockIn(db, 902);
    const ResultSet withoutZeros = c.query(QStringLiteral("select sl from (%1) s where clgg_bh=903")
                                               .arg(StockRule().perSpecification(true)),
                                           {{"ck_bh", 901}});
    const ResultSet empty = c.query(QStringLiteral("select sl from (%1) s where clgg_bh=903")
                                        .arg(StockRule().perSpecification()),
                                    {{"ck_bh", 901}});
    // Rolled back before any comparison, so a failing QCOMPARE cannot leave the rows behind.
    c.rollback();

    QMap<int, Decimal> east = expectedStock(901);
    // Warehouse 901 gains a row for 903 holding a default Decimal, which is how stockIn maps its
    // null sum.
    east.insert(903, Decimal());
    QCOMPARE(inEast, east);
    QCOMPARE(inWest, expectedStock(902));
    QCOMPARE(empty.rows.size(), 1);
    // The stock of 903 comes back as null, not as 0.
    QVERIFY(empty.value(0, "sl").isNull());
    // The nonZeroOnly query drops the null row as well.
    QCOMPARE(withoutZeros.rows.size(), 0);
}

QINTRA_TEST(TestStockRule)
#include "tst_stockrule.moc"
