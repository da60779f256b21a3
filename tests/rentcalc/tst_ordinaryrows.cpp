/*
 * Tests the two ordinary rent-statement row builders, `ordinaryrows::balanceRows` and
 * `ordinaryrows::fifoRows`, over the period March 1 to March 31. Each data-driven slot takes a
 * day-count rule index `jsfs` and a list of movements built with the rentcases helpers. It runs
 * one builder and compares the rows, reduced by `expectedOf`, with hand-worked expected rows.
 * `balanceRows` takes its day counts from `THtzfjs_zfqdA::dayCountTable` and `fifoRows` from
 * `THtzfjs_zfqdAA::dayCountTable`; `marchUnder` picks the rule's entry from either table. The
 * remaining slots check a balance that goes below zero, the signs under a sublease, and the
 * cutting of long names.
 */
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdaa.h"
#include "rentcases.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;
using ordinaryrows::Period;

namespace
{

// Two material names, so the tests can check that each material keeps its own balance and its own
// batches.
const QString tube = QStringLiteral("钢管");
const QString coupler = QStringLiteral("扣件");

// Builds the March period under rule `jsfs`, indexing the given table directly. The tests pass
// only rules 0 to 4.
Period marchUnder(int jsfs, const DayCountTable &table)
{
    return {march(1), march(31), table[size_t(jsfs)]};
}

} // namespace

// The rent rows of the two ordinary statements, on movements as the balance query gives
// them: the day counts of every rule, the running balance, the sublease signs, and the
// batches and slices of the first-in-first-out form.
class TestOrdinaryRows : public QObject
{
    Q_OBJECT

private slots:
    void balanceRows_data()
    {
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<QList<Expected>>("expected");
        // Unit price 0.1 applies unless a case gives one. The opening of 120 out and 20 back
        // leaves 100, charged for 31 days: 100 × 0.1 × 31 = 310 under every rule.
        for (int jsfs = 0; jsfs <= 4; ++jsfs) {
            // The opening quantity is charged the whole period under every rule.
            QTest::addRow("opening, rule %d", jsfs)
                << jsfs << QList<MovementRow>{opening(tube, march(1), "120", "20")}
                << QList<Expected>{{tube, march(1), {}, dec("100"), 31, dec("310")}};
        }
        // Issued on the first day under rule 0, so charged for the whole period: 10 × 0.1 × 31 =
        // 31.
        QTest::newRow("issue on the start day, rule 0")
            << 0 << QList<MovementRow>{issue(tube, march(1), "10")}
            << QList<Expected>{{tube, march(1), {}, dec("10"), 31, dec("31")}};
        // Under rule 2 the issue is charged 22 days and the return credited 21, so the same-day
        // pair nets one day of rent.
        QTest::newRow("issue and return on one day, rule 2")
            << 2
            << QList<MovementRow>{issue(tube, march(10), "10"), giveBack(tube, march(10), "10")}
            << QList<Expected>{{tube, march(10), {}, dec("10"), 22, dec("22")},
                               {tube, {}, march(10), dec("-10"), 21, dec("-21")}};
        // A return on the last day is still credited 1 day under rule 0, so the batch nets 30
        // days.
        QTest::newRow("return on the end day, rule 0")
            << 0 << QList<MovementRow>{issue(tube, march(1), "10"), giveBack(tube, march(31), "10")}
            << QList<Expected>{{tube, march(1), {}, dec("10"), 31, dec("31")},
                               {tube, {}, march(31), dec("-10"), 1, dec("-1")}};
        // Net days are 27 − 18 = 9, which the row name states.
        QTest::newRow("rule 4: issued the 5th, back the 15th, charged 9 days")
            << 4 << QList<MovementRow>{issue(tube, march(5), "10"), giveBack(tube, march(15), "10")}
            << QList<Expected>{{tube, march(5), {}, dec("10"), 27, dec("27")},
                               {tube, {}, march(15), dec("-10"), 18, dec("-18")}};
        // Rule 3 charges 26 days and credits 17, again a net of 9 days.
        QTest::newRow("rule 3: the head and the tail not counted")
            << 3 << QList<MovementRow>{issue(tube, march(5), "10"), giveBack(tube, march(15), "10")}
            << QList<Expected>{{tube, march(5), {}, dec("10"), 26, dec("26")},
                               {tube, {}, march(15), dec("-10"), 17, dec("-17")}};
        // Rule 1 credits only 16 days against the same 26, so 10 days are charged.
        QTest::newRow("rule 1: the tail counted")
            << 1 << QList<MovementRow>{issue(tube, march(5), "10"), giveBack(tube, march(15), "10")}
            << QList<Expected>{{tube, march(5), {}, dec("10"), 26, dec("26")},
                               {tube, {}, march(15), dec("-10"), 16, dec("-16")}};
        // The opening of 50 out and 50 back leaves nothing, so it writes no row. The later return
        // of 5 is still credited from zero: −5 × 0.1 × 29 = −14.5.
        QTest::newRow("fully returned before the period: no row, balance kept")
            << 0
            << QList<MovementRow>{opening(tube, march(1), "50", "50"),
                                  giveBack(tube, march(3), "5")}
            << QList<Expected>{{tube, {}, march(3), dec("-5"), 29, dec("-14.5")}};
        // Coupler 3 × 0.0125 × 30 = 1.125 and tube 10 × 0.1 × 30 = 30. Neither material's quantity
        // enters the other's balance.
        QTest::newRow("a second material starts its own balance")
            << 0
            << QList<MovementRow>{issue(coupler, march(2), "3", "0.0125"),
                                  issue(tube, march(2), "10", "0.1")}
            << QList<Expected>{{coupler, march(2), {}, dec("3"), 30, dec("1.125")},
                               {tube, march(2), {}, dec("10"), 30, dec("30")}};
    }

