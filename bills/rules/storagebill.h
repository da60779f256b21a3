#pragma once

#include "feebill.h"

// The storage bill: material a customer leaves with the company for a while under its
// contract, with loss and repair fees per line like the return bill. Nothing limits what may
// be stored; the internal transport row is written only when an internal freight is typed;
// the freight sets the loading and the unloading fee; the weight shown is always the lines'
// weight; a new bill is not previewed.
class StorageBill : public FeeBill
{
public:
    explicit StorageBill(DataModule &data);

    static billpicker::Texts pickerTexts();

protected:
    QList<FreightFee> freightFees() const override;
    bool previewsNewBill() const override { return false; }
    void loaded() override { showLinesWeight(); }
};
