/*
 * Builds the SQL for a contract's period charges and reads the results into sums: repair charges
 * priced by the contract's `zxpcbz`, bag fees, carriage, trade lines, write-off fees and
 * suspension fees. Each bill-header condition is repeated under its own one-letter parameter
 * prefix, a to d, because each union branch binds its own names. params builds the whole set for
 * one contract and period, so any statement here can be run with it. The sublease flag switches
 * the bill tables to `zrdzz`/`zrghdzz` in place of the others.
 */
#include "chargequeries.h"

#include "remoteconnection.h"
#include "rentvalues.h"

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
    // The column is always ht_bh; the second argument only names the parameter. For example,
    // prefix "a" with "Fhtbh" gives "ht_bh=:aFhtbh", and between includes both the start and end
    // days.
    return QStringLiteral("ht_bh=:%1%2 and (rq  between :%1kssj and :%1jssj)")
        .arg(QLatin1String(prefix), QLatin1String(contract));
}

QString repairLines(const char *lines, const char *header, const char *quantity, const char *prefix)
{
    // Using exists keeps each line once, and the quantity expression lets a caller flip the sign
    // per table.
    return QStringLiteral(" select clgg_bh,xlbz_bh,%1 as sl from %2 where exists\n"
                          " (select 1 from %3 where %3.dj_bh=%2.dj_bh and %4) ")
        .arg(QLatin1String(quantity), QLatin1String(lines), QLatin1String(header),
             inPeriod(prefix, "ht_bh"));
}

QString bagSum(const char *header, const char *prefix)
{
    // coalesce counts a header with a blank cld as 0; a period without headers yields a null sum.
    return QStringLiteral("select sum(coalesce(cld,0)) as ds from %1 where %2")
        .arg(QLatin1String(header), inPeriod(prefix, "ht_bh"));
}

QString carriageRows(const char *header, const char *prefix, bool negativeFreight)
{
    // When asked, (0-yf) flips only the freight; the xcf and scf fees keep their sign.
    return QStringLiteral(" select %1 as yf,xcf,scf from %2 where %3")
        .arg(negativeFreight ? QStringLiteral("(0-yf)") : QStringLiteral("yf"),
             QLatin1String(header), inPeriod(prefix, "Fhtbh"));
}

} // namespace

QString repairCharges(bool sublease, SubleaseSign sign)
{
    const bool takenInNegative = sign == SubleaseSign::TakenInNegative;
    // With TakenInNegative, `zrdxlclmx` lines count negative and `zrghdxlclmx` lines positive;
    // otherwise the reverse. Outside a sublease, both tables count positive.
    const QString bills =
        sublease ? repairLines("zrdxlclmx", "zrdzz", takenInNegative ? "(0-sl)" : "sl", "a") +
                       "\n union all \n" +
                       repairLines("zrghdxlclmx", "zrghdzz", takenInNegative ? "sl" : "(0-sl)", "b")
                 : repairLines("zcdxlclmx", "zcdzz", "sl", "a") + "\n union all \n" +
                       repairLines("sldxlclmx", "sldzz", "sl", "b");
    // Prices come from the contract bound as :cht_bh. Quantities are grouped together with xljg,
    // so two prices for one material and charge type give two rows.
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
    // The unit price is the contract's df in `htkzb`, blank as 0. With no `htkzb` row, the scalar
    // subquery is null.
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
    // Sums over the union of every branch; a period with no bills gives one row of nulls.
    return QStringLiteral("select sum(coalesce(scf,0)) as scf,sum(coalesce(yf,0)) as yf,"
                          "sum(coalesce(xcf,0)) as xcf from\n(") +
           bills + QStringLiteral(") dj");
}

QString trade(Trade kind, bool purchasesNegative)
{
    QString inner;
    switch (kind) {
    case Trade::Purchase:
        // purchasesNegative flips only the purchase quantities.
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
        // Lost material takes js as its quantity and tpjg as its price.
        inner = QStringLiteral(" select clgg_bh,(js) as sl,tpjg as dj from tpdmxz m,\n"
                               "(select dj_bh,rq from tpdzz where %1) z where z.dj_bh=m.dj_bh")
                    .arg(inPeriod("a", "Fhtbh"));
        break;
    }
    // Rows are grouped by material name, cs and price, so one material at two prices gives two
    // rows. readTrade values each row as quantity × cs × price.
    return QStringLiteral("select clmc,cs,dj,sum(sl) as sl from (\n") + inner +
           QStringLiteral("\n) gm,clmc,clbz where gm.clgg_bh=clbz.clgg_bh and "
                          "clbz.cl_bh=clmc.cl_bh group by clmc,cs,dj order by clmc");
}

