/*
 * Gathers a contract's period charges besides rent through the chargequeries SQL and renders them
 * as a summary line and a total. These are carriage, bags, repair and loss charges per category,
 * trade values, write-off fees and suspension. SetContract and SetPeriod must come before
 * Calculate, which queries with the stored contract and dates. The text and the total then read
 * the fields it filled, and summaryOf runs that whole sequence on a fresh object.
 */
#include "htcf_js.h"

#include "chargequeries.h"
#include "contractheader.h"
#include "figureformat.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;

namespace
{

// Rounds to the fen before formatting, so each shown amount matches what GetChargesTotal adds.
QString amountText(const Decimal &amount)
{
    return figureformat::textOf(Figure::Money, RoundTo(amount, -2));
}

} // namespace

void THtcf_js::SetContract(int ht_bh, const QString &contractType)
{
    m_htBh = ht_bh;
    m_contractType = contractType;
}

void THtcf_js::SetPeriod(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end;
}

void THtcf_js::Calculate()
{
    // Every amount and category is cleared first, because the trade sums use += and categories are
    // appended; a repeated Calculate would otherwise double them.
    for (Decimal *amount :
         {&LoadingFee, &UnloadingFee, &BagFee, &Freight, &PurchaseValue, &SaleValue,
          &LostMaterialValue, &ConversionDifference, &SuspensionCredit})
        *amount = Decimal();
    Categories.clear();
    // Only the contract type "转租" reads the sublease side; any other text reads the lease-out
    // side.
    CalcContractCharges(m_contractType == contractheader::sublease);
    CalcTradeCharges();
}

void THtcf_js::CalcContractCharges(bool sublease)
{
    const SqlParams p = chargequeries::params(m_htBh, m_start, m_end);
    const ResultSet repairs = m_connection.query(
        chargequeries::repairCharges(sublease, chargequeries::SubleaseSign::SentBackNegative), p);
    // Each row's quantity times contract price is taken here from the exactly read figures and
    // added under its charge category.
    for (int i = 0; i < repairs.rows.size(); ++i)
        Categories.add(textOf(repairs.value(i, QStringLiteral("zflb"))),
                       decimalOf(repairs.value(i, QStringLiteral("sl")), 4) *
                           decimalOf(repairs.value(i, QStringLiteral("xljg")), 4));

    const ResultSet bags = m_connection.query(chargequeries::bags(sublease), p);
    if (!bags.rows.isEmpty()) {
        // The bag count is cut to a whole number; with no row or a count of 0, BagFee stays 0.
        const Decimal count(decimalOf(bags.value(0, QStringLiteral("fysl")), 0).toInt64Truncated());
        if (!count.isZero())
            BagFee = count * decimalOf(bags.value(0, QStringLiteral("jg")), 3);
    }

    const ResultSet carriage = m_connection.query(chargequeries::carriage(sublease, false), p);
    if (!carriage.rows.isEmpty()) {
        LoadingFee = decimalOf(carriage.value(0, QStringLiteral("scf")), 4);
        Freight = decimalOf(carriage.value(0, QStringLiteral("yf")), 4);
        UnloadingFee = decimalOf(carriage.value(0, QStringLiteral("xcf")), 4);
    }
}

void THtcf_js::CalcTradeCharges()
{
    const SqlParams p = chargequeries::params(m_htBh, m_start, m_end);
    using chargequeries::Trade;
    const std::pair<Trade, Decimal *> trades[] = {{Trade::Purchase, &PurchaseValue},
                                                  {Trade::Sale, &SaleValue},
                                                  {Trade::LostMaterial, &LostMaterialValue}};
    for (const auto &[kind, amount] : trades) {
        // purchasesNegative is false, so purchases come back positive and are subtracted only in
        // the text and the total.
        const ResultSet r = m_connection.query(chargequeries::trade(kind, false), p);
        for (int i = 0; i < r.rows.size(); ++i)
            *amount += decimalOf(r.value(i, QStringLiteral("sl")), 4) *
                       decimalOf(r.value(i, QStringLiteral("cs")), 7) *
                       decimalOf(r.value(i, QStringLiteral("dj")), 7);
    }
    const std::pair<QString, Decimal *> sums[] = {
        {chargequeries::writeOffFees(), &ConversionDifference},
        {chargequeries::suspension(), &SuspensionCredit}};
    for (const auto &[sql, amount] : sums) {
        const ResultSet r = m_connection.query(sql, p);
        // Each sum is a single row; an empty result leaves the amount at 0.
        if (!r.rows.isEmpty())
            *amount = decimalOf(r.value(0, QStringLiteral("fy")), 4);
    }
}

QString THtcf_js::GetChargesText() const
{
    QString text;
    auto piece = [&text](const QString &label, const Decimal &amount) {
        // Zero amounts are left out of the text; category pieces use their own name with an ASCII
        // colon.
        if (!amount.isZero())
            text += label + amountText(amount) + QStringLiteral("(元)");
    };
    piece(QStringLiteral("+上车费："), LoadingFee);
    piece(QStringLiteral("+卸车费："), UnloadingFee);
    piece(QStringLiteral("+运费："), Freight);
    piece(QStringLiteral("+袋费："), BagFee);
    for (qsizetype i = 0; i < Categories.size(); ++i)
        piece(u'+' + Categories.name(i) + u':', Categories.amount(i));
    piece(QStringLiteral("-购买材料："), PurchaseValue);
    piece(QStringLiteral("+出售材料："), SaleValue);
    piece(QStringLiteral("+丢赔材料价值："), LostMaterialValue);
    piece(QStringLiteral("+折算差价："), ConversionDifference);
    piece(QStringLiteral("-报停费："), SuspensionCredit);
    return text;
}

Money THtcf_js::GetChargesTotal() const
{
    Money total;
    // Each amount is rounded to the fen before adding, so the total equals the shown pieces: 1.004
    // and 1.004 give 1.00 + 1.00 = 2.00, not the 2.01 of their exact sum.
    auto add = [&total](const Decimal &amount) {
        if (!amount.isZero())
            total += Money::fromDecimal(RoundTo(amount, -2));
    };
    for (const Decimal &amount : {LoadingFee, UnloadingFee, Freight, BagFee})
        add(amount);
    for (const Decimal &amount : Categories.amounts())
        add(amount);
    add(-PurchaseValue);
    for (const Decimal &amount :
         {SaleValue, LostMaterialValue, ConversionDifference, SuspensionCredit})
        add(amount);
    return total;
}

QString THtcf_js::summaryText(const Decimal &rentTotal) const
{
    // The rent is shown rounded, while the period total adds the unrounded rent to the rounded
    // charges and rounds once more.
    return QStringLiteral("租费合计：") + amountText(rentTotal) + QStringLiteral("(元)") +
           GetChargesText() + QStringLiteral("   本期费用合计：") +
           amountText(GetChargesTotal().toDecimal() + rentTotal) + QStringLiteral("(元)");
}

QString THtcf_js::summaryOf(RemoteConnection &connection, int ht_bh, const QString &contractType,
                            const QDate &start, const QDate &end, const Decimal &rentTotal)
{
    THtcf_js charges(connection);
    charges.SetContract(ht_bh, contractType);
    charges.SetPeriod(start, end);
    charges.Calculate();
    return charges.summaryText(rentTotal);
}
