#include "losswindow.h"

#include "billpicker.h"
#include "clock.h"
#include "contractpickers.h"
#include "datebox.h"
#include "field.h"
#include "grid.h"
#include "gridcolumns.h"
#include "gridprinter.h"
#include "memtable.h"
#include "messages.h"
#include "overquantitylist.h"
#include "personpicker.h"
#include "printedtemplates.h"
#include "requiredcaption.h"
#include "searchpattern.h"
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
#include <QVBoxLayout>

namespace
{

QPushButton *plainButton(const char *caption, QBoxLayout *row)
{
    auto *b = new QPushButton(QString::fromUtf8(caption));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

TFormDpgl::TFormDpgl(Tdata &data, QWidget *parent)
    : TFormDpgl(std::make_unique<LossBill>(data), data, parent)
{
}

TFormDpgl::TFormDpgl(std::unique_ptr<LossBill> bill, Tdata &data, QWidget *parent)
    : DocumentWindow(*bill, printedtemplates::LossBill, parent),
      showPrinter([](TFormF_print &printer) { printer.Preview(); }), m_bill(std::move(bill)),
      m_lossList(&data.RADO()), m_contracts(data, this)
{
    setWindowTitle(QStringLiteral("丢赔管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCloseQuestion(CloseQuestion::ButtonAndBox, Messages::Icon::Question);
    m_overRows.addDataField(QStringLiteral("clmc"), FieldType::Text, 40);
    m_overRows.addDataField(QStringLiteral("clgg"), FieldType::Text, 40);
    m_overRows.addDataField(QStringLiteral("zcjs"), FieldType::Decimal, 4);
    m_overRows.addDataField(QStringLiteral("js"), FieldType::Integer);
    m_bill->onOverQuantity = [this](const QList<LossBill::OverQuantity> &lines) {
        m_overRows.close();
        m_overRows.open();
        for (const LossBill::OverQuantity &l : lines)
            m_overRows.appendRecord({l.clmc, l.clgg, QVariant::fromValue(l.zcjs), l.js});
        showOverQuantity(m_overRows);
    };
    const auto command = [this](Command c, const char *caption, QBoxLayout *row) {
        QPushButton *b = addCommand(c, QString::fromUtf8(caption));
        row->addWidget(b);
        return b;
    };
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    HeaderGroup = new QGroupBox;
    auto *form = new QFormLayout(HeaderGroup);
    auto *contractRow = new QHBoxLayout;
    EditHtbh = new QLineEdit;
    EditHtbh->setReadOnly(true);
    contractRow->addWidget(EditHtbh);
    connect(plainButton("...", contractRow), &QPushButton::clicked, this, &TFormDpgl::PickContract);
    form->addRow(fieldCaption(QStringLiteral("合同编号")), contractRow);
    EditDwmc = new QLineEdit;
    EditGcmc = new QLineEdit;
    for (QLineEdit *e : {EditDwmc, EditGcmc})
        e->setReadOnly(true);
    form->addRow(QStringLiteral("单位名称"), EditDwmc);
    form->addRow(QStringLiteral("工程名称"), EditGcmc);
    ComboCk = new WarehouseLookup(data);
    ComboCk->SetDataSource(&m_bill->ADO_zz());
    ComboCk->SetDataField(QStringLiteral("ck_bh"));
    form->addRow(fieldCaption(QStringLiteral("仓库")), ComboCk);
    auto *personRow = new QHBoxLayout;
    EditJsr = new QLineEdit;
    personRow->addWidget(EditJsr);
    connect(plainButton("...", personRow), &QPushButton::clicked, this, &TFormDpgl::PickPerson);
    form->addRow(QStringLiteral("经手人"), personRow);
    DateRq = datebox::create();
    form->addRow(QStringLiteral("日期"), DateRq);
    EditBz = new QLineEdit;
    form->addRow(QStringLiteral("备注"), EditBz);
    top->addWidget(HeaderGroup, 1);

    auto *side = new QVBoxLayout;
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("编号")));
    EditTpbh = new QLineEdit;
    EditTpbh->setReadOnly(true);
    numberRow->addWidget(EditTpbh);
    side->addLayout(numberRow);
    auto *billRow = new QHBoxLayout;
    btnQuery = command(Command::Find, "查询", billRow);
    btnNew = command(Command::New, "新单", billRow);
    btnDelete = command(Command::Remove, "删除", billRow);
    side->addLayout(billRow);
    side->addStretch();
    top->addLayout(side);
    layout->addLayout(top);

    Grid = new TQLDBGrid;
    Grid->setProperty("Tag", 1); // Enter moves between the grid's own cells
    Grid->SetDataSet(&m_bill->ADO_mxz_x());
    const struct {
        const char *field, *caption;
        bool editable;
    } columns[] = {{"clmc", "材料名称", false}, {"clgg", "材料规格", false},
                   {"zcjs", "在租件数", true},  {"js", "丢赔件数", true},
                   {"tpjg", "赔偿单价", true},  {"jsdw", "丢赔单位", false},
                   {"hj", "赔偿金额", false}};
    for (const auto &c : columns) {
        TQLColumn *column =
            Grid->Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.caption));
        column->SetReadOnly(!c.editable);
        const QString field = QLatin1String(c.field);
        column->SetTabStop(field == u"js" || field == u"tpjg");
    }
    Grid->Columns()[5]->Footer()->SetValueType(fvtStaticText);
    Grid->Columns()[5]->Footer()->SetValue(QStringLiteral("合计："));
    Grid->Columns()[6]->Footer()->SetValueType(fvtSum);
    Grid->SetFooterRowCount(1);
    Grid->SetOptions(Grid->Options() | dgEditing | dgAlwaysShowEditor);
    Grid->SetOptionsEx(Grid->OptionsEx() | dgEnterToTab | dgAutoWidth);
    layout->addWidget(Grid, 1);

