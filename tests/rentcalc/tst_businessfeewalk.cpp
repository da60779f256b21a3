/*
 * Checks the monthly walk that splits each month's receipts, plus any surplus carried in, between
 * rent and other fees by the rent share, and charges the fee rate on the part that pays rent.
 * TableMonths and MonthReceipts give walk its months from tables. checkWalk runs one data row for
 * a Variant and compares each walked month's text, the final share and the surplus carried in.
 * Statement and YearSummary rows share one column layout but differ on a settlement day that falls
 * on a 1st and on months with nothing available. A seeded random test checks the two agree outside
 * those cases.
 */
#include "businessfeewalk.h"
#include "rentcases.h"
#include "testregistry.h"

#include <QRandomGenerator>
#include <QTest>

using namespace businessfee;

// One month of a case: its rent, other fees, trade and receipts.
struct FeeMonthCase {
    int year, month;
    const char *rent, *fees, *trade, *receipts;
};
// Registering the type lets QList<MonthCase> be a QTest column.
Q_DECLARE_METATYPE(FeeMonthCase)
using MonthCase = FeeMonthCase;

namespace
{

// A contract's months given as a table: rent, other fees and trade per (year, month).
struct TableMonths : FeeMonths {
    struct Owed {
        Decimal rent, fees, trade;
    };
    // A month missing from the map reads as a default Owed, because QMap::value returns a
    // default-built value for an absent key.
    QMap<QPair<int, int>, Owed> owed;

    Decimal rent(int year, int month) const override { return owed.value({year, month}).rent; }
    Decimal sundryFees(int year, int month) const override
    {
        return owed.value({year, month}).fees;
    }
    Decimal trade(int year, int month) const override { return owed.value({year, month}).trade; }
};

struct Case {
    const char *name;
    QDate firstBill, end;
    const char *rate;
    QList<MonthCase> months;
    QStringList walked; // monthText of each walked month
    const char *share;  // k after the walk
    const char *surplusCarriedIn;
};

// A walked month as "yyyy-MM R F k P toRent CR CF S fee", or "... P - CR CF S" where nothing
// was allotted.
QString monthText(const Month &m)
{
    // Amounts are normalized before printing, so the texts match the data as written, such as
    // fee2.5 or k0.66.
    const auto t = [](const Decimal &d) { return d.normalized().toString(); };
    const QString head = QStringLiteral("%1-%2 %3 %4")
                             .arg(m.year)
                             .arg(m.month, 2, 10, QLatin1Char('0'))
                             .arg(t(m.rent), t(m.fees));
    // A month that was not allotted has no share, amount to rent or fee, so its text gives only
    // what was available and what was carried.
    if (!m.allotted)
        return QStringLiteral("%1 P%2 - %3 %4 %5")
            .arg(head, t(m.available), t(m.carriedRent), t(m.carriedFees), t(m.surplus));
    return QStringLiteral("%1 k%2 P%3 %4 %5 %6 %7 fee%8")
        .arg(head, t(m.share), t(m.available), t(m.toRent), t(m.carriedRent), t(m.carriedFees),
             t(m.surplus), t(m.fee));
}

void fill(const Case &c, TableMonths &months, MonthReceipts &receipts)
{
    for (const MonthCase &m : c.months) {
        // Owed amounts and receipts are stored under the same (year, month) key, so a walk reads
        // both for one month.
        months.owed.insert({m.year, m.month}, {dec(m.rent), dec(m.fees), dec(m.trade)});
        receipts.insert({m.year, m.month}, dec(m.receipts));
    }
}

void addCases(const QList<Case> &cases)
{
    QTest::addColumn<QDate>("firstBill");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QList<MonthCase>>("months");
    QTest::addColumn<QStringList>("walked");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("surplusCarriedIn");
    for (const Case &c : cases)
        QTest::newRow(c.name) << c.firstBill << c.end << QString::fromLatin1(c.rate) << c.months
                              << c.walked << QString::fromLatin1(c.share)
                              << QString::fromLatin1(c.surplusCarriedIn);
}

void checkWalk(Variant variant)
{
    QFETCH(QDate, firstBill);
    QFETCH(QDate, end);
    QFETCH(QString, rate);
    QFETCH(QList<MonthCase>, months);
    QFETCH(QStringList, walked);
    QFETCH(QString, share);
    QFETCH(QString, surplusCarriedIn);
    TableMonths table;
    MonthReceipts receipts;
    // The Case is built only to reuse fill; its name, rate and expected fields are not read.
    fill({"", firstBill, end, "", months, {}, "", ""}, table, receipts);
    // The rate column holds text, turned back into a Decimal through Latin-1 for dec.
    const Walk w = walk(firstBill, end, table, receipts, dec(rate.toLatin1()), variant);
    QStringList texts;
    for (const Month &m : w.months)
        texts << monthText(m);
    QCOMPARE(texts, walked);
    QCOMPARE(w.share.normalized().toString(), share);
    QCOMPARE(w.surplusCarriedIn.normalized().toString(), surplusCarriedIn);
}

const QDate jan10(2026, 1, 10), feb15(2026, 2, 15), feb1(2026, 2, 1);

} // namespace

