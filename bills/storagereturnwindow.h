/*
 * Declares the storage-return bill's window, which overrides the set-up of the over-quantity list
 * and the picker texts.
 */
#pragma once

#include "billwindow.h"

class Tdata;

// "暂存退回单": the storage-return bill's window.
class TFormZcthd : public BillWindow
{
    Q_OBJECT
public:
    explicit TFormZcthd(Tdata &data, QWidget *parent = nullptr);

protected:
    void setUpOverQuantityList(TFormClhsdy &list) override;
    billpicker::Texts pickerTexts() override;
};