    // Runs the balance builder as an ordinary lease, with the sublease flag false.
    void balanceRows()
    {
        QFETCH(int, jsfs);
        QFETCH(QList<MovementRow>, movements);
        QFETCH(QList<Expected>, expected);
        const auto rows = ordinaryrows::balanceRows(
            movements, marchUnder(jsfs, THtzfjs_zfqdA::dayCountTable), false);
        QCOMPARE(expectedOf(rows), expected);
    }

    // The running balance goes below zero with a return of material never issued, and the
    // material's later rows carry it on.
    void balanceCarriesOverReturnedTooMuch()
    {
        // Rule 0, with a return before any issue. The balance runs −7, then −7 + 10 = 3, then 3 −
        // 1 = 2. The first row credits 7 × 0.1 × 28 days.
        const auto rows =
            ordinaryrows::balanceRows({giveBack(tube, march(4), "7"), issue(tube, march(9), "10"),
                                       giveBack(tube, march(20), "1")},
                                      marchUnder(0, THtzfjs_zfqdA::dayCountTable), false);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(*rows[0].ljsl, dec("-7"));
        QCOMPARE(*rows[0].fy, dec("-19.6")); // 7 x 0.1 x 28 days credited
        QCOMPARE(*rows[1].ljsl, dec("3"));
        QCOMPARE(*rows[2].ljsl, dec("2"));
    }

    // A sublease shows material taken in as a negative return and material sent back as a
    // positive issue; the balance is the negative of what is held, and the rent negative.
    void subleaseSigns()
    {
        // A sublease under rule 2. The opening of 40 appears as a return: −40 × 0.1 × 31 = −124.
        // The issue of 10 on the 11th appears as a return credited 21 days. The return of 30 on
        // the 21st appears as an issue charged 10 days: 30 × 0.1 × 10 = 30.
        const auto rows = ordinaryrows::balanceRows(
            {opening(tube, march(1), "40", "0"), issue(tube, march(11), "10"),
             giveBack(tube, march(21), "30")},
            marchUnder(2, THtzfjs_zfqdA::dayCountTable), true);
        QCOMPARE(expectedOf(rows),
                 (QList<Expected>{{tube, {}, march(1), dec("-40"), 31, dec("-124")},
                                  {tube, {}, march(11), dec("-10"), 21, dec("-21")},
                                  {tube, march(21), {}, dec("30"), 10, dec("30")}}));
        QCOMPARE(*rows[0].slsl, dec("-40"));
        QCOMPARE(*rows[2].flsl, dec("30"));
        // The balance is the negative of what is held: −40 − 10 = −50, then −50 + 30 = −20.
        QCOMPARE(*rows[1].ljsl, dec("-50"));
        QCOMPARE(*rows[2].ljsl, dec("-20"));
        // The specification text "A" carried by the movements reaches the row.
        QCOMPARE(rows[0].clgg, QStringLiteral("A"));
    }