    auto *commands = new QHBoxLayout;
    btnSave = command(Command::Save, "保存", commands);
    btnClose = command(Command::Close, "关闭", commands);
    btnPreview = command(Command::Preview, "打印预览", commands);
    btnList = plainButton("丢赔清单", commands);
    btnDesign = command(Command::Design, "报表设计", commands);
    btnChange = command(Command::Modify, "修改", commands);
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

    connect(btnList, &QPushButton::clicked, this, &TFormDpgl::LossList);
    connect(CheckAll, &QCheckBox::clicked, this,
            [this](bool checked) { m_bill->compensateAll(checked); });
    connect(EditJsr, &QLineEdit::textEdited, this,
            [this](const QString &text) { takeHeader("jsr", text); });
    connect(EditBz, &QLineEdit::textEdited, this,
            [this](const QString &text) { takeHeader("bz", text); });
    connect(DateRq, &QDateEdit::userDateChanged, this,
            [this](QDate date) { takeHeader("rq", date); });
    // The box writes the header itself; a blank bill's row is started by that write.
    ComboCk->OnClick = [this](TQLDBLookupControl &) { showHeader(); };
    addEditablePart(HeaderGroup);
    addEditablePart(CheckAll);
    setPlace(Place::Contract, EditHtbh);
    setPlace(Place::Warehouse, ComboCk);

    InstallEnterAsTab(this);
    resize(1000, 600);
    LoadBill(0);
}

TFormDpgl::~TFormDpgl() = default;

void TFormDpgl::LoadBill(int djBh)
{
    m_bill->LoadBill(djBh);
    CheckAll->setChecked(false);
}

void TFormDpgl::startedNew()
{
    CheckAll->setChecked(false);
}

// "修改" and "删除" follow the maker too.
DocumentFrame::Buttons TFormDpgl::enabled() const
{
    DocumentFrame::Buttons b = m_bill->buttons();
    const bool may = m_bill->isSaved() && m_bill->mayChange();
    b.modify = b.modify && may;
    b.remove = may;
    return b;
}

void TFormDpgl::showState()
{
    btnList->setEnabled(m_bill->isSaved());
    Grid->SetReadOnly(!m_bill->buttons().gridEditable);
    showHeader();
}

