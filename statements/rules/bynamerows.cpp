/*
 * Builds the rows of a by-name rent statement. LineSums gathers ledger lines into sums per priced
 * name, day and kind (1 issue, 2 return), and movements() moves them into the statement's period
 * and orders them by name. Table::build turns those movements into rows with a running balance,
 * days and rent. cutByPricePeriods may then split or re-price rows by price periods, the add
 * methods place dated fees onto rows through a forward-only date cursor, and orderForDisplay sorts
 * the rows by name. The free functions turn the fee totals into the summary text and the period's
 * fee sum.
 */
#include "bynamerows.h"

#include "collatedtext.h"
#include "figureformat.h"
#include "gbk.h"
#include "rentvalues.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

namespace byname
{

namespace
{

// Absent and zero values are left as they are; only a present, non-zero value is rounded.
void roundIn(std::optional<Decimal> &value, int places)
{
    if (value && !value->isZero())
        *value = value->rounded(places);
}

// Each text's rank as the database orders text, texts it holds equal sharing one: a long
// contract has many rows of few names, so its names are ranked once rather than compared
// row by row.
std::vector<int> textRanks(const QStringList &texts)
{
    // Ranks are dense and start at 0. For b, a, b the sorted order is a, b, b, which gives ranks
    // 1, 0, 1; rank[byText[0]] keeps the vector's initial 0, and an empty list returns empty.
    std::vector<int> byText(size_t(texts.size()));
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&texts](int a, int b) { return compareText(texts[a], texts[b]) < 0; });
    std::vector<int> rank(byText.size());
    for (size_t i = 1, r = 0; i < byText.size(); ++i) {
        if (compareText(texts[byText[i - 1]], texts[byText[i]]) < 0)
            ++r;
        rank[size_t(byText[i])] = int(r);
    }
    return rank;
}

} // namespace

int LineSums::material(const QString &clmc, const Decimal &zjjg)
{
    // Materials are told apart by exact spelling and by price scaled to 7 places. Spellings with
    // one collated key share a name number, and one name at one price shares a priced entry, so
    // two spellings of a name at one price sum together.
    const Decimal price = zjjg.withScale(7);
    for (qsizetype m = 0; m < m_materials.size(); ++m)
        if (m_materials[m].clmc == clmc && m_priced[m_materials[m].priced].zjjg == price)
            return int(m);
    const QString key = rentvalues::collatedKey(clmc);
    auto name = m_nameOfKey.constFind(key);
    if (name == m_nameOfKey.cend()) {
        name = m_nameOfKey.insert(key, int(m_firstSpelling.size()));
        m_firstSpelling.append(-1);
    }
    qsizetype priced = 0;
    while (priced < m_priced.size() &&
           (m_priced[priced].name != *name || m_priced[priced].zjjg != price))
        ++priced;
    if (priced == m_priced.size())
        m_priced.append({*name, price});
    m_materials.append({clmc, int(priced)});
    return int(m_materials.size() - 1);
}

void LineSums::reserve(qsizetype lines)
{
    m_sums.reserve(lines);
    m_index.reserve(lines);
}

void LineSums::add(int m, bool issue, const QDate &rq, const Decimal &units)
{
    const Material &material = m_materials[m];
    // A name's first spelling is the material of the first line added for it; movements() ranks
    // the name by that spelling.
    int &first = m_firstSpelling[m_priced[material.priced].name];
    if (first < 0)
        first = m;
    const int djlx = issue ? 1 : 2;
    Sum sum{material.priced, m, rq, djlx, {}, {}};
    (issue ? sum.fl : sum.sl) = units;
    // Lines with the same priced name, day and kind merge into one sum.
    merge(m_sums, m_index, {material.priced, rq.toJulianDay(), djlx}, sum);
}

void LineSums::merge(QList<Sum> &sums, Index &index, const Key &key, const Sum &sum) const
{
    auto at = index.constFind(key);
    if (at == index.cend()) {
        index.insert(key, sums.size());
        sums.append(sum);
        // The key's day and kind overwrite the sum's, because movements() merges sums under
        // shifted dates and kinds.
        sums.last().rq = QDate::fromJulianDay(key.day);
        sums.last().djlx = key.djlx;
        return;
    }
    Sum &s = sums[*at];
    // A merged sum keeps whichever spelling sorts lowest by plain QString comparison.
    if (sum.material != s.material && m_materials[sum.material].clmc < m_materials[s.material].clmc)
        s.material = sum.material;
    s.fl += sum.fl;
    s.sl += sum.sl;
}

