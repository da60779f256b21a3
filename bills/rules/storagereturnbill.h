#pragma once

#include "billframe.h"
#include "billpickertexts.h"

// The storage-return bill: material the company kept in storage for a customer, handed back
// under the lease-out contract. Plain lines like the issue bill; the internal transport row is
// written only with an internal freight; the freight sets the loading and the unloading fee;
// the weight shown is always the lines' weight; a new bill is not previewed; and the save
// refuses to hand back more of a specification than the contract's storage bills took in.
class StorageReturnBill : public BillFrame
{
public:
    explicit StorageReturnBill(DataModule &data);

    static billpicker::Texts pickerTexts();

protected:
    QList<FreightFee> freightFees() const override;
    bool previewsNewBill() const override { return false; }
    void loaded() override { showLinesWeight(); }
    bool checkQuantities(int djBh, int htBh) override;
};
