#pragma once

#include "chargedstatement.h"
#include "movementquery.h"

#include <QList>
#include <optional>

// One row of the daily accumulation statements (engines E and F): a movement charged from
// its day to the period end, or credited from its day when material came back, with the
// quantity still out after it.
struct DailyRow {
    QString clmc;
    QString jsdw;
    QString sflx; // movement type; E only
    QString SfRq; // movement date as text
    std::optional<Decimal> flsl;
    std::optional<Decimal> slsl;
    Decimal ZZsl; // still out after the row (negative on a sublease)
    Decimal zjjg;
    int ts = 0;
    Decimal fy; // exact until the statement rounds it to the fen
    QString Q;  // charge-from date as text (E), or the row's own interval start (F)
    QString Z;  // F: the period end as text
    QDate Qd;   // charge-from date

    bool operator==(const DailyRow &) const = default;
};

namespace dailyaccumulation
{

// E shows each row's movement type and the day its material is charged from; F shows each
// row's own interval to the period end instead.
enum class Variant { E, F };

struct Period {
    QDate start;
    QDate end;
    DayOffsets offsets;
};

// The statement rows of the movements (by material name, date and kind). On a sublease E
// reads the roles mirrored (material sent back in the issue place), F does not; both show
// material received as a negative charge. `deductExcess` keeps a negative receipt's sign in
// E's sublease rows, as the over-return option asks.
QList<DailyRow> rows(const QList<MovementRow> &movements, const Period &period, Variant variant,
                     bool sublease, bool deductExcess);

// The sum of the row amounts.
Decimal rentTotal(const QList<DailyRow> &rows);

} // namespace dailyaccumulation

// The frame the two engines share: the movement queries per material name, the rows, the
// rounding to the fen, the period charges and the summary text.
class DailyAccumulationStatement : public ChargedStatement
{
public:
    // Offsets per day-count rule; issue and return on d1 and d2 are charged
    // (d2 - d1 + 1 + issue - return) days.
    static const DayCountTable dayCountTable;

    const QList<DailyRow> &rows() const { return m_rows; }
    ResultTable resultTable() const override;
    void CopyResultTo(ResultTarget &target) const override;
    // Rounds every amount that is not 0 to the fen.
    void RoundFees();

protected:
    DailyAccumulationStatement(RemoteConnection &connection, dailyaccumulation::Variant variant);

private:
    void clearResult() override { m_rows.clear(); }
    void buildRows(bool sublease) override;

    dailyaccumulation::Variant m_variant;
    MovementQuery m_leaseQuery;
    MovementQuery m_subleaseQuery;
    QList<DailyRow> m_rows;
};
