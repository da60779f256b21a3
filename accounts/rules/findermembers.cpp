/*
 * Defines each finder member as a function-local static FinderMember, built on its first call and
 * returned by reference afterwards. Members are filled by aggregate initialization, so values bind
 * to fields in declaration order, and trailing fields left out keep their defaults. Shared head
 * functions build the select and join text; each member appends its own filter and order to it.
 * The `escape '\\'` in each C++ literal reaches SQL as a single backslash, so bound patterns
 * escape `%` and `_` with a backslash.
 */
#include "findermembers.h"

#include "internalaccounts.h"
#include "labourcontract.h"
#include "receiptreports.h"
#include "receiptsdetail.h"

namespace findermembers
{

namespace
{

// Vouchers of deleted contracts, and those whose contract, customer or payment method is
// gone, are not listed.
QString receiptHead()
{
    // An inner join of four tables, also dropping contracts with `is_delete` equal to 1. `szfs` 1
    // and 2 become their texts and any other value becomes '其它'; the fee-type expression from
    // `receiptreports` fills `%1`.
    return QStringLiteral(
               "select jf.jf_bh,jf.ht_bh as ht_bh,htkzb.htbh,htkzb.gcmc,khda.khqc,jf.jfrq,jf.fy,"
               "jf.qr,jf.bzh,jf.kpr,sffs.sffs_mc,(case when jf.szfs=1 then '收入' "
               "when jf.szfs=2 then '支出' else '其它' end) as szfs,%1 as fy_lx "
               "from htkzb,khda,jf,sffs where khda.kh_bh=htkzb.khdabh and jf.ht_bh=htkzb.ht_bh "
               "and sffs.bh=jf.sffs and htkzb.is_delete<>1")
        .arg(receiptreports::feeTypeCase());
}

} // namespace

const FinderMember &receipts()
{
    // Sorted by date and then by key, both descending, so vouchers of the same day list the higher
    // key first; `true` sets `numberOnEnter`.
    static const FinderMember member{
        "客户收、付款管理",
        FinderMember::Layout::Pages,
        "快速定位（凭证编号）",
        {{"bzh", "凭证号"},
         {"jfrq", "缴费日期"},
         {"khqc", "单位名称"},
         {"gcmc", "工程名称"},
         GridColumn{"fy", "金额"}.holding(Figure::Money),
         {"szfs", "收支类型"},
         {"fy_lx", "缴费类别"},
         {"sffs_mc", "缴费方式"}},
        "jf_bh",
        {QStringLiteral("ht_bh"), QStringLiteral("htbh"), QStringLiteral("khqc"),
         QStringLiteral("gcmc")},
        receiptHead() +
            QStringLiteral(" and (jf.kpr like :kpr escape '\\') and "
                           "(jf.jfrq between :kssj and :jssj) order by jf.jfrq desc,jf.jf_bh desc"),
        receiptHead() +
            QStringLiteral(
                " and jf.bzh like :djbh escape '\\' order by jf.jfrq desc,jf.jf_bh desc"),
        // An empty box matches a contract whose text is missing too.
        receiptHead() + QStringLiteral(" and (jf.jfrq between :kssj and :jssj)"
                                       " and coalesce(htkzb.htbh,'') like :_htbh escape '\\'"
                                       " and coalesce(htkzb.gcmc,'') like :_gcmc escape '\\'"
                                       " and coalesce(htkzb.lxr,'') like :_lxr escape '\\'"
                                       " and coalesce(khda.khqc,'') like :_khqc escape '\\'"
                                       " order by jf.jfrq desc,jf.jf_bh desc"),
        true};
    return member;
}

namespace
{

// Rewards of every role, none joined to another table.
QString rewardHead()
{
    // The role texts are collected in the order of `roleKinds()` and passed with the column `fklx`
    // to `codeTexts`.
    QStringList roles;
    for (const internalaccounts::RoleKind &k : internalaccounts::roleKinds())
        roles << k.text;
    // The head ends with `where `, so each member appends its condition directly, with no leading
    // `and`.
    return QStringLiteral("select dj_bh,fkdbh,rq,kpr,fkje,fkyy,fk_mc as xm,rs_bh,%1 as zw "
                          "from fkd where ")
        .arg(internalaccounts::codeTexts(QStringLiteral("fklx"), roles));
}

// Bills of persons missing from the staff are not listed.
QString salaryHead()
{
    // The head ends with the join condition and a space, so each appended filter must start with
    // `and`.
    return QStringLiteral("select jfk.dj_bh,jfk.djbh,jfk.rq,jfk.kpr,rsda.xm,jfk.jh,jfk.bz,%1 as lx "
                          "from rsda,jfk where jfk.rs_bh=rsda.rs_bh ")
        .arg(
            internalaccounts::codeTexts(QStringLiteral("jfk.lx"), internalaccounts::salaryKinds()));
}

} // namespace

const FinderMember &rewards()
{
    // No further result fields, no advanced statement, and `numberOnEnter` false.
    static const FinderMember member{
        "内部员工奖罚",
        FinderMember::Layout::GroupsOnTop,
        "快速定位（单据编号）",
        {{"fkdbh", "单据编号"},
         {"rq", "日期"},
         {"kpr", "开票人"},
         {"xm", "名称"},
         {"zw", "类别"},
         GridColumn{"fkje", "奖罚金额"}.holding(Figure::Money),
         {"fkyy", "奖罚原因"}},
        "dj_bh",
        {},
        rewardHead() + QStringLiteral("(kpr like :kpr escape '\\') and (rq between :kssj and "
                                      ":jssj) order by rq desc,dj_bh desc"),
        rewardHead() + QStringLiteral("fkdbh like :djbh escape '\\' order by rq desc,dj_bh desc"),
        QString(),
        false};
    return member;
}

const FinderMember &salaryBills()
{
    static const FinderMember member{
        "内部借、发款",
        FinderMember::Layout::GroupsOnTop,
        "快速定位（单据编号）",
        {{"djbh", "单据编号"},
         {"rq", "日期"},
         {"kpr", "开票人"},
         {"xm", "姓名"},
         GridColumn{"jh", "金额"}.holding(Figure::Money),
         {"lx", "类型"},
         {"bz", "备注"}},
        "dj_bh",
        {},
        salaryHead() + QStringLiteral("and (jfk.kpr like :kpr escape '\\') and (jfk.rq between "
                                      ":kssj and :jssj) order by jfk.rq desc,jfk.dj_bh desc"),
        salaryHead() + QStringLiteral("and jfk.djbh like :djbh escape '\\' order by jfk.rq "
                                      "desc,jfk.dj_bh desc"),
        QString(),
        false};
    return member;
}

// A record whose device, model or type is gone is not listed.
const FinderMember &deviceExpenses()
{
    // The end date binds with a strict `<`, unlike the `between` of the receipt and reward
    // members. The first list reaches 1460 days back and 7300 days ahead of today.
    static const FinderMember member{
        "设备杂费",
        FinderMember::Layout::TextAndDates,
        "设备管理号",
        {{"device_no", "设备管理号"},
         {"clmc", "设备名称"},
         {"clgg", "型号"},
         {"rq", "日期"},
         {"cflx", "杂费类型"},
         GridColumn{"fy", "费用"}.holding(Figure::Money)},
        "bh",
        {},
        QStringLiteral("select device_cf.bh,device_cf.rq,fy,device_no,clmc,clgg,zflx as cflx "
                       "from device_cf,device_hao,clmc,clbz,device_cflx "
                       "where device_hao.device_bh=device_cf.device_bh and "
                       "clmc.cl_bh=device_hao.cl_bh and clbz.cl_bh=clmc.cl_bh and "
                       "device_cflx.bh=device_cf.cflx and device_no like :pattern escape '\\' "
                       "and device_cf.rq>=:kssj and device_cf.rq<:jssj "
                       "order by device_cf.rq desc,device_cf.bh desc"),
        {},
        {},
        true,
        1460,
        7300};
    return member;
}

// Every "查询" shows the last 365 days of every vehicle again.
const FinderMember &freightBills()
{
    // Trailing values: `numberOnEnter` true, 365 days back, 0 ahead, and `firstListEveryTime`
    // true. The number search binds `:_djbh`, not `:djbh`.
    static const FinderMember member{
        "内部运费管理",
        FinderMember::Layout::TextAndDates,
        "车牌号",
        {{"djbh", "凭证号"},
         {"rq", "日期"},
         GridColumn{"zl", "重量"}.holding(Figure::Weight),
         GridColumn{"yf", "运费"}.holding(Figure::Money),
         {"ysmdd", "运输目的地"}},
        "bh",
        {},
        QStringLiteral("select * from nbys where cph like :pattern escape '\\' and rq>=:kssj "
                       "and rq<:jssj"),
        QStringLiteral("select * from nbys where djbh like :_djbh escape '\\'"),
        {},
        true,
        365,
        0,
        true};
    return member;
}

const FinderMember &labourContracts()
{
    // `ht_lx` 1 and 2 become the kind texts from `labourcontract`, and any other value becomes
    // empty; the pick button is captioned '确认' instead of the family's caption.
    static const FinderMember member{
        "查找内部劳务合同",
        FinderMember::Layout::WholeList,
        "",
        {{"cbf", "承包方"},
         {"ht_lx", "合同类型"},
         {"kssj", "开始时间"},
         {"jssj", "结束时间"},
         {"qdsj", "签订时间"}},
        "nbht_bh",
        {QStringLiteral("cbf")},
        QStringLiteral("select nbht_bh,cbf,kssj,jssj,qdsj,(case when ht_lx=1 then '%1' "
                       "when ht_lx=2 then '%2' else '' end) as ht_lx from nblwhtzl "
                       "order by nbht_bh")
            .arg(labourcontract::kindText(labourcontract::Repair),
                 labourcontract::kindText(labourcontract::Loading)),
        {},
        {},
        false,
        0,
        0,
        false,
        "确认"};
    return member;
}

} // namespace findermembers
