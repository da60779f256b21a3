#pragma once

#include "decimaledit.h"
#include "materialwriteoff.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// "赔偿金": the fee agreed for a group of ticked rows. It opens with what the ticked rows
// preset and answers the fee the operator leaves in it; the amount is what "金额" holds, not
// recomputed from price and quantity.
class TFormPcjgl : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Charge = 6;   // "收赔偿金"
    static constexpr int NoCharge = 7; // "不收赔偿金"
    static constexpr int Cancel = 3;   // "取消"

    explicit TFormPcjgl(QWidget *parent = nullptr);

    void preset(const WriteOffPreset &preset);
    // The fee as the dialog holds it, when `answer` charges one.
    std::optional<WriteOffFee> fee(int answer) const;

    QLabel *Label1 = nullptr;     // the prompt
    QComboBox *cbbClmc = nullptr; // "材料名称"
    DecimalEdit *edtDj = nullptr; // "单价", at the price's scale
    DecimalEdit *edtSl = nullptr; // "数量", at the quantity's scale
    QLineEdit *edtJe = nullptr;   // "金额", as the operator leaves it
};
