/*
 * Builds the two warehouse bill windows on a base that takes its bill-picker texts from the bill's
 * kind. The transfer window runs on a TransferBill and the stock-count window on a StockCountBill.
 * Each constructor fills the header grid, wires its own controls and then calls start. Both
 * showKindState overrides decide by whether the bill has a number yet, CurDjBh of 0 meaning new. A
 * new transfer shows its destination and direct-transfer mark, and only a new count lets the
 * method be chosen. transfer and count cast bill() back to the type their constructor created.
 */
#include "warehousebillwindows.h"

#include "billpicker.h"
#include "fieldlinks.h"
#include "stockcountbill.h"
#include "tdata.h"
#include "transferbill.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace
{

// Transfers carry only a piece count, summed in the footer, and show no calculator.
BillWindow::Parts transferParts()
{
    BillWindow::Parts parts;
    parts.calculator = false;
    parts.columns = {{"F_clmc", "材料名称"},
                     {.field = "F_clgg", .caption = "材料规格", .readOnly = true},
                     {.field = "F_dw", .caption = "单位", .readOnly = true},
                     {.field = "sl", .caption = "件数", .footer = GridColumn::Footer::Sum}};
    return parts;
}

// No plate, vehicle picker or calculator. Book stock and surplus or loss are read-only, so only
// the actual stock is typed, and all three quantities are summed in the footer.
BillWindow::Parts countParts()
{
    BillWindow::Parts parts;
    parts.plate = false;
    parts.vehiclePicker = false;
    parts.calculator = false;
    parts.notes = QStringList{
        "注：", "1.红色栏目为必填", "2.先保存后打印！",
        "强烈建议：盘存之后，再做库存统计，这样有利于提高库存的准确性。另外，本次统计的材料赢亏"
        "供参考，因为存在操作员隔天修改帐面材料数量的问题。"};
    parts.columns = {
        {"F_clmc", "材料名称"},
        {.field = "F_clgg", .caption = "材料规格", .readOnly = true},
        {.field = "F_dw", .caption = "单位", .readOnly = true},
        {.field = "zm_sl",
         .caption = "帐面库存件数",
         .footer = GridColumn::Footer::Sum,
         .readOnly = true},
        {.field = "kc_sl", .caption = "实际库存件数", .footer = GridColumn::Footer::Sum},
        {.field = "F_sy_sl",
         .caption = "盘盈/盘亏（+/-）",
         .footer = GridColumn::Footer::Sum,
         .readOnly = true}};
    return parts;
}

} // namespace

WarehouseBillWindow::WarehouseBillWindow(std::unique_ptr<BillFrame> bill,
                                         const QString &personCaption, QWidget *parent,
                                         const Parts &parts)
    : BillWindow(std::move(bill), personCaption, parent, parts)
{
}

billpicker::Texts WarehouseBillWindow::pickerTexts()
{
    // The texts follow the kind the bill reports, so both windows share this override.
    return billpicker::warehouseTexts(bill().kind());
}

TFormDpd::TFormDpd(Tdata &data, QWidget *parent)
    : WarehouseBillWindow(std::make_unique<TransferBill>(data), QStringLiteral("管料员"), parent,
                          transferParts())
{
    QGridLayout *grid = headerGrid();
    // The field db_lx holds 1 for 出库 and 2 for 入库.
    transferType = links().choice(QStringLiteral("db_lx"),
                                  {QStringLiteral("出库"), QStringLiteral("入库")}, {1, 2});
    // A new bill is an out bill; a saved one keeps its direction.
    transferType->setEnabled(false);
    grid->addWidget(caption(QStringLiteral("调拨类型"), true), 0, 0);
    grid->addWidget(transferType, 0, 1);
    auto *destinationCaption = caption(QStringLiteral("入库仓库"), true);
    // The caption is kept so that showKindState can hide it together with the list and the mark.
    m_destinationCaption = destinationCaption;
    destination = listChoice(QStringLiteral("ckck_bh"), data.ADOCK2(), "ck_bh", "ckmc");
    // The mark is disabled: it only shows state, ticked by showKindState when the bill is new.
    directTransfer = new QCheckBox;
    directTransfer->setEnabled(false);
    auto *target = new QHBoxLayout;
    target->addWidget(destination, 1);
    target->addWidget(directTransfer);
    grid->addWidget(destinationCaption, 0, 2);
    grid->addLayout(target, 0, 3);
    grid->addWidget(caption(QStringLiteral("所属地区")), 1, 0);
    grid->addWidget(listChoice(QStringLiteral("dq_bh"), data.ADO_DQ(), "dq_bh", "qymc"), 1, 1);
    grid->addWidget(caption(QStringLiteral("装卸队")), 1, 2);
    grid->addWidget(loadingTeamChoice(), 1, 3);
    for (int c : {1, 3})
        grid->setColumnStretch(c, 1);
    start();
}

TransferBill &TFormDpd::transfer()
{
    // The static_cast relies on the constructor having handed BillWindow a TransferBill.
    return static_cast<TransferBill &>(bill());
}

void TFormDpd::showKindState()
{
    // With CurDjBh 0, caption, destination and mark are shown and the mark is ticked. Any other
    // number hides all three and unticks the mark.
    const bool newBill = bill().CurDjBh() == 0;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_destinationCaption, destination, directTransfer})
        w->setVisible(newBill);
    directTransfer->setChecked(newBill);
    // The caption follows the direction the transfer reports, so a saved in bill reads 入库仓库.
    warehouseCaption->setText(transfer().isOutBill() ? QStringLiteral("出库仓库")
                                                     : QStringLiteral("入库仓库"));
}

TFormPcd::TFormPcd(Tdata &data, QWidget *parent)
    : WarehouseBillWindow(std::make_unique<StockCountBill>(data), QStringLiteral("盘点人"), parent,
                          countParts())
{
    QGridLayout *grid = headerGrid();
    grid->addWidget(caption(QStringLiteral("凭证号")), 0, 0);
    grid->addWidget(links().text(QStringLiteral("pzh")), 0, 1);
    auto *method = new QGroupBox(QStringLiteral("盘点方式"));
    auto *row = new QHBoxLayout(method);
    differences = new QRadioButton(QStringLiteral("差异盘存法"));
    whole = new QRadioButton(QStringLiteral("全部盘存法"));
    row->addWidget(differences);
    row->addWidget(whole);
    // The group makes the two methods exclusive.
    auto *group = new QButtonGroup(this);
    group->addButton(differences);
    group->addButton(whole);
    grid->addWidget(method, 0, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    // Choosing differences always goes to the bill. countWhole may refuse, and then the
    // differences button is checked again so the radios match the bill.
    connect(differences, &QRadioButton::clicked, this, [this] { count().countDifferences(); });
    connect(whole, &QRadioButton::clicked, this, [this] {
        if (!count().countWhole())
            differences->setChecked(true);
    });
    start();
}

StockCountBill &TFormPcd::count()
{
    // The static_cast relies on the constructor having handed BillWindow a StockCountBill.
    return static_cast<StockCountBill &>(bill());
}

void TFormPcd::showKindState()
{
    // The method of a saved count stays as it was counted.
    const bool newBill = bill().CurDjBh() == 0;
    differences->setEnabled(newBill);
    // One button is always checked from what the bill holds, whether the method is editable or
    // not.
    whole->setEnabled(newBill);
    (count().wholeCount() ? whole : differences)->setChecked(true);
}
