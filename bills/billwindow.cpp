/*
 * Builds the shared window for the material bills around a BillFrame, which it owns and drives.
 * The title panel, the fee panel and the lines grid are bound to the frame's header and lines
 * through FieldLinks. Buttons either become document commands or call the frame directly.
 * showState() copies the frame's state back into the controls that FieldLinks does not bind.
 * Controls a kind has no use for are withheld, not removed, so code that reaches them keeps
 * working. The bill picker is made on the first search and reused until a new bill asks for it to
 * be forgotten.
 */
#include "billwindow.h"

#include "billpicker.h"
#include "cataloguechanges.h"
#include "commandnature.h"
#include "contractpickers.h"
#include "dataseterror.h"
#include "fieldlinks.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridfit.h"
#include "gridlookup.h"
#include "lookupcombo.h"
#include "messages.h"
#include "overquantitylist.h"
#include "personpicker.h"
#include "requiredcaption.h"
#include "tdata.h"
#include "tmain.h"
#include "vehiclepicker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <optional>
#include <tuple>

namespace
{

// Hands the picker its texts; the warehouse bills' picker takes the list and the number only.
void setUpPicker(BillPickerBase &picker, const billpicker::Texts &texts)
{
    // Every picker gets the list and number texts. Only TFormSelectDjbh also takes the advanced
    // and date texts.
    picker.ListSql = texts.list;
    picker.NumberSql = texts.number;
    if (auto *customerBills = qobject_cast<TFormSelectDjbh *>(&picker)) {
        customerBills->AdvancedSql = texts.advanced;
        customerBills->DateSql = texts.date;
    }
}

// A control of the frame a kind has no use for: not shown, and not pressed or typed into by
// anything either, since what it reads or writes is not in the kind's rows.
void withhold(QWidget *control)
{
    // The control is disabled as well as hidden, so shortcuts and the Enter-as-tab movement cannot
    // reach it.
    control->hide();
    control->setEnabled(false);
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #404080"));
    return label;
}

// The calculators a desktop may have, the first one installed being started.
const QStringList calculators{"gnome-calculator", "kcalc",         "mate-calc",
                              "galculator",       "qalculate-gtk", "xcalc"};

// The warehouses or loading teams of a shared list, as the entries of a choice box.
std::pair<QStringList, QList<int>> entries(Query &list, const char *key, const char *text)
{
    std::pair<QStringList, QList<int>> out;
    // Each row is visited through a RecordScope, which the code uses around each field read. The
    // names and keys are appended in step, so entry i of the names belongs to key i.
    for (int i = 0; i < list.recordCount(); ++i) {
        DataSet::RecordScope scope(list, i);
        out.first << list.fieldByName(QLatin1String(text))->asString();
        out.second << int(list.fieldByName(QLatin1String(key))->asInteger());
    }
    return out;
}

// The loading teams of the data module's list, as "number team" entries of a choice box.
std::pair<QStringList, QList<int>> loadingTeams(Query &zxd)
{
    std::pair<QStringList, QList<int>> out;
    for (int i = 0; i < zxd.recordCount(); ++i) {
        DataSet::RecordScope scope(zxd, i);
        // Each entry reads as the contract number and the "cbf" text joined by a space, while its
        // key is the row's nbht_bh.
        out.first << zxd.fieldByName(QStringLiteral("nblwhtbh"))->asString() + u' ' +
                         zxd.fieldByName(QStringLiteral("cbf"))->asString();
        out.second << int(zxd.fieldByName(QStringLiteral("nbht_bh"))->asInteger());
    }
    return out;
}

} // namespace

