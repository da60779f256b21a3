#include "writeoffwindow.h"

#include "datebox.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridprinter.h"
#include "popups.h"
#include "tdata.h"
#include "warehouselookup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const QList<GridColumn> printColumns = {
    GridColumn::sized("zsdbh", "折算单号", 120), GridColumn::sized("rq", "折算日期", 90),
    GridColumn::sized("clmc", "材料名称", 80),   GridColumn::sized("clgg", "规格", 110),
    GridColumn::sized("sl", "件数", 60),         GridColumn::sized("fldw", "单位", 40),
    GridColumn::sized("lx", "类型", 40),         GridColumn::sized("dj", "单价", 60),
    GridColumn::sized("jsdw", "结算单位", 60),   GridColumn::sized("hj", "金额", 80),
    GridColumn::sized("ckmc", "仓库", 80)};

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

TFormPcjgl::TFormPcjgl(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("赔偿金"));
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
        const int result = c.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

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
    edtRq = datebox::createOptional();
    lblZsdbh = new QLabel;
    cbbCk = new WarehouseLookup(data);
    cbbCk->setMinimumWidth(120);
    edtHtbh = new QLineEdit;
    edtHtbh->setEnabled(false);
    auto *pick = new QPushButton(QStringLiteral("..."));
    lblDwmc = new QLabel;
    lblGcmc = new QLabel;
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
    btn1 = new QPushButton(QStringLiteral("折算暂存材料"));
    btnMove = new QPushButton(QStringLiteral("折算材料，并收赔偿费"));
    btnFeeOnly = new QPushButton(QStringLiteral("只收赔偿费，不折算材料"));
    auto *grids = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(QLDBGrid1);
    auto *leftBar = new QHBoxLayout;
    leftBar->addWidget(new QLabel(QStringLiteral("选择折算")));
    leftBar->addWidget(cbb1);
    leftBar->addWidget(btn1);
    leftBar->addWidget(btnMove);
    left->addLayout(leftBar);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("未还材料")));
    right->addWidget(QLDBGrid2);
    auto *rightBar = new QHBoxLayout;
    rightBar->addWidget(btnFeeOnly);
    rightBar->addWidget(new QLabel(QStringLiteral("选择折算")));
    rightBar->addWidget(cbb2);
    right->addLayout(rightBar);
    grids->addLayout(left);
    grids->addLayout(right);
    layout->addLayout(grids);

    auto *commands = new QHBoxLayout;
    commands->addStretch();
    cxButton5 = new QPushButton(QStringLiteral("撤消折算"));
    cxButton2 = new QPushButton(QStringLiteral("保存折算"));
    cxButton3 = new QPushButton(QStringLiteral("打印折算单"));
    auto *close = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *b : {cxButton5, cxButton2, cxButton3, close})
        commands->addWidget(b);
    layout->addLayout(commands);

    connect(pick, &QPushButton::clicked, this, &TFormClzsgl::pickContract);
    connect(btn1, &QPushButton::clicked, this, &TFormClzsgl::btn1Click);
    connect(btnMove, &QPushButton::clicked, this, [this] { ApplyWriteOff(true); });
    connect(btnFeeOnly, &QPushButton::clicked, this, [this] { ApplyWriteOff(false); });
    connect(cxButton2, &QPushButton::clicked, this, &TFormClzsgl::cxButton2Click);
    connect(cxButton5, &QPushButton::clicked, this, &TFormClzsgl::cxButton5Click);
    connect(cxButton3, &QPushButton::clicked, this, &TFormClzsgl::cxButton3Click);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(cbb1, &QComboBox::activated, this, &TFormClzsgl::selectLeft);
    connect(cbb2, &QComboBox::activated, this, &TFormClzsgl::selectRight);
    // "选中" ticks and unticks on a click or on Space.
    for (auto [grid, tick] : {std::pair{QLDBGrid1, &TFormClzsgl::ToggleLeftCheck},
                              std::pair{QLDBGrid2, &TFormClzsgl::ToggleRightCheck}}) {
        connect(grid, &QAbstractItemView::clicked, this, [this, tick](const QModelIndex &i) {
            if (i.column() == 0)
                (this->*tick)(i.row());
        });
        grid->OnKeyDown = [this, tick](TQLCustomDBGrid &g, int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Space && g.SelectedIndex() == 0) {
                key = 0;
                (this->*tick)(g.CurrentRecord());
            }
        };
    }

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
    delete m_printGrid;
}

void TFormClzsgl::pickContract()
{
    const PickedContract c = m_contracts.pick(ModalRun::exec);
    takeContract(c.id, c.htbh, c.khqc, c.gcmc, c.htlx);
}

