/*
 * Draws a whole contract from one seed, then replays its bills in memory to give what the database
 * should answer: movementsOf gives the movement balance rows and stockOf gives the stock per name.
 * store writes the same contract through RentCompany, so both sides see identical data. Every
 * value in generate comes from one generator in a fixed order, so moving, adding or skipping a
 * draw changes every contract made from a seed.
 */
#include "contractgenerator.h"

#include "rentcompany.h"

#include <QMap>
#include <algorithm>
#include <random>

namespace contractgenerator
{

namespace
{

using Random = std::mt19937_64;

// Both ends are included: between(r, 1, 3) yields 1, 2 or 3.
int between(Random &r, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(r);
}

// Factors and prices with the digits real catalogues have, seven decimals at most.
Decimal someFactor(Random &r)
{
    static const qint64 units[] = {10000000, 5000000,  60000000, 15000000,
                                   3333333,  22500000, 1234567};
    return Decimal::fromUnits(units[between(r, 0, 6)], 7);
}

Decimal somePrice(Random &r)
{
    return Decimal::fromUnits(between(r, 1, 5000000), 7);
}

// Factors and prices of at most two decimals.
Decimal someCoarseFactor(Random &r)
{
    static const qint64 units[] = {100, 50, 600, 150, 225, 125};
    return Decimal::fromUnits(units[between(r, 0, 5)], 2);
}

Decimal someCoarsePrice(Random &r)
{
    return Decimal::fromUnits(between(r, 1, 50), 2);
}

// Mostly whole pieces, now and then a fraction to four places (never when `whole`).
Decimal somePieces(Random &r, int most, bool whole = false)
{
    // The fraction draw happens only when not whole, so whole and fractional runs use up different
    // numbers of draws. With most = 500, a fraction is 1 to 5,000,000 units at scale 4, which is
    // at most 500 pieces.
    if (!whole && between(r, 0, 4) == 0)
        return Decimal::fromUnits(between(r, 1, most * 10000), 4);
    return Decimal(between(r, 1, most));
}

struct StockKey {
    int material;
    int spec;
    // The defaulted <=> orders keys by material, then spec, which QMap needs of a key.
    auto operator<=>(const StockKey &) const = default;
};

} // namespace

QDate dayBetween(quint64 &state, const QDate &from, const QDate &to)
{
    // A fresh generator is seeded from state, and state is then stepped. Each call therefore draws
    // a new day, while a repeated start state repeats the same days. The day lies from from to to
    // inclusive, so from must not be after to.
    Random r(state++);
    return from.addDays(between(r, 0, int(from.daysTo(to))));
}

Contract generate(quint64 seed, const Options &options)
{
    Random r(seed);
    Contract c;
    c.seed = seed;
    // One contract in four is a sublease; jsfs is 0 to 4.
    c.sublease = between(r, 0, 3) == 0;
    c.jsfs = between(r, 0, 4);
    static const char16_t *names[] = {u"钢管", u"扣件", u"顶托", u"钢模板", u"木方"};
    const int materialCount = between(r, 1, 3);
    for (int m = 0; m < materialCount; ++m) {
        Material material;
        // The index m in the name keeps names distinct within a contract, even when (seed + m) % 5
        // repeats a stem.
        material.clmc = QString::fromUtf16(names[(seed + m) % 5]) + QString::number(m);
        material.jsdw = m % 2 ? QStringLiteral("套") : QStringLiteral("米");
        const bool coarse = options.amountsToFourPlaces;
        material.zjjg = coarse ? someCoarsePrice(r) : somePrice(r);
        // One material in ten gets no price row. movementsOf and stockOf skip such a material, and
        // store writes no price for it.
        material.priced = between(r, 0, 9) != 0;
        const int specCount = between(r, 1, 3);
        for (int s = 0; s < specCount; ++s)
            material.specs.append({QStringLiteral("规格%1-%2").arg(m).arg(s),
                                   coarse ? someCoarseFactor(r) : someFactor(r)});
        c.materials.append(material);
    }
    // This start is provisional: once the days are sorted, first and last are reset to the
    // earliest and latest bill day. options.bills must be at least one, or days.first() has
    // nothing to read.
    c.first = QDate(2019, 1, 1).addDays(between(r, 0, 365));
    QList<QDate> days;
    for (int i = 0; i < options.bills; ++i)
        days.append(c.first.addDays(between(r, 0, 365 * options.years)));
    std::sort(days.begin(), days.end());
    c.first = days.first();
    c.last = days.last();
    QMap<StockKey, Decimal> stock;
    for (const QDate &day : days) {
        MovementBill bill;
        bill.rq = day;
        // The map is empty only before the first bill, so the first bill always issues; later
        // bills issue half the time. A return is of kind 0 eight times in ten, otherwise 1 or 2.
        bill.out = stock.isEmpty() || between(r, 0, 9) < 5;
        if (!bill.out)
            bill.dj_lx = between(r, 0, 9) < 8 ? 0 : between(r, 1, 2);
        const int lines = between(r, 1, options.maxLinesPerBill);
        for (int l = 0; l < lines; ++l) {
            Line line;
            if (bill.out || !options.returnsWithinStock) {
                line.material = between(r, 0, int(c.materials.size()) - 1);
                line.spec = between(r, 0, int(c.materials[line.material].specs.size()) - 1);
                line.pieces = somePieces(r, 500, options.amountsToFourPlaces);
            } else {
                // Only keys with positive stock can be returned. When none are left the bill stops
                // adding lines, and a bill left with no lines is dropped below.
                QList<StockKey> open;
                for (auto it = stock.begin(); it != stock.end(); ++it)
                    if (it.value() > Decimal())
                        open.append(it.key());
                if (open.isEmpty())
                    break;
                const StockKey key = open[between(r, 0, int(open.size()) - 1)];
                line.material = key.material;
                line.spec = key.spec;
                // Capping at the key's stock keeps it from going below zero. With
                // returnsWithinStock off, returns draw any spec and stock can go negative.
                line.pieces = std::min(somePieces(r, 500, options.amountsToFourPlaces), stock[key]);
            }
            const StockKey key{line.material, line.spec};
            stock[key] += bill.out ? line.pieces : -line.pieces;
            bill.lines.append(line);
        }
        if (!bill.lines.isEmpty())
            c.bills.append(bill);
    }
    // On one day the outgoing bills first, as the query orders them.
    std::stable_sort(c.bills.begin(), c.bills.end(),
                     [](const MovementBill &a, const MovementBill &b) {
                         // The days were already sorted, so this only moves returns behind issues
                         // of the same day. Stability keeps bills of one day and one direction in
                         // draw order.
                         return a.rq != b.rq ? a.rq < b.rq : (a.out && !b.out);
                     });
    return c;
}

QList<MovementRow> movementsOf(const Contract &contract, const QDate &start, const QDate &end)
{
    QList<MovementRow> rows;
    for (const MovementBill &bill : contract.bills) {
        if (bill.rq > end)
            continue;
        // Bills before the period fold into an opening row on the day before start, of kind 1
        // whatever their direction. For example, an issue of 10 pieces at factor 1.5 and a return
        // of 4 pieces, both before start, become one kind-1 row on start minus one day with 15 out
        // and 6 back.
        const bool before = bill.rq < start;
        for (const Line &line : bill.lines) {
            const Material &m = contract.materials[line.material];
            if (!m.priced)
                continue;
            const Specification &s = m.specs[line.spec];
            MovementRow row{m.clmc,    m.jsdw,
                            s.clgg,    before ? start.addDays(-1) : bill.rq,
                            m.zjjg,    bill.out || before ? 1 : 2,
                            QString(), Decimal(),
                            Decimal()};
            (bill.out ? row.fl : row.sl) = s.cs * line.pieces;
            // Rows with the same name, spec, day and kind merge by summing their out and back
            // quantities.
            auto same = std::find_if(rows.begin(), rows.end(), [&row](const MovementRow &x) {
                return x.clmc == row.clmc && x.clgg == row.clgg && x.rq == row.rq &&
                       x.djlx == row.djlx;
            });
            if (same == rows.end()) {
                rows.append(row);
            } else {
                same->fl += row.fl;
                same->sl += row.sl;
            }
        }
    }
    // Rows are ordered by name, date, kind, then spec, as the query orders them.
    std::stable_sort(rows.begin(), rows.end(), [](const MovementRow &a, const MovementRow &b) {
        return std::tie(a.clmc, a.rq, a.djlx, a.clgg) < std::tie(b.clmc, b.rq, b.djlx, b.clgg);
    });
    return rows;
}

// Keyed by material name alone, so all specs of one name sum together. Bills dated end still count
// and later ones don't; unpriced materials are left out, as in movementsOf.
QMap<QString, Decimal> stockOf(const Contract &contract, const QDate &end)
{
    QMap<QString, Decimal> stock;
    for (const MovementBill &bill : contract.bills) {
        if (bill.rq > end)
            continue;
        for (const Line &line : bill.lines) {
            const Material &m = contract.materials[line.material];
            if (!m.priced)
                continue;
            const Decimal q = m.specs[line.spec].cs * line.pieces;
            stock[m.clmc] += bill.out ? q : -q;
        }
    }
    return stock;
}

int store(RentCompany &company, const Contract &contract, const QString &htbh)
{
    // The customer's name is 客户 followed by the contract number.
    const int kh_bh = company.customer(QStringLiteral("客户") + htbh);
    const int ht_bh = company.contract(kh_bh, htbh, contract.sublease, contract.jsfs);
    QList<QList<int>> specIds;
    for (const Material &m : contract.materials) {
        const int cl_bh = company.material(m.clmc, m.jsdw);
        // Unpriced materials get no price row, matching what movementsOf and stockOf leave out.
        if (m.priced)
            company.price(ht_bh, cl_bh, m.zjjg);
        QList<int> ids;
        for (const Specification &s : m.specs)
            ids.append(company.specification(cl_bh, s.clgg, s.cs));
        // specIds[material][spec] holds the database ids in generate's order, so line indexes map
        // straight onto them.
        specIds.append(ids);
    }
    for (const MovementBill &bill : contract.bills) {
        QList<BillLine> lines;
        for (const Line &line : bill.lines)
            lines.append({specIds[line.material][line.spec], line.pieces, Decimal()});
        const StatementBill kind =
            contract.sublease
                ? (bill.out ? StatementBill::SubleaseIn : StatementBill::SubleaseReturn)
                : (bill.out ? StatementBill::Issue : StatementBill::Return);
        company.bill(kind, ht_bh, bill.rq, lines, {}, bill.dj_lx);
    }
    // The other kinds of bill, on days of the contract's span: what the fee rows read.
    Random r(contract.seed + 1);
    // The extra bills use their own generator seeded with seed + 1. They repeat for a given seed
    // without shifting generate's draws, and each is dated within first to last.
    auto someDay = [&]() {
        return contract.first.addDays(between(r, 0, int(contract.first.daysTo(contract.last))));
    };
    // generate always makes at least one material with at least one spec, so this index exists.
    const int spec = specIds[0][0];
    const Decimal money = Decimal::fromUnits(between(r, 1, 100000), 2);
    // A storage bill with no lines; the same money goes in as freight, loading and unloading, with
    // 0 to 9 bags.
    company.bill(StatementBill::Storage, ht_bh, someDay(), {},
                 {money, money, money, between(r, 0, 9)});
    company.bill(StatementBill::Purchase, ht_bh, someDay(), {{spec, somePieces(r, 50), money}});
    company.bill(StatementBill::Sale, ht_bh, someDay(), {{spec, somePieces(r, 50), money}});
    company.lostMaterial(ht_bh, someDay(), spec, between(r, 1, 9), money);
    company.writeOff(ht_bh, someDay(), money);
    return ht_bh;
}

} // namespace contractgenerator
