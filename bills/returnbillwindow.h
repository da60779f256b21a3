/*
 * Declares the return bill's window, which sets up the over-quantity list and supplies picker
 * texts for return bills.
 */
#pragma once

#include "feebillwindow.h"

class Tdata;

// "材料收料单": the return bill's window.
class TFormSld : public FeeBillWindow
{
    Q_OBJECT
public:
    explicit TFormSld(Tdata &data, QWidget *parent = nullptr);

protected:
    void setUpOverQuantityList(TFormClhsdy &list) override;
    billpicker::Texts pickerTexts() override;
};
