/*
 * Builds the rent tests' contracts through RentCompany. Each function creates a customer, a
 * contract, materials with their specifications and prices, then the scenario's bills, and returns
 * the contract's id with the tube material's id. Bills dated before start, on start and end, and
 * after end exercise the edges of the period.
 */
#include "rentscenario.h"

#include "rentcases.h"

namespace rentscenario
{

Ids leaseOut(RentCompany &c, const QString &htbh)
{
    const int kh = c.customer(QStringLiteral("杭州宏达建筑有限公司"));
    // false marks a lease-out contract, 0 is its rule and 1.5 its bag price.
    const int ht = c.contract(kh, htbh, false, 0, dec("1.5"));
    const int tube = c.material(QStringLiteral("钢管"), QStringLiteral("米"));
    const int coupler = c.material(QStringLiteral("扣件"), QStringLiteral("套"));
    const int timber = c.material(QStringLiteral("木方"), QStringLiteral("根"));
    // Each specification's factor converts pieces to the priced unit: a thick tube counts 6
    // metres, a thin one 4.5.
    const int thick = c.specification(tube, QStringLiteral("Φ48×3.5"), dec("6"));
    const int thin = c.specification(tube, QStringLiteral("Φ48×3.0"), dec("4.5"));
    const int rightAngle = c.specification(coupler, QStringLiteral("直角"), dec("1"));
    const int fourMetres = c.specification(timber, QStringLiteral("4米"), dec("1"));
    // Prices per unit per day; timber gets none.
    c.price(ht, tube, dec("0.01"));
    c.price(ht, coupler, dec("0.0075"));
    const int bend = c.chargeType(QStringLiteral("维修费"), QStringLiteral("弯曲"));
    c.chargePrice(ht, tube, bend, dec("5"));

    // History before the period: 100 thick tubes and 200 couplers out, then 20 tubes back, which
    // leaves 80 tubes and 200 couplers out when the period starts.
    c.bill(StatementBill::Issue, ht, QDate(2024, 2, 10),
           {{thick, dec("100"), {}}, {rightAngle, dec("200"), {}}});
    c.bill(StatementBill::Return, ht, QDate(2024, 2, 20), {{thick, dec("20"), {}}});
    c.bill(StatementBill::Issue, ht, start, {{thin, dec("10"), {}}},
           {dec("100"), dec("20.5"), Decimal(), 3});
    c.bill(StatementBill::Issue, ht, QDate(2024, 3, 5), {{fourMetres, dec("5"), {}}});
    // The return's id is kept so that a repair charge can be attached to it: 2 bent thick tubes,
    // whose bend price on this contract is 5.
    const int back = c.bill(StatementBill::Return, ht, QDate(2024, 3, 11),
                            {{thick, dec("30"), {}}, {rightAngle, dec("50"), {}}}, {}, 1);
    c.chargeLine(StatementBill::Return, back, thick, bend, dec("2"));
    // A storage bill with no material lines, only amounts.
    c.bill(StatementBill::Storage, ht, QDate(2024, 3, 15), {},
           {Decimal(), Decimal(), dec("30"), 2});
    c.bill(StatementBill::Purchase, ht, QDate(2024, 3, 20), {{rightAngle, dec("10"), dec("4.5")}});
    c.bill(StatementBill::Sale, ht, QDate(2024, 3, 21), {{thin, dec("1"), dec("80")}});
    c.lostMaterial(ht, QDate(2024, 3, 22), rightAngle, 3, dec("5.5"));
    c.writeOff(ht, QDate(2024, 3, 25), dec("12.34"));
    c.suspension(ht, end, tube, dec("-8.5"));
    c.bill(StatementBill::Issue, ht, end, {{rightAngle, dec("10"), {}}});
    // The 999 tubes are issued one day after end, outside the period.
    c.bill(StatementBill::Issue, ht, end.addDays(1), {{thick, dec("999"), {}}},
           {dec("1000"), Decimal(), Decimal(), 100});
    return {ht, tube};
}

Ids sublease(RentCompany &c, const QString &htbh)
{
    const int kh = c.customer(QStringLiteral("上海钢管租赁站"));
    // true marks a sublease contract, here on rule 2.
    const int ht = c.contract(kh, htbh, true, 2, dec("1.5"));
    const int tube = c.material(QStringLiteral("钢管"), QStringLiteral("米"));
    const int thick = c.specification(tube, QStringLiteral("Φ48×3.5"), dec("6"));
    c.price(ht, tube, dec("0.01"));
    const int bend = c.chargeType(QStringLiteral("维修费"), QStringLiteral("弯曲"));
    c.chargePrice(ht, tube, bend, dec("5"));

    // Taken in before the period, so 100 thick tubes are held when it starts.
    c.bill(StatementBill::SubleaseIn, ht, QDate(2024, 2, 10), {{thick, dec("100"), {}}});
    c.bill(StatementBill::SubleaseIn, ht, QDate(2024, 3, 11), {{thick, dec("10"), {}}},
           {dec("50"), Decimal(), Decimal(), 4});
    // 50 go back, and the return's id carries one bent-tube charge below.
    const int back = c.bill(StatementBill::SubleaseReturn, ht, QDate(2024, 3, 21),
                            {{thick, dec("50"), {}}}, {dec("40"), dec("10"), Decimal(), 0});
    c.chargeLine(StatementBill::SubleaseReturn, back, thick, bend, dec("1"));
    c.bill(StatementBill::Purchase, ht, QDate(2024, 3, 20), {{thick, dec("2"), dec("10")}});
    return {ht, tube};
}

Ids fivePlaces(RentCompany &c, const QString &htbh)
{
    const int kh = c.customer(QStringLiteral("宁波精测建设有限公司"));
    const int ht = c.contract(kh, htbh, false, 0);
    const int tube = c.material(QStringLiteral("钢管"), QStringLiteral("米"));
    // A factor of five decimal places: 15 pieces are 30.00015 metres, and after 3 go back
    // (6.00003) 24.00012 remain out.
    const int spec = c.specification(tube, QStringLiteral("Φ48×2.75"), dec("2.00001"));
    c.price(ht, tube, dec("0.01"));
    c.bill(StatementBill::Issue, ht, start, {{spec, dec("15"), {}}});
    c.bill(StatementBill::Return, ht, QDate(2024, 3, 11), {{spec, dec("3"), {}}});
    return {ht, tube};
}

Ids sixPlaces(RentCompany &c, const QString &htbh)
{
    const int kh = c.customer(QStringLiteral("宁波精测建设有限公司"));
    const int ht = c.contract(kh, htbh, false, 0);
    const int tube = c.material(QStringLiteral("钢管"), QStringLiteral("米"));
    // The return comes before any issue, so the balance starts negative; after the issue it is
    // 16.333331 − 387.333278 = −370.999947 metres.
    const int back = c.specification(tube, QStringLiteral("Φ48×3.25"), dec("193.666639"));
    const int out = c.specification(tube, QStringLiteral("Φ48×2.5"), dec("16.333331"));
    c.price(ht, tube, dec("0.01"));
    c.bill(StatementBill::Return, ht, QDate(2024, 3, 5), {{back, dec("2"), {}}});
    c.bill(StatementBill::Issue, ht, QDate(2024, 3, 10), {{out, dec("1"), {}}});
    return {ht, tube};
}

} // namespace rentscenario
