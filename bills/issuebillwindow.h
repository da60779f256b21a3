#pragma once

#include "billwindow.h"

class Tdata;

// "材料发料单": the issue bill's window.
class TFormFld : public BillWindow
{
    Q_OBJECT
public:
    explicit TFormFld(Tdata &data, QWidget *parent = nullptr);

protected:
    void setUpOverQuantityList(TFormClhsdy &list) override;
    billpicker::Texts pickerTexts() override;
};
