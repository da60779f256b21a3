#pragma once

#include "billframe.h"
#include "billpickertexts.h"

// The purchase and the sale bill: material bought from a supplier into a warehouse, or sold
// from one to a buyer, with a price on every line. The counterpart is required, the contract
// optional; no quantity is tested against a contract or the stock. The freight weighs the
// lines by the catalogue and prices loading and unloading with it; the weight shown is always
// the lines' weight.
class TradeBill : public BillFrame
{
public:
    // `kind` is BillKind::Purchase or BillKind::Sale.
    TradeBill(DataModule &data, BillKind::Id kind);

    // The bill picker's texts; the sale has no date text.
    static billpicker::Texts pickerTexts(BillKind::Id kind);

protected:
    QList<FreightFee> freightFees() const override;
    void checkHeader() override;
    QVariant savedValue(const QString &column) override;
    bool previewsNewBill() const override { return false; }
    void loaded() override { showLinesWeight(); }
    bool weighsByContract() const override { return false; }
    QString transportDestination() const override { return {}; }
};
