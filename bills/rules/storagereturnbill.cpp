/*
 * Storage-return bills are picked by `rq`. Their check query lists specifications handed back
 * beyond what the contract's storage bills took in, and the quantity check passes only while it
 * finds none.
 */
#include "storagereturnbill.h"

#include "returnrules.h"

StorageReturnBill::StorageReturnBill(DataModule &data) : BillFrame(data, BillKind::StorageReturn)
{
    m_check.setSql(
        ReturnRules({"zcdzz", "zcdmxz", "zcthdzz", "zcthdmxz"}).overReturnedSpecifications());
}

billpicker::Texts StorageReturnBill::pickerTexts()
{
    return billpicker::texts(billkinds::of(BillKind::StorageReturn), "rq", true, false);
}

QList<BillFrame::FreightFee> StorageReturnBill::freightFees() const
{
    return loadingAndUnloadingFees();
}

// The query is closed before its bill and contract keys are bound, then reopened, so each call
// reads afresh.
bool StorageReturnBill::checkQuantities(int djBh, int htBh)
{
    m_check.close();
    m_check.setParam(QStringLiteral("djbh"), djBh);
    m_check.setParam(QStringLiteral("htbh"), htBh);
    m_check.open();
    return m_check.isEmpty();
}
