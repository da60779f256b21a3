#pragma once

#include "billframe.h"
#include "billpickertexts.h"

// The issue bill: material handed out to a building site under a lease-out contract. Beside the
// frame it keeps the material accounting date `clrq`, writes bill kind 0, always writes its
// internal transport row, prices the loading fee with the freight and checks every material
// name against the quantity the contract agreed.
class IssueBill : public BillFrame
{
public:
    explicit IssueBill(DataModule &data);

    // The bill picker's texts.
    static billpicker::Texts pickerTexts();

protected:
    QList<FreightFee> freightFees() const override;
    void fillNewHeader(DataSet &header) override;
    QVariant savedValue(const QString &column) override;
    bool alwaysWritesTransport() const override { return true; }
    bool checkQuantities(int djBh, int htBh) override;
};
