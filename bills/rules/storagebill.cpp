/*
 * Storage bills are picked by their date `rq`, and their freight sets loading and unloading fees.
 */
#include "storagebill.h"

StorageBill::StorageBill(DataModule &data) : FeeBill(data, BillKind::Storage) {}

billpicker::Texts StorageBill::pickerTexts()
{
    return billpicker::texts(billkinds::of(BillKind::Storage), "rq", false, false);
}

QList<BillFrame::FreightFee> StorageBill::freightFees() const
{
    return loadingAndUnloadingFees();
}