QString writeOffFees()
{
    // Only prefix d is used here.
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

QList<RepairCharge> readRepairCharges(RemoteConnection &connection, const SqlParams &params,
                                      bool sublease, SubleaseSign sign)
{
    using namespace rentvalues;
    const ResultSet r = connection.query(repairCharges(sublease, sign), params);
    QList<RepairCharge> charges;
    for (int i = 0; i < r.rows.size(); ++i)
        charges.append({textOf(r.value(i, QStringLiteral("zflb"))),
                        textOf(r.value(i, QStringLiteral("clxl"))),
                        decimalOf(r.value(i, QStringLiteral("sl")), 4),
                        decimalOf(r.value(i, QStringLiteral("xljg")), 4)});
    return charges;
}

BagCount readBags(RemoteConnection &connection, const SqlParams &params, bool sublease)
{
    using namespace rentvalues;
    const ResultSet r = connection.query(bags(sublease), params);
    if (r.rows.isEmpty())
        return {};
    // The bag count is kept as a whole number, while the price keeps three decimals.
    return {textOf(r.value(0, QStringLiteral("fymc"))),
            Decimal(decimalOf(r.value(0, QStringLiteral("fysl")), 0).toInt64Truncated()),
            decimalOf(r.value(0, QStringLiteral("jg")), 3)};
}

QList<std::pair<QString, Decimal>> readCarriage(RemoteConnection &connection,
                                                const SqlParams &params, bool sublease,
                                                bool returnFreightNegative)
{
    const ResultSet r = connection.query(carriage(sublease, returnFreightNegative), params);
    QList<std::pair<QString, Decimal>> sums;
    if (r.rows.isEmpty())
        return sums;
    // Fees are listed in this order, and only those whose sum is not zero, so a period without
    // carriage returns an empty list.
    static const std::pair<const char *, const char16_t *> fees[] = {
        {"scf", u"上车费"}, {"yf", u"运费"}, {"xcf", u"卸车费"}};
    for (const auto &[column, label] : fees) {
        const Decimal sum = rentvalues::decimalOf(r.value(0, QString::fromLatin1(column)), 4);
        if (!sum.isZero())
            sums.append({QString::fromUtf16(label), sum});
    }
    return sums;
}

NamedSums readTrade(RemoteConnection &connection, const SqlParams &params, Trade kind,
                    bool purchasesNegative)
{
    using namespace rentvalues;
    const ResultSet r = connection.query(trade(kind, purchasesNegative), params);
    NamedSums values;
    for (int i = 0; i < r.rows.size(); ++i)
        values.add(textOf(r.value(i, QStringLiteral("clmc"))),
                   decimalOf(r.value(i, QStringLiteral("sl")), 4) *
                       decimalOf(r.value(i, QStringLiteral("cs")), 7) *
                       decimalOf(r.value(i, QStringLiteral("dj")), 7));
    return values;
}

QString tradeLabel(Trade kind)
{
    switch (kind) {
    case Trade::Purchase:
        return QStringLiteral("买进");
    case Trade::Sale:
        return QStringLiteral("卖出");
    case Trade::LostMaterial:
        break;
    }
    // LostMaterial breaks out to this label, which is also returned for any value outside the
    // enum.
    return QStringLiteral("丢赔：");
}

Decimal readSum(RemoteConnection &connection, const SqlParams &params, const QString &sql)
{
    const ResultSet r = connection.query(sql, params);
    // A result with no rows gives 0.
    return r.rows.isEmpty() ? Decimal()
                            : rentvalues::decimalOf(r.value(0, QStringLiteral("fy")), 4);
}

NamedSums lentOut(RemoteConnection &connection, int ht_bh, const QDate &end, bool sublease)
{
    // A sublease reads `zrghd` as lent out and `zrd` as returned; otherwise it reads `fld` and
    // `sld`. `mxz` names the lines and `zz` the headers.
    const char *out = sublease ? "zrghd" : "fld";
    const char *back = sublease ? "zrd" : "sld";
    // Out and back quantities are summed by specification in two branches, each counting only
    // lines whose header has the contract and a day up to `end`. They are then joined to material
    // names. For example, 10 out, 4 back and cs 2 give (10 − 4) × 2 = 12.
    const QString sql =
        QStringLiteral(
            "select clmc.clmc,clbz.cs,sum(coalesce(fl,0)) as fl,sum(coalesce(sl,0)) as sl\n"
            " from clmc,clbz,( \n"
            " select m.clgg_bh,sum(fl) as fl,sum(sl) as sl from ( \n"
            " select clgg_bh,sum(sl) as fl,0 as sl from %1mxz where exists (select 1 from %1zz \n"
            " where %1zz.dj_bh=%1mxz.dj_bh  and ht_bh=:ht1_bh and rq<=:_flrq) group by clgg_bh \n"
            " union all \n"
            " select clgg_bh,0 as fl,sum(sl) as sl from %2mxz where exists (select 1 from %2zz \n"
            " where %2zz.dj_bh=%2mxz.dj_bh  and ht_bh=:ht2_bh and rq<=:_slrq) group by clgg_bh) "
            "m group by clgg_bh) m where \n"
            " clbz.cl_bh=clmc.cl_bh and clbz.clgg_bh=m.clgg_bh group by clmc.clmc,clbz.cs "
            "order by clmc.clmc")
            .arg(QLatin1String(out), QLatin1String(back));
    // Each branch binds its own contract and day names, so the same values go in twice.
    const ResultSet r = connection.query(sql, {{QStringLiteral("ht1_bh"), ht_bh},
                                               {QStringLiteral("ht2_bh"), ht_bh},
                                               {QStringLiteral("_flrq"), end},
                                               {QStringLiteral("_slrq"), end}});
    using namespace rentvalues;
    NamedSums lent;
    for (int i = 0; i < r.rows.size(); ++i)
        lent.add(textOf(r.value(i, QStringLiteral("clmc"))),
                 (decimalOf(r.value(i, QStringLiteral("fl")), 4) -
                  decimalOf(r.value(i, QStringLiteral("sl")), 4)) *
                     decimalOf(r.value(i, QStringLiteral("cs")), 7));
    return lent;
}

SqlParams params(int ht_bh, const QDate &start, const QDate &end)
{
    // cht_bh and ht_bh serve repairCharges and bags. Each prefix a to d gets ht_bh, Fhtbh, kssj
    // and jssj, so every statement above takes the same map whichever branches it uses.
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
