#pragma once

#include "decimal.h"
#include "ledgerqueries.h"
#include "monthtable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>

class RemoteConnection;

// A loss and repair charge category with the contract's charges in it.
struct Tzf_lb {
    int zflb_bh = 0;
    QString zflb;
    Money total; // over the period
    MonthTable months;
};

// A rent posting written to the detail table when that option is on.
struct LedgerDetailRow {
    QString clmc;
    QDate kssj;
    QDate jssj;
    Decimal zjjg;
    int ts = 0;
    Money fy; // unsigned
    Decimal sl;
    int nf = 0; // year and month of the piece; 0 when not split by month
    int yf = 0;
};

// The monthly fee ledger of one contract: what the contract costs calendar month by
// calendar month (rent, loading, unloading, freight, bags, loss and repair charges per
// category, material bought, sold, compensated or written off, suspension credits), the rent
// of each material name over the period and the storage rent of the period, with the
// contract's terms that its users need to apply the rent increase and late fees themselves.
// It only reads the database.
//
// Calling order: LoadContract (which resets the options and the period), SetDetailOptions,
// SetPeriod and the other switches, Calculate, then the getters; Calculate may run again with
// another period or other switches. Amounts are money with four decimals, every posting
// rounded to that, ties to even. Server errors pass to the caller as RemoteError.
class THtzfjs
{
public:
    // `raiseStartRule` is the company's setting: 0 the rent increase starts the day after the
    // lease end, any other value on the first day of the following month.
    THtzfjs(RemoteConnection &connection, int raiseStartRule);

    // Reads the contract's terms and the loss categories; false when the contract, its terms
    // row or its customer is missing (the terms then keep their reset values).
    bool LoadContract(int ht_bh);
    void SetPeriod(const QDate &start, const QDate &end);
    void SetDetailOptions(bool splitByMonth, bool keepDetailRows);
    void SetMaterialTotals(bool on);
    void SetStartFromFirstBill(bool on);
    void SetIncludeStorage(bool on);
    // Everything still out on a lease-out contract comes back on the period end, as the
    // closing return bills of a final settlement bring it: its last day is then charged as
    // the contract's day-count rule charges a return day, the same as once those bills are
    // stored. Off after LoadContract.
    void SetReturnAllAtEnd(bool on);
    // The caller walks the months against the contract's receipts (`jf`): Calculate then
    // refuses a receipt whose amount is not a finite number too, with the bills it names.
    void SetReadsReceipts(bool on);
    // The contract's movements as a caller has read them already (every line up to the
    // period end, grouped per name as the database compares it, day, kind and price), handed
    // one by one to the function it is given: the next Calculate posts these instead of
    // reading them again, with no list of its own. LoadContract forgets them.
    using MovementSource =
        std::function<void(const std::function<void(const ledgerqueries::Movement &)> &)>;
    void SetMovements(MovementSource movements);
    void Calculate();

    QDate GetStartDate() const { return m_start; }
    Money GetMonthRent(int year, int month) const { return m_rent.at(year, month); }
    Money GetMonthLoadingFee(int year, int month) const { return m_loading.at(year, month); }
    Money GetMonthUnloadingFee(int year, int month) const { return m_unloading.at(year, month); }
    Money GetMonthFreight(int year, int month) const { return m_freight.at(year, month); }
    Money GetMonthBagFee(int year, int month) const { return m_bags.at(year, month); }
    Money GetMonthSuspension(int year, int month) const { return m_suspension.at(year, month); }
    Money GetMonthTrade(int year, int month) const { return m_trade.at(year, month); }
    Money GetMonthTradeB(int year, int month) const { return m_trade.at(year, month); }
    Money GetMonthLossByCategory(int zflb_bh, int year, int month) const;
    Money GetLossTotalByCategory(int zflb_bh) const;
    Money GetMonthSundryFees(int year, int month) const;
    Money GetMonthMaterialCharges(int year, int month) const;
    // Every charge of the month; no rent increase, no late fee.
    Money GetMonthTotal(int year, int month) const;
    // The rent of a material name over the period; the name is matched as the database
    // compares text, surrounding blanks and letter case aside. 0 when none matches or the
    // material totals were off.
    Money GetRentByMaterial(const QString &clmc) const;
    Money GetStorageRent() const { return m_storageRent; }