Movement LineSums::movementOf(const Sum &sum) const
{
    return {m_materials[sum.material].clmc,
            sum.rq,
            m_priced[sum.priced].zjjg,
            sum.djlx,
            sum.fl,
            sum.sl};
}

void LineSums::forEachLedgerMovement(const std::function<void(const Movement &)> &post) const
{
    for (const Sum &sum : m_sums)
        post(movementOf(sum));
}

QList<Movement> LineSums::movements(const DayOffsets &offsets, const QDate &start) const
{
    QList<Sum> moved;
    Index index;
    for (const Sum &sum : m_sums) {
        int djlx = 1;
        QDate rq = sum.rq;
        // Issues move by offsets.issue and are clamped to start. A return whose date plus
        // offsets.ret falls before start becomes a kind-1 sum at start and merges with the issues
        // there; other returns keep their own date. With start 1 March and zero offsets, 10 issued
        // on 20 February and 4 returned on 25 February become one sum on 1 March, 10 out and 4
        // back.
        if (sum.djlx == 1) {
            rq = rq.addDays(offsets.issue);
            if (rq < start)
                rq = start;
        } else if (rq.addDays(offsets.ret) < start) {
            rq = start;
        } else {
            djlx = 2;
        }
        merge(moved, index, {sum.priced, rq.toJulianDay(), djlx}, sum);
    }

    // Names ranked by their first spelling met (a name no line gave has none, and no sum).
    QStringList spellings;
    for (const int first : m_firstSpelling)
        spellings.append(first >= 0 ? m_materials[first].clmc : QString());
    const std::vector<int> rank = textRanks(spellings);
    const auto rankOf = [&](const Sum &s) { return rank[size_t(m_priced[s.priced].name)]; };
    std::vector<qsizetype> order(size_t(moved.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Sum &x = moved[a], &y = moved[b];
        const int rx = rankOf(x), ry = rankOf(y);
        if (rx != ry)
            return rx < ry;
        return std::tie(x.rq, x.djlx, m_priced[x.priced].zjjg) <
               std::tie(y.rq, y.djlx, m_priced[y.priced].zjjg);
    });
    QList<Movement> out;
    out.reserve(moved.size());
    for (const qsizetype i : order)
        out.append(movementOf(moved[i]));
    return out;
}

void Row::post()
{
    roundIn(cjs, 4);
    roundIn(ghs, 4);
    roundIn(ljs, 4);
    roundIn(zjjg, 5);
    for (std::optional<Decimal> *money : {&fy, &yf, &zxf, &df})
        roundIn(*money, 2);
}

Row &Table::newRow()
{
    Row &row = m_rows.emplaceBack();
    row.created = ++m_created;
    return row;
}

