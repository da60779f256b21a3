/*
 * Builds the SQL texts a bill picker runs, filled in with a BillKind's table and column names.
 * texts() joins each kind's header rows to their contract and customer, and warehouseTexts() joins
 * warehouse bills to their warehouse. Both leave period, maker, number and contract fields as
 * named parameters for the caller to bind. The Texts returned hold list, number, advanced and date
 * in that order; slots a picker has no text for are left empty.
 */
#include "billpickertexts.h"

namespace billpicker
{

namespace
{

// `%1` is used twice: the number column is both selected as djbh and used as the tie-breaker of
// the newest-first order. The filter is pasted in as SQL, so it must keep its values as named
// parameters.
QString warehouseBills(const BillKind &kind, const QString &filter)
{
    return QStringLiteral("select h.dj_bh,h.%1 as djbh,h.rq,h.kpr,h.%2 as jsr,ckmc,h.bz from "
                          "%3 h,ck where ck.ck_bh=h.ck_bh and %4 order by h.rq desc,h.%1 desc")
        .arg(QLatin1String(kind.numberColumn), QLatin1String(kind.personColumn),
             QLatin1String(kind.header), filter);
}

} // namespace

Texts texts(const BillKind &kind, const char *dateColumn, bool kindZeroOnly, bool openContractsOnly)
{
    const QString date = QLatin1String(dateColumn);
    const QString number = QLatin1String(kind.numberColumn);
    // Each text selects one kind's headers in a subquery renamed to rq and djbh, then appends the
    // joins, the optional contract test and the order. The joins text must end inside a where
    // clause, because the contract test follows with " and".
    const auto text = [&](const QString &bills, const char *joins) {
        return QStringLiteral("select djbh,dj.rq,kpr,htkzb.htbh,khqc as khmc,gcmc,dj_bh from "
                              "(select %1 as rq,kpr,%2 as djbh,dj_bh,ht_bh from %3 where %4%5) dj ")
                   .arg(date, number, QLatin1String(kind.header), bills,
                        kindZeroOnly ? QStringLiteral(" and dj_lx=0") : QString()) +
               QLatin1String(joins) +
               (openContractsOnly ? QStringLiteral(" and ((zjs<>1) or (zjs is null))")
                                  : QString()) +
               QStringLiteral(" order by rq desc,djbh desc");
    };
    // The left join keeps bills whose contract has no customer row; "where 1=1" gives the
    // open-contract test a clause to follow.
    const char *withAnyCustomer = "join htkzb on dj.ht_bh=htkzb.ht_bh left join khda on "
                                  "htkzb.khdabh=khda.kh_bh where 1=1";
    // The list text binds :kss and :jssj while the advanced text binds :kssj and :jssj, so a
    // caller must set the names each text uses. The advanced text's inner join drops bills without
    // a customer row, and the date slot stays empty.
    return {
        text(
            QStringLiteral("(kpr like :kpr escape '\\') and (%1 between :kss and :jssj)").arg(date),
            withAnyCustomer),
        text(number + QStringLiteral(" like :djbh escape '\\'"), withAnyCustomer),
        text(QStringLiteral("(%1 between :kssj and :jssj)").arg(date),
             "join htkzb on dj.ht_bh=htkzb.ht_bh join khda on htkzb.khdabh=khda.kh_bh "
             "where htkzb.htbh like :_htbh escape '\\' and htkzb.gcmc like :_gcmc escape '\\' "
             "and htkzb.lxr like :_lxr escape '\\' and khqc like :_khqc escape '\\'"),
        QString(),
    };
}

// Only the list and number searches, over the warehouse join; the advanced and date slots are
// empty.
Texts warehouseTexts(const BillKind &kind)
{
    return {warehouseBills(kind, QStringLiteral("(h.kpr like :kpr escape '\\') and "
                                                "(h.rq between :kss and :jssj)")),
            warehouseBills(kind, QStringLiteral("h.%1 like :djbh escape '\\'")
                                     .arg(QLatin1String(kind.numberColumn))),
            QString(), QString()};
}

} // namespace billpicker
