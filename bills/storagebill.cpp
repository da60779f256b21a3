/*
 * Sets up the storage bill as a fee bill. Its preview button is off while the bill is new, its
 * picker dates by "rq", its freight fees are loading and unloading, and it shows the lines' weight
 * once the lines are opened.
 */
#include "storagebill.h"

StorageBill::StorageBill(Tdata &data) : FeeBill(data, BillKind::Storage) {}

BillFrame::Buttons StorageBill::buttons() const
{
    Buttons b = FeeBill::buttons();
    b.preview = state() != State::New;
    return b;
}

billpicker::Texts StorageBill::pickerTexts()
{
    return billpicker::texts(billkinds::of(BillKind::Storage), "rq", false, false);
}

QList<BillFrame::FreightFee> StorageBill::freightFees() const
{
    return loadingAndUnloadingFees();
}

void StorageBill::openLines(int djBh)
{
    FeeBill::openLines(djBh);
    showLinesWeight();
}
