/*
 * Seeds one return bill with a line and a loss line, and one purchase, on the last day of March,
 * then rewrites their header dates to 18:30 of that day. Each report over March 1 to 31 on the
 * lease is then built or queried. The three cross tabs are filled by their own builders, and the
 * three line statements are run by `rowsOf`. Every report must show exactly one row, so none drops
 * the evening's bills by comparing a date with the end day's midnight.
 */
#include "billlinelistqueries.h"
#include "billstatementqueries.h"
#include "lossstatement.h"
#include "marchperiod.h"
#include "purchasesalelinequeries.h"
#include "reportfixture.h"
#include "specusagequeries.h"
#include "testregistry.h"
#include "tradestatementqueries.h"

#include <QTest>

namespace
{

// Finds a registry row by linear search on its window class. qFatal ends the run when no row
// matches, so a misspelt class fails loudly instead of returning a dangling reference.
template <typename Row> const Row &rowOfClass(const QList<Row> &table, const char *windowClass)
{
    for (const Row &r : table)
        if (qstrcmp(r.windowClass, windowClass) == 0)
            return r;
    qFatal("no report %s", windowClass);
}

// One return bill with a line and a loss line, and one purchase, all written on the evening of
// the last day of March: their dates hold a time of day.
struct EveningServer : ReportServer {
    explicit EveningServer(TestServer::Backend backend) : ReportServer(backend)
    {
        // The header is inserted with the plain date first; the time of day is only put on after
        // every line exists.
        const qint64 ret = billHeader("sldzz", "sldbh", "SL-EVENING", lease, march31);
        billLines("sldmxz", ret, {tube6});
        const qint64 category =
            rado().exec("insert into zflb(zflb) values('丢损')").newId.toLongLong();
        // The loss line must name a charge type, which in turn needs its category, so the three
        // inserts run in this order.
        const qint64 lost = rado()
                                .exec("insert into zflx(zflx,zflb_bh,wz,is_delete) "
                                      "values('丢失',:c,1,0)",
                                      {{"c", category}})
                                .newId.toLongLong();
        rado().exec("insert into sldxlclmx(dj_bh,clgg_bh,xlbz_bh,sl) values(:b,:s,:x,2)",
                    {{"b", ret}, {"s", tube6}, {"x", lost}});
        trade("gmrkd", "GM-EVENING", lease, march31, {{tube6, "2", "10"}});
        // Without a where clause, this sets kh_bh on every row of gmrkd, not only on the purchase
        // just written.
        rado().exec("update gmrkd set kh_bh=1");
        const QDateTime evening(march31, QTime(18, 30));
        // Both headers get 18:30 on March 31. A period filter that compared rq with the end date
        // at midnight would leave these bills out and count 0.
        for (const char *header : {"sldzz", "gmrkd"})
            rado().exec(QStringLiteral("update %1 set rq=:t").arg(QLatin1String(header)),
                        {{"t", evening}});
    }
    // Counts the rows a bound statement returns, running its SQL with its own parameters on the
    // test's connection.
    qsizetype rowsOf(const BoundStatement &statement)
    {
        return rado().query(statement.sql, statement.params).rows.size();
    }
};

} // namespace

// Every report over a period counts the bills of its last day, also where a date holds a time
// of day.
class TestPeriodEnds : public QObject
{
    Q_OBJECT

private slots:
    void lastDayCountsWhateverItsTime_data() { addBackendRows(); }
    void lastDayCountsWhateverItsTime()
    {
        QFETCH(TestServer::Backend, backend);
        EveningServer db(backend);
        RemoteConnection &rado = db.rado();
        const int lease = int(db.lease);
        CrossTab bills, trades, losses;
        QStringList names;
        billstatements::build(rado, rowOfClass(billStatements(), "TFormSlddzd"), {}, lease, march1,
                              march31, bills);
        tradestatements::build(rado, rowOfClass(tradeStatements(), "TFormGmrkddzd"), lease, 1,
                               march1, march31, trades, names);
        // The layout is read before `layOut` shapes the cross tab, and `build` fills it only after
        // that.
        const lossstatement::Layout layout = lossstatement::readLayout(rado);
        lossstatement::layOut(layout, losses);
        lossstatement::build(rado, layout, lease, march1, march31, losses);
        // The rows each report shows of the evening's bills.
        const QList<qsizetype> rows{
            db.rowsOf(billlines::statement(rowOfClass(billLineLists(), "TKHslmxz"), lease, march1,
                                           march31)),
            db.rowsOf(purchasesalelines::statement(lease, march1, march31)),
            db.rowsOf(specusage::statement({}, int(db.tube6), march1, march31)),
            bills.rows().size(),
            trades.rows().size(),
            losses.rows().size()};
        // Six counts in the order listed above: three line statements, then the bill, trade and
        // loss cross tabs.
        QCOMPARE(rows, (QList<qsizetype>{1, 1, 1, 1, 1, 1}));
    }
};

QINTRA_TEST(TestPeriodEnds)
#include "tst_periodends.moc"
