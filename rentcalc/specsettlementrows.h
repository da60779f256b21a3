#pragma once

#include "daycount.h"
#include "decimal.h"
#include "movementquery.h"

#include <QHash>
#include <QList>
#include <QString>

class RemoteConnection;

// One row of the by-specification settlement statements: one side filled (issue side
// `flrq`, `flsl`, `fl_sl`; return side `slrq`, `slsl`, `sl_sl`), the other 0 and empty.
// Quantities in settlement units; the `_sl` fields and `sjms` in pieces.
struct SettlementRow {
    QString clmc;
    QString jsdw;
    QString clgg;
    QString flrq; // a date text, or the opening label
    Decimal flsl;
    Decimal fl_sl;
    QString slrq;
    Decimal slsl;
    Decimal sl_sl;
    Decimal zjjg;
    int ts = 0;
    Decimal fy; // exact and unrounded until RoundFees
    Decimal ljsl;
    Decimal sjms;

    bool operator==(const SettlementRow &) const = default;
};

// The factor of each specification of a contract's priced materials, by material name and
// specification text: two materials may name specifications alike, each keeps its own.
class SpecFactors
{
public:
    static SpecFactors load(RemoteConnection &connection, int ht_bh);
    // The first factor added for a specification counts.
    void add(const QString &clmc, const QString &clgg, const Decimal &cs);
    // 0 when the specification is unknown.
    Decimal of(const QString &clmc, const QString &clgg) const;

private:
    QHash<QString, Decimal> m_byKey;
};

namespace specsettlement
{

struct Period {
    QDate start;
    QDate end;
    DayOffsets offsets;
};

// Every movement charged from its day to the period end, returns credited, with a running
// balance per material name; a sublease shows material taken in on the return side,
// negative, and material sent back on the issue side. With `minLeaseDays` above 0 every
// issue-side row counts at least that many days, and a return within that many days of
// the last issue-side row of its specification is credited only the days beyond them.
QList<SettlementRow> rows(const QList<MovementRow> &movements, const Period &period, bool sublease,
                          const SpecFactors &factors, int minLeaseDays = 0);

Decimal rentTotal(const QList<SettlementRow> &rows);

} // namespace specsettlement
