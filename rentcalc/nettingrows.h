#pragma once

#include "daycount.h"
#include "decimal.h"
#include "movementquery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One row of the monthly netting statements' result table: rent rows, fee rows, subtotals,
// the quantity lent out and the arrears summary. `XM` orders the kinds of row by its leading
// digit; `ljfy` is what counts toward the statement total.
struct NettingRow {
    QString clmc; // material name, or a fee, subtotal or summary label (40 GBK bytes)
    QString XM;   // item label (20 bytes, like the texts below)
    QString jsdw;
    QString Frq; // date text of the row
    std::optional<Decimal> sl;
    std::optional<Decimal> zjjg;
    std::optional<int> ts;
    Decimal fy;
    Decimal ljfy;

    bool operator==(const NettingRow &) const = default;
};

namespace nettingrows
{

QString text20(const QString &text);
QString text40(const QString &text);

struct Period {
    QDate start;
    QDate end;
    DayOffsets offsets;
};

// The rent row of one movement: a lease-out issue ("1.发料") or return ("2.收料"), a
// sublease's material taken in ("1.收料", negative) or sent back ("2.发料"). An issue or
// opening is charged from its day (the period start for the opening) to the period end,
// a return credited from its day.
struct RentLine {
    enum Kind { Opening, Issue, Return };
    Kind kind = Issue;
    QDate from;  // first day of the stretch: the movement's day, the start for the opening
    Decimal qty; // the issued (or returned) quantity, positive
    NettingRow row;
};

// How a variant of the statement writes the rows that differ.
struct RentStyle {
    bool openingWithIssueOffset = false;     // the lease-out opening row counts the offset
    bool subleaseReturnTrailingBlank = true; // "2.发料" date followed by a blank
};

// The rent line of a movement, or nothing for an issue that nets to 0 (or a kind that is
// neither an issue nor a return).
std::optional<RentLine> rentLine(const MovementRow &m, const Period &period, bool sublease,
                                 const RentStyle &style = {});
// The row's amount from its days, price and quantity.
void price(NettingRow &row);

// The rent rows of the monthly netting: one per movement, in the movements' order.
QList<NettingRow> rentRows(const QList<MovementRow> &movements, const Period &period,
                           bool sublease);

// The sum of the amounts.
Decimal total(const QList<NettingRow> &rows);

} // namespace nettingrows
