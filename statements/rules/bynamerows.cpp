#include "bynamerows.h"

#include "collatedtext.h"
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

void roundIn(std::optional<Decimal> &value, int places)
{
    if (value && !value->isZero())
        *value = value->rounded(places);
}

// "12/03/15"; written by hand, a date format being slow for every row of a long contract.
QString slashDate(const QDate &d)
{
    const QChar zero(u'0');
    return QStringLiteral("%1/%2/%3")
        .arg(d.year() % 100, 2, 10, zero)
        .arg(d.month(), 2, 10, zero)
        .arg(d.day(), 2, 10, zero);
}

} // namespace

namespace
{

// Lines summed into groups per name as the database compares it, day, price and kind: of
// names it holds equal, the smallest spelling is shown, so both backends show the same one.
class MovementGroups
{
public:
    explicit MovementGroups(qsizetype lines)
    {
        m_groups.reserve(lines);
        m_index.reserve(lines);
    }

    void add(const Line &line, const QDate &rq, int djlx)
    {
        const int name = nameOf(line.clmc);
        const Decimal price = line.zjjg.withScale(7);
        const Key key{name, rq.toJulianDay(), price.units(), price.scale(), djlx};
        auto at = m_index.constFind(key);
        if (at == m_index.cend()) {
            at = m_index.insert(key, m_groups.size());
            m_groups.append(Movement{line.clmc, rq, price, djlx, {}, {}});
            m_names.push_back(name);
        }
        Movement &m = m_groups[*at];
        if (line.clmc.constData() != m.clmc.constData() && line.clmc < m.clmc)
            m.clmc = line.clmc;
        (line.issue ? m.fl : m.sl) += line.units;
    }

    QList<Movement> unordered() { return std::move(m_groups); }

    // By name as the database compares text, then date, kind and price. Names are ranked
    // once, as a contract has few names over many groups.
    QList<Movement> ordered()
    {
        std::vector<int> byText(size_t(m_spellings.size()));
        std::iota(byText.begin(), byText.end(), 0);
        std::sort(byText.begin(), byText.end(),
                  [&](int a, int b) { return compareText(m_spellings[a], m_spellings[b]) < 0; });
        std::vector<int> rank(byText.size());
        for (size_t i = 1, r = 0; i < byText.size(); ++i) {
            if (compareText(m_spellings[byText[i - 1]], m_spellings[byText[i]]) < 0)
                ++r;
            rank[size_t(byText[i])] = int(r);
        }
        std::vector<qsizetype> order(size_t(m_groups.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const Movement &x = m_groups[a], &y = m_groups[b];
            const int rx = rank[size_t(m_names[size_t(a)])], ry = rank[size_t(m_names[size_t(b)])];
            if (rx != ry)
                return rx < ry;
            return std::tie(x.rq, x.djlx, x.zjjg) < std::tie(y.rq, y.djlx, y.zjjg);
        });
        QList<Movement> out;
        out.reserve(m_groups.size());
        for (const qsizetype i : order)
            out.append(std::move(m_groups[i]));
        return out;
    }

private:
    struct Key {
        int name;
        qint64 day;
        Decimal::Units price;
        int scale;
        int djlx;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed)
        {
            return qHashMulti(seed, k.name, k.day, quint64(k.price), quint64(k.price >> 64),
                              k.scale, k.djlx);
        }
    };

    // The number of a name as the database compares it; each spelling's key worked out once.
    int nameOf(const QString &clmc)
    {
        auto spelling = m_nameOfSpelling.constFind(clmc);
        if (spelling != m_nameOfSpelling.cend())
            return *spelling;
        const QString key = rentvalues::collatedKey(clmc);
        auto known = m_nameOfKey.constFind(key);
        if (known == m_nameOfKey.cend()) {
            known = m_nameOfKey.insert(key, int(m_spellings.size()));
            m_spellings.append(clmc);
        }
        m_nameOfSpelling.insert(clmc, *known);
        return *known;
    }

    QList<Movement> m_groups;
    std::vector<int> m_names; // per group
    QHash<Key, qsizetype> m_index;
    QHash<QString, int> m_nameOfSpelling;
    QHash<QString, int> m_nameOfKey;
    QStringList m_spellings; // the first met of each name, by its number
};

// The lines moved by the day offsets into their groups.
MovementGroups grouped(const QList<Line> &lines, const DayOffsets &offsets, const QDate &start)
{
    MovementGroups groups(lines.size());
    for (const Line &line : lines) {
        int djlx = 1;
        QDate rq = line.rq;
        if (line.issue) {
            rq = rq.addDays(offsets.issue);
            if (rq < start)
                rq = start;
        } else if (rq.addDays(offsets.ret) < start) {
            rq = start;
        } else {
            djlx = 2;
        }
        groups.add(line, rq, djlx);
    }
    return groups;
}

} // namespace

