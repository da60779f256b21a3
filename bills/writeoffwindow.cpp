/*
 * Builds the material write-off window over a MaterialWriteOff that holds the rows and the rules.
 * The head holds date, number, warehouse and the picked contract. The left grid shows
 * over-returned or stored material and the right grid material still out, each with its select
 * box. Picking a contract hands it to the write-off. After every reading of the grids, showState
 * re-captions the left grid, refits the columns, sets btn1 and refills the choice boxes. The two
 * write-off commands preset and run the fee dialog, then record the ticked group. Before saving,
 * beforeSave passes on the date and warehouse shown.
 */
#include "writeoffwindow.h"

#include "clock.h"
#include "datebox.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridfit.h"
#include "gridprinter.h"
#include "popups.h"
#include "tdata.h"
#include "warehouselookup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The printout's columns with their widths. PreparePrint attaches them to a hidden grid.
const QList<GridColumn> printColumns = {
    GridColumn::sized("zsdbh", "折算单号", 120), GridColumn::sized("rq", "折算日期", 90),
    GridColumn::sized("clmc", "材料名称", 80),   GridColumn::sized("clgg", "规格", 110),
    GridColumn::sized("sl", "件数", 60),         GridColumn::sized("fldw", "单位", 40),
    GridColumn::sized("lx", "类型", 40),         GridColumn::sized("dj", "单价", 60),
    GridColumn::sized("jsdw", "结算单位", 60),   GridColumn::sized("hj", "金额", 80),
    GridColumn::sized("ckmc", "仓库", 80)};

// Builds one check grid over table. pieces and quantity caption its third and fourth columns,
// which showState renames on the left grid.
TQLDBGrid *gridOver(MemTable &table, const char *pieces, const char *quantity)
{
    auto *grid = new TQLDBGrid;
    grid->SetDataSet(&table);
    grid->BeginLoading();
    // Only the price is edited; the check column toggles on a click.
    addGridColumns(*grid, {GridColumn::sized("_checkbox", "选中", 40, true),
                           GridColumn::sized("clmclgg", "名称", 150, true),
                           GridColumn::sized("js", pieces, 70, true),
                           GridColumn::sized("sl", quantity, 70, true),
                           GridColumn::sized("dj", "单价", 60),
                           GridColumn::sized("dw", "单位", 50, true)});
    grid->Loaded();
    return grid;
}

} // namespace

// Delegates so the write-off already exists when DocumentWindow is given a reference to it; only
// afterwards does m_writeOff take ownership.
TFormClzsgl::TFormClzsgl(Tdata &data, QWidget *parent)
    : TFormClzsgl(std::make_unique<MaterialWriteOff>(data), data, parent)
{
}