// The monthly split of rent receipts between rent and other fees, and the business fee on the
// part that pays rent, for the salesperson's statement and the year summary.
class TestBusinessFeeWalk : public QObject
{
    Q_OBJECT

private slots:
    void rentShare_data();
    void rentShare();
    void statement_data();
    void statement() { checkWalk(Variant::Statement); }
    void yearSummary_data();
    void yearSummary() { checkWalk(Variant::YearSummary); }
    void variantsAgreeWhileReceiptsArePositive();
};

void TestBusinessFeeWalk::rentShare_data()
{
    QTest::addColumn<QString>("rent");
    QTest::addColumn<QString>("fees");
    QTest::addColumn<QString>("share");
    // The share is rent / (rent + fees), cut to two places: 2/3 gives 0.66 and 0.2999/1 gives
    // 0.29. Shares outside 0 to 1 are kept, so -1/2 gives -0.5 and 3/2 gives 1.5. When rent + fees
    // is 0, the share is 0.
    const struct {
        const char *rent, *fees, *share;
    } cases[] = {
        {"29", "71", "0.29"}, // exactly 0.29, where 0.29 × 100 in a double cuts to 28
        {"2", "1", "0.66"},   {"1", "2", "0.33"},
        {"1", "0", "1"},      {"0", "5", "0"},
        {"5", "-5", "0"}, // nothing owed: no division
        {"0", "0", "0"},      {"-1", "3", "-0.5"},
        {"3", "-1", "1.5"},   {"0.2999", "0.7001", "0.29"}, // cut, not rounded
    };
    for (const auto &c : cases)
        QTest::addRow("%s/%s", c.rent, c.fees)
            << QString::fromLatin1(c.rent) << QString::fromLatin1(c.fees)
            << QString::fromLatin1(c.share);
}

void TestBusinessFeeWalk::rentShare()
{
    QFETCH(QString, rent);
    QFETCH(QString, fees);
    QFETCH(QString, share);
    QCOMPARE(
        businessfee::rentShare(dec(rent.toLatin1()), dec(fees.toLatin1())).normalized().toString(),
        share);
}

void TestBusinessFeeWalk::statement_data()
{
    // Rent 2, fees 1: k = 0.66, and 3 × 0.66 = 1.98 goes to rent with fee 1.98 × 0.05 = 0.099. The
    // 0.02 rent carried is walked in February with no table entry. Surplus: January's 30 pays 10
    // and keeps 20, which becomes February's P20. Tie: 1.0025 × 0.5 = 0.50125 goes to 0.5012.
    // Refund: -10 × 0.66 = -6.6 to rent, rent carried 10 + 6.6 = 16.6, fee -0.33.
    addCases({
        {"rent paid in full",
         jan10,
         feb15,
         "0.05",
         {{2026, 1, "100", "0", "0", "100"}, {2026, 2, "50", "0", "0", "50"}},
         {"2026-01 100 0 k1 P100 100 0 0 0 fee5", "2026-02 50 0 k1 P50 50 0 0 0 fee2.5"},
         "1",
         "0"},
        {"rent 2 and fees 1: the fee on 1.98, 0.02 carried",
         jan10,
         feb15,
         "0.05",
         {{2026, 1, "2", "1", "0", "3"}},
         {"2026-01 2 1 k0.66 P3 1.98 0.02 0 0 fee0.099", "2026-02 0.02 0 k1 P0 0 0.02 0 0 fee0"},
         "1",
         "0"},
        {"no rent: every receipt to the fees",
         jan10,
         feb1.addDays(-1),
         "0.05",
         {{2026, 1, "0", "6", "4", "10"}},
         {"2026-01 0 10 k0 P10 0 0 0 0 fee0"},
         "0",
         "0"},
        {"fees cancel the rent: no share, the receipt a surplus",
         jan10,
         feb1.addDays(-1),
         "0.05",
         {{2026, 1, "5", "0", "-5", "10"}},
         {"2026-01 5 -5 k0 P10 0 5 0 10 fee0"},
         "0",
         "0"},
        {"a surplus carried into the next month",
         jan10,
         feb15,
         "0.05",
         {{2026, 1, "10", "0", "0", "30"}, {2026, 2, "10", "0", "0", "0"}},
         {"2026-01 10 0 k1 P30 10 0 0 20 fee0.5", "2026-02 10 0 k1 P20 10 0 0 10 fee0.5"},
         "1",
         "20"},
        {"settlement on the 1st: its month not walked",
         jan10,
         feb1,
         "0.05",
         {{2026, 1, "10", "0", "0", "10"}, {2026, 2, "10", "0", "0", "10"}},
         {"2026-01 10 0 k1 P10 10 0 0 0 fee0.5"},
         "1",
         "0"},
        {"a refund carries more than was owed",
         jan10,
         feb1.addDays(-1),
         "0.05",
         {{2026, 1, "10", "5", "0", "-10"}},
         {"2026-01 10 5 k0.66 P-10 -6.6 16.6 8.4 0 fee-0.33"},
         "0.66",
         "0"},
        {"a tie at the fourth decimal goes to even",
         jan10,
         feb1.addDays(-1),
         "0.05",
         {{2026, 1, "1", "1", "0", "1.0025"}},
         {"2026-01 1 1 k0.5 P1.0025 0.5012 0.4988 0.4988 0 fee0.0251"},
         "0.5",
         "0"},
        {"first bill on the settlement day: nothing walked",
         feb15,
         feb15,
         "0.05",
         {{2026, 2, "10", "0", "0", "10"}},
         {},
         "0",
         "0"},
    });
}

