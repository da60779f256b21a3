#include "writeoffwindow.h"

#include "clock.h"
#include "contractpickers.h"
#include "datebox.h"
#include "grid.h"
#include "gridprinter.h"
#include "messages.h"
#include "tdata.h"
#include "warehouselookup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

struct PrintColumn {
    const char *field;
    const char *caption;
    int width;
};
const PrintColumn printColumns[] = {
    {"zsdbh", "折算单号", 120}, {"rq", "折算日期", 90}, {"clmc", "材料名称", 80},
    {"clgg", "规格", 110},      {"sl", "件数", 60},     {"fldw", "单位", 40},
    {"lx", "类型", 40},         {"dj", "单价", 60},     {"jsdw", "结算单位", 60},
    {"hj", "金额", 80},         {"ckmc", "仓库", 80}};

const QString noContract = QStringLiteral("对不起，你没有输入合同编号！");

void defineRows(MemTable &table)
{
    // A check box drawn as text: ticked or empty.
    table.addDataField(QStringLiteral("_checkbox"), FieldType::Boolean)
        ->setBooleanTexts(QStringLiteral("☑;☐"));
    table.addDataField(QStringLiteral("clmclgg"), FieldType::Text, 80);
    table.addDataField(QStringLiteral("js"), FieldType::Decimal, 4);
    table.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4);
    table.addDataField(QStringLiteral("dj"), FieldType::Decimal, 7);
    table.addDataField(QStringLiteral("dw"), FieldType::Text, 30);
    table.addDataField(QStringLiteral("clmc"), FieldType::Text, 30);
    table.addDataField(QStringLiteral("clgg_bh"), FieldType::Integer);
    table.open();
}

// Every row unticked, the other fields by name from the outstanding query.
void fillRows(MemTable &table, const ResultSet &rows)
{
    table.emptyTable();
    for (int i = 0; i < rows.rows.size(); ++i) {
        QVariantList values{false};
        for (int f = 1; f < table.fieldCount(); ++f)
            values << rows.value(i, table.field(f)->name());
        table.appendRecord(values);
    }
    table.first();
}

TQLDBGrid *gridOver(MemTable &table, const char *pieces, const char *quantity)
{
    auto *grid = new TQLDBGrid;
    grid->SetDataSet(&table);
    grid->BeginLoading();
    const struct {
        const char *field;
        const char *caption;
        int width;
    } columns[] = {{"_checkbox", "选中", 40}, {"clmclgg", "名称", 150}, {"js", pieces, 70},
                   {"sl", quantity, 70},      {"dj", "单价", 60},       {"dw", "单位", 50}};
    for (const auto &c : columns)
        grid->Columns()
            .Add(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width)
            // Only the price is edited; the check column toggles on a click.
            ->SetReadOnly(QLatin1String(c.field) != u"dj");
    grid->Loaded();
    return grid;
}

