#pragma once

#include "daycount.h"
#include "decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class RemoteConnection;

// The pieces of one specification moved on one day, at the contract's price: an issue
// batch (material taken in, under a sublease) or a return (material sent back).
struct SpecMovement {
    int clgg_bh = 0;
    QString clmc;
    QString clgg;
    QDate rq;   // a batch: its day, moved up to the period start; a return: its day
    QDate flrq; // a batch: the first day charged
    Decimal cs; // settlement units per piece
    Decimal sl; // pieces
    Decimal zjjg;
};

// One row of the by-specification batch statements: a batch row (`flrq`, `flsl`) followed
// by the return rows (`slrq`, `slsl`) that took pieces from it. Fields left empty are
// invalid dates or nullopt.
struct SpecBatchRow {
    QString clmc;
    QString clgg;
    QDate flrq;
    std::optional<Decimal> flsl;
    QDate slrq;
    std::optional<Decimal> slsl;
    QDate jsrq; // the period end, on a batch with pieces still out
    std::optional<Decimal> fssl;
    std::optional<Decimal> zjjg;
    std::optional<Decimal> hj; // settlement units the row charges
    std::optional<int> ts;
    std::optional<Decimal> fy; // exact and unrounded until RoundFees
    std::optional<Decimal> cs;

    bool isBatch() const { return flrq.isValid(); }
    bool operator==(const SpecBatchRow &) const = default;
};

// Issue batches matched first in first out against the returns of their specification.
namespace specbatches
{

struct Period {
    QDate start;
    QDate end;
    DayOffsets offsets;
};

struct Movements {
    QList<SpecMovement> batches; // by name, specification, day
    QList<SpecMovement> returns; // the same order, returns before the start included
};

// The contract's batches and returns up to the period end (lease-out: issues and returns;
// sublease: material taken in and sent back). Issues before the start form one batch
// dated the start.
Movements read(RemoteConnection &connection, int ht_bh, const Period &period, bool sublease);
// The issue records (one per specification and day, by name, specification and day) as
// batches: each charged from its day plus the issue offset, and never before the start.
QList<SpecMovement> foldBatches(const QList<SpecMovement> &issues, const Period &period);

// Lease-out: each batch charged from its first day to the period end, each return in the
// period credited from its day to the end; returns before the start lower their batches.
QList<SpecBatchRow> leaseRows(const Movements &movements, const Period &period);
// Sublease: the charges sit on the returns (from the batch's first day to the return) and
// on the pieces still held at the end.
QList<SpecBatchRow> subleaseRows(const Movements &movements, const Period &period);

// Re-prices matched lease-out rows: every returned piece from its batch day to its return
// day (at least `minDays` when above 0), every piece still out from its batch day to the
// end, the days being the difference plus `dayAdjust`.
void repriceLease(QList<SpecBatchRow> &rows, const QDate &end, int dayAdjust, int minDays);

Decimal rentTotal(const QList<SpecBatchRow> &rows);
void roundFees(QList<SpecBatchRow> &rows);

} // namespace specbatches
