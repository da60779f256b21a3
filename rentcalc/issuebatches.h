#pragma once

#include "decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

// One issue batch: what went out of a material name on a day, and how much of it returns
// have settled so far.
struct IssueBatch {
    QString material;
    QDate date;
    Decimal qty;
    Decimal returnedQty;
    Decimal price;

    bool isOpen() const { return qty > returnedQty; }
};

// One part of a return: settled against a batch from its day to the return day (the return
// day alone when it lies before the batches of its name), or, when `matched` is false, the
// part that found no open batch, from the return day to the period end.
struct ReturnSlice {
    QDate fromDate;
    QDate toDate;
    Decimal qty; // positive for a positive return
    bool matched = true;
};

// The issue batches of a statement in the order of their rows, matched first in first out
// by the returns of the same material name. The statements read the movements by date, so
// no batch of a name is dated after a later return of it; settled batches are passed over
// once and for all.
class IssueBatches
{
public:
    void append(const IssueBatch &batch);
    void clear();

    // Settles a return of `qty` on `returned` against the open batches of `material`,
    // oldest first; a return of 0 settles nothing.
    QList<ReturnSlice> matchReturnFifo(const QString &material, const QDate &returned, Decimal qty,
                                       const QDate &periodEnd);

    const std::vector<IssueBatch> &batches() const { return m_batches; }

private:
    struct Material {
        std::vector<int> indexes;
        size_t firstOpen = 0;
    };
    std::vector<IssueBatch> m_batches;
    QHash<QString, Material> m_byName;
};