void Table::build(const QList<Movement> &movements, bool sublease, const DayOffsets &offsets,
                  const QDate &end)
{
    m_rows.clear();
    m_rows.reserve(movements.size());
    m_rentTotal = Decimal();
    m_created = 0;
    // Names are cut once each: a long contract has many rows of few names.
    QHash<QString, QString> cutNames;
    for (const Movement &m : movements) {
        // Net is out minus back for a lease and back minus out for a sublease. A kind-1 movement
        // with zero net makes no row, but every return makes one, shown negated for a lease.
        const Decimal net = sublease ? m.sl - m.fl : m.fl - m.sl;
        if (m.djlx == 1 && net.isZero())
            continue;
        Row &row = newRow();
        row.rq = m.rq;
        row.fullName = m.clmc;
        auto cut = cutNames.constFind(m.clmc);
        if (cut == cutNames.cend())
            cut = cutNames.insert(m.clmc, gbk::truncateToBytes(m.clmc, NameBytes));
        row.clmc = *cut;
        if (m.djlx == 1)
            row.cjs = net;
        else
            row.ghs = sublease ? m.sl : -m.sl;
        row.zjjg = m.zjjg;
        row.post();
    }
    // One running balance for the whole statement: it runs on from one material to the next.
    Decimal balance;
    const QString endText = rentvalues::dateText(end);
    for (Row &row : m_rows) {
        const Decimal q1 = row.cjs.value_or(Decimal());
        const Decimal q2 = row.ghs.value_or(Decimal());
        const Decimal zero;
        // A positive issue adds to the balance. Otherwise a sublease adds q1 and a lease adds q2,
        // so a lease row with a negative issue net adds nothing.
        balance += q1 > zero ? q1 : (sublease ? q1 : q2);
        row.ljs = balance;
        const int toEnd = daysFrom(row.rq, end);
        int days = toEnd + 1;
        Decimal charged = q1;
        // With zero offsets, a lease issue of 6 at 0.1 with toEnd 30 is charged 31 days, 18.6, and
        // a lease return of -4 at 0.1 with toEnd 10 is charged 10 days, -4.
        if (q1 > zero) {
            days = toEnd + offsets.issue + 1;
        } else if (!sublease && q2 < zero) {
            days = toEnd + offsets.ret;
            charged = q2;
        } else if (sublease && q1.isZero()) {
            charged = q2;
        }
        row.ts = days;
        row.fy = Decimal(days) * row.zjjg.value_or(Decimal()) * charged;
        row.qzrq = rentvalues::dateText(row.rq) + QStringLiteral(" - ") + endText;
        // ksrq and jsrq are set only here, which marks the rows cutByPricePeriods may cut.
        row.ksrq = row.rq;
        row.jsrq = end;
        // The total takes the amount before post() rounds it to the fen, so it can differ from
        // postedRentTotal.
        m_rentTotal += *row.fy;
        row.post();
    }
}

Row Table::stretchRow(const Row &parent, const tiercut::PriceSegment &stretch)
{
    Row row;
    // The new creation number is later than every row made so far, so DatePass and orderForDisplay
    // place the stretch after its equals; days below 0 show as 0 and charge nothing.
    row.created = ++m_created;
    row.rq = parent.rq;
    row.clmc = parent.clmc;
    row.fullName = parent.fullName;
    row.cjs = parent.cjs.value_or(Decimal());
    row.ghs = parent.ghs.value_or(Decimal());
    row.ljs = parent.ljs;
    row.qzrq = rentvalues::spanText(stretch.first, stretch.last);
    row.ts = std::max(stretch.days(), 0);
    row.zjjg = stretch.price;
    row.fy = Decimal(*row.ts) * stretch.price * (*row.cjs + *row.ghs);
    row.yf = row.zxf = row.df = Decimal();
    row.post();
    return row;
}

int Table::cutByPricePeriods(TierPass pass, const PricePeriodsOf &periodsOf)
{
    if (pass == TierPass::None)
        return 0;
    int impossible = 0;
    // Only the rows there before the pass are cut; each one's stretches follow it directly.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].ksrq.isValid())
            continue;
        const tiercut::Cut cut = tiercut::cutByPeriods(m_rows[i].ksrq, m_rows[i].jsrq,
                                                       m_rows[i].zjjg.value_or(Decimal()),
                                                       periodsOf(m_rows[i].fullName));
        impossible += cut.impossible;
        if (cut.segments.isEmpty())
            continue;
        Row &row = m_rows[i];
        // A cut row's own rent is zeroed: the sum pass rebuilds it, while the split pass leaves it
        // at zero and charges the stretches instead.
        row.fy = Decimal();
        row.post();
        const Decimal units = row.cjs.value_or(Decimal()) + row.ghs.value_or(Decimal());
        // The sum pass adds each stretch's days times price times units, rounding to the fen after
        // each addition, and then sets the price to the average over the row's own days. With ts
        // 31, units 6, and stretches of 10 days at 0.1 and 21 days at 0.2, fy is 6 + 25.2 = 31.2
        // and zjjg is 31.2 / 186, about 0.168.
        if (pass == TierPass::Sum) {
            for (const tiercut::PriceSegment &stretch : cut.segments) {
                // A reversed period's stretch counts its negative days here; only the
                // split rows show them as 0.
                *row.fy += Decimal(stretch.days()) * stretch.price * units;
                row.post();
            }
            const int days = row.ts.value_or(0);
            if (days > 0 && !units.isZero())
                row.zjjg = row.fy->divided(Decimal(days) * units, 3);
            continue;
        }
        // The parent is copied after its rent is zeroed. Each insertion moves i forward, so the
        // loop never revisits a stretch.
        const Row parent = row;
        for (const tiercut::PriceSegment &stretch : cut.segments)
            m_rows.insert(++i, stretchRow(parent, stretch));
    }
    return impossible;
}