void TFormDpgl::showHeader()
{
    m_showing = true;
    Query &h = m_bill->ADO_zz();
    const bool has = !h.isEmpty() || h.state() == DataSetState::Insert;
    const auto text = [&](const char *name) {
        return has ? h.fieldByName(QLatin1String(name))->asString().trimmed() : QString();
    };
    EditHtbh->setText(text("F_htbh"));
    EditDwmc->setText(text("F_kh_qc"));
    EditGcmc->setText(text("F_gcmc"));
    EditJsr->setText(text("jsr"));
    EditBz->setText(text("bz"));
    EditTpbh->setText(text("tpbh"));
    DateRq->setDate(has ? h.fieldByName(QStringLiteral("rq"))->asDate() : Clock::today());
    m_showing = false;
}

void TFormDpgl::takeHeader(const char *column, const QVariant &value)
{
    if (m_showing)
        return;
    m_bill->editHeader();
    m_bill->ADO_zz().fieldByName(QLatin1String(column))->setValue(value);
    showHeader();
}

void TFormDpgl::PickContract()
{
    const PickedContract picked = m_contracts.pick(showModal);
    m_bill->setContract(picked.id, picked.htbh, picked.khqc, picked.gcmc);
    showHeader();
}

void TFormDpgl::PickPerson()
{
    TFormRsdaList picker(data(), this);
    const bool picked = showModal(picker) == PickerDialog::Picked && picker.RsBh >= 1;
    if (!picked || picker.Xm.isEmpty())
        return;
    takeHeader("jsr", picker.Xm);
    EditJsr->setFocus();
}

void TFormDpgl::reloadPicker()
{
    if (m_billPicker)
        m_billPicker->OpenList();
}

void TFormDpgl::saved()
{
    reloadPicker();
}

void TFormDpgl::removed()
{
    reloadPicker();
    CheckAll->setChecked(false);
}

void TFormDpgl::find()
{
    if (!m_billPicker) {
        m_billPicker = new TFormSelectDjbh(data(), this);
        const LossBill::PickerSql sql = LossBill::pickerSql();
        m_billPicker->AdvancedSql = sql.advanced;
        m_billPicker->NumberSql = sql.number;
        m_billPicker->ListSql = sql.list;
        m_billPicker->OpenList();
    }
    if (modal(*m_billPicker) == PickerDialog::Picked && m_billPicker->SelectedDjBh != 0)
        LoadBill(m_billPicker->SelectedDjBh);
}

void TFormDpgl::setUpOverQuantityList(TFormClhsdy &list)
{
    list.setWindowTitle(QStringLiteral("丢赔材料数量"));
    list.Label1->setText(QStringLiteral("丢赔材料数量大于在租数量！"));
    list.setColumns(
        {{"clmc", "材料名称"}, {"clgg", "材料规格"}, {"zcjs", "在租件数"}, {"js", "丢赔件数"}});
}

void TFormDpgl::LossList()
{
    Query &h = m_bill->ADO_zz();
    if (h.isEmpty())
        return;
    const BoundStatement list =
        LossBill::contractLossList(int(h.fieldByName(QStringLiteral("ht_bh"))->asInteger()));
    m_lossList.close();
    m_lossList.setSql(list.sql);
    for (auto it = list.params.begin(); it != list.params.end(); ++it)
        m_lossList.setParam(it.key(), it.value());
    m_lossList.open();
    if (m_lossList.isEmpty()) {
        Messages::show(this, QStringLiteral("对不起，本合同没有丢赔记录！"),
                       Messages::Icon::Information, Messages::Buttons::YesNo);
        return;
    }
    TFormF_print printer(data(), this);
    printer.SetReportName(QStringLiteral("88011"));
    printer.SetTitle(QStringLiteral("丢赔清单"));
    printer.AddVariable(QStringLiteral("htbh"), EditHtbh->text());
    printer.AddVariable(QStringLiteral("dwmc"), EditDwmc->text());
    printer.AddVariable(QStringLiteral("gcmc"), EditGcmc->text());
    printer.SetDataSet(&m_lossList);
    if (printer.BuildReport())
        showPrinter(printer);
}