BillWindow::BillWindow(std::unique_ptr<BillFrame> bill, const QString &personCaption,
                       QWidget *parent, const Parts &parts)
    : DocumentWindow(*bill, bill->kind().reportTemplate, parent), m_bill(std::move(bill))
{
    const BillKind &kind = m_bill->kind();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind.text(kind.caption));
    setMinimumSize(623, 497);
    resize(1060, 660);
    // The warehouse bills ask on "关闭" only; their close box closes without a question.
    setCloseQuestion(kind.warehouseBill() ? CloseQuestion::ButtonOnly
                                          : CloseQuestion::ButtonAndBox);
    if (kind.contractKind >= 0)
        m_contracts.offerType(kind.contractKind);
    // The lists are opened before any panel is built, because buildTitlePanel() reads the
    // warehouse list and loadingTeamChoice() reads the loading teams.
    m_bill->openLists();
    // Every header control below is made through m_links, so it has to exist before any panel. It
    // is handed the frame's editHeader as its callback.
    m_links = new FieldLinks(
        m_bill->ADO_zz(), {m_bill->documentKind().header}, [this] { m_bill->editHeader(); }, this);

    auto *top = new QHBoxLayout;
    top->addWidget(buildTitlePanel(personCaption, parts), 1);
    top->addWidget(buildCommands(parts));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    QWidget *fees = buildFeePanel();
    if (kind.warehouseBill())
        withhold(fees);
    layout->addWidget(fees);
    buildGrid(parts.columns);
    layout->addWidget(QLDBGrid1, 1);

    CatalogueChanges &changes = data().catalogueChanges();
    // Changes to the specification catalogue reload the material list. Changes to labour contracts
    // refill the loading-team choice.
    const int subscriptions[] = {
        changes.subscribe(CatalogueChanges::Catalogue::Specifications, kind.listsOrder(),
                          [this] { m_bill->reloadMaterials(); }),
        changes.subscribe(CatalogueChanges::Catalogue::LabourContracts, kind.listsOrder(),
                          [this] { labourContractsChanged(); })};
    // Both subscriptions are dropped when the window is destroyed, so the catalogue stops calling
    // into a window and frame that are gone.
    connect(this, &QObject::destroyed, [&changes, subscriptions] {
        for (int s : subscriptions)
            changes.unsubscribe(s);
    });
}

BillWindow::BillWindow(std::unique_ptr<BillFrame> bill, const QString &personCaption,
                       QWidget *parent)
    : BillWindow(std::move(bill), personCaption, parent, Parts())
{
}

BillWindow::~BillWindow() = default;

QLabel *BillWindow::caption(const QString &text, bool required) const
{
    return fieldCaption(text, required);
}

QWidget *BillWindow::loadingTeamChoice()
{
    const auto [teams, teamIds] = loadingTeams(data().ADO_zxd());
    // The box is kept so that labourContractsChanged() can refill it later. Kinds that never call
    // this have no box, and that refill then does nothing.
    m_loadingTeam = m_links->choice(QStringLiteral("zxd"), teams, teamIds);
    return m_loadingTeam;
}

void BillWindow::labourContractsChanged()
{
    // Only kinds that built a loading-team choice have anything to refill.
    if (!m_loadingTeam)
        return;
    const auto [teams, teamIds] = loadingTeams(data().ADO_zxd());
    m_links->setChoices(m_loadingTeam, teams, teamIds);
}

void BillWindow::addBagsAndLoadingTeam()
{
    // This fills row 0 of the header grid. A kind that calls it must not place its own controls in
    // that row.
    m_headerGrid->addWidget(caption(QStringLiteral("袋数")), 0, 0);
    m_headerGrid->addWidget(m_links->text(QStringLiteral("cld")), 0, 1);
    m_headerGrid->addWidget(caption(QStringLiteral("装卸队")), 0, 2);
    m_headerGrid->addWidget(loadingTeamChoice(), 0, 3);
    for (int c : {1, 3})
        m_headerGrid->setColumnStretch(c, 1);
}

