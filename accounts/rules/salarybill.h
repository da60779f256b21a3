#pragma once

#include "accountframe.h"

// A salary payment, loan or repayment of one person (`jfk`, numbered "JF"); a new bill is a
// loan until the operator says otherwise.
class SalaryBill : public AccountFrame
{
public:
    explicit SalaryBill(DataModule &data);

    static const AccountDocument &document();

    void LoadBill(int key) { Load(key); }

    // Every person of the staff list ("select * from rsda"), for the name box.
    Query &staff() { return m_staff; }
    // The name of the person shown and the text of the kind; empty without one.
    QString personName() const;
    QString kindText() const;

private:
    void documentVariables(bool designing) override;
    void readPicks() override;
    QString pickedName(const NamedRow &) override { return personName(); }

    Query m_staff;
};