    // Expected rows here hold a start and an end day for each batch, or each slice of a batch.
    void fifoRows_data()
    {
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<QList<Expected>>("expected");
        // Quantity returned beyond what is out is listed under the material name plus this suffix,
        // with an empty fee.
        const QString excess = tube + QStringLiteral("(多还)");
        // Unreturned batches run to the period end: 10 × 0.1 × 27 = 27 and 4 × 0.1 × 23 = 9.2.
        QTest::newRow("issues without returns, rule 0")
            << 0 << QList<MovementRow>{issue(tube, march(5), "10"), issue(tube, march(9), "4")}
            << QList<Expected>{{tube, march(5), march(31), dec("10"), 27, dec("27")},
                               {tube, march(9), march(31), dec("4"), 23, dec("9.2")}};
        // Unlike the balance statement, the opening batch starts the day before the period, so it
        // is charged 32 days: 10 × 0.1 × 32 = 32.
        QTest::newRow("opening still out, rule 0: from the day before the start")
            << 0 << QList<MovementRow>{opening(tube, march(1), "10", "0")}
            << QList<Expected>{{tube, march(1).addDays(-1), march(31), dec("10"), 32, dec("32")}};
        // The oldest batch settles first. All 10 of the first batch are settled over 9 days, then
        // 20 of the second over 5 days (20 × 0.1 × 5 = 10). The remaining 30 run to the end: 30 ×
        // 0.1 × 27 = 81.
        QTest::newRow("a return of 30 against batches of 10 and 50")
            << 0
            << QList<MovementRow>{issue(tube, march(1), "10"), issue(tube, march(5), "50"),
                                  giveBack(tube, march(10), "30")}
            << QList<Expected>{{tube, march(1), march(10), dec("10"), 9, dec("9")},
                               {tube, march(5), march(10), dec("20"), 5, dec("10")},
                               {tube, march(5), march(31), dec("30"), 27, dec("81")}};
        // The 10 out settle for 9 days. The extra 15 become an excess row of −15 over 22 days,
        // with no fee.
        QTest::newRow("more back than out: settled rows, then the excess uncharged")
            << 0 << QList<MovementRow>{issue(tube, march(1), "10"), giveBack(tube, march(10), "25")}
            << QList<Expected>{{tube, march(1), march(10), dec("10"), 9, dec("9")},
                               {excess, march(10), march(31), dec("-15"), 22, Decimal()}};
        // Under rule 2, a return with no batch to settle against becomes an excess row straight
        // away.
        QTest::newRow("back without any issue")
            << 2 << QList<MovementRow>{giveBack(tube, march(12), "6")}
            << QList<Expected>{{excess, march(12), march(31), dec("-6"), 19, Decimal()}};
        // A return of specification B settles against the older batch of specification A. Batches
        // are shared per material, not per specification: 5 × 0.1 × 4 = 2, with 5 and 10 left
        // running.
        QTest::newRow("two specifications share the batches")
            << 0
            << QList<MovementRow>{issue(tube, march(2), "10", "0.1", QStringLiteral("A")),
                                  issue(tube, march(3), "10", "0.1", QStringLiteral("B")),
                                  giveBack(tube, march(6), "5", "0.1", QStringLiteral("B"))}
            << QList<Expected>{{tube, march(2), march(6), dec("5"), 4, dec("2")},
                               {tube, march(2), march(31), dec("5"), 30, dec("15")},
                               {tube, march(3), march(31), dec("10"), 29, dec("29")}};
        // The opening of 0 out and 4 back neither absorbs nor offsets the later movements: 3 × 0.1
        // × 4 = 1.2 and 7 × 0.1 × 30 = 21.
        QTest::newRow("an opening below zero settles nothing and is never charged")
            << 0
            << QList<MovementRow>{opening(tube, march(1), "0", "4"), issue(tube, march(2), "10"),
                                  giveBack(tube, march(6), "3")}
            << QList<Expected>{{tube, march(2), march(6), dec("3"), 4, dec("1.2")},
                               {tube, march(2), march(31), dec("7"), 30, dec("21")}};
        // A zero return settles nothing, so the batch runs its full 30 days.
        QTest::newRow("a return of nothing writes no row")
            << 0 << QList<MovementRow>{issue(tube, march(2), "10"), giveBack(tube, march(6), "0")}
            << QList<Expected>{{tube, march(2), march(31), dec("10"), 30, dec("30")}};
        // All settled rows come before any end rows, each in movement order. Coupler 2 × 0.02 × 9
        // = 0.36 and tube 4 × 0.1 × 9 = 3.6; then 6 × 0.02 × 30 = 3.6 and 6 × 0.1 × 29 = 17.4.
        QTest::newRow("end rows after every settled row, each with its own name")
            << 3
            << QList<MovementRow>{issue(coupler, march(2), "8", "0.02"),
                                  giveBack(coupler, march(12), "2", "0.02"),
                                  issue(tube, march(3), "10"), giveBack(tube, march(13), "4")}
            << QList<Expected>{{coupler, march(2), march(12), dec("2"), 9, dec("0.36")},
                               {tube, march(3), march(13), dec("4"), 9, dec("3.6")},
                               {coupler, march(2), march(31), dec("6"), 30, dec("3.6")},
                               {tube, march(3), march(31), dec("6"), 29, dec("17.4")}};
    }