    QString GetCustomerName() const { return m_terms.khqc; }
    QDate GetLeaseStart() const { return m_terms.czsj; }
    QDate GetLeaseEnd() const { return m_terms.jssj; }
    QDate GetRaiseStartDate() const { return m_terms.raiseStart; }
    Money GetRaiseRate() const { return m_terms.tzzf; }
    Money GetLateFeeRate() const { return m_terms.znjbfb; }
    int GetLateFeeStartDay() const { return m_terms.znjqsrq; }
    int GetSettleCycle() const { return m_terms.jszq; }
    bool IsLeaseOut() const { return m_terms.htlx == 1; }
    Money GetBagFeePrice() const { return m_terms.df; }
    Money GetLoadingFeeRate() const { return m_terms.scf; }
    Money GetFreightRate() const { return m_terms.clyf; }
    Money GetUnloadingFeeRate() const { return m_terms.xcf; }

    // The settlement cycle for a walk over billing cycles, which could not advance on a
    // cycle of 0 months or less: such a cycle stops the walk with a message to the operator
    // (OperatorError).
    int RequireSettleCycle() const;

    const QList<Tzf_lb> &categories() const { return m_categories; }
    // The rent postings kept since the last LoadContract (keep-detail-rows on).
    const QList<LedgerDetailRow> &detailRows() const { return m_details; }
    // The material names of the per-material totals, as first posted, with their totals.
    const QStringList &materialNames() const { return m_materialNames; }
    const QList<Money> &materialTotals() const { return m_materialTotals; }

private:
    struct Terms {
        QString khqc;
        QDate czsj;
        QDate jssj;
        QDate raiseStart;
        Money tzzf;
        Money znjbfb;
        int znjqsrq = 0;
        int htlx = 0;
        int jsfs = 0;
        int jszq = 0;
        Money df;
        Money scf;
        Money clyf;
        Money xcf;
    };
    // Days added to an issue before its rent starts, and to a return before it stops
    // counting (1 when the return day is still charged).
    struct Offsets {
        int issue = 0;
        int ret = 0;
    };
    static Offsets offsetsOf(int jsfs);

    void reset(int ht_bh);
    void CalcRent(bool sublease);
    void postWholeMonths();
    void returnAllAtEnd(const QList<ledgerqueries::Movement> &stillOut);
    void PostRent(const ledgerqueries::Movement &movement, bool issue, const Decimal &quantity,
                  int sign);
    void addMaterialTotal(const QString &clmc, Money amount);
    void CalcCharges(bool sublease);
    void CalcStorageRent();
    Tzf_lb *category(int zflb_bh);
    const Tzf_lb *category(int zflb_bh) const;
    Money lossOfMonth(int year, int month) const;

    RemoteConnection &m_connection;
    int m_raiseStartRule = 0;
    int m_htBh = 0;
    Terms m_terms;
    Offsets m_offsets;
    QDate m_start;
    QDate m_end;
    bool m_splitByMonth = false;
    bool m_keepDetails = false;
    bool m_materialTotalsOn = false;
    bool m_startFromFirstBill = false;
    bool m_includeStorage = false;
    bool m_returnAllAtEnd = false;
    bool m_readsReceipts = false;

    MonthTable m_rent;
    MonthTable m_loading;
    MonthTable m_unloading;
    MonthTable m_freight;
    MonthTable m_bags;
    MonthTable m_suspension;
    MonthTable m_trade;
    QList<Tzf_lb> m_categories;
    QStringList m_materialNames;
    QStringList m_materialKeys; // as the database compares them
    QList<Money> m_materialTotals;
    Money m_storageRent;
    QList<LedgerDetailRow> m_details;
    MovementSource m_givenMovements;
    // Per month (from year 0): what the movements starting their whole months there post in
    // a month of 28, 29, 30 and 31 days.
    std::map<int, std::array<Money, 4>> m_wholeMonthStarts;
};
