#pragma once

#include "billpickertexts.h"
#include "feebill.h"

// The return bill: material back from a building site under a lease-out contract, with its
// loss, damage and repair fees per line. It always writes its internal transport row, prices
// the unloading fee with the freight, never writes the bill kind `dj_lx` (ordinary bills take
// the column's default 0; the final settlement writes its own) and checks the returned
// quantities against what was issued by the contract's return rule `sl_clxt`.
class ReturnBill : public FeeBill
{
public:
    explicit ReturnBill(DataModule &data);

    // The bill picker's texts.
    static billpicker::Texts pickerTexts();

protected:
    QList<FreightFee> freightFees() const override;
    bool alwaysWritesTransport() const override { return true; }
    QString emptyLineNotice() const override;
    bool checkQuantities(int djBh, int htBh) override;
};
