#pragma once

#include "accountwindow.h"
#include "contractchoice.h"
#include "receiptvoucher.h"

class QComboBox;

// "客户收、付款管理": one customer receipt or payment at a time.
class TFormKhsfkgl : public AccountWindow
{
    Q_OBJECT
public:
    explicit TFormKhsfkgl(Tdata &data, QWidget *parent = nullptr);

    ReceiptVoucher &voucher() { return static_cast<ReceiptVoucher &>(frame()); }
    // Shows voucher `key` (0: a new one); the receipts list opens its rows here.
    void LoadVoucher(int key) { voucher().LoadVoucher(key); }

    void pickContractClick(); // the button beside "合同编号"
    void clearMethodClick();  // the button that empties "支付方式"

    QLineEdit *contractEdit = nullptr; // "合同编号", read only
    QPushButton *pickButton = nullptr;
    QLabel *customerLabel = nullptr; // "单位名称"
    QLabel *projectLabel = nullptr;  // "工程名称"
    QComboBox *methodBox = nullptr;  // "支付方式"

protected:
    void found(AccountFinder &finder) override;
    void showState() override;

private:
    ContractPicking m_contracts{data(), this};
};
