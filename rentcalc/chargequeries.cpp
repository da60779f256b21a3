#include "chargequeries.h"

#include <QStringList>

namespace chargequeries
{

namespace
{

QString lines(std::initializer_list<const char *> parts)
{
    QStringList l;
    for (const char *part : parts)
        l.append(QString::fromUtf8(part));
    return l.join(u'\n');
}

// A bill header's rows of the contract in the period, under a parameter prefix.
QString inPeriod(const char *prefix, const char *contract)
{
    return QStringLiteral("ht_bh=:%1%2 and (rq  between :%1kssj and :%1jssj)")
        .arg(QLatin1String(prefix), QLatin1String(contract));
}

QString repairLines(const char *lines, const char *header, const char *quantity, const char *prefix)
{
    return QStringLiteral(" select clgg_bh,xlbz_bh,%1 as sl from %2 where exists\n"
                          " (select 1 from %3 where %3.dj_bh=%2.dj_bh and %4) ")
        .arg(QLatin1String(quantity), QLatin1String(lines), QLatin1String(header),
             inPeriod(prefix, "ht_bh"));
}

QString bagSum(const char *header, const char *prefix)
{
    return QStringLiteral("select sum(coalesce(cld,0)) as ds from %1 where %2")
        .arg(QLatin1String(header), inPeriod(prefix, "ht_bh"));
}

QString carriageRows(const char *header, const char *prefix, bool negativeFreight)
{
    return QStringLiteral(" select %1 as yf,xcf,scf from %2 where %3")
        .arg(negativeFreight ? QStringLiteral("(0-yf)") : QStringLiteral("yf"),
             QLatin1String(header), inPeriod(prefix, "Fhtbh"));
}

} // namespace

QString repairCharges(bool sublease, SubleaseSign sign)
{
    const bool takenInNegative = sign == SubleaseSign::TakenInNegative;
    const QString bills =
        sublease ? repairLines("zrdxlclmx", "zrdzz", takenInNegative ? "(0-sl)" : "sl", "a") +
                       "\n union all \n" +
                       repairLines("zrghdxlclmx", "zrghdzz", takenInNegative ? "sl" : "(0-sl)", "b")
                 : repairLines("zcdxlclmx", "zcdzz", "sl", "a") + "\n union all \n" +
                       repairLines("sldxlclmx", "sldzz", "sl", "b");
    return lines({"select zflb.zflb,clmc.clmc||zflx.zflx as clxl,zxpcbz.xljg,sum(sl) as sl",
                  "from zxpcbz,xlbz,clbz,clmc,zflx,zflb,("}) +
           u'\n' + bills + u'\n' +
           lines({")  xlclmx", "where zxpcbz.xl_bh=xlbz.bh and zxpcbz.ht_bh=:cht_bh",
                  "and xlclmx.xlbz_bh=xlbz.lx_bh and xlclmx.clgg_bh=clbz.clgg_bh and "
                  "clbz.cl_bh=clmc.cl_bh",
                  "and clmc.cl_bh=xlbz.cl_bh and xlbz.lx_bh=zflx.bh and "
                  "zflx.zflb_bh=zflb.zflb_bh",
                  "group by zflb.zflb,clmc.clmc,zflx.zflx,zxpcbz.xljg order by "
                  "zflb.zflb,clmc.clmc,zflx.zflx"});
}

QString bags(bool sublease)
{
    const QString bills = sublease ? bagSum("zrdzz", "b") + "\nunion all\n" + bagSum("zrghdzz", "c")
                                   : bagSum("sldzz", "a") + "\nunion all\n" + bagSum("fldzz", "b") +
                                         "\nunion all\n" + bagSum("zcdzz", "c") + "\nunion all\n" +
                                         bagSum("zcthdzz", "d");
    return QStringLiteral("select '袋费' as fymc,sum(ds) as fysl,(select coalesce(df,0) as df "
                          "from htkzb where  ht_bh=:ht_bh) jg from (\n") +
           bills + QStringLiteral("\n) dj");
}

QString carriage(bool sublease, bool returnFreightNegative)
{
    const QString bills = sublease ? carriageRows("zrdzz", "a", false) + "\nunion all\n" +
                                         carriageRows("zrghdzz", "b", returnFreightNegative)
                                   : carriageRows("sldzz", "a", false) + "\nunion all\n" +
                                         carriageRows("fldzz", "b", false) + "\nunion all\n" +
                                         carriageRows("zcdzz", "c", false) + "\nunion all\n" +
                                         carriageRows("zcthdzz", "d", false);
    return QStringLiteral("select sum(coalesce(scf,0)) as scf,sum(coalesce(yf,0)) as yf,"
                          "sum(coalesce(xcf,0)) as xcf from\n(") +
           bills + QStringLiteral(") dj");
}

QString trade(Trade kind, bool purchasesNegative)
{
    QString inner;
    switch (kind) {
    case Trade::Purchase:
        inner = QStringLiteral(" select clgg_bh,%1 as sl,dj from gmrkdmxz m,\n"
                               "(select dj_bh,rq from gmrkd where %2) z where z.dj_bh=m.dj_bh")
                    .arg(purchasesNegative ? QStringLiteral("(0-sl)") : QStringLiteral("sl"),
                         inPeriod("a", "Fhtbh"));
        break;
    case Trade::Sale:
        inner = QStringLiteral(" select clgg_bh,sl,dj from csdmxz m,\n"
                               "(select dj_bh,rq from csdzz where %1) z where z.dj_bh=m.dj_bh")
                    .arg(inPeriod("a", "Fhtbh"));
        break;
    case Trade::LostMaterial:
        inner = QStringLiteral(" select clgg_bh,(js) as sl,tpjg as dj from tpdmxz m,\n"
                               "(select dj_bh,rq from tpdzz where %1) z where z.dj_bh=m.dj_bh")
                    .arg(inPeriod("a", "Fhtbh"));
        break;
    }
    return QStringLiteral("select clmc,cs,dj,sum(sl) as sl from (\n") + inner +
           QStringLiteral("\n) gm,clmc,clbz where gm.clgg_bh=clbz.clgg_bh and "
                          "clbz.cl_bh=clmc.cl_bh group by clmc,cs,dj order by clmc");
}

QString writeOffFees()
{
    return QStringLiteral("select sum(fy) as fy from clzsglFlb m,\n"
                          " (select rq,dj_bh from clzsgl where %1) z \n"
                          "where m.dj_bh=z.dj_bh")
        .arg(inPeriod("d", "Fhtbh"));
}

QString suspension()
{
    return QStringLiteral("select sum(ptfy) as fy from ptdmxz m,(\n"
                          " select dj_bh from ptdzz where %1) z where m.dj_bh=z.dj_bh")
        .arg(inPeriod("a", "Fhtbh"));
}

SqlParams params(int ht_bh, const QDate &start, const QDate &end)
{
    SqlParams p{{QStringLiteral("ht_bh"), ht_bh}, {QStringLiteral("cht_bh"), ht_bh}};
    for (const char *prefix : {"a", "b", "c", "d"}) {
        const QString x = QString::fromLatin1(prefix);
        p.insert(x + QStringLiteral("ht_bh"), ht_bh);
        p.insert(x + QStringLiteral("Fhtbh"), ht_bh);
        p.insert(x + QStringLiteral("kssj"), start);
        p.insert(x + QStringLiteral("jssj"), end);
    }
    return p;
}

} // namespace chargequeries
