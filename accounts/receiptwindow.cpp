/*
 * The receipt or payment voucher window, built on AccountWindow with a ReceiptVoucher as its
 * frame. The contract is set only through the picker, and showState copies the voucher's contract
 * texts into the read-only edit and the two labels. The other fields are bound by links() to
 * columns of the voucher's row and laid out from grid row 3 down. A finder's choice hands only its
 * contract texts to the voucher.
 */
#include "receiptwindow.h"

#include "accountfinder.h"
#include "fieldlinks.h"
#include "receiptkinds.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormKhsfkgl::TFormKhsfkgl(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<ReceiptVoucher>(data), QStringLiteral("凭证号"), parent)
{
    // Rows 0 to 2 hold the contract, customer and project; the bound fields start at row 3.
    QGridLayout *grid = fieldGrid();
    const PickRow contract = pickRow([this] { pickContractClick(); });
    contractEdit = contract.edit;
    pickButton = contract.button;
    contract.layout->addWidget(new QLabel(QStringLiteral("注：合同需要选择，不能直接输入")));
    grid->addWidget(caption(QStringLiteral("合同编号"), true), 0, 0);
    grid->addLayout(contract.layout, 0, 1);
    customerLabel = new QLabel;
    projectLabel = new QLabel;
    grid->addWidget(caption(QStringLiteral("单位名称")), 1, 0);
    grid->addWidget(customerLabel, 1, 1);
    grid->addWidget(caption(QStringLiteral("工程名称")), 2, 0);
    grid->addWidget(projectLabel, 2, 1);

    // Fee types are stored as the 1-based position of their name, so the third name is stored as
    // 3. Reordering receiptkinds::names() changes what stored codes mean.
    QList<int> feeTypes;
    for (int i = 1; i <= receiptkinds::names().size(); ++i)
        feeTypes << i;
    QComboBox *feeBox = links().choice(QStringLiteral("fy_lx"), receiptkinds::names(), feeTypes);
    feeBox->setMaxVisibleItems(11);
    methodBox = pickChoice("sffs");
    auto *clearMethod = new QPushButton(QStringLiteral("清除"));
    // Kept out of the default-button role, so Enter in a field does not empty the payment method.
    clearMethod->setAutoDefault(false);
    auto *methodRow = new QHBoxLayout;
    methodRow->addWidget(methodBox, 1);
    methodRow->addWidget(clearMethod);
    auto *directionRow = new QHBoxLayout;
    // The direction is stored as 1 for 收入 and 2 for 支出.
    directionRow->addWidget(links().choice(QStringLiteral("szfs"),
                                           {QStringLiteral("收入"), QStringLiteral("支出")},
                                           {1, 2}),
                            1);
    directionRow->addWidget(new QLabel(QStringLiteral("收入指客户付钱给公司，支出则反")));

    // Each row has either an editor widget or a layout holding one; the loop below places them in
    // this order.
    const struct {
        const char *caption;
        bool required;
        QWidget *editor;
        QLayout *row;
    } fields[] = {
        {"缴费日期", true, links().date(QStringLiteral("jfrq")), nullptr},
        {"收支类型", true, nullptr, directionRow},
        {"费用类别", true, feeBox, nullptr},
        {"支付方式", true, nullptr, methodRow},
        {"金额", true, links().text(QStringLiteral("fy")), nullptr},
        {"备注", false, links().text(QStringLiteral("bz")), nullptr},
    };
    int row = 3;
    for (const auto &f : fields) {
        grid->addWidget(caption(QString::fromUtf8(f.caption), f.required), row, 0);
        // A null editor means the row's layout is placed instead.
        if (f.editor)
            grid->addWidget(f.editor, row, 1);
        else
            grid->addLayout(f.row, row, 1);
        ++row;
    }
    // The stretch below the last row keeps the fields at the top when the window grows.
    grid->setRowStretch(row, 1);
    addNotes({QStringLiteral("注："), QStringLiteral("1.红色栏目为必填"),
              QStringLiteral("2.先保存后打印！"), QStringLiteral("3.赁证号可以修改"),
              QStringLiteral("4.点击修改按钮才可以修改数据")});
    connect(clearMethod, &QPushButton::clicked, this, &TFormKhsfkgl::clearMethodClick);
    resize(760, 420);
    start();
}

void TFormKhsfkgl::pickContractClick()
{
    // The contract picker runs through modal(). Its id, number, customer, project and contract
    // type become the voucher's contract, and showState then shows the texts.
    const PickedContract c = m_contracts.pick([this](QDialog &d) { return modal(d); });
    voucher().setContract({c.id, c.htbh, c.khqc, c.gcmc, c.htlx});
    showState();
}

void TFormKhsfkgl::clearMethodClick()
{
    // A null value empties the payment method.
    voucher().setValue("sffs", QVariant());
}

void TFormKhsfkgl::found(AccountFinder &finder)
{
    // Only the three texts shown are passed on; the finder's row gives no contract id here.
    voucher().showContractTexts(finder.chosen(QStringLiteral("htbh")).toString(),
                                finder.chosen(QStringLiteral("khqc")).toString(),
                                finder.chosen(QStringLiteral("gcmc")).toString());
}

void TFormKhsfkgl::showState()
{
    const ReceiptVoucher::Contract &c = voucher().contract();
    contractEdit->setText(c.htbh);
    customerLabel->setText(c.khqc);
    projectLabel->setText(c.gcmc);
}
