/*
 * Tests latefeewalk::walk and latefeewalk::countedReceipts. walk splits the time from the first
 * bill to a settlement day into billing cycles and sums each cycle's months from a TableLedger. It
 * then charges each cycle a late fee of amount × days from the due day × daily rate, and credits
 * receipts the same way. countedReceipts chooses which stored receipts a statement counts and
 * gives them their sign. Terms come from terms(); cycles and visited months are compared as texts.
 * When the cycle length is below one month, walk's result tests false, so each test checks the
 * result before reading it. The day counts in these cases include both the due day and the
 * settlement day.
 */
#include "rentcases.h"
#include "tableledger.h"
#include "testregistry.h"

#include <QTest>

using namespace latefeewalk;

namespace
{

// A cycle as "start..end P due days fee".
QString cycleText(const Cycle &c)
{
    // The four strings fill %1 to %4 in one multi-argument arg() call. days and fee follow as
    // chained arg() calls, and each of those fills the lowest marker left, %5 and then %6.
    return QStringLiteral("%1..%2 %3 %4 %5 %6")
        .arg(c.start.toString(Qt::ISODate), c.end.toString(Qt::ISODate),
             c.charges.toGeneralString(), c.due.toString(Qt::ISODate))
        .arg(c.days)
        .arg(c.fee.toGeneralString());
}

// One text per cycle, in the order the walk produced them.
QStringList cycleTexts(const Walk &w)
{
    QStringList out;
    for (const Cycle &c : w.cycles)
        out << cycleText(c);
    return out;
}

// Fields not set here, such as raiseStart and raiseRate, keep their defaults. The rent-increase
// cases set them afterwards.
Terms terms(const QDate &first, int months, const char *rate, int dueDay)
{
    Terms t;
    t.firstCycleStart = first;
    t.cycleMonths = months;
    t.dailyRate = dec(rate);
    t.dueDay = dueDay;
    return t;
}

// Every month of 2024 totals 1000, its rent 600.
TableLedger flatYear()
{
    // Months outside 2024 are left unset. An unset month reads as 0, as the March cycle of the
    // ledger named nothing shows.
    TableLedger l;
    for (int m = 1; m <= 12; ++m)
        l.set(2024, m, dec("1000"), dec("600"));
    return l;
}

} // namespace

// The months a walk visited as "yyyy-MM judged-day", cycle by cycle.
QStringList visitTexts(const Walk &w)
{
    // Within one cycle, the visited months are joined with commas. The month is padded to two
    // digits, so March reads 2024-03.
    QStringList out;
    for (const Cycle &c : w.cycles) {
        QStringList months;
        for (const MonthVisit &m : c.months)
            months << QStringLiteral("%1-%2 %3")
                          .arg(m.year)
                          .arg(m.month, 2, 10, QLatin1Char('0'))
                          .arg(m.day.toString(Qt::ISODate));
        out << months.join(QLatin1String(", "));
    }
    return out;
}

// Registers the types that serve as QTest data columns.
Q_DECLARE_METATYPE(Terms)
Q_DECLARE_METATYPE(Variant)
Q_DECLARE_METATYPE(ReceiptRow)
Q_DECLARE_METATYPE(Rules)
Q_DECLARE_METATYPE(TableLedger)