QList<Movement> movements(const QList<Line> &lines, const DayOffsets &offsets, const QDate &start)
{
    return grouped(lines, offsets, start).ordered();
}

QList<Movement> ledgerMovements(const QList<Line> &lines)
{
    return grouped(lines, DayOffsets{}, QDate(1, 1, 1)).unordered();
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
    Row row;
    row.created = ++m_created;
    m_rows.append(row);
    return m_rows.last();
}

void Table::build(const QList<Movement> &movements, bool sublease, const DayOffsets &offsets,
                  const QDate &end)
{
    m_rows.clear();
    m_rentTotal = Decimal();
    m_created = 0;
    // Names are cut once each: a long contract has many rows of few names.
    QHash<QString, QString> cutNames;
    for (const Movement &m : movements) {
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
    const QString endText = slashDate(end);
    for (Row &row : m_rows) {
        const Decimal q1 = row.cjs.value_or(Decimal());
        const Decimal q2 = row.ghs.value_or(Decimal());
        const Decimal zero;
        balance += q1 > zero ? q1 : (sublease ? q1 : q2);
        row.ljs = balance;
        const int toEnd = daysFrom(row.rq, end);
        int days = toEnd + 1;
        Decimal charged = q1;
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
        row.qzrq = slashDate(row.rq) + QStringLiteral(" - ") + endText;
        row.ksrq = row.rq;
        row.jsrq = end;
        m_rentTotal += *row.fy;
        row.post();
    }
}

Row Table::stretchRow(const Row &parent, const tiercut::PriceSegment &stretch)
{
    Row row;
    row.created = ++m_created;
    row.rq = parent.rq;
    row.clmc = parent.clmc;
    row.fullName = parent.fullName;
    row.cjs = parent.cjs.value_or(Decimal());
    row.ghs = parent.ghs.value_or(Decimal());
    row.ljs = parent.ljs;
    row.qzrq = slashDate(stretch.first) + QStringLiteral(" - ") + slashDate(stretch.last);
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
        row.fy = Decimal();
        row.post();
        const Decimal units = row.cjs.value_or(Decimal()) + row.ghs.value_or(Decimal());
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
        const Row parent = row;
        for (const tiercut::PriceSegment &stretch : cut.segments)
            m_rows.insert(++i, stretchRow(parent, stretch));
    }
    return impossible;
}

Decimal Table::postedRentTotal() const
{
    Decimal total;
    for (const Row &row : m_rows)
        total += row.fy.value_or(Decimal());
    return total;
}

// One fee statement's pass over the table ordered by date: a cursor that only moves forward,
// so the rows of a date take the statement's values in one pass.
class Table::DatePass
{
public:
    explicit DatePass(Table &table) : m_table(table)
    {
        std::sort(table.m_rows.begin(), table.m_rows.end(), [](const Row &a, const Row &b) {
            return std::tie(a.rq, a.created) < std::tie(b.rq, b.created);
        });
    }

    // The row that takes a value dated `d`: the first of that date at or after the cursor,
    // or a new row of that date put in its place. It stays current for the next value.
    Row &rowOf(const QDate &d)
    {
        QList<Row> &rows = m_table.m_rows;
        while (m_at < rows.size() - 1 && rows[m_at].rq < d)
            ++m_at;
        if (rows.isEmpty() || rows[m_at].rq < d) {
            m_table.newRow().rq = d;
            m_at = rows.size() - 1;
        } else if (rows[m_at].rq > d) {
            Row row;
            row.created = ++m_table.m_created;
            row.rq = d;
            rows.insert(m_at, row);
        }
        return rows[m_at];
    }

private:
    Table &m_table;
    qsizetype m_at = 0;
};

void Table::addCharges(const QList<DatedCharge> &charges, const QSet<int> &columns, Totals &totals)
{
    DatePass pass(*this);
    for (const DatedCharge &c : charges) {
        Row &row = pass.rowOf(c.rq);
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
    std::sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) {
        if (a.clmc.isEmpty() != b.clmc.isEmpty())
            return a.clmc.isEmpty();
        if (const int byName = compareText(a.clmc, b.clmc))
            return byName < 0;
        return a.created < b.created;
    });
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
    return rentvalues::generalText(rentvalues::RoundTo(amount, -2));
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
        const Money amount =
            Money::fromDecimal(part.toFen ? rentvalues::RoundTo(total, -2) : total);
        sum += (sublease ? part.subleaseSign : part.leaseSign) < 0 ? -amount : amount;
    }
    return sum;
}

QString summaryText(const Decimal &rentTotal, const Totals &totals, bool sublease)
{
    return QStringLiteral("租费合计：") + fenText(rentTotal) + QStringLiteral("(元)") +
           feesText(totals, sublease) + QStringLiteral("   本期费用合计：") +
           fenText(periodFees(totals, sublease).toDecimal() + rentTotal) + QStringLiteral("(元)");
}

} // namespace byname