void BillWindow::setUpOverReturnList(TFormClhsdy &list, const QString &caption,
                                     const QString &label,
                                     const std::array<const char *, 4> &quantityTitles)
{
    list.setWindowTitle(caption);
    list.Label1->setText(label);
    QList<GridColumn> columns{{"clmc", "材料名称"}, {"clgg", "材料规格"}};
    const char *quantities[] = {"fl", "ys", "bcs", "cz"};
    // quantityTitles[i] captions the column quantities[i]: the first title goes with "fl", the
    // second with "ys", the third with "bcs" and the fourth with "cz". The array's size 4 has to
    // match those four columns.
    for (size_t i = 0; i < quantityTitles.size(); ++i)
        columns.append(GridColumn{quantities[i], quantityTitles[i]}.holding(Figure::Quantity));
    columns.append(GridColumn{"dw", "单位"});
    list.setColumns(columns);
}

QComboBox *BillWindow::listChoice(const QString &field, Query &list, const char *key,
                                  const char *text)
{
    // A closed list is opened before its rows are read; otherwise the choice would get no entries.
    if (!list.active())
        list.open();
    const auto [items, ids] = entries(list, key, text);
    return m_links->choice(field, items, ids);
}

QWidget *BillWindow::buildTitlePanel(const QString &personCaption, const Parts &parts)
{
    BillFrame &b = *m_bill;
    const BillKind &kind = b.kind();
    auto *panel = new QGroupBox;
    auto *grid = new QGridLayout(panel);
    auto *title = new QLabel(kind.text(kind.caption));
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold"));
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 6);

    grid->addWidget(caption(QStringLiteral("编号"), true), 1, 0);
    grid->addWidget(m_links->text(QString::fromLatin1(kind.numberColumn)), 1, 1);
    grid->addWidget(caption(QStringLiteral("日期"), true), 1, 2);
    billDateEdit = m_links->date(QStringLiteral("rq"));
    grid->addWidget(billDateEdit, 1, 3);
    warehouseCaption = caption(QStringLiteral("仓库"), true);
    grid->addWidget(warehouseCaption, 1, 4);
    const auto [warehouses, warehouseIds] = entries(b.data().ADO_CK(), "ck_bh", "ckmc");
    grid->addWidget(m_links->choice(QStringLiteral("ck_bh"), warehouses, warehouseIds), 1, 5);

    // The contract is required where the kind names its refusal, optional elsewhere; the
    // warehouse bills keep the edit hidden.
    edt1 = new QLineEdit(panel);
    btn1 = new QPushButton(QStringLiteral("…"), panel);
    btn1->setFixedWidth(28);
    if (!kind.warehouseBill()) {
        grid->addWidget(
            caption(QStringLiteral("合同编号"), !kind.text(kind.contractMessage).isEmpty()), 2, 0);
        auto *contract = new QHBoxLayout;
        contract->addWidget(edt1);
        contract->addWidget(btn1);
        grid->addLayout(contract, 2, 1);
    } else {
        withhold(edt1);
        withhold(btn1);
    }
    if (parts.contractDetails && !kind.warehouseBill()) {
        grid->addWidget(caption(QStringLiteral("联系人")), 2, 2);
        grid->addWidget(m_links->display(QStringLiteral("F_lxr")), 2, 3);
        grid->addWidget(caption(QStringLiteral("工程名称")), 2, 4);
        grid->addWidget(m_links->display(QStringLiteral("F_gcmc")), 2, 5);
    }

    grid->addWidget(caption(personCaption, true), 3, 0);
    btn3 = new QPushButton(QStringLiteral("…"));
    btn3->setFixedWidth(28);
    auto *person = new QHBoxLayout;
    person->addWidget(m_links->text(QString::fromLatin1(kind.personColumn)));
    person->addWidget(btn3);
    grid->addLayout(person, 3, 1);
    btn2 = new QPushButton(QStringLiteral("…"), panel);
    btn2->setFixedWidth(28);
    // btn2 always exists because it is connected below. It is placed next to the plate only when
    // the kind shows a plate.
    if (!parts.vehiclePicker)
        withhold(btn2);
    if (parts.plate) {
        grid->addWidget(caption(QStringLiteral("车号")), 3, 2);
        auto *plate = new QHBoxLayout;
        plate->addWidget(m_links->text(QStringLiteral("Cph")));
        plate->addWidget(btn2);
        grid->addLayout(plate, 3, 3);
    }
    grid->addWidget(caption(QStringLiteral("备注")), 3, 4);
    grid->addWidget(m_links->text(QStringLiteral("bz")), 3, 5);

    // This is an empty grid for a kind's extra header controls, placed under the shared rows;
    // addBagsAndLoadingTeam() fills it, for example.
    m_headerGrid = new QGridLayout;
    grid->addLayout(m_headerGrid, 4, 0, 1, 6);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);

    // textEdited fires only when the operator types, not on setText(). As a result, showState()
    // and btn1Click() never trigger a lookup, while textChanged still mirrors every text into the
    // frame.
    connect(edt1, &QLineEdit::textEdited, this, [this] { m_contractTyped = true; });
    connect(edt1, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_bill->contractText = t; });
    // When editing finishes, the number is looked up only if the operator typed since the last
    // lookup.
    connect(edt1, &QLineEdit::editingFinished, this, [this] { contractTyped(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
    addEditablePart(panel);
    return panel;
}

QWidget *BillWindow::buildFeePanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QGroupBox(QStringLiteral("内部"));
    auto *innerGrid = new QHBoxLayout(inner);
    internalFreightEdit = new QLineEdit;
    weightEdit = new QLineEdit;
    innerGrid->addWidget(caption(QStringLiteral("运费")));
    innerGrid->addWidget(internalFreightEdit);
    innerGrid->addWidget(caption(QStringLiteral("重量")));
    innerGrid->addWidget(weightEdit);
    // The internal edits are written to the frame only when the operator types. showState() writes
    // the frame's values back with setText(), which does not fire textEdited, so there is no echo.
    connect(internalFreightEdit, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_bill->internalFreight = t; });
    connect(weightEdit, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_bill->weightText = t; });

    auto *outer = new QGroupBox(QStringLiteral("对外"));
    // The tooltip tells the operator that a fee the company pays itself is entered as a negative
    // number.
    outer->setToolTip(QStringLiteral("默认是向对方收取费用，如果是自己支付费用，应加上负号表示。"));
    auto *outerGrid = new QHBoxLayout(outer);
    for (const auto &[text, field] :
         {std::pair{"运费", "yf"}, {"上车费", "scf"}, {"下车费", "xcf"}}) {
        outerGrid->addWidget(caption(QString::fromUtf8(text)));
        outerGrid->addWidget(m_links->text(QLatin1String(field)));
    }
    cxButton4 = new QPushButton(QStringLiteral("结算车费"));
    connect(cxButton4, &QPushButton::clicked, this, [this] { cxButton4Click(); });
    row->addWidget(inner, 2);
    row->addWidget(outer, 3);
    row->addWidget(cxButton4);
    for (QWidget *part : {static_cast<QWidget *>(inner), static_cast<QWidget *>(outer),
                          static_cast<QWidget *>(cxButton4)})
        addEditablePart(part);
    return panel;
}

