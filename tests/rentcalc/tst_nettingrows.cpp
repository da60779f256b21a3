/*
 * Data-driven Qt tests check the rent rows of the monthly netting statements, built from in-memory
 * movements with no server. Each `_data` slot adds named rows of movements, period bounds, settle
 * rule (`jsfs`) and expected texts. Its test slot fetches them, calls one row builder and compares
 * the rows' text forms. The anonymous helpers build the `Period` for a rule, dated March price
 * periods and a cut segment's text. Unless a price is passed, the expected amounts are quantity ×
 * days × 0.1, so 10 pieces for 21 days give 21.
 */
#include "htzfjs_zfqdjj.h"
#include "htzfjs_zfqdk.h"
#include "nettingcases.h"
#include "rentcases.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;
using nettingrows::Period;
using tiercut::PricePeriod;

namespace
{

// The material name used by nearly every row. Only the two cases that need a second material use
// another name.
const QString tube = QStringLiteral("钢管");

// `jsfs` indexes `dayCountTable` directly, so it must be a valid rule number. The rows here use
// rules 0 to 4.
Period periodOf(const QDate &start, const QDate &end, int jsfs)
{
    return {start, end, NettingStatement::dayCountTable[size_t(jsfs)]};
}

QString segmentText(const tiercut::PriceSegment &s)
{
    return QStringLiteral("%1..%2@%3")
        .arg(s.first.toString(QStringLiteral("MM-dd")), s.last.toString(QStringLiteral("MM-dd")),
             s.price.toGeneralString());
}

// Both bounds are days in March, so `tier(15, 31, "0.05")` prices the 15th to the 31st at 0.05.
PricePeriod tier(int first, int last, const char *price)
{
    return {march(first), march(last), dec(price)};
}

} // namespace

// Registers `QList<PricePeriod>` with Qt's meta-type system so that `tierCut_data` can use it as a
// column type.
Q_DECLARE_METATYPE(QList<PricePeriod>)

// The rent rows of the monthly netting statements from movements in memory: the plain rows
// and their edge cases, the rows with minimum rental days and their matching of returns,
// and the cutting by dated price periods with its segment rows.
class TestNettingRows : public QObject
{
    Q_OBJECT

private slots:
    void rentRows_data()
    {
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<QStringList>("expected");
        // The whole of March is the period unless a row gives its own bounds.
        const QDate s = march(1), e = march(31);
        // 10 issued and 10 returned before the start leave a balance of 0, so not even an opening
        // row appears.
        QTest::newRow("opening that cancels out: no row")
            << QList<MovementRow>{opening(tube, s, "10", "10")} << s << e << 0 << false
            << QStringList{};
        // The opening is 10 − 15 = −5 for all 31 days, so −5 × 31 × 0.1 = −15.5.
        QTest::newRow("more returned than issued before the period: negative opening")
            << QList<MovementRow>{opening(tube, s, "10", "15")} << s << e << 1 << false
            << QStringList{"1.发料|钢管|2024-03-01(上)|-5|31|-15.5|-15.5"};
        QTest::newRow("rule 2: last-day issue 1 day, last-day return 0")
            << QList<MovementRow>{issue(tube, e, "10"), giveBack(tube, e, "4")} << s << e << 2
            << false
            << QStringList{"1.发料|钢管|2024-03-31 |10|1|1|1", "2.收料|钢管|2024-03-31|-4|0|0|0"};
        QTest::newRow("rule 0: last-day return credited 1 day")
            << QList<MovementRow>{issue(tube, e, "10"), giveBack(tube, e, "4")} << s << e << 0
            << false
            << QStringList{"1.发料|钢管|2024-03-31 |10|1|1|1",
                           "2.收料|钢管|2024-03-31|-4|1|-0.4|-0.4"};
        // An issue on the 10th is charged through the 31st, 22 days, but rule 1 gives 21. The
        // return on the 20th is credited 11 days. The net is 10 days, worth 21 − 11 = 10.
        QTest::newRow("rule 1: issue and return net to the days between")
            << QList<MovementRow>{issue(tube, march(10), "10"), giveBack(tube, march(20), "10")}
            << s << e << 1 << false
            << QStringList{"1.发料|钢管|2024-03-10 |10|21|21|21",
                           "2.收料|钢管|2024-03-20|-10|11|-11|-11"};
        // Same movements as the rule 1 row, but rule 3 credits the return 12 days instead of 11.
        QTest::newRow("rule 3: one day less")
            << QList<MovementRow>{issue(tube, march(10), "10"), giveBack(tube, march(20), "10")}
            << s << e << 3 << false
            << QStringList{"1.发料|钢管|2024-03-10 |10|21|21|21",
                           "2.收料|钢管|2024-03-20|-10|12|-12|-12"};
        // The same one-day row is added once for each of rules 1, 3 and 4. `addRow` formats the
        // rule into the row's name, which keeps the names unique.
        for (int jsfs : {1, 3, 4})
            QTest::addRow("one-day period, rule %d: opening of 1 day", jsfs)
                << QList<MovementRow>{opening(tube, march(15), "10", "0")} << march(15) << march(15)
                << jsfs << false << QStringList{"1.发料|钢管|2024-03-15(上)|10|1|1|1"};
        // A zero return still produces a row with its day count, here 21, and an amount of 0.
        QTest::newRow("a return of 0 still gives its row")
            << QList<MovementRow>{giveBack(tube, march(10), "0")} << s << e << 2 << false
            << QStringList{"2.收料|钢管|2024-03-10|0|21|0|0"};
        // With `sublease` set, the kinds and signs swap. At price 0.01 the opening is −600 × 31 ×
        // 0.01 = −186, the issue is −60 × 21 × 0.01 = −12.6 and the return is 300 × 10 × 0.01 =
        // 30.
        QTest::newRow("sublease: taken in negative, sent back positive")
            << QList<MovementRow>{opening(tube, s, "600", "0", "0.01"),
                                  issue(tube, march(11), "60", "0.01"),
                                  giveBack(tube, march(21), "300", "0.01")}
            << s << e << 2 << true
            << QStringList{"1.收料|钢管|2024-03-01(上)|-600|31|-186|-186",
                           "1.收料|钢管|2024-03-11 |-60|21|-12.6|-12.6",
                           "2.发料|钢管|2024-03-21 |300|10|30|30"};
    }

