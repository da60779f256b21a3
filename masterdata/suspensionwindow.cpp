/*
 * Edits one contract's suspension bill, held in `m_draft` as the bill's dates and the contract's
 * materials with their marks and credits. Choosing a contract lists its stored bills in the load
 * button's menu, then loads a new, empty bill. 报停 computes each material's credit from the ledger
 * rents over the chosen period. Saving and undoing go through `m_save`, whose key is renewed on
 * every load. The grid is a MemTable rebuilt from `m_draft` by `showRows` after each change, so
 * the draft is the state and the grid only mirrors it.
 */
#include "suspensionwindow.h"

#include "billfigures.h"
#include "clock.h"
#include "datasetsource.h"
#include "datebox.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "printbutton.h"
#include "printedtemplates.h"
#include "savetypes.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TFormHtPtGL::TFormHtPtGL(Tdata &data, QWidget *parent) : QWidget(parent), m_data(data), m_save(data)
{
    setWindowTitle(QStringLiteral("合同报停管理"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Contract = new ContractChoice(m_data, this, form, QStringLiteral("客户名称"),
                                  QStringLiteral("工程名称"));
    // Storing the contract first matters: `LoadContractSuspensions` reads the bills of
    // `m_draft.bill.contract`.
    connect(Contract, &ContractChoice::changed, this, [this] {
        m_draft.bill.contract = Contract->contract().id;
        LoadContractSuspensions();
    });
    DateStart = datebox::createOptional();
    DateEnd = datebox::createOptional();
    DateBooked = datebox::createOptional();
    const QDate today = Clock::today();
    DateStart->setDate(today);
    DateEnd->setDate(today.addDays(1));
    // The booking day stays empty until a contract is chosen.
    datebox::setDay(DateBooked, QDate());
    form->addRow(QStringLiteral("报停开始日期"), DateStart);
    form->addRow(QStringLiteral("报停结束日期"), DateEnd);
    form->addRow(QStringLiteral("报停记帐日期"), DateBooked);
    ComboRatio = new QComboBox;
    ComboRatio->addItem(QStringLiteral("1"));
    // The ratio is fixed at 1. The report is given the same 1.
    ComboRatio->setEnabled(false);
    form->addRow(QStringLiteral("报停收费比例"), ComboRatio);
    layout->addLayout(form);

    // A ticked box and an empty one, in the check column's place.
    m_rows.addDataField(QStringLiteral("_checkbox"), FieldType::Boolean)
        ->setBooleanTexts(QStringLiteral("☑;☐"));
    m_rows.addDataField(QStringLiteral("_clmc"), FieldType::Text, 50);
    // The hidden `_cl_bh` holds the material id. The field order here is the value order
    // `showRows` appends.
    m_rows.addDataField(QStringLiteral("_cl_bh"), FieldType::Integer)->setVisible(false);
    m_rows.addDataField(QStringLiteral("_ptfy"), FieldType::Money);
    m_rows.open();
    Grid = new TQLDBGrid;
    Grid->SetDataSet(&m_rows);
    Grid->Columns().Add(QStringLiteral("_checkbox"), QStringLiteral("报停"), 50);
    TQLColumn *name = Grid->Columns().Add(QStringLiteral("_clmc"), QStringLiteral("报停材料名称"));
    name->Footer()->SetValueType(fvtStaticText);
    name->Footer()->SetValue(QStringLiteral("合计"));
    addGridColumn(
        *Grid, GridColumn{"_ptfy", "应扣报停费", GridColumn::Footer::Sum}.holding(Figure::Money));
    Grid->SetFooterRowCount(1);
    Grid->SetReadOnly(true);
    Grid->SetOptionsEx(Grid->OptionsEx() | dgAutoWidth);
    layout->addWidget(Grid, 1);
    // Only a click in the first (check) column toggles the row's mark; the grid itself is
    // read-only.
    connect(Grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            ToggleCheck(index.row());
    });

    auto *buttons = new QHBoxLayout;
    btnUndo = new QPushButton(QStringLiteral("撤消报停"));
    btnCompute = new QPushButton(QStringLiteral("报停"));
    btnSave = new QPushButton(QStringLiteral("保存报停"));
    // A push button with a menu makes room for its arrow beside "无报停记录".
    btnLoad = new QPushButton;
    btnLoad->setMenu(new QMenu(btnLoad));
    btnPrint = printButton(m_data, this, [this] { DesignClick(); });
    btnCancel = new QPushButton(QStringLiteral("放弃报停"));
    buttons->addStretch();
    for (QWidget *b : std::initializer_list<QWidget *>{btnUndo, btnCompute, btnSave, btnLoad,
                                                       btnPrint, btnCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnUndo, &QPushButton::clicked, this, &TFormHtPtGL::UndoClick);
    connect(btnCompute, &QPushButton::clicked, this, &TFormHtPtGL::ComputeClick);
    connect(btnSave, &QPushButton::clicked, this, &TFormHtPtGL::SaveClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFormHtPtGL::PrintClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // No contract is chosen yet, so this leaves the load button disabled and the grid empty.
    LoadContractSuspensions();
}

void TFormHtPtGL::LoadContractSuspensions()
{
    // The materials are cleared first, so that a failed read shows no stale rows.
    m_draft.materials.clear();
    QMenu *menu = btnLoad->menu();
    menu->clear();
    btnLoad->setText(QStringLiteral("无报停记录"));
    btnLoad->setEnabled(false);
    try {
        const int contract = m_draft.bill.contract;
        if (contract > 0) {
            // Each stored bill becomes a menu action that captures its own id.
            for (const suspension::Bill &b : suspension::billsOf(m_data.RADO(), contract))
                menu->addAction(suspension::spanText(b), this,
                                [this, id = b.id] { LoadSuspension(id); });
            if (!menu->isEmpty()) {
                btnLoad->setText(QStringLiteral("调出报停"));
                btnLoad->setEnabled(true);
            }
        }
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    // The window always ends on a new bill (id 0) for the contract, even after a failed read.
    LoadSuspension(0);
}

void TFormHtPtGL::LoadSuspension(int id)
{
    suspension::Bill &b = m_draft.bill;
    b.id = id;
    // The save key is renewed before the read, so that a bill whose read fails is not saved under
    // the previous key.
    m_save.renew();
    const QDate today = Clock::today();
    try {
        // An id of 0 skips the read: the period defaults to today through the next day, and the
        // booking day to today.
        const auto saved = id != 0 ? suspension::bill(m_data.RADO(), id) : std::nullopt;
        b.start = saved ? saved->start : today;
        b.end = saved ? saved->end : today.addDays(1);
        b.booked = saved ? saved->booked : today;
        // The contract's materials are read with their marks for bill `id`. Without a contract,
        // the list is empty.
        m_draft.materials = b.contract > 0 ? suspension::materialsOf(m_data.RADO(), b.contract, id)
                                           : QList<suspension::Material>{};
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    DateStart->setDate(b.start);
    DateEnd->setDate(b.end);
    // The booking day is shown only once a contract is chosen. An empty booking day is refused by
    // `ComputeClick`.
    datebox::setDay(DateBooked, b.contract > 0 ? b.booked : QDate());
    // Only a stored bill can be undone.
    btnUndo->setEnabled(id != 0);
    showRows();
    tellUnreadableFigures(id);
}

// A credit that is not a number is summed as 0 (or reaches the window as none): the operator is
// told which suspension it is, so that he takes no such credit for the one stored.
void TFormHtPtGL::tellUnreadableFigures(int id)
{
    // A new bill has nothing stored to check.
    if (id == 0)
        return;
    const QStringList named =
        billfigures::unreadableBills(m_data.RADO(), {{QStringLiteral("ptdmxz")}, 0, 0, id});
    if (!named.isEmpty())
        MessageBoxVoice(this).tell(billfigures::unreadableMessage(named, billfigures::Stops::Show),
                                   OperatorVoice::Tone::Error);
}

void TFormHtPtGL::showRows()
{
    // The current row is kept across the rebuild. `recNo` below 0 on an empty table becomes 0, and
    // the result is clamped to the last row; for example, row 5 with 3 rows left gives row 2.
    const int current = std::max(m_rows.recNo(), 0);
    m_rows.emptyTable();
    for (const suspension::Material &m : m_draft.materials)
        m_rows.appendRecord(
            {m.checked, m.name, m.id, QVariant::fromValue(m.computed ? m.credit : Decimal())});
    if (!m_rows.isEmpty())
        m_rows.setRecNo(std::min(current, m_rows.recordCount() - 1));
    Grid->RecalcFooters();
}

void TFormHtPtGL::ToggleCheck(int row)
{
    // Clicks outside the draft's rows are ignored.
    if (row < 0 || row >= m_draft.materials.size())
        return;
    m_draft.materials[row].checked = !m_draft.materials[row].checked;
    // The toggled row is made current before the rebuild, so that `showRows` keeps it current.
    m_rows.setRecNo(row);
    showRows();
}

void TFormHtPtGL::ComputeClick()
{
    const QDate start = datebox::day(DateStart), end = datebox::day(DateEnd),
                booked = datebox::day(DateBooked);
    // The checks run in order: booking day, then period, then contract. A start equal to the end
    // passes.
    if (!booked.isValid())
        return Messages::error(this, QStringLiteral("报停记帐日期不能为空！"));
    if (start > end)
        return Messages::error(this,
                               QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
    if (m_draft.bill.contract <= 0)
        return Messages::error(this, QStringLiteral("对不起，你没有输入合同编号！"));
    try {
        // Credits come from the contract's ledger rents over the period, under the company's
        // raise-start rule. If this throws, the draft's dates stay as they were.
        suspension::computeCredits(m_draft.materials,
                                   suspension::ledgerRents(m_data.RADO(),
                                                           m_data.companySettings().RaiseStartRule,
                                                           m_draft.bill.contract, start, end));
    } catch (const std::exception &e) {
        return Messages::error(this, QString::fromUtf8(e.what()));
    }
    // The dates enter the draft only after the credits are computed, so a save stores the period
    // the credits were taken from.
    m_draft.bill.start = start;
    m_draft.bill.end = end;
    m_draft.bill.booked = booked;
    showRows();
}

bool TFormHtPtGL::SaveClick()
{
    MessageBoxVoice voice(this);
    // A failed save is reported through the voice, and the window stays open.
    if (!m_save.save(m_draft, voice))
        return false;
    if (m_save.leftAsStored())
        LoadSuspension(m_draft.bill.id); // the window was unchanged: it shows the bill as stored
    Messages::info(this, savedText());
    close();
    return true;
}

void TFormHtPtGL::UndoClick()
{
    MessageBoxVoice voice(this);
    if (m_save.undo(m_draft, voice))
        LoadContractSuspensions();
}

void TFormHtPtGL::handReport()
{
    Report &r = m_data.NewReport();
    const PickedContract &c = Contract->contract();
    setContractVariables(r, c);
    r.setVariable(QStringLiteral("报停收费比例"), 1);
    r.setVariable(QStringLiteral("开始日期"), m_draft.bill.start);
    r.setVariable(QStringLiteral("结束日期"), m_draft.bill.end);
    // The report gets the rows as shown, unmarked ones included.
    r.addDataSet(QStringLiteral("合同报停管理"), reportSourceOf(m_rows));
}

void TFormHtPtGL::PrintClick()
{
    handReport();
    m_data.PreviewReport(printedtemplates::Suspension, this);
}

void TFormHtPtGL::DesignClick()
{
    handReport();
    m_data.DesignReport(printedtemplates::Suspension, this);
}