    // Same check as `balanceRows`, but through the day-count table of the first-in-first-out
    // class.
    void fifoRows()
    {
        QFETCH(int, jsfs);
        QFETCH(QList<MovementRow>, movements);
        QFETCH(QList<Expected>, expected);
        const auto rows = ordinaryrows::fifoRows(
            movements, marchUnder(jsfs, THtzfjs_zfqdAA::dayCountTable), false);
        QCOMPARE(expectedOf(rows), expected);
    }

    // Under a sublease the first-in-first-out rows carry the balance statement's signs:
    // material taken in and its rent negative, material sent back beyond it positive.
    void fifoSubleaseSigns()
    {
        // Only 10 are out, so the return of 12 settles 10 for 10 days with the sign flipped: −(10
        // × 0.1 × 10) = −10. The 2 beyond it become a positive excess row over 21 days, with no
        // fee.
        const auto rows =
            ordinaryrows::fifoRows({issue(tube, march(1), "10"), giveBack(tube, march(11), "12")},
                                   marchUnder(0, THtzfjs_zfqdAA::dayCountTable), true);
        QCOMPARE(expectedOf(rows),
                 (QList<Expected>{{tube, march(1), march(11), dec("-10"), 10, dec("-10")},
                                  {tube + QStringLiteral("(多还)"), march(11), march(31), dec("2"),
                                   21, Decimal()}}));
    }

    // Result texts hold 20 GBK bytes: a long name loses whole characters only.
    void namesCutToTwentyBytes()
    {
        // Ten Chinese characters, at two GBK bytes each, fill exactly 20 bytes.
        const QString longName = QStringLiteral("碗扣式脚手架立杆横杆");
        const auto rows =
            ordinaryrows::fifoRows({giveBack(longName, march(12), "1")},
                                   marchUnder(0, THtzfjs_zfqdAA::dayCountTable), false);
        QCOMPARE(rows[0].clmc, longName);
        // One more byte makes 21, so the trailing `X` is dropped and the 20-byte name remains.
        const auto cut =
            ordinaryrows::fifoRows({giveBack(longName + u'X', march(12), "1")},
                                   marchUnder(0, THtzfjs_zfqdAA::dayCountTable), false);
        QCOMPARE(cut[0].clmc, longName);
    }
};

QINTRA_TEST(TestOrdinaryRows)
#include "tst_ordinaryrows.moc"