QWidget *BillWindow::buildCommands(const Parts &parts)
{
    auto *panel = new QWidget;
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // The document's commands, and the window's own (nothing: made here).
    const std::tuple<QPushButton **, const char *, std::optional<Command>> commands[] = {
        {&cxButton1, "保存", Command::Save},        {&tcxbutton1, "修改", Command::Modify},
        {&cxButton2, "打印预览", Command::Preview}, {&cxButton7, "打印", Command::Print},
        {&cxButton3, "报表设计", Command::Design},  {&cxButton6, "关闭", Command::Close},
        {&cxButton5, "计算器", std::nullopt},       {&SpeedButton3, "查询", Command::Find},
        {&SpeedButton10, "新单", Command::New},     {&SpeedButton9, "删除", Command::Remove},
        {&SpeedButton5, "增加明细", std::nullopt},  {&SpeedButton4, "删除明细", std::nullopt}};
    int i = 0;
    for (const auto &[button, text, command] : commands) {
        const QString caption = QString::fromUtf8(text);
        *button = command ? addCommand(*command, caption) : new QPushButton(caption);
        // Buttons fill three to a row. For example, "计算器" at i 6 goes to row 2, column 0, and the
        // twelve buttons take four rows.
        grid->addWidget(*button, i / 3, i % 3);
        ++i;
    }
    commandnature::declare(*cxButton5, commandnature::Nature::StartsProgram);
    connect(cxButton5, &QPushButton::clicked, this, &BillWindow::cxButton5Click);
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { m_bill->addLine(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { m_bill->removeLine(); });
    // The print button is hidden for kinds without printing. enabled() also clears its enabled
    // state, so the print command stays off even though the button still exists.
    cxButton7->setVisible(m_bill->kind().printButton);
    if (!parts.calculator)
        withhold(cxButton5);
    addEditablePart(SpeedButton5);
    addEditablePart(SpeedButton4);

    auto *column = new QVBoxLayout;
    for (const QString &n : parts.notes) {
        QLabel *label = note(n);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // The notes sit in a fourth column that spans every button row, here (12+2)/3 = 4 rows.
    grid->addLayout(column, 0, 3, (i + 2) / 3, 1);
    return panel;
}

void BillWindow::buildGrid(const QList<GridColumn> &columns)
{
    QLDBGrid1 = addLinesGrid(m_bill->ADO_mx(), columns);
    QLDBGrid1->SetOptionsEx(QLDBGrid1->OptionsEx() | dgAllowInsert | dgAllowDelete |
                            dgControlArrowKeys | dgCurrencyView);
    // The lines fill the window's width, each column as its caption and the bill's texts and
    // amounts need.
    KeepColumnsFitted(*QLDBGrid1);

    // The material name is picked in a lookup box over the material list, by its entry code
    // or its initials.
    materialBox = ColumnLookup(QLDBGrid1, 0, QStringLiteral("F_clmc"),
                               QStringLiteral("rj;clmc;clgg;fldw"), 14);
    // The rj column serves as the code the operator can type to pick a material.
    materialBox->SetCodeField(QStringLiteral("rj"));
    materialBox->SetDropDownWidth(400);
    materialBox->SetVisibleButtons({});
}

void BillWindow::start()
{
    // Warehouse bills keep the Enter key's default behaviour; every other kind moves between
    // controls with Enter.
    if (!m_bill->kind().warehouseBill())
        InstallEnterAsTab(this);
    // Each place a refused save can name is mapped to the control that receives focus. The mapping
    // is set before the first load, so it is ready for any save that follows.
    setPlace(Place::Contract, edt1);
    setPlace(Place::InternalFreight, internalFreightEdit);
    setPlace(Place::Weight, weightEdit);
    setPlace(Place::Counterpart, links().editOf(QStringLiteral("kh_bh")));
    setPlace(Place::Warehouse, links().editOf(QStringLiteral("ck_bh")));
    m_bill->LoadBill(0);
}

DocumentFrame::Buttons BillWindow::enabled() const
{
    DocumentFrame::Buttons b = DocumentWindow::enabled();
    b.print = b.print && m_bill->kind().printButton;
    return b;
}

void BillWindow::showState()
{
    QLDBGrid1->SetReadOnly(!m_bill->buttons().gridEditable);
    // With no header row the contract edit is emptied. Because setText() does not set
    // m_contractTyped, showing the number never triggers a new lookup.
    edt1->setText(m_bill->hasHeaderRow()
                      ? m_bill->ADO_zz().fieldByName(QStringLiteral("F_Ht_bh"))->asString()
                      : QString());
    internalFreightEdit->setText(m_bill->internalFreight);
    weightEdit->setText(m_bill->weightText);
    // Columns are re-sized after a load, since the widths depend on the texts just shown.
    QLDBGrid1->AutoSizeColumns();
    m_links->refresh();
    showKindState();
}

void BillWindow::contractTyped()
{
    if (!m_contractTyped)
        return;
    m_contractTyped = false;
    // On success the edit shows the number the header now holds. On failure the typed text stays
    // and focus returns to the edit, so the operator can correct it.
    if (m_bill->enterContractNumber(edt1->text()))
        edt1->setText(m_bill->ADO_zz().fieldByName(QStringLiteral("F_Ht_bh"))->asString());
    else
        edt1->setFocus();
}

void BillWindow::reloadPicker()
{
    if (m_picker)
        m_picker->Reload();
}

void BillWindow::saved()
{
    // The picker's list is reloaded after a save or delete, so the next search lists what was just
    // saved and no longer lists a deleted bill.
    reloadPicker();
}

void BillWindow::removed()
{
    reloadPicker();
}

void BillWindow::previewing(bool on)
{
    // When the preview ends, the initial report buttons come back. When it starts, kinds with a
    // print button get the buttons without printing.
    if (!on)
        data().useInitButtons();
    else if (m_bill->kind().printButton)
        data().useNoPrintButtons();
}

void BillWindow::cxButton4Click()
{
    m_bill->priceFreight();
}

void BillWindow::cxButton5Click()
{
    // The calculators are tried in list order, and only the first one found on the path is
    // started. If none is installed, the button does nothing.
    for (const QString &program : calculators) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {});
            return;
        }
    }
}