Field *field(MemTable &table, const char *name)
{
    return table.fieldByName(QLatin1String(name));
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
    edtDj = new QDoubleSpinBox;
    edtDj->setDecimals(4);
    edtSl = new QDoubleSpinBox;
    edtSl->setDecimals(4);
    for (QDoubleSpinBox *box : {edtDj, edtSl})
        box->setRange(-1e12, 1e12);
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

TFormClzsgl::TFormClzsgl(Tdata &data, QWidget *parent) : QWidget(parent), m_data(data)
{
    setWindowTitle(QStringLiteral("材料折算管理"));
    defineRows(dxMem_Zc);
    defineRows(dxMem_wh);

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
    if (!m_picker)
        m_picker = new TFormHtDialog(m_data, this);
    if (m_picker->exec() == TFormHtDialog::Picked && m_picker->HtBh > 0)
        takeContract(m_picker->HtBh, m_picker->Htbh, m_picker->Khqc, m_picker->Gcmc,
                     m_picker->Htlx);
    else
        takeContract(0, {}, {}, {}, {});
}

void TFormClzsgl::takeContract(int htBh, const QString &htbh, const QString &khqc,
                               const QString &gcmc, const QString &htlx)
{
    m_contract = {htBh, htlx == u"租出"};
    m_htbh = htbh;
    m_khqc = khqc;
    m_gcmc = gcmc;
    edtHtbh->setText(htbh);
    lblDwmc->setText(khqc);
    lblGcmc->setText(gcmc);
    m_headerOpen = false;
    LoadOutstanding();
}

bool TFormClzsgl::haveContract()
{
    if (m_contract.htBh > 0)
        return true;
    Messages::show(this, noContract, Messages::Icon::Error);
    return false;
}

void TFormClzsgl::newHeader()
{
    m_header = {m_data.GetNewBillNo(QStringLiteral("zs")), Clock::today(),
                m_data.loginState().CurUserName, m_data.GetFirstCkBh()};
    lblZsdbh->setText(m_header.zsdbh);
    datebox::setDay(edtRq, m_header.rq);
    cbbCk->SetKeyValue(m_header.ckBh);
    m_headerOpen = true;
}

void TFormClzsgl::LoadOutstanding()
{
    if (!haveContract())
        return;
    loadGrids(WriteOffGrid::OverReturned);
    if (!m_headerOpen)
        newHeader();
}

void TFormClzsgl::btn1Click()
{
    if (m_leftMode == LeftMode::Stored) {
        LoadOutstanding();
        return;
    }
    if (haveContract())
        loadGrids(WriteOffGrid::Stored);
}

void TFormClzsgl::loadGrids(WriteOffGrid left)
{
    const BoundStatement l = writeOffOutstanding(left, m_contract);
    const BoundStatement r = writeOffOutstanding(WriteOffGrid::StillOut, m_contract);
    fillRows(dxMem_Zc, m_data.RADO().query(l.sql, l.params));
    fillRows(dxMem_wh, m_data.RADO().query(r.sql, r.params));
    const bool stored = left == WriteOffGrid::Stored;
    m_leftMode = stored ? LeftMode::Stored : LeftMode::OverReturned;
    QLDBGrid1->Columns()[2]->SetTitleCaption(stored ? QStringLiteral("暂存件数")
                                                    : QStringLiteral("多收件数"));
    QLDBGrid1->Columns()[3]->SetTitleCaption(stored ? QStringLiteral("暂存数量")
                                                    : QStringLiteral("多收数量"));
    btn1->setText(m_contract.leaseOut && !stored ? QStringLiteral("折算暂存材料")
                                                 : QStringLiteral("折算多收材料"));
    btn1->setEnabled(m_contract.leaseOut);
    m_groupNo = 1;
    m_pending.clear();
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
        QStringList items{QStringLiteral("取消选中"), QStringLiteral("全部选中")};
        for (int i = 0; i < table->recordCount(); ++i) {
            DataSet::RecordScope scope(*table, i);
            const QString name = field(*table, "clmc")->asString().trimmed();
            if (!items.mid(2).contains(name))
                items << name;
        }
        box->addItems(items);
    }
}

void TFormClzsgl::select(MemTable &table, int index)
{
    if (index < 0)
        return;
    QComboBox *box = &table == &dxMem_Zc ? cbb1 : cbb2;
    const QString name = box->itemText(index);
    for (int i = 0; i < table.recordCount(); ++i) {
        table.setRecNo(i);
        const bool same = field(table, "clmc")->asString().trimmed() == name;
        if (index > 1 && !same)
            continue;
        table.edit();
        field(table, "_checkbox")->setValue(index != 0);
        table.post();
    }
}

void TFormClzsgl::ToggleLeftCheck(int row)
{
    toggle(dxMem_Zc, row);
}

void TFormClzsgl::ToggleRightCheck(int row)
{
    toggle(dxMem_wh, row);
}

void TFormClzsgl::toggle(MemTable &table, int row)
{
    if (row < 0 || row >= table.recordCount())
        return;
    table.setRecNo(row);
    table.edit();
    Field *check = field(table, "_checkbox");
    check->setValue(!check->asBoolean());
    table.post();
}

QList<WriteOffTick> TFormClzsgl::ticked(MemTable &table, bool left)
{
    table.checkBrowseMode();
    QList<WriteOffTick> ticks;
    for (int i = 0; i < table.recordCount(); ++i) {
        DataSet::RecordScope scope(table, i);
        if (field(table, "_checkbox")->asBoolean())
            ticks << WriteOffTick{left, field(table, "clmc")->asString(),
                                  field(table, "dj")->asDecimal(), field(table, "sl")->asDecimal()};
    }
    return ticks;
}

void TFormClzsgl::takeTicked(MemTable &table, int lx)
{
    for (int i = table.recordCount() - 1; i >= 0; --i) {
        table.setRecNo(i);
        if (!field(table, "_checkbox")->asBoolean())
            continue;
        m_pending.materials << WriteOffMaterial{
            m_groupNo, lx, int(field(table, "clgg_bh")->asInteger()),
            field(table, "js")->asDecimal(), field(table, "dj")->asDecimal()};
        table.deleteRecord();
    }
}

