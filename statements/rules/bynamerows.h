#pragma once

#include "daycount.h"
#include "decimal.h"
#include "ledgerqueries.h"
#include "tiercut.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// The rules of the rent statement by material name, without the database: the movement
// lines regrouped after their date shifts, the rows with their running balance and rent,
// the fees of each date merged into the rows, and the summary text.
namespace byname
{

// A statement row: summed per material name, date, price and kind (1 issues and the opening
// row, 2 returns in the period), fl the issued and sl the returned units. The fee ledger's
// own movements, so that the arrears text's ledger posts the statement's lines as they are.
using Movement = ledgerqueries::Movement;

// The contract's lines as they are read, summed at once as the fee ledger groups its own
// movements: per name as the database compares it, bill day, kind (1 issues, 2 returns) and
// price. The statement's movements are these sums moved by the day offsets and summed again,
// so each line is met once. Of names the database holds equal, a sum shows the smallest
// spelling of its lines, so both backends show the same one.
class LineSums
{
public:
    // A material that gives lines, by its name and the contract's price for it: the number
    // that `add` takes.
    int material(const QString &clmc, const Decimal &zjjg);
    // The pieces of one specification of material `m` on one bill date, times its factor:
    // the issue side (lease-out issues, sublease material taken in) or the return side
    // (returns, material sent back).
    void add(int m, bool issue, const QDate &rq, const Decimal &units);
    void reserve(qsizetype lines);

    // The ledger's movements, one by one to `post`, in no particular order (the ledger sums
    // them alike in any).
    void forEachLedgerMovement(const std::function<void(const Movement &)> &post) const;
    // The statement's: an issue moves by the issue offset, and becomes opening (kind 1, dated
    // the start) when that lands before the start; a return keeps its date and is opening
    // when its date plus the return offset lies before the start. Ordered by name as the
    // database compares text, then date, kind and price.
    QList<Movement> movements(const DayOffsets &offsets, const QDate &start) const;

private:
    // A name and price: the lines of one such pair and day and kind make one sum.
    struct Priced {
        int name; // as the database compares it
        Decimal zjjg;
    };
    struct Material {
        QString clmc;
        int priced;
    };
    struct Sum {
        int priced;
        int material; // of the smallest spelling met
        QDate rq;
        int djlx;
        Decimal fl;
        Decimal sl;
    };
    struct Key {
        int priced;
        qint64 day;
        int djlx;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed)
        {
            return qHashMulti(seed, k.priced, k.day, k.djlx);
        }
    };
    using Index = QHash<Key, qsizetype>;

    // Sums `sum` into the one of `key` in `sums`, under the smaller spelling of the two.
    void merge(QList<Sum> &sums, Index &index, const Key &key, const Sum &sum) const;
    Movement movementOf(const Sum &sum) const;

    QList<Material> m_materials;
    QList<Priced> m_priced;
    QHash<QString, int> m_nameOfKey;
    QList<int> m_firstSpelling; // per name: the material of the first line met, or -1
    QList<Sum> m_sums;
    Index m_index;
};

// A row of the statement table `MemZfd`; an empty optional is an empty cell.
struct Row {
    int created = 0; // creation number: rows of one name keep this order
    QDate rq;
    QString clmc;     // cut to the column's 20 GBK bytes
    QString fullName; // the material's whole name
    std::optional<Decimal> cjs, ghs, ljs;
    QString qzrq;
    std::optional<int> ts;
    std::optional<Decimal> zjjg, fy, yf, zxf, df;
    QMap<int, Decimal> charges; // per charge type key: the field "Dzf_" + key
    // The stretch a movement row is charged for, from its date to the period end; empty on
    // the rows the fees and the price periods add.
    QDate ksrq, jsrq;

    // Rounds as every post of the table does: quantities to 4 places, the price to 5, the
    // amounts to the fen, ties to even; the charge columns stay as they are.
    void post();
};

inline constexpr int NameBytes = 20;

// The fees and other items of the period, summed exactly.
struct Totals {
    Decimal loading; // loading plus unloading
    Decimal freight;
    Decimal bags;
    Decimal lossRepair;
    Decimal purchase;
    Decimal sale;
    Decimal lossCompensation;
    Decimal writeOff;
    Decimal suspension; // stored negative
};

// The fee statements' rows, each statement in ascending date.
struct DatedCharge {
    QDate rq;
    int type = 0; // zflx.bh
    Decimal fy;
};
struct DatedBags {
    QDate rq;
    Decimal count; // whole bags
    Decimal price; // the contract's bag price
};
struct DatedCarriage {
    QDate rq;
    Decimal scf;
    Decimal yf;
    Decimal xcf;
};

// What the date-tiered windows do with a movement row whose material has price periods:
// nothing (the plain statement), split it into a row per priced stretch, or sum the
// stretches into its own rent with a blended price.
enum class TierPass { None, Split, Sum };

// The price periods of a material by its whole name, in the order of their first days.
using PricePeriodsOf = std::function<QList<tiercut::PricePeriod>(const QString &fullName)>;

// The statement table while it is built.
class Table
{
public:
    // Phase 1 (a row per movement, kind-1 rows that net to 0 left out) and phase 2 (one
    // running balance over the whole statement, days and rent to `end`).
    void build(const QList<Movement> &movements, bool sublease, const DayOffsets &offsets,
               const QDate &end);
    // The sum of the rows' rent before it was rounded.
    Decimal rentTotal() const { return m_rentTotal; }

    // The tier pass over the movement rows that `build` made, each cut from its date to the
    // period end by its material's price periods (a material without any keeps its row).
    // Split: the row's rent becomes 0 and a row per stretch is put after it, charged the
    // stretch's calendar days at its price (none when negative). Sum: the row's rent becomes
    // the stretches' sum, rounded after each, a stretch of a reversed period counting its
    // negative days, and its price that rent per day and unit to three places. Answers
    // how many periods met a row in the case no cutting rule covers.
    int cutByPricePeriods(TierPass pass, const PricePeriodsOf &periodsOf);
    // The sum of the rows' rent as posted, rounded to the fen row by row.
    Decimal postedRentTotal() const;

    // The fee statements, merged date by date into the rows; the totals grow by them. A
    // charge whose type has no column still counts in the loss and repair total.
    void addCharges(const QList<DatedCharge> &charges, const QSet<int> &columns, Totals &totals);
    void addBags(const QList<DatedBags> &bags, Totals &totals);
    void addCarriage(const QList<DatedCarriage> &carriage, Totals &totals);

    // The order shown and printed: rows without a material name first, then by name as
    // the database compares text, rows of one name in the order of their creation.
    void orderForDisplay();

    const QList<Row> &rows() const { return m_rows; }
    QList<Row> &rows() { return m_rows; }

private:
    class DatePass;
    Row &newRow();
    Row stretchRow(const Row &parent, const tiercut::PriceSegment &stretch);

    QList<Row> m_rows;
    Decimal m_rentTotal;
    int m_created = 0;
};

// "+装卸费：12.5(元)…": the non-zero totals with their labels, signs by contract type.
QString feesText(const Totals &totals, bool sublease);
// The period's fees as money: each total rounded to the fen, the loss and repair charges
// not, purchases and sales signed by contract type.
Money periodFees(const Totals &totals, bool sublease);
// "租费合计：…(元)" + the fees text + "   本期费用合计：…(元)".
QString summaryText(const Decimal &rentTotal, const Totals &totals, bool sublease);

} // namespace byname
