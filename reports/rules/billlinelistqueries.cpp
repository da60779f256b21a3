/*
 * Describes the six bill line lists in one static table and builds, for a chosen list, a bound
 * statement that joins each bill's lines to its header, warehouse, material specification and
 * material name. The rows that statement() returns carry the column names that shape() then cuts.
 */
#include "billlinelistqueries.h"

#include "reportrows.h"

const QList<BillLineList> &billLineLists()
{
    using C = ReportContracts;
    // This is a function-local static, built once on the first call, so the returned reference
    // stays valid for the life of the program. Each entry follows the BillLineList field order:
    // window class, caption, contracts, line table, header table, number column, date column,
    // template, data set and empty message.
    static const QList<BillLineList> lists = {
        {"TKHFlmxz", "发料清单", C::LeaseOut, "fldmxz", "fldzz", "fldzbh", "clrq", 1201, "发料清单",
         "对不起，你输入的合同编号在指定时间内，没有发生过发料业务！"},
        {"TKHslmxz", "收料清单", C::LeaseOut, "sldmxz", "sldzz", "sldbh", "rq", 1202, "收料清单",
         "对不起，你输入的合同编号在指定时间内，没有发生过还料业务！"},
        {"TKHZCmxz", "暂存清单", C::LeaseOut, "zcdmxz", "zcdzz", "zcdbh", "rq", 1203, "暂存清单",
         "对不起，你输入的合同编号在指定时间内，没有发生过暂存业务！"},
        {"TKHzcthmxz", "暂存退回清单", C::LeaseOut, "zcthdmxz", "zcthdzz", "zcthdbh", "rq", 1204,
         "暂存退还清单", "对不起，你输入的合同编号在指定时间内，没有发生过暂存退还业务！"},
        {"TKHzrmxz", "转租业务入库清单", C::Sublease, "zrdmxz", "zrdzz", "zrdbh", "rq", 1205,
         "租入清单", "对不起，你输入的合同编号在指定时间内，没有发生过租入业务！"},
        {"TKHzrghmxz", "转租业务出库清单", C::Sublease, "zrghdmxz", "zrghdzz", "zrghdbh", "rq",
         1206, "租入归还清单", "对不起，你输入的合同编号在指定时间内，没有发生过租入归还业务！"},
    };
    return lists;
}

namespace billlines
{

// The end bound is exclusive and set to the day after `end`, so any time on the last day still
// counts. For example, start 1 March and end 31 March bind kss to 1 March and jssj to 1 April.
BoundStatement statement(const BillLineList &list, int htBh, QDate start, QDate end)
{
    // Built from the table's fixed names only. The lines of one bill follow each other in
    // the order they were entered.
    const QString header = QLatin1String(list.headerTable);
    const QString date = QLatin1String(list.dateColumn);
    // %1 is the line table, %2 the number column, %3 the date column (used three times) and %4 the
    // header table. Rows come newest date first, then by bill id and line number bh.
    const QString sql =
        QStringLiteral("select zz.djbh,zz.rq,zz.kpr,zz.cph,zz.ckmc,clmc.clmc,clbz.clgg,m.sl,"
                       "clmc.fldw,clbz.cs "
                       "from %1 m,clbz,clmc,(select z.%2 as djbh,z.%3 as rq,z.kpr,z.cph,ck.ckmc,"
                       "z.dj_bh from %4 z,ck "
                       "where z.ck_bh=ck.ck_bh and z.ht_bh=:ht_bh and z.%3>=:kss and "
                       "z.%3<:jssj) zz "
                       "where m.dj_bh=zz.dj_bh and clbz.clgg_bh=m.clgg_bh and "
                       "clbz.cl_bh=clmc.cl_bh "
                       "order by zz.rq desc,m.dj_bh,m.bh")
            .arg(QLatin1String(list.lineTable), QLatin1String(list.numberColumn), date, header);
    return {sql,
            {{QStringLiteral("ht_bh"), htBh},
             {QStringLiteral("kss"), start},
             {QStringLiteral("jssj"), end.addDays(1)}}};
}

void shape(ResultSet &rows)
{
    // Only the named text columns are cut to their widths; the quantity sl and the factor cs pass
    // through as read.
    reportrows::cutTexts(rows, {{"djbh", 15},
                                {"kpr", 20},
                                {"cph", 40},
                                {"ckmc", 20},
                                {"clmc", 30},
                                {"clgg", 30},
                                {"fldw", 30}});
}

} // namespace billlines
