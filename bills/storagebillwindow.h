/*
 * Declares the storage bill's window, which overrides only the set-up of the over-quantity list
 * and the picker texts.
 */
#pragma once

#include "feebillwindow.h"

class Tdata;

// "材料暂存单": the storage bill's window.
class TFormZcd : public FeeBillWindow
{
    Q_OBJECT
public:
    explicit TFormZcd(Tdata &data, QWidget *parent = nullptr);

protected:
    void setUpOverQuantityList(TFormClhsdy &list) override;
    billpicker::Texts pickerTexts() override;
};