// The write-off prints through the grid printer and asks nothing before it closes.
TFormClzsgl::TFormClzsgl(std::unique_ptr<MaterialWriteOff> writeOff, Tdata &data, QWidget *parent)
    : DocumentWindow(*writeOff, 0, parent), m_writeOff(std::move(writeOff)), m_contracts(data, this)
{
    setWindowTitle(QStringLiteral("材料折算管理"));
    setCloseQuestion(CloseQuestion::Never);

    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    // The day a write-off starts with, until a contract is picked and one starts.
    edtRq = datebox::createOptional();
    datebox::setDay(edtRq, Clock::today());
    lblZsdbh = new QLabel;
    cbbCk = new WarehouseLookup(data);
    cbbCk->setMinimumWidth(120);
    edtHtbh = new QLineEdit;
    // The contract number is filled only by the picker, never typed.
    edtHtbh->setEnabled(false);
    auto *pick = new QPushButton(QStringLiteral("..."));
    lblDwmc = new QLabel;
    lblGcmc = new QLabel;
    // The null caption puts the pick button right after the contract number, with no label.
    const QList<QPair<const char *, QWidget *>> heads{
        {"折算日期", edtRq}, {"编号", lblZsdbh},    {"仓库", cbbCk},      {"合同编号", edtHtbh},
        {nullptr, pick},     {"单位名称", lblDwmc}, {"工程名称", lblGcmc}};
    for (const auto &[caption, widget] : heads) {
        if (caption)
            head->addWidget(new QLabel(QString::fromUtf8(caption)));
        head->addWidget(widget);
    }
    layout->addLayout(head);

    QLDBGrid1 = gridOver(dxMem_Zc, "多收件数", "多收数量");
    QLDBGrid2 = gridOver(dxMem_wh, "未还件数", "未还数量");
    cbb1 = new QComboBox;
    cbb2 = new QComboBox;
    auto *grids = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(QLDBGrid1);
    auto *leftBar = new QHBoxLayout;
    leftBar->addWidget(new QLabel(QStringLiteral("选择折算")));
    leftBar->addWidget(cbb1);
    addCommands(leftBar, {{&btn1, "折算暂存材料"}, {&btnMove, "折算材料，并收赔偿费"}});
    left->addLayout(leftBar);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("未还材料")));
    right->addWidget(QLDBGrid2);
    auto *rightBar = new QHBoxLayout;
    addCommands(rightBar, {{&btnFeeOnly, "只收赔偿费，不折算材料"}});
    rightBar->addWidget(new QLabel(QStringLiteral("选择折算")));
    rightBar->addWidget(cbb2);
    right->addLayout(rightBar);
    grids->addLayout(left);
    grids->addLayout(right);
    layout->addLayout(grids);

    auto *commands = new QHBoxLayout;
    commands->addStretch();
    QPushButton *close = nullptr;
    // close receives its button here but is not kept as a member.
    addCommands(commands, {{&cxButton5, "撤消折算"},
                           {&cxButton2, "保存折算", Command::Save},
                           {&cxButton3, "打印折算单"},
                           {&close, "关闭", Command::Close}});
    layout->addLayout(commands);

    // A warehouse another operator deleted leaves the list once the save naming it is refused.
    m_writeOff->picksRead = [this] { cbbCk->reload(); };
    setPlace(Place::Warehouse, cbbCk);
    connect(pick, &QPushButton::clicked, this, [this] {
        // The picked values go to takeContract, which fills the head labels and hands the contract
        // to the write-off.
        const PickedContract c = m_contracts.pick(ModalRun::exec);
        takeContract(c.id, c.htbh, c.khqc, c.gcmc, c.htlx);
    });
    connect(btn1, &QPushButton::clicked, this, &TFormClzsgl::btn1Click);
    connect(btnMove, &QPushButton::clicked, this, [this] { ApplyWriteOff(true); });
    connect(btnFeeOnly, &QPushButton::clicked, this, [this] { ApplyWriteOff(false); });
    connect(cxButton5, &QPushButton::clicked, this, &TFormClzsgl::cxButton5Click);
    connect(cxButton3, &QPushButton::clicked, this, &TFormClzsgl::cxButton3Click);
    connect(cbb1, &QComboBox::activated, this, &TFormClzsgl::selectLeft);
    connect(cbb2, &QComboBox::activated, this, &TFormClzsgl::selectRight);
    // "选中" ticks and unticks on a click or on Space.
    for (auto [grid, tick] : {std::pair{QLDBGrid1, &TFormClzsgl::ToggleLeftCheck},
                              std::pair{QLDBGrid2, &TFormClzsgl::ToggleRightCheck}}) {
        // Only a click in column 0, the check column, toggles; clicks elsewhere only move the
        // cursor.
        connect(grid, &QAbstractItemView::clicked, this, [this, tick](const QModelIndex &i) {
            if (i.column() == 0)
                (this->*tick)(i.row());
        });
        grid->OnKeyDown = [this, tick](TQLCustomDBGrid &g, int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Space && g.SelectedIndex() == 0) {
                // Zeroing the key keeps the grid from handling the Space itself once the row has
                // been toggled.
                key = 0;
                (this->*tick)(g.CurrentRecord());
            }
        };
    }

    // Every command and both boxes stay off until showState first runs after a reading.
    setCommandsEnabled(false);
    btn1->setEnabled(false);
    cbb1->setEnabled(false);
    cbb2->setEnabled(false);
    resize(1100, 600);
}

TFormClzsgl::~TFormClzsgl()
{
    // The grids go before the row tables they show.
    delete QLDBGrid1;
    delete QLDBGrid2;
    // m_printGrid stays null until the first print, and deleting null does nothing.
    delete m_printGrid;
}

void TFormClzsgl::takeContract(int htBh, const QString &htbh, const QString &khqc,
                               const QString &gcmc, const QString &htlx)
{
    edtHtbh->setText(htbh);
    lblDwmc->setText(khqc);
    lblGcmc->setText(gcmc);
    // An htlx of 租出 marks a lease-out contract, which later decides btn1's caption and whether it
    // is enabled.
    m_writeOff->takeContract({htBh, htlx == u"租出"}, htbh, khqc, gcmc);
}