    void rentRows()
    {
        QFETCH(QList<MovementRow>, movements);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, jsfs);
        QFETCH(bool, sublease);
        QFETCH(QStringList, expected);
        QCOMPARE(
            nettingTexts(nettingrows::rentRows(movements, periodOf(start, end, jsfs), sublease)),
            expected);
    }

    // The period always starts on March 1 and ends at `end`. `minDays` is the minimum number of
    // days a batch stays charged.
    void minimumDays_data()
    {
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<int>("minDays");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<QStringList>("expected");
        // March 1 plus 59 days makes a 60-day period.
        const QDate day60 = march(1).addDays(59);
        const QList<MovementRow> dayOneToFive{issue(tube, march(1), "10"),
                                              giveBack(tube, march(5), "10")};
        // The issue is charged 60 days. With a 30-day minimum, the return on the 5th is credited
        // 29 days under rule 2, so 31 days stay charged.
        QTest::newRow("30 days, rule 2: 31 days stay charged")
            << dayOneToFive << day60 << 2 << 30 << false
            << QStringList{"1.发料|钢管|2024-03-01 |10|60|60|60",
                           "2.收料|钢管|2024-03-01 - 2024-03-05|-10|29|-29|-29"};
        QTest::newRow("30 days, rule 0: 30 days stay charged")
            << dayOneToFive << day60 << 0 << 30 << false
            << QStringList{"1.发料|钢管|2024-03-01 |10|60|60|60",
                           "2.收料|钢管|2024-03-01 - 2024-03-05|-10|30|-30|-30"};
        // Under rule 2 the issue would get 11 days, but it is raised to the 30-day minimum. The
        // next-day return is then credited 0 days.
        QTest::newRow("issued 10 days before the end, back the next day")
            << QList<MovementRow>{issue(tube, march(21), "10"), giveBack(tube, march(22), "10")}
            << march(31) << 2 << 30 << false
            << QStringList{"1.发料|钢管|2024-03-21 |10|30|30|30",
                           "2.收料|钢管|2024-03-21 - 2024-03-22|-10|0|0|0"};
        // Returning 8 against a batch of 5 splits the return. 5 are matched to the batch, dated 01
        // to 11. The other 3 get a range from the return day to the period end.
        const QList<MovementRow> excess{issue(tube, march(1), "5"), giveBack(tube, march(11), "8")};
        QTest::newRow("a return beyond the batches: the excess credited the return offset")
            << excess << march(31) << 0 << 5 << false
            << QStringList{"1.发料|钢管|2024-03-01 |5|31|15.5|15.5",
                           "2.收料|钢管|2024-03-01 - 2024-03-11|-5|21|-10.5|-10.5",
                           "2.收料|钢管|2024-03-11 - 2024-03-31|-3|1|-0.3|-0.3"};
        // With a 25-day minimum, the matched 5 are credited 31 − 25 = 6 days and the excess 0.
        QTest::newRow("the excess credited 0 when the minimum covers it")
            << excess << march(31) << 0 << 25 << false
            << QStringList{"1.发料|钢管|2024-03-01 |5|31|15.5|15.5",
                           "2.收料|钢管|2024-03-01 - 2024-03-11|-5|6|-3|-3",
                           "2.收料|钢管|2024-03-11 - 2024-03-31|-3|0|0|0"};
        // The 7 returned take all 5 of the March 1 batch and then 2 of the March 5 batch, each
        // credited 21 days under rule 2.
        QTest::newRow("a return over two batches: the older first")
            << QList<MovementRow>{issue(tube, march(1), "5"), issue(tube, march(5), "5"),
                                  giveBack(tube, march(10), "7")}
            << march(31) << 2 << 3 << false
            << QStringList{"1.发料|钢管|2024-03-01 |5|31|15.5|15.5",
                           "1.发料|钢管|2024-03-05 |5|27|13.5|13.5",
                           "2.收料|钢管|2024-03-01 - 2024-03-10|-5|21|-10.5|-10.5",
                           "2.收料|钢管|2024-03-05 - 2024-03-10|-2|21|-4.2|-4.2"};
        // The opening counts as a batch dated the start day, so the return of 6 takes its 4 before
        // 2 of the March 3 issue.
        QTest::newRow("the opening is a batch on the start day, consumed first")
            << QList<MovementRow>{opening(tube, march(1), "4", "0"), issue(tube, march(3), "5"),
                                  giveBack(tube, march(6), "6")}
            << march(31) << 2 << 2 << false
            << QStringList{"1.发料|钢管|2024-03-01(上)|4|31|12.4|12.4",
                           "1.发料|钢管|2024-03-03 |5|29|14.5|14.5",
                           "2.收料|钢管|2024-03-01 - 2024-03-06|-4|25|-10|-10",
                           "2.收料|钢管|2024-03-03 - 2024-03-06|-2|25|-5|-5"};
        // A period ending on the 10th would give the opening 10 days. It is raised to 15, so 4 ×
        // 15 × 0.1 = 6.
        QTest::newRow("the opening raised to the minimum too")
            << QList<MovementRow>{opening(tube, march(1), "4", "0")} << march(10) << 2 << 15
            << false << QStringList{"1.发料|钢管|2024-03-01(上)|4|15|6|6"};
        // Unlike the plain rows, a zero return here gives no row at all.
        QTest::newRow("a return of 0 gives no row")
            << QList<MovementRow>{issue(tube, march(1), "5"), giveBack(tube, march(5), "0")}
            << march(31) << 2 << 3 << false
            << QStringList{"1.发料|钢管|2024-03-01 |5|31|15.5|15.5"};
        // The tube return finds no tube batch, so all 2 become excess from the 5th to the 31st,
        // credited 0 days.
        QTest::newRow("another material's batch is passed over")
            << QList<MovementRow>{issue(QStringLiteral("扣件"), march(1), "5"),
                                  giveBack(tube, march(5), "2")}
            << march(31) << 2 << 3 << false
            << QStringList{"1.发料|扣件|2024-03-01 |5|31|15.5|15.5",
                           "2.收料|钢管|2024-03-05 - 2024-03-31|-2|0|0|0"};
        QTest::newRow("sublease: material sent back matched like a lease return")
            << QList<MovementRow>{opening(tube, march(1), "10", "0"),
                                  giveBack(tube, march(11), "4")}
            << march(31) << 2 << 5 << true
            << QStringList{"1.收料|钢管|2024-03-01(上)|-10|31|-31|-31",
                           "2.发料|钢管|2024-03-01 - 2024-03-11|4|20|8|8"};
        // A return without a minimum has no date range. Its date text has no trailing blank.
        QTest::newRow("sublease without minimum: no blank after the date")
            << QList<MovementRow>{giveBack(tube, march(11), "4")} << march(31) << 2 << 0 << true
            << QStringList{"2.发料|钢管|2024-03-11|4|20|8|8"};
    }

    void minimumDays()
    {
        QFETCH(QList<MovementRow>, movements);
        QFETCH(QDate, end);
        QFETCH(int, jsfs);
        QFETCH(int, minDays);
        QFETCH(bool, sublease);
        QFETCH(QStringList, expected);
        // The preloaded batch of 99 tubes is never drawn on in any expected row. For example, the
        // other-material case still turns the tube return into excess.
        IssueBatches batches;
        batches.append({tube, march(1), dec("99"), Decimal(), Decimal()}); // a stale batch
        QCOMPARE(nettingTexts(THtzfjs_zfqdK::rentRowsWithMinimum(
                     movements, periodOf(march(1), end, jsfs), sublease, minDays, batches)),
                 expected);
    }

    // Each row cuts the stretch from `first` to `last` at a contract price of 1 by the periods.
    // `impossible` is the expected count of periods the cut could not use.
    void tierCut_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QList<PricePeriod>>("periods");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("impossible");
        const QDate a = march(10), b = march(20);
        QTest::newRow("no period: nothing cut")
            << a << b << QList<PricePeriod>{} << QStringList{} << 0;
        QTest::newRow("a period before: one segment at the contract price")
            << a << b << QList<PricePeriod>{tier(1, 5, "0.5")} << QStringList{"03-10..03-20@1"}
            << 0;
        QTest::newRow("a period after: one segment at the contract price")
            << a << b << QList<PricePeriod>{tier(25, 31, "0.5")} << QStringList{"03-10..03-20@1"}
            << 0;
        QTest::newRow("inside one period") << a << b << QList<PricePeriod>{tier(1, 31, "0.5")}
                                           << QStringList{"03-10..03-20@0.5"} << 0;
        // Days outside every period keep the contract price, so 10..20 around 12..15 gives three
        // segments.
        QTest::newRow("a period inside: three segments")
            << a << b << QList<PricePeriod>{tier(12, 15, "0.5")}
            << QStringList{"03-10..03-11@1", "03-12..03-15@0.5", "03-16..03-20@1"} << 0;
        QTest::newRow("ending on the period's first day")
            << a << b << QList<PricePeriod>{tier(20, 31, "0.5")}
            << QStringList{"03-10..03-19@1", "03-20..03-20@0.5"} << 0;
        QTest::newRow("two adjacent periods")
            << a << b << QList<PricePeriod>{tier(1, 15, "0.5"), tier(16, 31, "0.7")}
            << QStringList{"03-10..03-15@0.5", "03-16..03-20@0.7"} << 0;
        QTest::newRow("a one-day stretch on the end day")
            << march(31) << march(31) << QList<PricePeriod>{tier(16, 31, "0.7")}
            << QStringList{"03-31..03-31@0.7"} << 0;
        // The 20th lies in both periods, and the first-listed one keeps it.
        QTest::newRow("overlapping periods: the earlier takes the shared days")
            << march(5) << march(25) << QList<PricePeriod>{tier(1, 20, "0.5"), tier(10, 31, "0.7")}
            << QStringList{"03-05..03-20@0.5", "03-21..03-25@0.7"} << 0;
        QTest::newRow("periods on both sides and between")
            << march(1) << march(31)
            << QList<PricePeriod>{tier(3, 5, "0.5"), tier(10, 12, "0.7"), tier(30, 31, "0.9")}
            << QStringList{"03-01..03-02@1",   "03-03..03-05@0.5", "03-06..03-09@1",
                           "03-10..03-12@0.7", "03-13..03-29@1",   "03-30..03-31@0.9"}
            << 0;
        // A period running from the 10th back to the 5th is counted in `impossible` and skipped.
        // The 20..25 period lies after the stretch, so one segment at 1 remains.
        QTest::newRow("a reversed period in the impossible case is skipped")
            << march(3) << march(10) << QList<PricePeriod>{tier(10, 5, "0.5"), tier(20, 25, "0.7")}
            << QStringList{"03-03..03-10@1"} << 1;
        // A period with no price still splits the stretch on its first day, but both halves are
        // priced at 1.
        QTest::newRow("a period without a price keeps the contract's")
            << a << b << QList<PricePeriod>{{march(15), march(31), std::nullopt}}
            << QStringList{"03-10..03-14@1", "03-15..03-20@1"} << 0;
    }

    void tierCut()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QList<PricePeriod>, periods);
        QFETCH(QStringList, expected);
        QFETCH(int, impossible);
        // `dec("1")` is the contract price that every gap segment shows.
        const tiercut::Cut cut = tiercut::cutByPeriods(first, last, dec("1"), periods);
        QStringList texts;
        for (const auto &s : cut.segments)
            texts << segmentText(s);
        QCOMPARE(texts, expected);
        QCOMPARE(cut.impossible, impossible);
    }

    // Each segmented row keeps its own day count and amount 0. Its segments follow, labelled with
    // their last day and carrying the amounts.
    void tierRows_data()
    {
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<QStringList>("expected");
        // The other material has no periods, so its row keeps its whole amount: 10 × 22 × 0.1 =
        // 22.
        QTest::newRow("a name without periods keeps its amount")
            << QList<MovementRow>{issue(QStringLiteral("扣件"), march(10), "10")} << 0 << false
            << QStringList{"1.发料|扣件|2024-03-10 |10|22|22|22"};
        // Under rule 1 the opening shows 30 days but amount 0. Its segments count every day: 10 ×
        // 14 × 0.1 = 14, then 10 × 17 × 0.05 = 8.5.
        QTest::newRow("rule 1: the opening counts the offset, the segments every day")
            << QList<MovementRow>{opening(tube, march(1), "10", "0")} << 1 << false
            << QStringList{"1.发料|钢管|2024-03-01(上)|10|30|0|0",
                           "1.发料-分段2024-03-14|钢管|2024-03-01 - 2024-03-14|10|14|14|0",
                           "1.发料-分段2024-03-31|钢管|2024-03-15 - 2024-03-31|10|17|8.5|0"};
        // A return on the 20th gets 12 days under rule 0. It falls wholly in the 0.05 period, so
        // −10 × 12 × 0.05 = −6.
        QTest::newRow("a return: segments negative")
            << QList<MovementRow>{giveBack(tube, march(20), "10")} << 0 << false
            << QStringList{"2.收料|钢管|2024-03-20|-10|12|0|0",
                           "2.收料-分段2024-03-31|钢管|2024-03-20 - 2024-03-31|-10|12|-6|0"};
        // Under sublease the segments take the parent's quantity sign. The last-day return's
        // parent row has 0 days, while its segment counts 1: 4 × 1 × 0.05 = 0.2.
        QTest::newRow("sublease: the opening without offset, segments with the parent's sign")
            << QList<MovementRow>{opening(tube, march(1), "10", "0"),
                                  giveBack(tube, march(31), "4")}
            << 1 << true
            << QStringList{"1.收料|钢管|2024-03-01(上)|-10|31|0|0",
                           "1.发料-分段2024-03-14|钢管|2024-03-01 - 2024-03-14|-10|14|-14|0",
                           "1.发料-分段2024-03-31|钢管|2024-03-15 - 2024-03-31|-10|17|-8.5|0",
                           "2.发料|钢管|2024-03-31 |4|0|0|0",
                           "2.收料-分段2024-03-31|钢管|2024-03-31 - 2024-03-31|4|1|0.2|0"};
    }

    void tierRows()
    {
        QFETCH(QList<MovementRow>, movements);
        QFETCH(int, jsfs);
        QFETCH(bool, sublease);
        QFETCH(QStringList, expected);
        // Tubes cost 0.1 a day, 0.05 from the 15th.
        const auto periods = [](const QString &clmc) {
            // Tubes get a single price period of 0.05 from the 15th. Every other name gets none
            // and keeps its plain row.
            return clmc == tube ? QList<PricePeriod>{tier(15, 31, "0.05")} : QList<PricePeriod>{};
        };
        // `rentRowsWithTiers` reports anomalies through this counter, and no row here should
        // produce one.
        int anomalies = 0;
        QCOMPARE(nettingTexts(THtzfjs_zfqdJJ::rentRowsWithTiers(
                     movements, periodOf(march(1), march(31), jsfs), sublease, periods, anomalies)),
                 expected);
        QCOMPARE(anomalies, 0);
    }
};

QINTRA_TEST(TestNettingRows)
#include "tst_nettingrows.moc"
