#pragma once

#include "decimal.h"
#include "namedsums.h"

#include <QDate>
#include <QString>

class RemoteConnection;

// The period charges of a contract: the sundry charges a statement shows beside the rent
// (loss, damage and repair charges per category, bags, loading, unloading, freight,
// purchases, sales, lost material, write-off fees and the suspension credit), as a text of
// labelled amounts and a money total. Amounts are held exact and rounded to the fen only in
// the text and the total.
class THtcf_js
{
public:
    explicit THtcf_js(RemoteConnection &connection) : m_connection(connection) {}

    // `contractType`: "转租" for a sublease, anything else a lease-out contract.
    void SetContract(int ht_bh, const QString &contractType);
    void SetPeriod(const QDate &start, const QDate &end);
    // Recomputes every amount from the database; nothing carries over from the last call.
    void Calculate();
    // The non-zero charges, each "+label：amount(元)"; empty when there are none.
    QString GetChargesText() const;
    // The signed sum of the charges, each rounded to the fen first.
    Money GetChargesTotal() const;

    // "租费合计：…(元)" + the charges text + "   本期费用合计：…(元)": the summary text of the
    // engines that own a period-charges object, after Calculate.
    QString summaryText(const Decimal &rentTotal) const;
    // The same for a contract's charges over a period, computed afresh.
    static QString summaryOf(RemoteConnection &connection, int ht_bh, const QString &contractType,
                             const QDate &start, const QDate &end, const Decimal &rentTotal);

    Decimal LoadingFee;
    Decimal UnloadingFee;
    Decimal BagFee;
    Decimal Freight;
    Decimal PurchaseValue;
    Decimal SaleValue;
    Decimal LostMaterialValue;
    Decimal ConversionDifference;
    Decimal SuspensionCredit; // stored negative by the suspension bills
    NamedSums Categories;     // loss, damage and repair charges per category

private:
    void CalcContractCharges(bool sublease);
    void CalcTradeCharges();

    RemoteConnection &m_connection;
    int m_htBh = 0;
    QString m_contractType;
    QDate m_start;
    QDate m_end;
};
