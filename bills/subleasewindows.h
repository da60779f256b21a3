#pragma once

#include "feebillwindow.h"

class Tdata;

// The window of either bill of a sublease contract: the fee-line window with the bags, the
// loading team and the calculator.
class SubleaseWindow : public FeeBillWindow
{
    Q_OBJECT
protected:
    SubleaseWindow(Tdata &data, BillKind::Id kind, const QString &personCaption, QWidget *parent);

    billpicker::Texts pickerTexts() override;
};

// "转租业务-材料入库单": the sublease-in bill's window.
class TFormZrd : public SubleaseWindow
{
    Q_OBJECT
public:
    explicit TFormZrd(Tdata &data, QWidget *parent = nullptr);

protected:
    void setUpOverQuantityList(TFormClhsdy &list) override;
};

// "转租业务-材料出库单": the sublease-return bill's window.
class TFormZrghd : public SubleaseWindow
{
    Q_OBJECT
public:
    explicit TFormZrghd(Tdata &data, QWidget *parent = nullptr);

protected:
    void setUpOverQuantityList(TFormClhsdy &list) override;
};
