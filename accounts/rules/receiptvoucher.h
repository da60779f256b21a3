#pragma once

#include "accountframe.h"

// The customer receipt and payment voucher ("客户收、付款管理"): one row of `jf`, the money
// that passed between the company and a customer under a contract. The amount is kept as
// entered; the direction `szfs` (1 money in, 2 money out) says which way it went.
class ReceiptVoucher : public AccountFrame
{
public:
    explicit ReceiptVoucher(DataModule &data);

    static const AccountDocument &document();

    // Shows voucher `key` with its contract's texts; 0 starts a new voucher.
    void LoadVoucher(int key) { Load(key); }

    // The contract of the voucher as shown; id 0 and empty texts when it has none (or its
    // contract was deleted).
    struct Contract {
        int id = 0;
        QString htbh, khqc, gcmc;
        QString kind; // "租出" or "转租"
    };
    const Contract &contract() const { return m_contract; }
    // A contract pick: the voucher takes it, starting a new voucher's row; a cancelled pick
    // (id 0) clears it.
    void setContract(const Contract &contract);
    // After a finder's choice, the texts of its row.
    void showContractTexts(const QString &htbh, const QString &khqc, const QString &gcmc);

    // The text of a fee type, empty outside 1 to 10.
    static QString feeTypeText(int type);

private:
    void loaded() override;
    void documentVariables(bool designing) override;

    Contract m_contract;
};
