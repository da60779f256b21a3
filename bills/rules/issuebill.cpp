#include "issuebill.h"

#include "clock.h"

namespace
{

// Per material name of the bill: this bill's quantity, the contract's agreed quantity, what the
// contract's other issue bills hold, and what is left, kept to the materials over their agreed
// quantity. The three sums are one pass over a union, which the servers plan far better than
// three grouped tables joined.
const char *overIssue =
    "select clmc.clmc,t.bcfl,t.htsl,t.lssl,(t.htsl-t.lssl-t.bcfl) as bz,jsdw from "
    "(select cl_bh,sum(bcfl) as bcfl,sum(htsl) as htsl,sum(lssl) as lssl,max(onbill) as onbill "
    "from (select clbz.cl_bh,coalesce(sl,0)*cs as bcfl,0 as htsl,0 as lssl,1 as onbill "
    "from fldmxz,clbz where clbz.clgg_bh=fldmxz.clgg_bh and dj_bh=:djbh "
    "union all select cl_bh,0,coalesce(yzlsl,0),0,0 from zfbz where ht_bh=:htbh "
    "union all select clbz.cl_bh,0,0,coalesce(sl,0)*cs,0 from fldzz fz,fldmxz fm,clbz "
    "where fz.ht_bh=:htbh and fz.dj_bh<>:djbh and fm.dj_bh=fz.dj_bh "
    "and clbz.clgg_bh=fm.clgg_bh) u group by cl_bh) t "
    "join clmc on t.cl_bh=clmc.cl_bh "
    "where t.onbill=1 and t.htsl-t.lssl-t.bcfl<0 order by clmc.clmc";

} // namespace

IssueBill::IssueBill(DataModule &data) : BillFrame(data, BillKind::Issue)
{
    m_check.setSql(QLatin1String(overIssue));
    // Until the first save the material accounting date is the bill date the save will write.
    m_header.events().fieldChanged.add([this](DataSet &header, Field &f) {
        if (CurDjBh() == 0 && f.name() == u"rq")
            header.fieldByName(QStringLiteral("clrq"))->setValue(f.value());
    });
}

billpicker::Texts IssueBill::pickerTexts()
{
    return billpicker::texts(billkinds::of(BillKind::Issue), "clrq", true, true);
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
