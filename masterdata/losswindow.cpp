/*
 * Window for one loss and compensation bill. The constructor builds a header form tied to the
 * bill's header row through FieldLinks, a lines grid on the bill's detail rows, and command
 * buttons registered with DocumentWindow. Operator actions (contract, person, date, the
 * all-compensation box, the shown warehouse) are passed to LossBill, which keeps the rules.
 * DocumentWindow calls back through showState, beforeSave, saved, removed, startedNew and find.
 * The loss list opens the bill's list data set and hands a built report to showPrinter.
 */
#include "losswindow.h"

#include "billpicker.h"
#include "datebox.h"
#include "fieldlinks.h"
#include "grid.h"
#include "gridcolumns.h"
#include "gridcolumnsetup.h"
#include "gridprinter.h"
#include "messages.h"
#include "overquantitylist.h"
#include "personpicker.h"
#include "printedtemplates.h"
#include "requiredcaption.h"
#include "tdata.h"
#include "tmain.h"
#include "warehouselookup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

// Column order is relied on by index when the grid is set up: 0 clmc, 1 clgg, 2 zcjs, 3 js, 4
// tpjg, 5 jsdw, 6 hj. The jsdw footer shows "合计：" beside the sum of hj.
const QList<GridColumn> lineColumns{
    {"clmc", "材料名称"},
    {"clgg", "材料规格"},
    GridColumn{"zcjs", "在租件数"}.holding(Figure::Quantity),
    GridColumn{"js", "丢赔件数"}.holding(Figure::Quantity),
    GridColumn{"tpjg", "赔偿单价"}.holding(Figure::Money),
    {"jsdw", "丢赔单位", GridColumn::Footer::Text, "合计："},
    GridColumn{"hj", "赔偿金额", GridColumn::Footer::Sum}.holding(Figure::Money)};

// An edit with the button that picks its value.
QHBoxLayout *pickedRow(QLineEdit *edit, QPushButton *&button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    // The button is passed back through the reference so the caller can connect it once the row is
    // laid out.
    button = new QPushButton(QStringLiteral("..."));
    button->setAutoDefault(false);
    row->addWidget(button);
    return row;
}

} // namespace

TFormDpgl::TFormDpgl(Tdata &data, QWidget *parent)
    : TFormDpgl(std::make_unique<LossBill>(data), data, parent)
{
}

