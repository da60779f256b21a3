#include "receiptsdetail.h"

#include "receiptkinds.h"
#include "remoteconnection.h"

namespace receiptsdetail
{

PickList paymentMethods(RemoteConnection &connection)
{
    return pickListOf(connection, QStringLiteral("select bh,sffs_mc from sffs order by bh"));
}

BoundStatement statement(const Filter &filter)
{
    // The kind names come from the list above, never from input. A direction other than 1
    // or 2, or a kind outside the list, gives no signed amount and no purpose text: the
    // joined text of a null part is null on both backends.
    QString kinds;
    for (int i = 0; i < receiptkinds::names().size(); ++i)
        kinds +=
            QStringLiteral(" when jf.fy_lx=%1 then '%2'").arg(i + 1).arg(receiptkinds::names()[i]);
    QString sql =
        QStringLiteral("select htkzb.htbh,khda.khqc,jf.jfrq,jf.fy,"
                       "(case when jf.szfs=1 then jf.fy when jf.szfs=2 then 0-jf.fy end) as jsfy,"
                       "jf.kpr,jf.bz,((case when jf.szfs=1 then '收入' when jf.szfs=2 then '支出' "
                       "end)||(case%1 end)||'('||sffs.sffs_mc||')') as yt "
                       "from khda,htkzb,jf,sffs where htkzb.khdabh=khda.kh_bh "
                       "and jf.ht_bh=htkzb.ht_bh and sffs.bh=jf.sffs "
                       "and jf.jfrq>=:kssj and jf.jfrq<:jssj_next")
            .arg(kinds);
    // The end day counts whole, whatever time of day a receipt holds.
    SqlParams params{{QStringLiteral("kssj"), filter.start},
                     {QStringLiteral("jssj_next"), filter.end.addDays(1)}};
    const struct {
        const char *condition;
        const char *name;
        int value;
    } optional[] = {{" and jf.fy_lx=:fy_lx", "fy_lx", filter.kind},
                    {" and jf.sffs=:sffs", "sffs", filter.method},
                    {" and jf.szfs=:szfs", "szfs", filter.direction}};
    for (const auto &o : optional)
        if (o.value != 0) {
            sql += QLatin1String(o.condition);
            params.insert(QLatin1String(o.name), o.value);
        }
    sql += QStringLiteral(" order by jf.jfrq,jf.jf_bh");
    return {sql, params};
}

} // namespace receiptsdetail
