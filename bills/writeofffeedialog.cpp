/*
 * Builds the fee dialog: a prompt box, a form of name, price, quantity and amount, and three
 * buttons that end it with Charge, NoCharge or Cancel. preset fills it from the ticked rows before
 * it runs. After it returns, fee turns the result into a WriteOffFee, but only for Charge.
 */
#include "writeofffeedialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPcjgl::TFormPcjgl(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("赔偿金"));
    // Only the title hint is kept among the frame hints, so the title bar shows no close, minimise
    // or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QGroupBox(QStringLiteral("提示"));
    Label1 = new QLabel;
    (new QVBoxLayout(hint))->addWidget(Label1);
    layout->addWidget(hint);

    auto *fee = new QGroupBox(QStringLiteral("收赔偿金"));
    auto *form = new QFormLayout(fee);
    cbbClmc = new QComboBox;
    cbbClmc->setEditable(true);
    edtDj = new DecimalEdit(WriteOffFee::PriceScale);
    edtSl = new DecimalEdit(WriteOffFee::QuantityScale);
    edtJe = new QLineEdit;
    form->addRow(QStringLiteral("材料名称"), cbbClmc);
    form->addRow(QStringLiteral("单价"), edtDj);
    form->addRow(QStringLiteral("数量"), edtSl);
    form->addRow(QStringLiteral("金额"), edtJe);
    layout->addWidget(fee);

    auto *buttons = new QHBoxLayout;
    const struct {
        const char *caption;
        int result;
    } commands[] = {{"收赔偿金", Charge}, {"不收赔偿金", NoCharge}, {"取消", Cancel}};
    for (const auto &c : commands) {
        auto *button = new QPushButton(QString::fromUtf8(c.caption));
        // The result is copied into a local, so each lambda captures its own value rather than the
        // loop element.
        const int result = c.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormPcjgl::preset(const WriteOffPreset &preset)
{
    cbbClmc->addItems(preset.names);
    // The first preset name starts selected, while the editable box still accepts a typed name.
    cbbClmc->setCurrentIndex(0);
    Label1->setText(preset.prompt());
    edtDj->setValue(preset.price);
    edtSl->setValue(preset.quantity);
    // The amount is shown already rounded to fen.
    edtJe->setText(Money::fromDecimal(preset.amount()).roundedToFen().toString());
}

std::optional<WriteOffFee> TFormPcjgl::fee(int answer) const
{
    if (answer != Charge)
        return std::nullopt;
    // An amount that does not parse counts as a default Decimal. It is rounded to fen again
    // because the operator may have typed more places.
    const Decimal amount = Decimal::parse(edtJe->text().trimmed()).value_or(Decimal());
    return WriteOffFee{0, cbbClmc->currentText(), edtSl->value(), edtDj->value(),
                       Money::fromDecimal(amount).roundedToFen()};
}
