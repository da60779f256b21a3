#include "issuebill.h"

#include "clock.h"

namespace
{

// Per material name of the bill: this bill's quantity, the contract's agreed quantity, what the
// contract's other issue bills hold, and what is left, kept to the materials over their agreed
// quantity.
const char *overIssue =
    "select clmc.clmc,bc.bcfl,coalesce(ht.htsl,0) as htsl,coalesce(ls.lssl,0) as lssl,"
    "(coalesce(ht.htsl,0)-coalesce(ls.lssl,0)-bc.bcfl) as bz,jsdw from "
    "(select cl_bh,sum(coalesce(sl,0)*cs) as bcfl from fldmxz,clbz "
    "where clbz.clgg_bh=fldmxz.clgg_bh and dj_bh=:djbh group by cl_bh) bc "
    "left join (select cl_bh,sum(coalesce(yzlsl,0)) as htsl from zfbz where ht_bh=:htbh "
    "group by cl_bh) ht on bc.cl_bh=ht.cl_bh "
    "left join (select cl_bh,sum(coalesce(sl,0)*cs) as lssl from fldmxz fm,clbz,"
    "(select dj_bh from fldzz where ht_bh=:htbh and dj_bh<>:djbh) fz "
    "where fz.dj_bh=fm.dj_bh and clbz.clgg_bh=fm.clgg_bh group by cl_bh) ls "
    "on bc.cl_bh=ls.cl_bh "
    "join clmc on bc.cl_bh=clmc.cl_bh "
    "where coalesce(ht.htsl,0)-coalesce(ls.lssl,0)-bc.bcfl<0 order by clmc.clmc";

const char *pickerHead = "select djbh,dj.rq,kpr,htkzb.htbh,khqc as khmc,gcmc,dj_bh from ";
const char *pickerTail = " and ((zjs<>1) or (zjs is null)) order by rq desc,djbh desc";

QString picker(const char *bills, const char *joins)
{
    return QString::fromLatin1(pickerHead) +
           QStringLiteral("(select clrq as rq,kpr,fldzbh as djbh,dj_bh,ht_bh from fldzz where ") +
           QLatin1String(bills) + QStringLiteral(" and dj_lx=0) dj ") + QLatin1String(joins) +
           QLatin1String(pickerTail);
}

// The list and number texts keep bills whose contract has no customer row.
const char *withAnyCustomer = "join htkzb on dj.ht_bh=htkzb.ht_bh left join khda on "
                              "htkzb.khdabh=khda.kh_bh where 1=1";

} // namespace

IssueBill::IssueBill(Tdata &data) : BillFrame(data, BillKind::Issue)
{
    m_check.setSql(QLatin1String(overIssue));
}

QString IssueBill::ListSql()
{
    return picker("(kpr like :kpr escape '\\') and (clrq between :kss and :jssj)", withAnyCustomer);
}

QString IssueBill::NumberSql()
{
    return picker("fldzbh like :djbh escape '\\'", withAnyCustomer);
}

QString IssueBill::AdvancedSql()
{
    return picker("(clrq between :kssj and :jssj)",
                  "join htkzb on dj.ht_bh=htkzb.ht_bh join khda on htkzb.khdabh=khda.kh_bh "
                  "where htkzb.htbh like :_htbh escape '\\' and htkzb.gcmc like :_gcmc escape '\\' "
                  "and htkzb.lxr like :_lxr escape '\\' and khqc like :_khqc escape '\\'");
}

QList<BillFrame::FreightFee> IssueBill::freightFees() const
{
    return {{"F_Ht_scf", "scf"}};
}

void IssueBill::fillNewHeader(DataSet &header)
{
    header.fieldByName(QStringLiteral("clrq"))->setDate(Clock::today());
}

QVariant IssueBill::savedValue(const QString &column)
{
    if (column == u"dj_lx")
        return 0;
    // The material accounting date is the bill date of the first save and stays as it is when
    // an administrator later moves the rent accounting date.
    if (column == u"clrq" && CurDjBh() == 0)
        return BillFrame::savedValue(QStringLiteral("rq"));
    return BillFrame::savedValue(column);
}

bool IssueBill::checkQuantities(int djBh, int htBh)
{
    m_check.close();
    m_check.setParam(QStringLiteral("djbh"), djBh);
    m_check.setParam(QStringLiteral("htbh"), htBh);
    m_check.open();
    return m_check.isEmpty();
}