void TFormClzsgl::takeContract(int htBh, const QString &htbh, const QString &khqc,
                               const QString &gcmc, const QString &htlx)
{
    edtHtbh->setText(htbh);
    lblDwmc->setText(khqc);
    lblGcmc->setText(gcmc);
    m_writeOff->takeContract({htBh, htlx == u"租出"}, htbh, khqc, gcmc);
}

void TFormClzsgl::LoadOutstanding()
{
    m_writeOff->loadOutstanding();
}

void TFormClzsgl::btn1Click()
{
    m_writeOff->switchLeftMode();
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
    QLDBGrid1->Columns()[2]->SetTitleCaption(stored ? QStringLiteral("暂存件数")
                                                    : QStringLiteral("多收件数"));
    QLDBGrid1->Columns()[3]->SetTitleCaption(stored ? QStringLiteral("暂存数量")
                                                    : QStringLiteral("多收数量"));
    btn1->setText(leaseOut && !stored ? QStringLiteral("折算暂存材料")
                                      : QStringLiteral("折算多收材料"));
    btn1->setEnabled(leaseOut);
    setCommandsEnabled(true);
    fillSelectCombos();
}

void TFormClzsgl::setCommandsEnabled(bool enabled)
{
    for (QPushButton *b : {cxButton5, cxButton2, cxButton3, btnMove, btnFeeOnly})
        b->setEnabled(enabled);
}

void TFormClzsgl::fillSelectCombos()
{
    for (auto [box, table] : {std::pair{cbb1, &dxMem_Zc}, std::pair{cbb2, &dxMem_wh}}) {
        box->clear();
        box->setEnabled(!table->isEmpty());
        if (table->isEmpty())
            continue;
        box->addItems(QStringList{QStringLiteral("取消选中"), QStringLiteral("全部选中")} +
                      MaterialWriteOff::materialNames(*table));
    }
}

void TFormClzsgl::select(MemTable &table, int index)
{
    if (index < 0)
        return;
    if (index <= 1)
        m_writeOff->tickAll(table, index == 1);
    else
        m_writeOff->tickMaterial(table, (&table == &dxMem_Zc ? cbb1 : cbb2)->itemText(index));
}

void TFormClzsgl::ToggleLeftCheck(int row)
{
    m_writeOff->toggle(dxMem_Zc, row);
}

void TFormClzsgl::ToggleRightCheck(int row)
{
    m_writeOff->toggle(dxMem_wh, row);
}

void TFormClzsgl::ApplyWriteOff(bool move)
{
    if (!m_writeOff->haveContract())
        return;
    const WriteOffPreset preset = m_writeOff->preset();
    if (preset.isEmpty())
        return;
    TFormPcjgl dialog(this);
    dialog.cbbClmc->addItems(preset.names);
    dialog.cbbClmc->setCurrentIndex(0);
    dialog.Label1->setText(preset.prompt());
    dialog.edtDj->setValue(preset.price);
    dialog.edtSl->setValue(preset.quantity);
    dialog.edtJe->setText(Money::fromDecimal(preset.amount()).roundedToFen().toString());
    const int answer = runDialog(dialog);
    std::optional<WriteOffFee> fee;
    if (answer == TFormPcjgl::Charge)
        fee = WriteOffFee{
            0, dialog.cbbClmc->currentText(), dialog.edtSl->value(), dialog.edtDj->value(),
            Money::fromDecimal(Decimal::parse(dialog.edtJe->text().trimmed()).value_or(Decimal()))
                .roundedToFen()};
    m_writeOff->recordGroup(
        fee, move && (answer == TFormPcjgl::Charge || answer == TFormPcjgl::NoCharge));
}

void TFormClzsgl::cxButton2Click()
{
    m_writeOff->saveWriteOff(datebox::day(edtRq), cbbCk->warehouseId());
}

void TFormClzsgl::cxButton5Click()
{
    m_writeOff->undoAll();
}

void TFormClzsgl::cxButton3Click()
{
    TFormF_print printer(data(), this);
    if (PreparePrint(printer))
        printer.Preview();
}

bool TFormClzsgl::PreparePrint(TFormF_print &printer)
{
    if (!m_writeOff->preparePrint())
        return false;
    printer.SetReportName(QStringLiteral("993823"));
    printer.SetTitle(QStringLiteral("材料折算单"));
    printer.AddVariable(QStringLiteral("htbh"), m_writeOff->contractNumber());
    printer.AddVariable(QStringLiteral("dwmc"), m_writeOff->customer());
    printer.AddVariable(QStringLiteral("gcmc"), m_writeOff->project());
    printer.AddVariable(QStringLiteral("fy"), m_writeOff->printedFee());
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
    return printer.BuildReport();
}
