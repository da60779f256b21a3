/*
 * Defines the finder family's members as function-local static FinderMember values, each built on
 * its first call and then returned by reference to every caller. The receipts member joins
 * vouchers to contracts, customers and payment methods, and supplies three queries: by issuer and
 * dates, by voucher number, and by contract fields within dates. The device expenses member
 * supplies only a device-number-and-date query. Every LIKE declares a backslash escape, so a
 * backslash in a bound pattern makes the next % or _ match literally.
 */
#include "findermembers.h"

#include "receiptreports.h"

namespace findermembers
{

namespace
{

// Vouchers of deleted contracts, and those whose contract, customer or payment method is
// gone, are not listed.
QString receiptHead()
{
    // The fee type column is receiptreports::feeTypeCase(), substituted for %1. The head stops
    // inside the WHERE clause, so each query below appends its own "and" conditions and its
    // ordering.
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
    // A static local is initialised once, on the first call, and that initialisation is
    // thread-safe in C++11. Each of the three queries lists the newest dates first, with jf_bh
    // descending to order receipts that share a date.
    static const FinderMember member{
        "客户收、付款管理",
        FinderMember::Layout::Pages,
        "快速定位（凭证编号）",
        {{"bzh", "凭证号"},
         {"jfrq", "缴费日期"},
         {"khqc", "单位名称"},
         {"gcmc", "工程名称"},
         {"fy", "金额"},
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

// A record whose device, model or type is gone is not listed.
const FinderMember &deviceExpenses()
{
    // Dates run from :kssj inclusive to :jssj exclusive, so a record dated exactly on the end date
    // is not listed.
    static const FinderMember member{
        "设备杂费",
        FinderMember::Layout::TextAndDates,
        "设备管理号",
        {{"device_no", "设备管理号"},
         {"clmc", "设备名称"},
         {"clgg", "型号"},
         {"rq", "日期"},
         {"cflx", "杂费类型"},
         {"fy", "费用"}},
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

} // namespace findermembers
