#pragma once

#include "billwindow.h"

class QDateEdit;
class Tdata;

// "材料发料单": the issue bill's window.
class TFormFld : public BillWindow
{
    Q_OBJECT
public:
    explicit TFormFld(Tdata &data, QWidget *parent = nullptr);

    QDateEdit *materialDate = nullptr; // "材料记帐", never edited

protected:
    void setUpOverQuantityList(TFormClhsdy &list) override;
    billpicker::Texts pickerTexts() override;
};