void TestBusinessFeeWalk::yearSummary_data()
{
    // January's -5 cancels the 5 surplus, so nothing is available: January is not allotted and its
    // 10 rent and 5 fees carry. February then owes 20 and 5, k = 20 / 25 = 0.8, P = 25 + 5 = 30,
    // and the fee is 20 × 0.05 = 1.
    addCases({
        {"settlement on the 1st: its month walked",
         jan10,
         feb1,
         "0.05",
         {{2026, 1, "10", "0", "0", "10"}, {2026, 2, "10", "0", "0", "10"}},
         {"2026-01 10 0 k1 P10 10 0 0 0 fee0.5", "2026-02 10 0 k1 P10 10 0 0 0 fee0.5"},
         "1",
         "0"},
        {"nothing available: all carried, the surplus kept",
         QDate(2025, 12, 5),
         QDate(2026, 2, 20),
         "0.05",
         {{2025, 12, "10", "0", "0", "15"},
          {2026, 1, "10", "5", "0", "-5"},
          {2026, 2, "10", "0", "0", "25"}},
         {"2025-12 10 0 k1 P15 10 0 0 5 fee0.5", "2026-01 10 5 P0 - 10 5 5",
          "2026-02 20 5 k0.8 P30 20 0 0 5 fee1"},
         "0.8",
         "5"},
        {"a refund allots nothing",
         jan10,
         feb1.addDays(-1),
         "0.05",
         {{2026, 1, "10", "5", "0", "-10"}},
         {"2026-01 10 5 P-10 - 10 5 0"},
         "0.66",
         "0"},
        {"first bill on the settlement day: its month walked",
         feb15,
         feb15,
         "0.1",
         {{2026, 2, "10", "0", "0", "10"}},
         {"2026-02 10 0 k1 P10 10 0 0 0 fee1"},
         "1",
         "0"},
    });
}

// While every month has receipts available and the settlement day is not a month's first,
// the two walks are the same walk.
void TestBusinessFeeWalk::variantsAgreeWhileReceiptsArePositive()
{
    // The fixed seed 57 makes the 300 cases the same on every run, so a failure can be reproduced.
    QRandomGenerator random(57);
    const auto amount = [&](int maxYuan) {
        // bounded(n) picks a whole number below n, so each amount stays under maxYuan once scaled
        // to four places.
        return Decimal::fromUnits(random.bounded(maxYuan * 10000), 4);
    };
    for (int n = 0; n < 300; ++n) {
        const QDate first = QDate(2024, 1, 1).addDays(random.bounded(700));
        // The lower bound of 1 keeps the end at least a day after the first bill.
        QDate end = first.addDays(random.bounded(1, 500));
        // The variants treat a settlement on a 1st differently, so such ends are moved a day.
        if (end.day() == 1)
            end = end.addDays(1);
        TableMonths table;
        MonthReceipts receipts;
        // Every month from the first bill's month through the end's month gets owed amounts and
        // receipts.
        for (QDate d(first.year(), first.month(), 1); d <= end; d = d.addMonths(1)) {
            table.owed.insert({d.year(), d.month()}, {amount(900), amount(200), amount(50)});
            // Adding 0.0001 keeps each month's receipts above zero, even when the random amount is
            // 0.
            receipts.insert({d.year(), d.month()}, amount(1200) + Decimal::fromUnits(1, 4));
        }
        // A rate from 0.0001 to 0.0999.
        const Decimal rate = Decimal::fromUnits(random.bounded(1, 1000), 4);
        const Walk a = walk(first, end, table, receipts, rate, Variant::Statement);
        const Walk b = walk(first, end, table, receipts, rate, Variant::YearSummary);
        // The variants must walk the same number of months and give the same text for each month.
        QCOMPARE(a.months.size(), b.months.size());
        for (int i = 0; i < a.months.size(); ++i)
            QCOMPARE(monthText(a.months[i]), monthText(b.months[i]));
    }
}

QINTRA_TEST(TestBusinessFeeWalk)
#include "tst_businessfeewalk.moc"
