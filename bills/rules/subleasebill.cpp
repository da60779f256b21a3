/*
 * Fills the sublease bill's hooks. It supplies picker texts dated by "rq", uses loading and
 * unloading freight fees and always saves dj_lx as 0. Only a sublease return has its quantities
 * checked.
 */
#include "subleasebill.h"

#include "datamodule.h"
#include "returnrules.h"

SubleaseBill::SubleaseBill(DataModule &data, BillKind::Id kind) : FeeBill(data, kind) {}

billpicker::Texts SubleaseBill::pickerTexts(BillKind::Id kind)
{
    return billpicker::texts(billkinds::of(kind), "rq", true, false);
}

QList<BillFrame::FreightFee> SubleaseBill::freightFees() const
{
    return loadingAndUnloadingFees();
}

QVariant SubleaseBill::savedValue(const QString &column)
{
    if (column == u"dj_lx")
        return 0;
    return FeeBill::savedValue(column);
}

bool SubleaseBill::checkQuantities(int djBh, int htBh)
{
    // Every kind but the sublease return passes without a check.
    if (kind().id != BillKind::SubleaseReturn)
        return true;
    return ReturnCheck::passes(SubleaseReturnCheck, m_data.RADO(), m_check, djBh, htBh);
}