// The late-fee walk over billing cycles, with the month amounts of a table: the worked
// examples, the bounds and charge rules of its variants, the rent increase, the receipts'
// credit and the refusal of a cycle below one month.
class TestLateFeeWalk : public QObject
{
    Q_OBJECT

private slots:
    void cycles_data()
    {
        QTest::addColumn<Terms>("terms");
        QTest::addColumn<TableLedger>("months");
        QTest::addColumn<QDate>("settlement");
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<Decimal>("owed");
        // summary walks through the settlement day and charges any non-zero cycle. penalty stops
        // before the settlement day and charges only positive cycles.
        const Rules summary{CycleBound::ThroughSettlementDay, ChargeRule::NonZero};
        const Rules penalty{CycleBound::BeforeSettlementDay, ChargeRule::Positive};
        const Terms monthly = terms(QDate(2024, 1, 15), 1, "0.001", 10);
        // The cycle from the 15th to the 31st of January carries the whole January amount of 1000
        // and falls due on 10 February. From 10 to 19 February is 10 days, and 1000 × 10 × 0.001 =
        // 10. Owed is 1000 + 1000 + 10 = 2010.
        QTest::newRow("one cycle falls due, the next is cut by the settlement day")
            << monthly << flatYear() << QDate(2024, 2, 19) << summary
            << QStringList{"2024-01-15..2024-01-31 1000 2024-02-10 10 10",
                           "2024-02-01..2024-02-19 1000 2024-03-10 0 0"}
            << dec("2010");
        // Counting from each due day to 30 June: the first cycle gets 21 + 31 + 30 = 82 days, the
        // second 22 + 30 = 52, and the third 21. The fees sum to 155, and owed is 4000 + 155.
        QTest::newRow("monthly cycles from the 15th of March to the end of June")
            << terms(QDate(2024, 3, 15), 1, "0.001", 10) << flatYear() << QDate(2024, 6, 30)
            << penalty
            << QStringList{"2024-03-15..2024-03-31 1000 2024-04-10 82 82",
                           "2024-04-01..2024-04-30 1000 2024-05-10 52 52",
                           "2024-05-01..2024-05-31 1000 2024-06-10 21 21",
                           "2024-06-01..2024-06-30 1000 2024-07-10 0 0"}
            << dec("4155");
        // The cycle covers March and April for 2000 and falls due on 5 May. A settlement on 6 May
        // gives 2 days, so 2000 × 2 × 0.001 = 4.
        QTest::newRow("a two-month cycle ends with its second calendar month")
            << terms(QDate(2024, 3, 15), 2, "0.001", 5) << flatYear() << QDate(2024, 5, 6)
            << summary
            << QStringList{"2024-03-15..2024-04-30 2000 2024-05-05 2 4",
                           "2024-05-01..2024-05-06 1000 2024-06-05 0 0"}
            << dec("3004");
        QTest::newRow("settlement before the first bill walks no cycle")
            << monthly << flatYear() << QDate(2024, 1, 14) << summary << QStringList{} << Decimal();
        // January's 300 and February's -300 cancel. The cycle then shows neither days nor a fee,
        // although its due day is the settlement day.
        TableLedger nothing;
        nothing.set(2024, 1, dec("300"));
        nothing.set(2024, 2, dec("-300"));
        QTest::newRow("a cycle summing to 0 carries no fee")
            << terms(QDate(2024, 1, 15), 2, "0.001", 10) << nothing << QDate(2024, 3, 10) << summary
            << QStringList{"2024-01-15..2024-02-29 0 2024-03-10 0 0",
                           "2024-03-01..2024-03-10 0 2024-04-10 0 0"}
            << Decimal();
        TableLedger credit;
        credit.set(2024, 1, dec("-1000"));
        // The summary charges the negative cycle: -1000 × 10 × 0.001 = -10.
        QTest::newRow("summary: a negative cycle carries a negative fee")
            << monthly << credit << QDate(2024, 2, 19) << summary
            << QStringList{"2024-01-15..2024-01-31 -1000 2024-02-10 10 -10",
                           "2024-02-01..2024-02-19 0 2024-03-10 0 0"}
            << dec("-1010");
        // Under the penalty rules, the negative cycle shows 0 days as well as no fee, so owed is
        // just the -1000.
        QTest::newRow("penalty: only a positive cycle carries a fee")
            << monthly << credit << QDate(2024, 2, 19) << penalty
            << QStringList{"2024-01-15..2024-01-31 -1000 2024-02-10 0 0",
                           "2024-02-01..2024-02-19 0 2024-03-10 0 0"}
            << dec("-1000");
        // ChargeRule::Always charges the negative cycle even while stopping before the settlement
        // day.
        QTest::newRow("final settlement: every cycle carries a fee")
            << monthly << credit << QDate(2024, 2, 19)
            << Rules{CycleBound::BeforeSettlementDay, ChargeRule::Always}
            << QStringList{"2024-01-15..2024-01-31 -1000 2024-02-10 10 -10",
                           "2024-02-01..2024-02-19 0 2024-03-10 0 0"}
            << dec("-1010");
        // With ThroughSettlementDay, a one-day cycle from 1 February to 1 February is added, and
        // it is charged all of February's 1000.
        QTest::newRow("a settlement day that starts a cycle adds it when walked through")
            << monthly << flatYear() << QDate(2024, 2, 1) << summary
            << QStringList{"2024-01-15..2024-01-31 1000 2024-02-10 0 0",
                           "2024-02-01..2024-02-01 1000 2024-03-10 0 0"}
            << dec("2000");
        // With BeforeSettlementDay, the February cycle is never started, so only January's 1000 is
        // owed.
        QTest::newRow("a settlement day that starts a cycle adds nothing when walked before")
            << monthly << flatYear() << QDate(2024, 2, 1) << penalty
            << QStringList{"2024-01-15..2024-01-31 1000 2024-02-10 0 0"} << dec("1000");
        // The days are still counted; only the fee is zero.
        QTest::newRow("a rate of 0 charges no fee")
            << terms(QDate(2024, 1, 15), 1, "0", 10) << flatYear() << QDate(2024, 2, 19) << summary
            << QStringList{"2024-01-15..2024-01-31 1000 2024-02-10 10 0",
                           "2024-02-01..2024-02-19 1000 2024-03-10 0 0"}
            << dec("2000");
        // The increase counts from the first month whose walk day (the cycle start, then
        // each month's first day) is on or after its start.
        for (const auto &[raise, charges] :
             {std::pair{QDate(2024, 1, 15), "2120"}, std::pair{QDate(2024, 1, 16), "2060"},
              std::pair{QDate(2024, 2, 1), "2060"}, std::pair{QDate(2024, 2, 2), "2000"}}) {
            // The rent is 600 a month and the increase rate is 0.1, so each month that counts adds
            // 60. A start of 15 January counts both months: 2000 + 120 = 2120. A start of 16
            // January or 1 February counts only February: 2060. A start of 2 February counts
            // neither. At a rate of 0, the charges are the whole amount owed.
            Terms t = terms(QDate(2024, 1, 15), 2, "0", 10);
            t.raiseStart = raise;
            t.raiseRate = dec("0.1");
            QTest::addRow("rent increase from %s", qPrintable(raise.toString(Qt::ISODate)))
                << t << flatYear() << QDate(2024, 2, 29) << summary
                << QStringList{QStringLiteral("2024-01-15..2024-02-29 %1 2024-03-10 0 0")
                                   .arg(QLatin1String(charges))}
                << dec(charges);
        }
        TableLedger fractions;
        fractions.set(2024, 1, dec("5"));
        // One day at 5 × 0.00005 is 0.00025, a tie at the fifth decimal, and it rounds to the even
        // 0.0002.
        QTest::newRow("each fee rounded to 1/10000, ties to even")
            << terms(QDate(2024, 1, 1), 1, "0.00005", 10) << fractions << QDate(2024, 2, 10)
            << summary
            << QStringList{"2024-01-01..2024-01-31 5 2024-02-10 1 0.0002",
                           "2024-02-01..2024-02-10 0 2024-03-10 0 0"}
            << dec("5.0002");
    }