TFormSelectDjbh *BillWindow::billPicker() const
{
    return qobject_cast<TFormSelectDjbh *>(m_picker);
}

void BillWindow::find()
{
    // The picker is built on the first search and kept. Its texts are set and its list opened only
    // once, and later searches reuse the list until startedNew() drops it.
    if (!m_picker) {
        if (m_bill->kind().warehouseBill())
            m_picker = new TFormSelect_Ck_DJ(data(), this);
        else
            m_picker = new TFormSelectDjbh(data(), this);
        setUpPicker(*m_picker, pickerTexts());
        m_picker->OpenList();
    }
    // The picker opens on the bill currently shown. A cancelled pick, or a picked bill number of
    // 0, leaves that bill loaded.
    m_picker->LocateBill(m_bill->CurDjBh());
    if (modal(*m_picker) == PickerDialog::Picked && m_picker->SelectedDjBh != 0)
        m_bill->LoadBill(m_picker->SelectedDjBh);
}

void BillWindow::startedNew()
{
    // Dropping the picker makes the next find() build a fresh one with fresh texts and a newly
    // opened list.
    if (newBillForgetsPicker()) {
        delete m_picker;
        m_picker = nullptr;
    }
}

void BillWindow::btn1Click()
{
    // The picked number is shown whatever the outcome of the pick. The frame is told the contract
    // only when the header is open; by the frame's rule the id is 0 when the pick was cancelled.
    const PickedContract picked = m_contracts.pick(showModal);
    edt1->setText(picked.htbh);
    if (m_bill->ADO_zz().active())
        m_bill->setContract(picked.id);
}

void BillWindow::btn2Click()
{
    TFormYscl_list picker(data(), this);
    // A cancelled pick, or a vehicle without a plate, leaves the header unchanged.
    if (modal(picker) != PickerDialog::Picked || picker.Cph.isEmpty())
        return;
    m_bill->setHeaderValue(QStringLiteral("Cph"), picker.Cph);
}

void BillWindow::btn3Click()
{
    TFormRsdaList picker(data(), this);
    // An employee number below 1 counts as no pick. Otherwise the employee's name is written into
    // the person column that the kind names.
    if (modal(picker) != PickerDialog::Picked || picker.RsBh < 1)
        return;
    m_bill->setHeaderValue(QString::fromLatin1(m_bill->kind().personColumn), picker.Xm);
}
