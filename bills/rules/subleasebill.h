#pragma once

#include "billpickertexts.h"
#include "feebill.h"

// The two bills of a sublease contract (material rented in from a supplier): the sublease-in
// bill brings it into a warehouse, the sublease-return bill sends it back. Both carry loss and
// repair fees per line, take any part of a piece, write bill kind 0, write the internal transport
// row only with an internal freight, price the loading and the unloading fee with the freight and
// show the lines' weight. The sublease return is checked against what the contract rented in by the
// contract's return rule; the sublease in is never limited.
class SubleaseBill : public FeeBill
{
public:
    // `kind` is SubleaseIn or SubleaseReturn.
    SubleaseBill(DataModule &data, BillKind::Id kind);

    static billpicker::Texts pickerTexts(BillKind::Id kind);

protected:
    QList<FreightFee> freightFees() const override;
    QVariant savedValue(const QString &column) override;
    void loaded() override { showLinesWeight(); }
    bool piecesAccepted(const Decimal &pieces) const override { return pieces > Decimal(); }
    bool checkQuantities(int djBh, int htBh) override;
};
