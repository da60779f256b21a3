#pragma once

#include "billwindow.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class StockCountBill;
class Tdata;
class TransferBill;

// The windows of the two warehouse bills, which pick their bills by warehouse.
class WarehouseBillWindow : public BillWindow
{
    Q_OBJECT
protected:
    WarehouseBillWindow(std::unique_ptr<BillFrame> bill, const QString &personCaption,
                        QWidget *parent, const Parts &parts);
    billpicker::Texts pickerTexts() override;
};

// "材料调拨单": material moved from one warehouse to another, as an out bill and its in bill.
class TFormDpd : public WarehouseBillWindow
{
    Q_OBJECT
public:
    explicit TFormDpd(Tdata &data, QWidget *parent = nullptr);

    QComboBox *transferType = nullptr;   // "调拨类型"
    QComboBox *destination = nullptr;    // "入库仓库"
    QCheckBox *directTransfer = nullptr; // the direct-transfer mark beside it

protected:
    void showKindState() override;

private:
    TransferBill &transfer();
    QWidget *m_destinationCaption = nullptr;
};

// "材料盘盈盘亏单": a count of one warehouse against its book stock.
class TFormPcd : public WarehouseBillWindow
{
    Q_OBJECT
public:
    explicit TFormPcd(Tdata &data, QWidget *parent = nullptr);

    QRadioButton *differences = nullptr; // "差异盘存法"
    QRadioButton *whole = nullptr;       // "全部盘存法"

protected:
    void showKindState() override;

private:
    StockCountBill &count();
};
