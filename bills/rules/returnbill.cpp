/*
 * Binds the return bill to its kind: picker texts keyed on `rq`, the freight pair `F_ht_xcf` and
 * `xcf`, the notice for skipped empty lines, and the quantity check ReturnBillCheck.
 */
#include "returnbill.h"

#include "datamodule.h"
#include "returnrules.h"

ReturnBill::ReturnBill(DataModule &data) : FeeBill(data, BillKind::Return) {}

billpicker::Texts ReturnBill::pickerTexts()
{
    return billpicker::texts(billkinds::of(BillKind::Return), "rq", true, true);
}

QList<BillFrame::FreightFee> ReturnBill::freightFees() const
{
    return {{"F_ht_xcf", "xcf"}};
}

QString ReturnBill::emptyLineNotice() const
{
    return QStringLiteral("空行跳过");
}

bool ReturnBill::checkQuantities(int djBh, int htBh)
{
    return ReturnCheck::passes(ReturnBillCheck, m_data.RADO(), m_check, djBh, htBh);
}