Decimal Table::postedRentTotal() const
{
    // Sums the rent each row holds now, rounded and after any cut, unlike m_rentTotal.
    Decimal total;
    for (const Row &row : m_rows)
        total += row.fy.value_or(Decimal());
    return total;
}

// One fee statement's pass over the table ordered by date: a cursor that only moves forward,
// so the rows of a date take the statement's values in one pass. The rows stay where they
// are, being many and large; the pass orders their numbers.
class Table::DatePass
{
public:
    explicit DatePass(Table &table) : m_table(table), m_order(size_t(table.m_rows.size()))
    {
        const QList<Row> &rows = table.m_rows;
        std::iota(m_order.begin(), m_order.end(), 0);
        std::sort(m_order.begin(), m_order.end(), [&rows](qsizetype a, qsizetype b) {
            return std::tie(rows[a].rq, rows[a].created) < std::tie(rows[b].rq, rows[b].created);
        });
    }

    // The row that takes a value dated `d`: the first of that date at or after the cursor,
    // or a new row of that date put in its place. It stays current for the next value.
    Row &rowOf(const QDate &d)
    {
        QList<Row> &rows = m_table.m_rows;
        const auto dateAt = [&](size_t at) { return rows[m_order[at]].rq; };
        // The cursor never moves back, so a value dated before the current row gets a new row even
        // if a row of its date lies behind. With rows dated 1, 5, 5, 9 and values dated 5, 5, 7,
        // both 5s land on the first row of 5, and 7 gets a new row ordered before 9.
        while (m_at + 1 < m_order.size() && dateAt(m_at) < d)
            ++m_at;
        // Past the last date, or when there are no rows, the new row goes at the end. Before the
        // current row's date, it is ordered in at the cursor, which then points at it.
        if (m_order.empty() || dateAt(m_at) < d) {
            m_table.newRow().rq = d;
            m_order.push_back(rows.size() - 1);
            m_at = m_order.size() - 1;
        } else if (dateAt(m_at) > d) {
            m_table.newRow().rq = d;
            m_order.insert(m_order.begin() + qsizetype(m_at), rows.size() - 1);
        }
        return rows[m_order[m_at]];
    }

private:
    Table &m_table;
    std::vector<qsizetype> m_order; // the rows' numbers by date, then creation
    size_t m_at = 0;
};

void Table::addCharges(const QList<DatedCharge> &charges, const QSet<int> &columns, Totals &totals)
{
    DatePass pass(*this);
    for (const DatedCharge &c : charges) {
        Row &row = pass.rowOf(c.rq);
        // A charge of the same type and date replaces the earlier one in that row, yet every
        // charge, shown or not, adds to lossRepair.
        if (columns.contains(c.type))
            row.charges[c.type] = c.fy;
        totals.lossRepair += c.fy;
    }
}

void Table::addBags(const QList<DatedBags> &bags, Totals &totals)
{
    DatePass pass(*this);
    for (const DatedBags &b : bags) {
        Row &row = pass.rowOf(b.rq);
        const Decimal fee = b.count * b.price;
        // Even a zero count takes or makes a row of its date; only a non-zero count sets df,
        // replacing any fee already there.
        if (!b.count.isZero())
            row.df = fee;
        totals.bags += fee;
        row.post();
    }
}

void Table::addCarriage(const QList<DatedCarriage> &carriage, Totals &totals)
{
    DatePass pass(*this);
    for (const DatedCarriage &c : carriage) {
        Row &row = pass.rowOf(c.rq);
        const Decimal handling = c.scf + c.xcf;
        if (!handling.isZero())
            row.zxf = handling;
        if (!c.yf.isZero())
            row.yf = c.yf;
        totals.freight += c.yf;
        totals.loading += handling;
        row.post();
    }
}