void TFormClzsgl::ApplyWriteOff(bool move)
{
    if (!haveContract())
        return;
    const WriteOffPreset preset =
        WriteOffPreset::of(ticked(dxMem_Zc, true) + ticked(dxMem_wh, false));
    if (preset.isEmpty())
        return;
    TFormPcjgl dialog(this);
    dialog.cbbClmc->addItems(preset.names);
    dialog.cbbClmc->setCurrentIndex(0);
    dialog.Label1->setText(preset.prompt());
    dialog.edtDj->setValue(preset.price.toDouble());
    dialog.edtSl->setValue(preset.quantity.toDouble());
    dialog.edtJe->setText(Money::fromDecimal(preset.amount()).roundedToFen().toString());
    const int answer = runDialog(dialog);
    if (answer == TFormPcjgl::Charge)
        m_pending.fees << WriteOffFee{
            m_groupNo, dialog.cbbClmc->currentText(), Decimal::fromDouble(dialog.edtSl->value(), 4),
            Decimal::fromDouble(dialog.edtDj->value(), 7),
            Money::fromDecimal(Decimal::parse(dialog.edtJe->text().trimmed()).value_or(Decimal()))
                .roundedToFen()};
    if (move && (answer == TFormPcjgl::Charge || answer == TFormPcjgl::NoCharge)) {
        takeTicked(dxMem_Zc, 1);
        takeTicked(dxMem_wh, 2);
    }
    ++m_groupNo;
}

void TFormClzsgl::cxButton2Click()
{
    if (!haveContract())
        return;
    if (!datebox::day(edtRq).isValid()) {
        Messages::show(this, QStringLiteral("对不起，你没有输入折算日期！"), Messages::Icon::Error);
        return;
    }
    m_header.rq = datebox::day(edtRq);
    m_header.ckBh = cbbCk->warehouseId();
    const bool saved = m_data.RunSave(this, QStringLiteral("保存失败！"), [this] {
        WriteOffBook::save(
            [this](const BoundStatement &s) { return m_data.RADO().exec(s.sql, s.params); },
            m_contract, m_leftMode, m_header, m_pending);
    });
    if (!saved)
        return;
    Messages::show(this, QStringLiteral("保存成功！"), Messages::Icon::Warning);
    // The next write-off gets a number of its own, and its bills with it.
    m_headerOpen = false;
    LoadOutstanding();
}

void TFormClzsgl::cxButton5Click()
{
    if (!haveContract())
        return;
    if (!Messages::askYesNo(this, QStringLiteral("你真的要取消该合同以前所有的折算吗？"),
                            Messages::Icon::Error))
        return;
    const bool undone = m_data.RunSave(
        this, QStringLiteral("撤消折算失败！"),
        [this] {
            for (const BoundStatement &s : WriteOffBook::undo(m_contract.htBh))
                m_data.RADO().exec(s.sql, s.params);
        },
        Transaction::Mode::AlwaysBegin);
    if (undone)
        LoadOutstanding();
}

void TFormClzsgl::cxButton3Click()
{
    TFormF_print printer(m_data, this);
    if (PreparePrint(printer))
        printer.Preview();
}

bool TFormClzsgl::PreparePrint(TFormF_print &printer)
{
    if (!haveContract())
        return false;
    const BoundStatement total = writeOffFeeTotal(m_contract.htBh);
    const ResultSet fee = m_data.RADO().query(total.sql, total.params);
    const BoundStatement lines = writeOffPrintLines(m_contract.htBh);
    m_printRows.close();
    m_printRows.loadFrom(m_data.RADO().query(lines.sql, lines.params));
    if (m_printRows.isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，你本合同没有折算记录！"),
                       Messages::Icon::Error);
        return false;
    }
    const QVariant fy = fee.rows.isEmpty() ? QVariant() : fee.rows.first().value(0);
    printer.SetReportName(QStringLiteral("993823"));
    printer.SetTitle(QStringLiteral("材料折算单"));
    printer.AddVariable(QStringLiteral("htbh"), m_htbh);
    printer.AddVariable(QStringLiteral("dwmc"), m_khqc);
    printer.AddVariable(QStringLiteral("gcmc"), m_gcmc);
    printer.AddVariable(QStringLiteral("fy"), fy.userType() == qMetaTypeId<Decimal>()
                                                  ? fy.value<Decimal>().toGeneralString()
                                                  : fy.toString());
    if (!m_printGrid) {
        // The printout's columns: a grid that is never shown.
        m_printGrid = new TQLDBGrid(this);
        m_printGrid->hide();
        m_printGrid->SetDataSet(&m_printRows);
        m_printGrid->BeginLoading();
        for (const PrintColumn &c : printColumns)
            m_printGrid->Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.caption),
                                       c.width);
        m_printGrid->Loaded();
    }
    m_printGrid->SetDataSet(&m_printRows);
    printer.LoadGridView(*m_printGrid);
    return printer.BuildReport();
}