// After every reading of the grids.
void TFormClzsgl::showState()
{
    const WriteOffHeader &header = m_writeOff->writeOffHeader();
    // A new number is a new write-off: its date and warehouse are proposed again.
    if (lblZsdbh->text() != header.zsdbh) {
        lblZsdbh->setText(header.zsdbh);
        datebox::setDay(edtRq, header.rq);
        cbbCk->SetKeyValue(header.ckBh);
    }
    const bool stored = m_writeOff->leftMode() == LeftMode::Stored;
    const bool leaseOut = m_writeOff->contract().leaseOut;
    // Columns 2 and 3 are the pieces and quantity columns from gridOver.
    QLDBGrid1->Columns()[2]->SetTitleCaption(stored ? QStringLiteral("暂存件数")
                                                    : QStringLiteral("多收件数"));
    QLDBGrid1->Columns()[3]->SetTitleCaption(stored ? QStringLiteral("暂存数量")
                                                    : QStringLiteral("多收数量"));
    // Both grids size their columns to what they now hold, so no figure shows cut.
    for (TQLDBGrid *grid : {QLDBGrid1, QLDBGrid2})
        FitColumnsToContents(*grid);
    // A lease-out contract not in Stored mode reads 折算暂存材料; every other case reads 折算多收材料. btn1
    // switches the left mode and works only for a lease-out contract.
    btn1->setText(leaseOut && !stored ? QStringLiteral("折算暂存材料")
                                      : QStringLiteral("折算多收材料"));
    btn1->setEnabled(leaseOut);
    setCommandsEnabled(true);
    // Each box is refilled from its own table and disabled when selectChoices returns no choices.
    for (auto [box, table] : {std::pair{cbb1, &dxMem_Zc}, std::pair{cbb2, &dxMem_wh}}) {
        const QStringList choices = MaterialWriteOff::selectChoices(*table);
        box->clear();
        box->addItems(choices);
        box->setEnabled(!choices.isEmpty());
    }
}

void TFormClzsgl::setCommandsEnabled(bool enabled)
{
    // btn1 and the two boxes are left out; showState sets them from the contract and the choices.
    for (QPushButton *b : {cxButton5, cxButton2, cxButton3, btnMove, btnFeeOnly})
        b->setEnabled(enabled);
}

void TFormClzsgl::ApplyWriteOff(bool move)
{
    // Without a contract, or with an empty preset, no dialog opens and nothing is recorded.
    if (!m_writeOff->haveContract())
        return;
    const WriteOffPreset preset = m_writeOff->preset();
    if (preset.isEmpty())
        return;
    TFormPcjgl dialog(this);
    dialog.preset(preset);
    const int answer = runDialog(dialog);
    // The fee exists only on Charge, and material moves only for the move command answered Charge
    // or NoCharge. For example, fee-only with Charge records a fee and moves nothing, while move
    // with Cancel passes no fee and false.
    m_writeOff->recordGroup(dialog.fee(answer), move && (answer == TFormPcjgl::Charge ||
                                                         answer == TFormPcjgl::NoCharge));
}

// "保存折算" writes the write-off on the date and in the warehouse shown.
void TFormClzsgl::beforeSave()
{
    // The warehouse is passed both as its id and as the text shown.
    m_writeOff->takeDayAndWarehouse(datebox::day(edtRq), cbbCk->warehouseId(), cbbCk->Text());
}

void TFormClzsgl::cxButton3Click()
{
    TFormF_print printer(data(), this);
    // The preview opens only when PreparePrint built a report.
    if (PreparePrint(printer))
        printer.Preview();
}

bool TFormClzsgl::PreparePrint(TFormF_print &printer)
{
    // Nothing is set on the printer when the write-off has nothing to print.
    if (!m_writeOff->preparePrint())
        return false;
    printer.SetReportName(QStringLiteral("993823"));
    printer.SetTitle(QStringLiteral("材料折算单"));
    addContractVariables(printer, m_writeOff->contractNumber(), m_writeOff->customer(),
                         m_writeOff->project());
    printer.AddVariable(QStringLiteral("fy"), m_writeOff->printedFee());
    // The hidden grid is built once and kept; later prints only rebind it to the current print
    // rows.
    if (!m_printGrid) {
        // The printout's columns: a grid that is never shown.
        m_printGrid = new TQLDBGrid(this);
        m_printGrid->hide();
        m_printGrid->SetDataSet(&m_writeOff->printRows());
        m_printGrid->BeginLoading();
        addGridColumns(*m_printGrid, printColumns);
        m_printGrid->Loaded();
    }
    m_printGrid->SetDataSet(&m_writeOff->printRows());
    printer.LoadGridView(*m_printGrid);
    // The result is whether the report built.
    return printer.BuildReport();
}
