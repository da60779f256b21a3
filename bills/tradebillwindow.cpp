/*
 * Builds the one window shared by the purchase and the sale bill on a TradeBill of the given kind.
 * The constructor reopens the contract, customer and loading-team lists, then lays out a header
 * grid of counterpart, voucher number, loading team, region, bag count and the rent-statement
 * mark. It then wires the mark's clicks into ADO_zz and any field change of ADO_zz into
 * showKindState, and calls start last. showKindState lets the mark be used only while the header
 * row names a contract and the header can be edited. The two concrete windows differ only in the
 * kind they pass.
 */
#include "tradebillwindow.h"

#include "billpicker.h"
#include "fieldlinks.h"
#include "tdata.h"
#include "tradebill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

// The captions that differ between the purchase and the sale: counterpart and person.
std::pair<QString, QString> captions(BillKind::Id kind)
{
    // Any kind other than Purchase gets the sale captions. The first of the pair captions the
    // counterpart list; the second is the person caption handed to BillWindow.
    return kind == BillKind::Purchase
               ? std::pair{QStringLiteral("供应商"), QStringLiteral("收料员")}
               : std::pair{QStringLiteral("购买商"), QStringLiteral("发料员")};
}

// No contract details, vehicle picker or calculator. Specification and unit come from the
// material, and the amount is read-only and summed in the footer, so only name, quantity and price
// are typed.
BillWindow::Parts tradeParts()
{
    BillWindow::Parts parts;
    parts.contractDetails = false;
    parts.vehiclePicker = false;
    parts.calculator = false;
    parts.notes = QStringList{"注：", "红色栏目为必填", "先保存后打印！",
                              "注意：针对新建的单据，必须在保存成功之后，才可以打印！"};
    parts.columns = {
        {"F_clmc", "材料名称"},
        {.field = "F_clgg", .caption = "材料规格", .readOnly = true},
        {.field = "F_dw", .caption = "单位", .readOnly = true},
        {"sl", "数量"},
        {.field = "dj",
         .caption = "单价",
         .footer = GridColumn::Footer::Text,
         .footerText = "合计:"},
        {.field = "je", .caption = "金额", .footer = GridColumn::Footer::Sum, .readOnly = true}};
    return parts;
}

} // namespace

TradeBillWindow::TradeBillWindow(Tdata &data, BillKind::Id kind, QWidget *parent)
    : BillWindow(std::make_unique<TradeBill>(data, kind), captions(kind).second, parent,
                 tradeParts()),
      m_kind(kind)
{
    // Customers and loading teams entered elsewhere since the lists were read appear.
    for (Query *list : {&data.ADO_htzl(), &data.Ado_khda(), &data.ADO_zxd()}) {
        // Closing before opening makes each query read its rows again rather than keep those of
        // its first opening.
        list->close();
        list->open();
    }
    QGridLayout *grid = headerGrid();
    grid->addWidget(caption(captions(kind).first, true), 0, 0);
    grid->addWidget(listChoice(QStringLiteral("kh_bh"), data.Ado_khda(), "kh_bh", "khqc"), 0, 1);
    grid->addWidget(caption(QStringLiteral("凭证号")), 0, 2);
    grid->addWidget(links().text(QStringLiteral("pzh")), 0, 3);
    grid->addWidget(caption(QStringLiteral("装卸队")), 0, 4);
    grid->addWidget(loadingTeamChoice(), 0, 5);
    // The region shows what the header row holds but cannot be picked here.
    QComboBox *region = listChoice(QStringLiteral("dq_bh"), data.ADO_DQ(), "dq_bh", "qymc");
    region->setEnabled(false);
    grid->addWidget(caption(QStringLiteral("所属地区")), 1, 0);
    grid->addWidget(region, 1, 1);
    grid->addWidget(caption(QStringLiteral("袋数")), 1, 2);
    grid->addWidget(links().text(QStringLiteral("cld")), 1, 3);
    // The mark is written back only through the clicked handler below. clicked is not emitted by
    // setChecked, so showKindState can set it without writing the field.
    is_jsdyzf = new QCheckBox(QStringLiteral("本单据产生的费用结算至当月租费单"));
    grid->addWidget(is_jsdyzf, 1, 4, 1, 2);
    // Only the input columns stretch; the caption columns keep their width.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    // The weight is always the lines' own.
    weightEdit->setReadOnly(true);

    // editHeader is called before the mark's field is written into ADO_zz.
    connect(is_jsdyzf, &QCheckBox::clicked, this, [this](bool checked) {
        bill().editHeader();
        bill().ADO_zz().fieldByName(QStringLiteral("is_jsdyzf"))->setValue(checked);
    });
    // A change to any field, ht_bh included, re-runs showKindState.
    bill().ADO_zz().events().fieldChanged.add([this](DataSet &, Field &) { showKindState(); });
    start();
}

billpicker::Texts TradeBillWindow::pickerTexts()
{
    return TradeBill::pickerTexts(m_kind);
}

void TradeBillWindow::showKindState()
{
    BillFrame &b = bill();
    // The mark is off with no header row or with ht_bh of 0 or less. For example, ht_bh 0 disables
    // and unticks the mark even when is_jsdyzf is stored true.
    const bool contract =
        b.hasHeaderRow() && b.ADO_zz().fieldByName(QStringLiteral("ht_bh"))->asInteger() > 0;
    is_jsdyzf->setEnabled(contract && b.buttons().headerEditable);
    is_jsdyzf->setChecked(contract &&
                          b.ADO_zz().fieldByName(QStringLiteral("is_jsdyzf"))->asBoolean());
}

TFormClGmrkd::TFormClGmrkd(Tdata &data, QWidget *parent)
    : TradeBillWindow(data, BillKind::Purchase, parent)
{
}

TFormClcsd::TFormClcsd(Tdata &data, QWidget *parent) : TradeBillWindow(data, BillKind::Sale, parent)
{
}
