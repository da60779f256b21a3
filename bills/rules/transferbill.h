#pragma once

#include "billframe.h"

// The transfer: an out bill (`db_lx` 1) in the source warehouse and, written by the save of a
// new out bill, its in bill (`db_lx` 2) in the destination, which keeps the out bill's id in
// `dcd_dj_bh`. The pair moves together: saving the out bill again rewrites its in bill's date
// and lines in the same transaction, deleting it deletes the in bill. An in bill changed or
// deleted alone changes only itself.
class TransferBill : public BillFrame
{
public:
    explicit TransferBill(DataModule &data);

    // Whether the bill shown is an out bill (a new bill always is).
    bool isOutBill() const;

protected:
    QList<FreightFee> freightFees() const override { return {}; }
    void fillNewHeader(DataSet &header) override;
    bool readyToSave() override;
    void checkHeader() override;
    QVariant savedValue(const QString &column) override;
    bool previewsNewBill() const override { return false; }
    void loaded() override;
    QVariant lineValue(const QString &column, int djBh) override;
    void writeCompanion(int djBh, bool wasSaved) override;
    void deleteCompanion(int djBh) override;
    void addNamedRows(namedcatalogues::Takes &takes) override;

private:
    int destination() const;
    QString warehouseName(int ckBh);
};
