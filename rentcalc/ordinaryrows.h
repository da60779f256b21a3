#pragma once

#include "daycount.h"
#include "decimal.h"
#include "movementquery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One row of the ordinary statement's result table (engines A and AA): rent rows, fee
// rows, subtotals and the quantity lent out. A field left empty is nullopt or null.
struct OrdinaryRow {
    QString clmc; // material name, or the label of a fee row
    QString jsdw; // settlement unit (sublease rent rows of the balance statement)
    QString clgg; // specification (the same rows)
    QDate flrq;   // issue-side date
    std::optional<Decimal> flsl;
    std::optional<Decimal> ssl; // the row's signed quantity
    QDate slrq;                 // return-side date
    std::optional<Decimal> slsl;
    std::optional<Decimal> zjjg;  // daily rent, or a fee's unit price
    std::optional<int> ts;        // days charged
    std::optional<Decimal> fy;    // amount, exact and unrounded until the fee summary
    std::optional<Decimal> ljsl;  // running balance of the material name
    std::optional<Decimal> js_fy; // what counts toward the statement total

    bool operator==(const OrdinaryRow &) const = default;
};

namespace ordinaryrows
{

// Text fields of the result table hold 20 GBK bytes.
QString text20(const QString &text);

// The period and day offsets the rent rows are counted with.
struct Period {
    QDate start;
    QDate end;
    DayOffsets offsets;
};

// The balance statement: every issue charged from its day to the period end and every
// return credited from its day, with a running balance per material name. A sublease shows
// material taken in as a negative return and material sent back as a positive issue.
QList<OrdinaryRow> balanceRows(const QList<MovementRow> &movements, const Period &period,
                               bool sublease);

// The first-in-first-out statement: each issue is a batch, each return settles the oldest
// open batches of its material name, and what is still out is charged to the period end.
// Returned quantity that finds no open batch is shown, named "(多还)", and not charged.
// A sublease's rows carry the signs of the balance statement's sublease rows.
QList<OrdinaryRow> fifoRows(const QList<MovementRow> &movements, const Period &period,
                            bool sublease);

// The sum of the amounts of rent rows.
Decimal rentTotal(const QList<OrdinaryRow> &rows);

} // namespace ordinaryrows
