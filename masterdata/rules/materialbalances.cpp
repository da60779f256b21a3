/*
 * Works out, from a contract's bills, what it holds per material name for the lines of its final
 * settlement. The grouped queries return pieces per factor, and for some per price. pieceRows
 * turns each answer into exact Decimal rows, and byMaterial folds them per name, multiplying
 * pieces by factor and price on the client. outstanding and takeoverFee read the issue and return
 * tables or the storage and take-back tables. trade reads any header and lines pair it is given,
 * and sumOf reads a single money figure.
 */
#include "materialbalances.h"

#include "remoteconnection.h"
#include "rentvalues.h"
#include "settlementrecords.h"

#include <QMap>

namespace finalsettlement
{

using namespace rentvalues;

QList<PieceRow> pieceRows(const ResultSet &r)
{
    // A column the query does not return gives -1 and leaves that field at its default; only `sl`
    // is read without a check, so every query passed here answers it.
    const int name = r.columnIndex(QStringLiteral("clmc"));
    const int material = r.columnIndex(QStringLiteral("cl_bh"));
    const int factor = r.columnIndex(QStringLiteral("cs"));
    const int price = r.columnIndex(QStringLiteral("dj"));
    const int pieces = r.columnIndex(QStringLiteral("sl"));
    QList<PieceRow> rows;
    for (const QVariantList &row : r.rows) {
        PieceRow p;
        if (name >= 0)
            p.clmc = textOf(row[name]);
        if (material >= 0)
            p.clBh = row[material].toLongLong();
        if (factor >= 0)
            p.cs = decimalOf(row[factor], PricePlaces);
        if (price >= 0)
            p.dj = decimalOf(row[price], PricePlaces);
        p.sl = decimalOf(row[pieces], PiecePlaces);
        rows.append(p);
    }
    return rows;
}

namespace
{

QList<MaterialSum> byMaterial(const QList<PieceRow> &rows)
{
    QList<MaterialSum> sums;
    QMap<QString, int> at;
    for (const PieceRow &p : rows) {
        // Names that collate equal share one entry, which keeps the first row's spelling and
        // price, while each row adds to value at its own price; (cs 3, dj 0.5, sl 10) then (cs 6,
        // dj 0.5, sl 2) give quantity 42 and value 21.
        const QString key = collatedKey(p.clmc);
        if (!at.contains(key)) {
            at.insert(key, int(sums.size()));
            sums.append({p.clmc, {}, {}, p.dj});
        }
        MaterialSum &m = sums[at.value(key)];
        m.quantity += p.sl * p.cs;
        m.value += p.sl * p.cs * p.dj;
    }
    return sums;
}

// Quantity of each material name out (issued less returned) or in storage (stored less taken
// back), with its unit value `zfbz.jz` from the contract's first price row of the name.
QString balanceByMaterialSql(const char *addedHeader, const char *addedLines,
                             const char *takenHeader, const char *takenLines)
{
    // Taken lines enter negated and added lines as they are, so the sum per name and factor is the
    // balance; each of the three ht_bh placeholders has its own name and is bound to the same
    // contract.
    return QStringLiteral("select clmc.clmc as clmc,c.cs,sum(z.sl) as sl,"
                          "(select jz from zfbz b where b.cl_bh=clmc.cl_bh and ht_bh=:a_ht_bh "
                          "order by bh limit 1) as dj from ("
                          " select clgg_bh,(0-sl) as sl from %4 tm,(select dj_bh from %3 where "
                          "ht_bh=:b_ht_bh) tz where tm.dj_bh=tz.dj_bh"
                          " union all "
                          " select clgg_bh,sl as sl from %2 am,(select dj_bh from %1 where "
                          "ht_bh=:c_ht_bh) az where am.dj_bh=az.dj_bh ) z,clmc,clbz c"
                          " where clmc.cl_bh=c.cl_bh and z.clgg_bh=c.clgg_bh"
                          " group by clmc.clmc,clmc.cl_bh,c.cs order by clmc.clmc")
        .arg(QLatin1String(addedHeader), QLatin1String(addedLines), QLatin1String(takenHeader),
             QLatin1String(takenLines));
}

// Quantity and pieces of one material name out, or in storage.
struct NamedBalance {
    Decimal quantity;
    Decimal pieces;
};

NamedBalance namedBalance(RemoteConnection &c, int htBh, const QString &clmc, bool storage)
{
    // %1 takes the added prefix and %2 the taken one, each expanded to its zz header and mxz
    // lines.
    const char *added = storage ? "zcd" : "fld";
    const char *taken = storage ? "zcthd" : "sld";
    const QString sql =
        QStringLiteral("select clbz.cs,sum(coalesce(sl,0)) as sl from ("
                       "select clgg_bh,(0-sl) as sl from %2mxz where exists (select 1 from %2zz "
                       "where %2zz.dj_bh=%2mxz.dj_bh and ht_bh=:_a_ht_bh) "
                       " union all "
                       " select clgg_bh,sl as sl from %1mxz where exists (select 1 from %1zz "
                       "where %1zz.dj_bh=%1mxz.dj_bh and ht_bh=:_b_ht_bh) "
                       " ) dj,clbz,clmc where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                       "and clmc.clmc=:_clmc group by clbz.cs")
            .arg(QLatin1String(added), QLatin1String(taken));
    SqlParams params = contractParams(htBh, {"_a_ht_bh", "_b_ht_bh"});
    params.insert(QStringLiteral("_clmc"), clmc);
    NamedBalance b;
    // One row comes per factor, so (cs 3, sl 10) and (cs 6, sl 2) give quantity 42 and 12 pieces;
    // the query has no price column.
    for (const PieceRow &p : pieceRows(c.query(sql, params))) {
        b.quantity += p.sl * p.cs;
        b.pieces += p.sl;
    }
    return b;
}

} // namespace

Decimal totalValue(const QList<PieceRow> &rows)
{
    Decimal sum;
    for (const PieceRow &p : rows)
        sum += p.sl * p.cs * p.dj;
    return sum;
}

QList<MaterialSum> outstanding(RemoteConnection &c, int htBh, bool storage)
{
    const QString sql = storage ? balanceByMaterialSql("zcdzz", "zcdmxz", "zcthdzz", "zcthdmxz")
                                : balanceByMaterialSql("fldzz", "fldmxz", "sldzz", "sldmxz");
    QList<MaterialSum> out;
    for (const MaterialSum &m : byMaterial(
             pieceRows(c.query(sql, contractParams(htBh, {"a_ht_bh", "b_ht_bh", "c_ht_bh"})))))
        if (!m.quantity.isZero())
            out.append(m);
    return out;
}

// Sales or purchases per material name: pieces per factor and unit price.
QList<MaterialSum> trade(RemoteConnection &c, int htBh, const char *header, const char *lines)
{
    const QString sql =
        QStringLiteral(
            "select clmc,clbz.cs,%2.dj,sum(coalesce(%2.sl,0)) as sl from %1,%2,clbz,clmc "
            "where ht_bh=:a_ht_bh and %1.dj_bh=%2.dj_bh and %2.clgg_bh=clbz.clgg_bh "
            "and clbz.cl_bh=clmc.cl_bh group by clmc,clbz.cs,%2.dj order by clmc")
            .arg(QLatin1String(header), QLatin1String(lines));
    // A name sold at two prices gives two rows; its value adds each at its own price, while its dj
    // is the first row's.
    return byMaterial(pieceRows(c.query(sql, contractParams(htBh, {"a_ht_bh"}))));
}

Decimal sumOf(RemoteConnection &c, const QString &sql, const SqlParams &params)
{
    const ResultSet r = c.query(sql, params);
    // No row gives a zero Decimal; otherwise the first column of the first row is read at
    // MoneyPlaces.
    return r.rows.isEmpty() ? Decimal() : decimalOf(r.rows.first().value(0), MoneyPlaces);
}

std::optional<Decimal> takeoverFee(RemoteConnection &c, int htBh, const QString &clmc,
                                   const Decimal &rate)
{
    const NamedBalance out = namedBalance(c, htBh, clmc, false);
    // With nothing out there is no average piece size and no fee, and the division below never
    // divides by 0.
    if (out.pieces.isZero() || out.quantity.isZero())
        return std::nullopt;
    const NamedBalance stored = namedBalance(c, htBh, clmc, true);
    // The stored quantity counted in pieces of the average size out, at 0 places; with 42 out in
    // 12 pieces and 21 stored in 8 pieces, x = 21·12/42 = 6, extra 2, fee 10 at rate 5; with 4
    // pieces stored, extra -2 and fee -10.
    const Decimal x = (stored.quantity * out.pieces).divided(out.quantity, 0);
    const Decimal extra = stored.pieces - x;
    if (extra.isZero())
        return std::nullopt;
    return extra * rate;
}

} // namespace finalsettlement