    void cycles()
    {
        QFETCH(Terms, terms);
        QFETCH(TableLedger, months);
        QFETCH(QDate, settlement);
        QFETCH(Rules, rules);
        QFETCH(QStringList, expected);
        QFETCH(Decimal, owed);
        // No receipts are passed here, so owed is just the cycle amounts plus their fees.
        const auto w = walk(terms, months, {}, settlement, rules);
        QVERIFY(w);
        QCOMPARE(cycleTexts(*w), expected);
        QCOMPARE(w->owed(), owed);
    }

    // A receipt earns its credit from the day after it to the settlement day; money received
    // counts negative, so its credit lowers what is owed.
    void receipts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<Decimal>("amount");
        QTest::addColumn<int>("days");
        QTest::addColumn<Decimal>("credit");
        // A receipt dated on the settlement day has no days left after it to earn credit.
        QTest::newRow("on the settlement day")
            << QDate(2024, 2, 19) << dec("-500") << 0 << Decimal();
        // One day: -500 × 1 × 0.001 = -0.5.
        QTest::newRow("the day before") << QDate(2024, 2, 18) << dec("-500") << 1 << dec("-0.5");
        // From 10 to 19 February is 10 days, and 200 × 10 × 0.001 = 2 is added to what is owed.
        QTest::newRow("money paid back") << QDate(2024, 2, 9) << dec("200") << 10 << dec("2");
        // -0.05 × 3 × 0.001 = -0.00015, which rounds to -0.0002.
        QTest::newRow("rounded to 1/10000")
            << QDate(2024, 2, 16) << dec("-0.05") << 3 << dec("-0.0002");
    }

    void receipts()
    {
        QFETCH(QDate, date);
        QFETCH(Decimal, amount);
        QFETCH(int, days);
        QFETCH(Decimal, credit);
        // The terms and settlement day match the first cycles case, so without the receipt owed
        // would be 2010. Both the receipt's amount and its credit add to that.
        const auto w = walk(terms(QDate(2024, 1, 15), 1, "0.001", 10), flatYear(), {{date, amount}},
                            QDate(2024, 2, 19), {});
        QVERIFY(w);
        QCOMPARE(w->credits.size(), 1);
        QCOMPARE(w->credits[0].days, days);
        QCOMPARE(w->receiptCredit, credit);
        QCOMPARE(w->owed(), dec("2010") + amount + credit);
    }

    // Each statement's own rules on the same contracts: first bill 15 March, due on the 10th.
    void variants_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<Terms>("terms");
        QTest::addColumn<TableLedger>("months");
        QTest::addColumn<QDate>("settlement");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<Decimal>("lateFees");
        // negative and zero differ from flatYear only in April.
        const Terms monthly = terms(QDate(2024, 3, 15), 1, "0.001", 10);
        TableLedger negative = flatYear();
        negative.set(2024, 4, dec("-1000"));
        TableLedger zero = flatYear();
        zero.set(2024, 4, Decimal());
        const QStringList quarter{"2024-03-15..2024-03-31 1000 2024-04-10 82 82",
                                  "2024-04-01..2024-04-30 1000 2024-05-10 52 52",
                                  "2024-05-01..2024-05-31 1000 2024-06-10 21 21",
                                  "2024-06-01..2024-06-30 1000 2024-07-10 0 0"};
        const QString refund = QStringLiteral("2024-04-01..2024-04-30 %1 2024-05-10 52 %2");
        const std::pair<const char *, Variant> variants[] = {
            {"penalty", penaltyDetail()},     {"arrears", arrearsSummary()},
            {"final", finalSettlement()},     {"statement", statementArrears()},
            {"overview", contractOverview()}, {"lease", leaseCostStatistics()}};
        for (const auto &[name, variant] : variants) {
            // Only the variants whose charge rule is Always fee a cycle that is not positive.
            const bool final = variant.rules.charge == ChargeRule::Always;
            QTest::addRow("%s: 82, 52, 21 and 0 days", name)
                << variant << monthly << flatYear() << QDate(2024, 6, 30) << quarter << dec("155");
            QStringList withNegative = quarter;
            // The other variants show April's -1000 with 0 days and no fee, so the total is 82 +
            // 21 = 103. The final settlement charges -52, so 82 - 52 + 21 = 51.
            withNegative[1] = final ? refund.arg("-1000", "-52")
                                    : QStringLiteral("2024-04-01..2024-04-30 -1000 2024-05-10 0 0");
            QTest::addRow("%s: a cycle below 0", name)
                << variant << monthly << negative << QDate(2024, 6, 30) << withNegative
                << dec(final ? "51" : "103");
            QStringList withZero = quarter;
            // For April at 0, the final settlement still counts 52 days, but the fee is 0. Every
            // variant totals 103.
            withZero[1] = final ? refund.arg("0", "0")
                                : QStringLiteral("2024-04-01..2024-04-30 0 2024-05-10 0 0");
            QTest::addRow("%s: a cycle of 0", name)
                << variant << monthly << zero << QDate(2024, 6, 30) << withZero << dec("103");
            // The cycle covering March and April falls due on 10 May. From then to 31 May is 22
            // days, and 2000 × 22 × 0.001 = 44.
            QTest::addRow("%s: a two-month cycle falls due in May", name)
                << variant << terms(QDate(2024, 3, 15), 2, "0.001", 10) << flatYear()
                << QDate(2024, 5, 31)
                << QStringList{"2024-03-15..2024-04-30 2000 2024-05-10 22 44",
                               "2024-05-01..2024-05-31 1000 2024-06-10 0 0"}
                << dec("44");
            // From 10 April to 1 June is 21 + 31 + 1 = 53 days; from 10 May it is 23 days. The May
            // cycle is not yet due, so the total is 53 + 23 = 76. Only variants that walk through
            // the settlement day add the one-day June cycle.
            QStringList firstDay = quarter.mid(0, 3);
            firstDay[0] = "2024-03-15..2024-03-31 1000 2024-04-10 53 53";
            firstDay[1] = "2024-04-01..2024-04-30 1000 2024-05-10 23 23";
            firstDay[2] = "2024-05-01..2024-05-31 1000 2024-06-10 0 0";
            if (variant.rules.bound == CycleBound::ThroughSettlementDay)
                firstDay << "2024-06-01..2024-06-01 1000 2024-07-10 0 0";
            QTest::addRow("%s: the settlement day starts a cycle", name)
                << variant << monthly << flatYear() << QDate(2024, 6, 1) << firstDay << dec("76");
        }
    }

    void variants()
    {
        QFETCH(Variant, variant);
        QFETCH(Terms, terms);
        QFETCH(TableLedger, months);
        QFETCH(QDate, settlement);
        QFETCH(QStringList, expected);
        QFETCH(Decimal, lateFees);
        const auto w = walk(terms, months, {}, settlement, variant.rules);
        QVERIFY(w);
        QCOMPARE(cycleTexts(*w), expected);
        QCOMPARE(w->lateFees, lateFees);
    }

    // The months of each cycle, the first judged by the first bill's day, the walk stopping
    // within a cycle at the settlement day.
    void visitedMonths_data()
    {
        QTest::addColumn<QDate>("settlement");
        QTest::addColumn<QStringList>("expected");
        // Two-month cycles: the first cycle's first month is judged by the first bill's day, 15
        // March, and every later month by its own first day.
        QTest::newRow("whole cycles") << QDate(2024, 6, 30)
                                      << QStringList{"2024-03 2024-03-15, 2024-04 2024-04-01",
                                                     "2024-05 2024-05-01, 2024-06 2024-06-01"};
        QTest::newRow("settlement inside a cycle's first month")
            << QDate(2024, 5, 20)
            << QStringList{"2024-03 2024-03-15, 2024-04 2024-04-01", "2024-05 2024-05-01"};
    }

    void visitedMonths()
    {
        QFETCH(QDate, settlement);
        QFETCH(QStringList, expected);
        // With a settlement on 20 May, the second cycle stops after its first month.
        const auto w = walk(terms(QDate(2024, 3, 15), 2, "0.001", 10), flatYear(), {}, settlement,
                            arrearsSummary().rules);
        QVERIFY(w);
        QCOMPARE(visitTexts(*w), expected);
    }

    // Which stored receipts each statement credits, and with which sign.
    void countedReceipts_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<ReceiptRow>("row");
        QTest::addColumn<QString>("counted"); // the signed amount, empty when left out
        // The settlement day used below is 30 June. A receipt 29 days after the 1st falls on it
        // and is counted; one 30 days after falls on 1 July and is left out.
        const QDate day(2024, 6, 1);
        // Rent without a direction: the penalty detail leaves it at 0, the arrears take it
        // as paid back, the overview as paid (only money out counts against the payments).
        struct Expect {
            const char *name;
            Variant variant;
            const char *undirected;
            bool discounts;
        };
        // Each ReceiptRow holds a date, a kind code, a direction code and an amount. The row names
        // read kind 1 as rent, 6 as a discount, 8 as a penalty discount and 2 as a deposit. They
        // read direction 1 as received, 2 as paid back and 0 as none. Received money counts -100
        // and money paid back counts +100. No variant counts a deposit.
        const Expect variants[] = {{"penalty", penaltyDetail(), "0", false},
                                   {"arrears", arrearsSummary(), "100", true},
                                   {"overview", contractOverview(), "-100", false},
                                   {"lease", leaseCostStatistics(), "100", true}};
        for (const auto &[name, variant, undirected, discounts] : variants) {
            QTest::addRow("%s: rent received", name)
                << variant << ReceiptRow{day, 1, 1, dec("100")} << "-100";
            QTest::addRow("%s: rent paid back", name)
                << variant << ReceiptRow{day, 1, 2, dec("100")} << "100";
            QTest::addRow("%s: rent without a direction", name)
                << variant << ReceiptRow{day, 1, 0, dec("100")} << undirected;
            QTest::addRow("%s: a discount", name)
                << variant << ReceiptRow{day, 6, 1, dec("100")} << (discounts ? "-100" : "");
            QTest::addRow("%s: a penalty discount", name)
                << variant << ReceiptRow{day, 8, 2, dec("100")} << (discounts ? "100" : "");
            QTest::addRow("%s: a deposit", name)
                << variant << ReceiptRow{day, 2, 1, dec("100")} << "";
            QTest::addRow("%s: on the settlement day", name)
                << variant << ReceiptRow{day.addDays(29), 1, 1, dec("100")} << "-100";
            QTest::addRow("%s: after the settlement day", name)
                << variant << ReceiptRow{day.addDays(30), 1, 1, dec("100")} << "";
        }
    }

    // The statement by material name counts rent receipts only, paid back ones against it,
    // and those without a direction as received.
    void statementReceipts_data()
    {
        QTest::addColumn<ReceiptRow>("row");
        QTest::addColumn<QString>("counted");
        const QDate day(2024, 6, 1);
        QTest::newRow("rent received") << ReceiptRow{day, 1, 1, dec("100")} << "-100";
        QTest::newRow("rent paid back") << ReceiptRow{day, 1, 2, dec("100")} << "100";
        QTest::newRow("rent without a direction") << ReceiptRow{day, 1, 0, dec("100")} << "-100";
        QTest::newRow("a discount") << ReceiptRow{day, 6, 1, dec("100")} << "";
        QTest::newRow("a deposit") << ReceiptRow{day, 2, 1, dec("100")} << "";
        QTest::newRow("after the settlement day")
            << ReceiptRow{day.addDays(30), 1, 1, dec("100")} << "";
    }
    void statementReceipts()
    {
        QFETCH(ReceiptRow, row);
        QFETCH(QString, counted);
        // The receipt rules of statementArrears are checked against a settlement on 30 June.
        const QList<Receipt> out =
            latefeewalk::countedReceipts({row}, statementArrears().receipts, QDate(2024, 6, 30));
        QCOMPARE(out.size(), counted.isEmpty() ? 0 : 1);
        if (!out.isEmpty())
            QCOMPARE(out[0].amount.toGeneralString(), counted);
    }

    // A receipt's credit that ties at the fifth decimal goes to the even fourth: 2.5 for a
    // day at 0.0001 earns 0.0002, not 0.0003.
    void creditTiesToEven()
    {
        const auto w =
            walk(terms(QDate(2024, 1, 15), 1, "0.0001", 10), flatYear(),
                 {{QDate(2024, 2, 18), dec("-2.5")}}, QDate(2024, 2, 19), statementArrears().rules);
        QVERIFY(w);
        QCOMPARE(w->receiptCredit, dec("-0.0002"));
    }

    void countedReceipts()
    {
        QFETCH(Variant, variant);
        QFETCH(ReceiptRow, row);
        QFETCH(QString, counted);
        const QList<Receipt> out =
            latefeewalk::countedReceipts({row}, variant.receipts, QDate(2024, 6, 30));
        QCOMPARE(out.size(), counted.isEmpty() ? 0 : 1);
        if (!out.isEmpty())
            QCOMPARE(out[0].amount.toGeneralString(), counted);
    }

    // A receipt dated after the settlement day earns no credit, even when handed to the walk.
    void receiptAfterSettlement()
    {
        // The receipt is dated 20 February, one day after the settlement. Owed stays at 2010, so
        // the receipt's own amount is left out as well as its credit.
        const auto w = walk(terms(QDate(2024, 1, 15), 1, "0.001", 10), flatYear(),
                            {{QDate(2024, 2, 20), dec("-500")}}, QDate(2024, 2, 19), {});
        QVERIFY(w);
        QVERIFY(w->credits.isEmpty());
        QCOMPARE(w->owed(), dec("2010"));
    }

    // A cycle below one month would never advance: the walk refuses it.
    void cycleBelowOneMonth_data()
    {
        QTest::addColumn<int>("months");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
    }

    void cycleBelowOneMonth()
    {
        QFETCH(int, months);
        // The walk refuses the terms even when a receipt falls inside the range.
        QVERIFY(!walk(terms(QDate(2024, 1, 15), months, "0.001", 10), flatYear(),
                      {{QDate(2024, 1, 20), dec("-1")}}, QDate(2024, 6, 30), {}));
    }

    // The overview's penalty account as of today: the late-fee day on today counts one day,
    // the day after none (the cycle still has its row); a rent payment k days ago earns
    // −k days of credit on the amount paid.
    void overview_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("paid");
        QTest::addColumn<QString>("firstCycle");
        QTest::addColumn<int>("creditDays");
        QTest::addColumn<Decimal>("credit");
        const QDate due(2024, 4, 10);
        // Today is the due day, so 1 day is counted and 1000 × 1 × 0.001 = 1. The payment of 500
        // ten days earlier counts as -500 and earns -500 × 10 × 0.001 = -5.
        QTest::newRow("late-fee day is today")
            << due << due.addDays(-10) << "2024-03-15..2024-03-31 1000 2024-04-10 1 1" << 10
            << dec("-5");
        // Today is the day before the due day, so no day is counted yet. The payment 11 days
        // before the due day is still 10 days before today.
        QTest::newRow("late-fee day is tomorrow")
            << due.addDays(-1) << due.addDays(-11) << "2024-03-15..2024-03-31 1000 2024-04-10 0 0"
            << 10 << dec("-5");
        // A payment made today still gets a credit row, with 0 days and no credit.
        QTest::newRow("paid today")
            << due << due << "2024-03-15..2024-03-31 1000 2024-04-10 1 1" << 0 << Decimal();
    }

    void overview()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, paid);
        QFETCH(QString, firstCycle);
        QFETCH(int, creditDays);
        QFETCH(Decimal, credit);
        const Variant v = contractOverview();
        // The receipts are chosen with today as the cut-off, and the walk then runs to today under
        // the overview's rules.
        const auto w =
            walk(terms(QDate(2024, 3, 15), 1, "0.001", 10), flatYear(),
                 latefeewalk::countedReceipts({{paid, 1, 1, dec("500")}}, v.receipts, today), today,
                 v.rules);
        QVERIFY(w);
        QCOMPARE(cycleText(w->cycles.first()), firstCycle);
        QCOMPARE(w->credits.size(), 1);
        QCOMPARE(w->credits[0].days, creditDays);
        QCOMPARE(w->receiptCredit, credit);
    }

    // The lease cost statistics' receipts to date: a payment k days before the settlement
    // day lowers them by the payment × (1 + k × rate); discounts count, deposits do not.
    void leaseCostReceipts_data()
    {
        QTest::addColumn<ReceiptRow>("row");
        QTest::addColumn<Decimal>("lowered");
        const QDate d(2024, 6, 30);
        QTest::newRow("rent on the day") << ReceiptRow{d, 1, 1, dec("100")} << dec("100");
        // 100 + 100 × 10 × 0.001 = 101.
        QTest::newRow("rent 10 days before")
            << ReceiptRow{d.addDays(-10), 1, 1, dec("100")} << dec("101");
        QTest::newRow("rent discount 10 days before")
            << ReceiptRow{d.addDays(-10), 6, 1, dec("100")} << dec("101");
        QTest::newRow("penalty discount") << ReceiptRow{d, 8, 1, dec("30")} << dec("30");
        // A payback counts positive, so its effect is -(100 + 100 × 5 × 0.001) = -100.5.
        QTest::newRow("rent paid back 5 days before")
            << ReceiptRow{d.addDays(-5), 1, 2, dec("100")} << dec("-100.5");
        QTest::newRow("a deposit") << ReceiptRow{d.addDays(-10), 2, 1, dec("100")} << Decimal();
        QTest::newRow("rent the day after")
            << ReceiptRow{d.addDays(1), 1, 1, dec("100")} << Decimal();
    }

    void leaseCostReceipts()
    {
        QFETCH(ReceiptRow, row);
        QFETCH(Decimal, lowered);
        const Variant v = leaseCostStatistics();
        const QDate d(2024, 6, 30);
        const auto w = walk(terms(QDate(2024, 3, 15), 3, "0.001", 10), flatYear(),
                            latefeewalk::countedReceipts({row}, v.receipts, d), d, v.rules);
        QVERIFY(w);
        // Received money counts negative, so the lowering is the negated sum of the counted
        // receipts and their credit.
        QCOMPARE(-(w->receipts + w->receiptCredit), lowered);
    }

    // A three-month cycle ending in the settlement day's month: it falls due the month after,
    // so it carries no fee; the settlement day on the due day counts one day. A cycle cut by
    // the settlement day falls due in the month after that day.
    void leaseCostCycles_data()
    {
        QTest::addColumn<QDate>("settlement");
        QTest::addColumn<QStringList>("expected");
        // Three-month cycles: the cycle from 15 March to 31 May sums to 3000 and falls due on 10
        // June. Settling on 31 May ends the walk with that cycle, so no June cycle begins.
        QTest::newRow("cycle ends in the settlement month")
            << QDate(2024, 5, 31) << QStringList{"2024-03-15..2024-05-31 3000 2024-06-10 0 0"};
        // Settling on the due day counts 1 day, 3000 × 1 × 0.001 = 3, and starts the June cycle
        // that is cut at the 10th.
        QTest::newRow("due day is the settlement day")
            << QDate(2024, 6, 10)
            << QStringList{"2024-03-15..2024-05-31 3000 2024-06-10 1 3",
                           "2024-06-01..2024-06-10 1000 2024-07-10 0 0"};
        QTest::newRow("due day is the day after")
            << QDate(2024, 6, 9)
            << QStringList{"2024-03-15..2024-05-31 3000 2024-06-10 0 0",
                           "2024-06-01..2024-06-09 1000 2024-07-10 0 0"};
    }

    void leaseCostCycles()
    {
        QFETCH(QDate, settlement);
        QFETCH(QStringList, expected);
        const auto w = walk(terms(QDate(2024, 3, 15), 3, "0.001", 10), flatYear(), {}, settlement,
                            leaseCostStatistics().rules);
        QVERIFY(w);
        QCOMPARE(cycleTexts(*w), expected);
    }

    // The refusal names the contract it stops, so a run over many contracts says which.
    void refusalNamesContract()
    {
        // The name stands at the start of the text, and the text without a name forms its end.
        const QString text = cycleRefusal(QStringLiteral("HT'07"));
        QVERIFY(text.startsWith(QStringLiteral("HT'07")));
        QVERIFY(text.endsWith(cycleRefusal()));
    }
};

QINTRA_TEST(TestLateFeeWalk)
#include "tst_latefeewalk.moc"
