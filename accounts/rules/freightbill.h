#pragma once

#include "accountframe.h"

// One trip of the company's own vehicles (`nbys`, numbered "JF"): date, voucher number, plate,
// weight, freight and destination. A trip a material bill wrote belongs to that bill, which
// rewrites it at every save of its own: it is shown here but changed only through the bill.
class FreightBill : public AccountFrame
{
public:
    explicit FreightBill(DataModule &data);

    static const AccountDocument &document();

    void LoadBill(int key) { Load(key); }

    // Whether the trip shown was written by a material bill.
    bool belongsToBill() const;
    // What the window says of such a trip.
    static QString keptByBill();

private:
    bool readOnly() const override { return belongsToBill(); }
    bool readyToWriteMore() override;
    QVariant parameter(const SavedColumn &column) const override;
    void writeDetails(int id) override;
    void deleteDetails(int id) override;
    void refuseBillsTrip(int id);
};
