/*
 * Checks the freight arithmetic of billfreight through a data table. Each row gives a trip's
 * lines, a minimum weight, a rate per tonne and a fee rate, with the shown weight, freight and fee
 * expected as text. weight turns the lines into tonnes once, and that unrounded figure feeds
 * shownWeight, freight and fee. The rows show a line priced by its units per tonne when that field
 * is set and by pieces × length × kilograms otherwise. Freight is charged on the minimum when the
 * weight is below it, the fee on the actual weight, and cents are rounded half to even.
 */
#include "billfreight.h"
#include "testregistry.h"

#include <QTest>

namespace
{
// Parses a literal and dereferences the result, so it is only for text that parses.
Decimal d(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}
} // namespace

class TestBillFreight : public QObject
{
    Q_OBJECT

private slots:
    void prices_data();
    void prices();
};

void TestBillFreight::prices_data()
{
    QTest::addColumn<QList<billfreight::Line>>("lines");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("feeRate");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QString>("fee");
    using L = billfreight::Line;
    // 3.2 t by the catalogue: 100 pieces × 4 m × 8 kg.
    const L catalogue{d("100"), d("4"), d("8"), d("0")};
    // 3.2 t is below the 5 t minimum, so freight is 5 × 40 = 200.00, while the fee uses the real
    // weight: 3.2 × 10 = 32.00.
    QTest::newRow("by catalogue weight, under the minimum") << QList<L>{catalogue} << "5"
                                                            << "40"
                                                            << "10"
                                                            << "3.2"
                                                            << "200.00"
                                                            << "32.00";
    // No lines weigh 0 t, yet freight is still the minimum, 5 × 40, while the fee is 0.
    QTest::newRow("no lines: the minimum") << QList<L>{} << "5"
                                           << "40"
                                           << "10"
                                           << "0"
                                           << "200.00"
                                           << "0.00";
    // 700 couplers at 200 to the tonne: 3.5 t, above a 3 t minimum.
    QTest::newRow("by the contract's units per tonne")
        << QList<L>{{d("700"), d("1"), d("1.25"), d("200")}} << "3"
        << "40"
        << "10"
        << "3.5"
        << "140.00"
        << "35.00";
    // 3.2 t + 3.5 t = 6.7 t, above the minimum: 6.7 × 40 = 268.00 and 6.7 × 10 = 67.00.
    QTest::newRow("both formulas on one trip")
        << QList<L>{catalogue, {d("700"), d("1"), d("1.25"), d("200")}} << "5"
        << "40"
        << "10"
        << "6.7"
        << "268.00"
        << "67.00";
    // 4.99995 t shows as 5 but stays below the minimum of 5.00001 unrounded.
    QTest::newRow("the minimum compared unrounded")
        << QList<L>{{d("4.99995"), d("1"), d("1000"), d("0")}} << "5.00001"
        << "100"
        << "0"
        << "5"
        << "500.00"
        << "0.00";
    // 1.5 t × 0.25 = 0.375: a tie at the half cent goes to the even cent, 0.38; 0.125 to 0.12.
    QTest::newRow("half-cent ties to even, up")
        << QList<L>{{d("1.5"), d("1"), d("1000"), d("0")}} << "0"
        << "0.25"
        << "0.25"
        << "1.5"
        << "0.38"
        << "0.38";
    QTest::newRow("half-cent ties to even, down")
        << QList<L>{{d("0.5"), d("1"), d("1000"), d("0")}} << "0"
        << "0.25"
        << "0.25"
        << "0.5"
        << "0.12"
        << "0.12";
}

void TestBillFreight::prices()
{
    QFETCH(QList<billfreight::Line>, lines);
    QFETCH(QString, minimum);
    QFETCH(QString, rate);
    QFETCH(QString, feeRate);
    QFETCH(QString, weight);
    QFETCH(QString, freight);
    QFETCH(QString, fee);
    // Weight is computed once and the same unrounded value goes to all three checks.
    const Decimal t = billfreight::weight(lines);
    // normalized drops trailing zeros, so 3.2 t compares as "3.2" and an empty trip as "0".
    QCOMPARE(billfreight::shownWeight(t).normalized().toString(), weight);
    QCOMPARE(billfreight::freight(t, *Decimal::parse(minimum), *Decimal::parse(rate)).toString(),
             freight);
    QCOMPARE(billfreight::fee(t, *Decimal::parse(feeRate)).toString(), fee);
}

QINTRA_TEST(TestBillFreight)
#include "tst_billfreight.moc"
