#pragma once

#include "billwindow.h"

class QCheckBox;
class Tdata;

// The window of the purchase and of the sale bill: the counterpart, the optional contract with
// its rent-statement mark, and a price on every line.
class TradeBillWindow : public BillWindow
{
    Q_OBJECT
public:
    QCheckBox *is_jsdyzf = nullptr; // "本单据产生的费用结算至当月租费单"

protected:
    TradeBillWindow(Tdata &data, BillKind::Id kind, QWidget *parent);

    billpicker::Texts pickerTexts() override;
    void showKindState() override;

private:
    BillKind::Id m_kind;
};

// "材料购买单": material bought from a supplier into a warehouse.
class TFormClGmrkd : public TradeBillWindow
{
    Q_OBJECT
public:
    explicit TFormClGmrkd(Tdata &data, QWidget *parent = nullptr);
};

// "材料出售单": material sold from a warehouse to a buyer.
class TFormClcsd : public TradeBillWindow
{
    Q_OBJECT
public:
    explicit TFormClcsd(Tdata &data, QWidget *parent = nullptr);
};
