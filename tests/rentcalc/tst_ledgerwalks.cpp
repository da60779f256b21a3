#include "monthtable.h"
#include "rentcases.h"
#include "storagerent.h"
#include "testregistry.h"

#include <QTest>

using ledgerqueries::StorageRow;

namespace
{

QDate may(int day)
{
    return QDate(2012, 5, day);
}

StorageRow row(int cl_bh, const QDate &rq, const char *sl, const char *zjjg = "0.1")
{
    return {cl_bh, QStringLiteral("材料%1").arg(cl_bh), rq, dec(sl), dec(zjjg)};
}

using Rows = QList<StorageRow>;

} // namespace

Q_DECLARE_METATYPE(Rows)

// The ledger's month cells and its storage rent walk, without a database.
class TestLedgerWalks : public QObject
{
    Q_OBJECT

private slots:
    void monthCells()
    {
        MonthTable t;
        t.add(2012, 3, Money::fromUnits(15000));
        QCOMPARE(t.at(2051, 3), Money::fromUnits(15000)); // 39 years apart: one cell
        QCOMPARE(t.at(2012, 4), Money());
        t.add(2012, 13, Money::fromUnits(1));
        t.add(2012, 0, Money::fromUnits(1));
        QCOMPARE(t.at(2012, 13), Money());
        QCOMPARE(t.at(2013, 1), Money());
        t.clear();
        QCOMPARE(t.at(2012, 3), Money());
    }

    // A slice from a batch day (the day after storage) to an end day, per day-count rule.
    void slice_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<QString>("amount");
        // Stored on the 10th, so the batch day is the 11th; given back on the 20th.
        QTest::newRow("rule 0: last day off") << may(11) << may(20) << 0 << "0.9000";
        QTest::newRow("rule 1: first day off") << may(11) << may(20) << 1 << "0.9000";
        QTest::newRow("rule 2: both days") << may(11) << may(20) << 2 << "1.0000";
        QTest::newRow("rule 3: both off") << may(11) << may(20) << 3 << "0.8000";
        QTest::newRow("rule 4: as rule 2") << may(11) << may(20) << 4 << "1.0000";
        QTest::newRow("rule 7: as rule 2") << may(11) << may(20) << 7 << "1.0000";
        QTest::newRow("given back on the storage day") << may(11) << may(10) << 0 << "0.0000";
        QTest::newRow("rule 3, next day") << may(11) << may(11) << 3 << "0.0000";
    }
    void slice()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, jsfs);
        QFETCH(QString, amount);
        QCOMPARE(storagerent::charge(from, to, dec("0.1"), dec("1"), jsfs).toString(4), amount);
    }

    void walk_data()
    {
        QTest::addColumn<Rows>("returns");
        QTest::addColumn<Rows>("batches");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<QString>("total");
        // Period May 2012; batch days are the day after storage.
        QTest::newRow("returned: 10 days")
            << Rows{row(1, may(20), "10")} << Rows{row(1, may(11), "10")} << 2 << "10.0000";
        QTest::newRow("still in store: 21 days")
            << Rows{} << Rows{row(1, may(11), "10")} << 2 << "21.0000";
        QTest::newRow("rule 0 returned: 9 days")
            << Rows{row(1, may(20), "10")} << Rows{row(1, may(11), "10")} << 0 << "9.0000";
        QTest::newRow("rule 0 in store: 20 days")
            << Rows{} << Rows{row(1, may(11), "10")} << 0 << "20.0000";
        QTest::newRow("no storage bill") << Rows{row(1, may(20), "10")} << Rows{} << 2 << "0.0000";
        QTest::newRow("returned on the storage day")
            << Rows{row(1, may(10), "10")} << Rows{row(1, may(11), "10")} << 2 << "0.0000";
        // 5 from the 1st to the 20th (20 days), 2 from the 10th to the 20th (11 days), 3 from
        // the 10th to the end (22 days): (100 + 22 + 66) × 0.1.
        QTest::newRow("two batches, one return of 7")
            << Rows{row(1, may(20), "7")} << Rows{row(1, may(1), "5"), row(1, may(10), "5")} << 2
            << "18.8000";
        // Material 2 sorts first and is never returned: 31 days × 4; then material 1 as the
        // first case.
        QTest::newRow("stored, never returned, before a returned one")
            << Rows{row(1, may(20), "10")} << Rows{row(2, may(1), "4"), row(1, may(11), "10")} << 2
            << "22.4000";
        QTest::newRow("stored, never returned, last")
            << Rows{row(1, may(20), "10")} << Rows{row(1, may(11), "10"), row(2, may(1), "4")} << 2
            << "22.4000";
        // A batch of a fractional quantity is charged at its quantity rounded to four places
        // (2.00015 to 2.0002), whether the walk meets it or it is left over: 31 days × 2.0002
        // × 0.1 beside the 10.0000 of material 1.
        QTest::newRow("fractional batch, met by the walk")
            << Rows{row(1, may(20), "10")} << Rows{row(2, may(1), "2.00015"), row(1, may(11), "10")}
            << 2 << "16.2006";
        QTest::newRow("fractional batch, left over")
            << Rows{row(1, may(20), "10")} << Rows{row(1, may(11), "10"), row(2, may(1), "2.00015")}
            << 2 << "16.2006";
        QTest::newRow("a batch without a price")
            << Rows{} << Rows{row(1, may(11), "10", "0")} << 2 << "0.0000";
        // Material 3's return has no batch: it is dropped, and the others are matched as if
        // it were not there: material 2 in store 21 days, material 1 back after 10.
        QTest::newRow("a return without a batch leaves the other materials alone")
            << Rows{row(3, may(15), "5"), row(1, may(20), "10")}
            << Rows{row(2, may(11), "1"), row(1, may(11), "10")} << 2 << "12.1000";
        QTest::newRow("more back than stored: the rest dropped")
            << Rows{row(1, may(20), "15")} << Rows{row(1, may(11), "10")} << 2 << "10.0000";
        QTest::newRow("returned before the batch day: used up, no charge")
            << Rows{row(1, may(1), "10")} << Rows{row(1, may(11), "10")} << 2 << "0.0000";
        QTest::newRow("two returns of one batch")
            << Rows{row(1, may(15), "4"), row(1, may(20), "6")} << Rows{row(1, may(11), "10")} << 2
            << "8.0000";
    }
    void walk()
    {
        QFETCH(Rows, returns);
        QFETCH(Rows, batches);
        QFETCH(int, jsfs);
        QFETCH(QString, total);
        QCOMPARE(storagerent::total(returns, batches, may(31), jsfs).toString(4), total);
    }
};

QINTRA_TEST(TestLedgerWalks)
#include "tst_ledgerwalks.moc"
