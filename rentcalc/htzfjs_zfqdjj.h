#pragma once

#include "nettingstatement.h"
#include "tiercut.h"

#include <functional>

// The monthly netting statement with date-tiered prices: every rent row of a material name
// that has dated price periods (`fdzfbz`) is cut into segments, each charged its calendar
// days at the period's price inside a period and at the contract's price elsewhere; the
// segment rows follow their parent row, whose own amount becomes 0. The lease-out opening
// row counts the issue-day offset. The arrears summary has no total row.
class THtzfjs_zfqdJJ : public NettingStatement
{
public:
    using PricePeriods = std::function<QList<tiercut::PricePeriod>(const QString &clmc)>;
    // Shown when a reversed price period meets a row in the one case no rule covers.
    static QString anomalyMessage();

    THtzfjs_zfqdJJ(RemoteConnection &connection, ArrearsLedgerFactory ledger);

    // The rent rows with their segment rows; `periods` answers a material name's price
    // periods in the order of their first days; `anomalies` counts the impossible cases.
    static QList<NettingRow> rentRowsWithTiers(const QList<MovementRow> &movements,
                                               const nettingrows::Period &period, bool sublease,
                                               const PricePeriods &periods, int &anomalies);

    // The price periods of a material name on a contract, matched by name as the database
    // compares text.
    static QList<tiercut::PricePeriod> loadPricePeriods(RemoteConnection &connection, int ht_bh,
                                                        const QString &clmc);
    // The same for one calculation: each name's periods are read once, as they do not change
    // within a statement.
    static PricePeriods pricePeriodsReader(RemoteConnection &connection, int ht_bh);

protected:
    QList<NettingRow> rentRows(const QList<MovementRow> &movements,
                               const nettingrows::Period &period, bool sublease) override;
};