// The bill is built before this constructor runs, so the DocumentWindow base can be given a
// reference to it even though m_bill is set up after the base. Moving the unique_ptr keeps the
// LossBill at the same address, so that reference stays valid.
TFormDpgl::TFormDpgl(std::unique_ptr<LossBill> bill, Tdata &data, QWidget *parent)
    : DocumentWindow(*bill, printedtemplates::LossBill, parent),
      showPrinter([](TFormF_print &printer) { printer.Preview(); }), m_bill(std::move(bill)),
      m_contracts(data, this)
{
    setWindowTitle(QStringLiteral("丢赔管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCloseQuestion(CloseQuestion::ButtonAndBox);
    // The header's texts follow its row; what the operator types is written as typed.
    auto *links = new FieldLinks(
        m_bill->ADO_zz(), {m_bill->documentKind().header}, [this] { m_bill->editHeader(); }, this);
    EditHtbh = links->display(QStringLiteral("F_htbh"));
    EditDwmc = links->display(QStringLiteral("F_kh_qc"));
    EditGcmc = links->display(QStringLiteral("F_gcmc"));
    EditJsr = links->text(QStringLiteral("jsr"));
    EditBz = links->text(QStringLiteral("bz"));
    EditTpbh = links->display(QStringLiteral("tpbh"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    HeaderGroup = new QGroupBox;
    auto *form = new QFormLayout(HeaderGroup);
    QPushButton *pickContract = nullptr, *pickPerson = nullptr;
    // fieldCaption is used only for 合同编号 and 仓库, the captions the note at the bottom names as
    // required.
    form->addRow(fieldCaption(QStringLiteral("合同编号")), pickedRow(EditHtbh, pickContract));
    form->addRow(QStringLiteral("单位名称"), EditDwmc);
    form->addRow(QStringLiteral("工程名称"), EditGcmc);
    ComboCk = new WarehouseLookup(data);
    ComboCk->SetDataSource(&m_bill->ADO_zz());
    ComboCk->SetDataField(QStringLiteral("ck_bh"));
    form->addRow(fieldCaption(QStringLiteral("仓库")), ComboCk);
    form->addRow(QStringLiteral("经手人"), pickedRow(EditJsr, pickPerson));
    // The date is not tied through FieldLinks: operator edits go to setHeaderValue, and showDay
    // writes the bill's day back into the box.
    DateRq = datebox::create();
    form->addRow(QStringLiteral("日期"), DateRq);
    form->addRow(QStringLiteral("备注"), EditBz);
    top->addWidget(HeaderGroup, 1);

    auto *side = new QVBoxLayout;
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("编号")));
    numberRow->addWidget(EditTpbh);
    side->addLayout(numberRow);
    auto *billRow = new QHBoxLayout;
    addCommands(billRow, {{&btnQuery, "查询", Command::Find},
                          {&btnNew, "新单", Command::New},
                          {&btnDelete, "删除", Command::Remove}});
    side->addLayout(billRow);
    side->addStretch();
    top->addLayout(side);
    layout->addLayout(top);

    Grid = addLinesGrid(m_bill->ADO_mxz_x(), lineColumns);
    // The pieces and the price are typed, and Tab stops there; the quantity out may be typed
    // over, which changes only what "全部赔偿" copies.
    for (int c = 0; c < Grid->Columns().Count(); ++c) {
        // Example: c = 2, 3 or 4 (zcjs, js, tpjg) stays editable; c = 0, 1, 5 or 6 is read-only.
        // Only c = 3 and 4 take a Tab stop.
        Grid->Columns()[c]->SetReadOnly(c < 2 || c > 4);
        Grid->Columns()[c]->SetTabStop(c == 3 || c == 4);
    }
    Grid->SetOptions(Grid->Options() | dgEditing | dgAlwaysShowEditor);
    layout->addWidget(Grid, 1);

    auto *commands = new QHBoxLayout;
    addCommands(commands, {{&btnSave, "保存", Command::Save},
                           {&btnClose, "关闭", Command::Close},
                           {&btnPreview, "打印预览", Command::Preview},
                           {&btnList, "丢赔清单"},
                           {&btnDesign, "报表设计", Command::Design},
                           {&btnChange, "修改", Command::Modify}});
    auto *notes = new QVBoxLayout;
    notes->addWidget(fieldCaption(QStringLiteral("红色栏目为必填")));
    notes->addWidget(new QLabel(QStringLiteral("先保存后打印！")));
    commands->addLayout(notes);
    CheckAll = new QCheckBox(QStringLiteral("全部赔偿"));
    commands->addWidget(CheckAll);
    commands->addWidget(
        new QLabel(QStringLiteral("承租方赔给租赁单位，丢赔件数为正，否则丢赔件数为负")));
    commands->addStretch();
    layout->addLayout(commands);

    connect(pickContract, &QPushButton::clicked, this, &TFormDpgl::PickContract);
    connect(pickPerson, &QPushButton::clicked, this, &TFormDpgl::PickPerson);
    connect(btnList, &QPushButton::clicked, this, &TFormDpgl::LossList);
    // clicked fires only for the operator's click, not for setChecked, so clearing the box on
    // load, new or removal never calls compensateAll.
    connect(CheckAll, &QCheckBox::clicked, this,
            [this](bool checked) { m_bill->compensateAll(checked); });
    connect(DateRq, &QDateEdit::userDateChanged, this,
            [this](QDate date) { m_bill->setHeaderValue(QStringLiteral("rq"), date); });
    addEditablePart(HeaderGroup);
    addEditablePart(CheckAll);
    setPlace(Place::Contract, EditHtbh);
    setPlace(Place::Warehouse, ComboCk);
    // A warehouse another operator deleted leaves the box, and the header, once the save naming
    // it is refused; the next save without one is refused as every document's is.
    m_bill->picksRead = [this] { ComboCk->reload(); };

    InstallEnterAsTab(this);
    resize(1000, 600);
    // Bill number 0 is also what find treats as no selection.
    LoadBill(0);
}

void TFormDpgl::LoadBill(int djBh)
{
    m_bill->LoadBill(djBh);
    // The box is cleared after every load so it never carries over the previous bill's choice.
    CheckAll->setChecked(false);
}

void TFormDpgl::startedNew()
{
    CheckAll->setChecked(false);
}

void TFormDpgl::showState()
{
    // The loss list is offered only for a saved bill, as the note "先保存后打印！" asks.
    btnList->setEnabled(m_bill->isSaved());
    Grid->SetReadOnly(!m_bill->buttons().gridEditable);
    showDay();
}

// The date shows today until a new bill is first edited.
void TFormDpgl::showDay()
{
    // The blocker keeps this write from being taken for an operator's edit.
    const QSignalBlocker quiet(DateRq);
    DateRq->setDate(m_bill->shownDay());
}

void TFormDpgl::PickContract()
{
    const PickedContract picked = m_contracts.pick(showModal);
    m_bill->setContract(picked.id, picked.htbh, picked.khqc, picked.gcmc);
}

void TFormDpgl::PickPerson()
{
    TFormRsdaList picker(data(), this);
    // A pick counts only when the dialog reports Picked with RsBh of at least 1. An empty name
    // also leaves jsr unchanged.
    const bool picked = showModal(picker) == PickerDialog::Picked && picker.RsBh >= 1;
    if (!picked || picker.Xm.isEmpty())
        return;
    m_bill->setHeaderValue(QStringLiteral("jsr"), picker.Xm);
    EditJsr->setFocus();
}

void TFormDpgl::beforeSave()
{
    // Runs before DocumentWindow saves, so the bill gets the warehouse text shown in the box.
    m_bill->takeShownWarehouse(ComboCk->Text());
}

// The picker's list of the operator's bills of today, read again.
void TFormDpgl::saved()
{
    // The picker exists only after the first find, so before that there is no list to refresh.
    if (m_billPicker)
        m_billPicker->OpenList();
}

void TFormDpgl::removed()
{
    saved();
    CheckAll->setChecked(false);
}

void TFormDpgl::find()
{
    if (!m_billPicker) {
        // The picker is made once, owned as a child of this window, and reused. Its SQL is set
        // only at creation.
        m_billPicker = new TFormSelectDjbh(data(), this);
        const LossBill::PickerSql sql = LossBill::pickerSql();
        m_billPicker->AdvancedSql = sql.advanced;
        m_billPicker->NumberSql = sql.number;
        m_billPicker->ListSql = sql.list;
        m_billPicker->OpenList();
    }
    // A SelectedDjBh of 0 means nothing was chosen, and the current bill stays.
    if (modal(*m_billPicker) == PickerDialog::Picked && m_billPicker->SelectedDjBh != 0)
        LoadBill(m_billPicker->SelectedDjBh);
}

void TFormDpgl::setUpOverQuantityList(TFormClhsdy &list)
{
    list.setWindowTitle(QStringLiteral("丢赔材料数量"));
    list.Label1->setText(QStringLiteral("丢赔材料数量大于在租数量！"));
    list.setColumns({{"clmc", "材料名称"},
                     {"clgg", "材料规格"},
                     GridColumn{"zcjs", "在租件数"}.holding(Figure::Quantity),
                     GridColumn{"js", "丢赔件数"}.holding(Figure::Quantity)});
}

void TFormDpgl::LossList()
{
    // When the bill cannot open its loss list, nothing is printed.
    if (!m_bill->openLossList())
        return;
    TFormF_print printer(data(), this);
    printer.SetReportName(QStringLiteral("88011"));
    printer.SetTitle(QStringLiteral("丢赔清单"));
    // The contract variables come from the texts the header edits show.
    addContractVariables(printer, EditHtbh->text(), EditDwmc->text(), EditGcmc->text());
    printer.SetDataSet(&m_bill->lossList());
    // showPrinter runs only after the report builds.
    if (printer.BuildReport())
        showPrinter(printer);
}
