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
    return {{"F_Ht_scf", "scf"}, {"F_ht_xcf", "xcf"}};
}

void StorageBill::openLines(int djBh)
{
    FeeBill::openLines(djBh);
    weightText = SumField(m_lines, QStringLiteral("F_CL_ZL"))
                     .divided(Decimal(1000), 4)
                     .normalized()
                     .toString();
}