void Table::orderForDisplay()
{
    // Nameless rows rank first.
    QHash<QString, int> rankOfName;
    QStringList names;
    for (const Row &row : std::as_const(m_rows))
        if (!row.clmc.isEmpty() && !rankOfName.contains(row.clmc)) {
            rankOfName.insert(row.clmc, 0);
            names.append(row.clmc);
        }
    // Names are ranked from 1 upward so that nameless rows, at 0, come first. Creation numbers are
    // unique, so the sort yields exactly one order.
    const std::vector<int> ranks = textRanks(names);
    for (qsizetype i = 0; i < names.size(); ++i)
        rankOfName[names[i]] = ranks[size_t(i)] + 1;
    std::vector<std::pair<int, int>> keys; // per row: rank and creation
    keys.reserve(size_t(m_rows.size()));
    for (const Row &row : std::as_const(m_rows))
        keys.emplace_back(row.clmc.isEmpty() ? 0 : rankOfName.value(row.clmc), row.created);
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    // Moved in place, cycle by cycle: a second table as large would cost more than the moves.
    std::vector<bool> placed(order.size());
    // order[at] names the row that belongs at position at. For order 2, 0, 1, the cycle from 0
    // moves row 2 to position 0, row 1 to position 2, and the held row 0 to position 1.
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || size_t(order[start]) == start)
            continue;
        Row held = std::move(m_rows[qsizetype(start)]);
        size_t at = start;
        for (;;) {
            placed[at] = true;
            const size_t from = size_t(order[at]);
            if (from == start) {
                m_rows[qsizetype(at)] = std::move(held);
                break;
            }
            m_rows[qsizetype(at)] = std::move(m_rows[qsizetype(from)]);
            at = from;
        }
    }
}

namespace
{

// A part of the fees text and of the period's fees: its labels, its total and the sign it
// takes in the period's fees, for a lease-out and a sublease contract.
struct FeePart {
    const char16_t *leaseLabel;
    const char16_t *subleaseLabel;
    Decimal Totals::*total;
    int leaseSign;
    int subleaseSign;
    bool toFen; // rounded to the fen before it is added
};

// Labels and signs are set per part: purchases count against a lease and for a sublease, sales the
// other way round, and only the sundry part is added without rounding to the fen.
constexpr FeePart feeParts[] = {
    {u"+装卸费：", u"+装卸费：", &Totals::loading, 1, 1, true},
    {u"+运费：", u"+运费：", &Totals::freight, 1, 1, true},
    {u"+袋费：", u"+袋费：", &Totals::bags, 1, 1, true},
    {u"+杂费", u"+杂费", &Totals::lossRepair, 1, 1, false},
    {u"-购买材料：", u"+购买材料：", &Totals::purchase, -1, 1, true},
    {u"+出售材料：", u"-出售材料：", &Totals::sale, 1, -1, true},
    {u"+丢赔材料价值：", u"+丢赔材料价值：", &Totals::lossCompensation, 1, 1, true},
    {u"+折算差价：", u"+折算差价：", &Totals::writeOff, 1, 1, true},
    {u"-报停费：", u"-报停费：", &Totals::suspension, 1, 1, true},
};

QString fenText(const Decimal &amount)
{
    return figureformat::textOf(Figure::Money, rentvalues::RoundTo(amount, -2));
}

} // namespace

QString feesText(const Totals &totals, bool sublease)
{
    QString text;
    for (const FeePart &part : feeParts) {
        const Decimal &total = totals.*part.total;
        if (total.isZero())
            continue;
        text += QString::fromUtf16(sublease ? part.subleaseLabel : part.leaseLabel) +
                fenText(total) + QStringLiteral("(元)");
    }
    return text;
}

Money periodFees(const Totals &totals, bool sublease)
{
    Money sum;
    for (const FeePart &part : feeParts) {
        const Decimal &total = totals.*part.total;
        // Every part is added, zero or not, each rounded to the fen first unless toFen is false,
        // and negated where its contract kind's sign is negative. For a lease, purchases of 100
        // take 100 off the sum; for a sublease they add 100.
        const Money amount =
            Money::fromDecimal(part.toFen ? rentvalues::RoundTo(total, -2) : total);
        sum += (sublease ? part.subleaseSign : part.leaseSign) < 0 ? -amount : amount;
    }
    return sum;
}

QString summaryText(const Decimal &rentTotal, const Totals &totals, bool sublease)
{
    // The period total is the fee sum plus the rent total given, rounded to the fen for display
    // only after the two are added.
    return QStringLiteral("租费合计：") + fenText(rentTotal) + QStringLiteral("(元)") +
           feesText(totals, sublease) + QStringLiteral("   本期费用合计：") +
           fenText(periodFees(totals, sublease).toDecimal() + rentTotal) + QStringLiteral("(元)");
}

} // namespace byname
