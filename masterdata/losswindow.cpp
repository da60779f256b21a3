#include "losswindow.h"

#include "billpicker.h"
#include "clock.h"
#include "contractpickers.h"
#include "datebox.h"
#include "discardquestion.h"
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
#include <QCloseEvent>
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

QPushButton *button(const char *caption, QBoxLayout *row)
{
    auto *b = new QPushButton(QString::fromUtf8(caption));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The bill picker's texts: every loss bill of the chosen dates and contract texts, one number,
// or the operator's own bills of a period.
QString pickerSql(const QString &filter, bool customerRequired)
{
    return QStringLiteral("select djbh,dj.rq,kpr,htkzb.htbh,khqc as khmc,gcmc,dj_bh from "
                          "(select rq,kpr,tpbh as djbh,dj_bh,ht_bh from tpdzz where %1) dj "
                          "inner join htkzb on dj.ht_bh=htkzb.ht_bh %2 join khda on "
                          "htkzb.khdabh=khda.kh_bh ")
        .arg(filter, customerRequired ? QStringLiteral("inner") : QStringLiteral("left"));
}

} // namespace

TFormDpgl::TFormDpgl(Tdata &data, QWidget *parent)
    : QWidget(parent), showModal([](QDialog &dialog) { return dialog.exec(); }),
      showPrinter([](TFormF_print &printer) { printer.Preview(); }), m_data(data), m_bill(data),
      m_lossList(&data.RADO())
{
    setWindowTitle(QStringLiteral("丢赔管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_bill.setVoice(m_voice);
    m_bill.onOverQuantity = [this](const QList<LossBill::OverQuantity> &lines) {
        MemTable rows;
        rows.addDataField(QStringLiteral("clmc"), FieldType::Text, 40);
        rows.addDataField(QStringLiteral("clgg"), FieldType::Text, 40);
        rows.addDataField(QStringLiteral("zcjs"), FieldType::Decimal, 4);
        rows.addDataField(QStringLiteral("js"), FieldType::Integer);
        rows.open();
        for (const LossBill::OverQuantity &l : lines)
            rows.appendRecord({l.clmc, l.clgg, QVariant::fromValue(l.zcjs), l.js});
        TFormClhsdy list(this);
        list.setWindowTitle(QStringLiteral("丢赔材料数量"));
        list.Label1->setText(QStringLiteral("丢赔材料数量大于在租数量！"));
        list.setColumns(
            {{"clmc", "材料名称"}, {"clgg", "材料规格"}, {"zcjs", "在租件数"}, {"js", "丢赔件数"}});
        list.showRows(rows);
        showModal(list);
    };
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    HeaderGroup = new QGroupBox;
    auto *form = new QFormLayout(HeaderGroup);
    auto *contractRow = new QHBoxLayout;
    EditHtbh = new QLineEdit;
    EditHtbh->setReadOnly(true);
    contractRow->addWidget(EditHtbh);
    connect(button("...", contractRow), &QPushButton::clicked, this, &TFormDpgl::PickContract);
    form->addRow(fieldCaption(QStringLiteral("合同编号")), contractRow);
    EditDwmc = new QLineEdit;
    EditGcmc = new QLineEdit;
    for (QLineEdit *e : {EditDwmc, EditGcmc})
        e->setReadOnly(true);
    form->addRow(QStringLiteral("单位名称"), EditDwmc);
    form->addRow(QStringLiteral("工程名称"), EditGcmc);
    ComboCk = new WarehouseLookup(data);
    ComboCk->SetDataSource(&m_bill.ADO_zz());
    ComboCk->SetDataField(QStringLiteral("ck_bh"));
    form->addRow(fieldCaption(QStringLiteral("仓库")), ComboCk);
    auto *personRow = new QHBoxLayout;
    EditJsr = new QLineEdit;
    personRow->addWidget(EditJsr);
    connect(button("...", personRow), &QPushButton::clicked, this, &TFormDpgl::PickPerson);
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
    btnQuery = button("查询", billRow);
    btnNew = button("新单", billRow);
    btnDelete = button("删除", billRow);
    side->addLayout(billRow);
    side->addStretch();
    top->addLayout(side);
    layout->addLayout(top);

    Grid = new TQLDBGrid;
    Grid->setProperty("Tag", 1); // Enter moves between the grid's own cells
    Grid->SetDataSet(&m_bill.ADO_mxz_x());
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
    btnSave = button("保存", commands);
    btnClose = button("关闭", commands);
    btnPreview = button("打印预览", commands);
    btnList = button("丢赔清单", commands);
    btnDesign = button("报表设计", commands);
    btnDesign->setVisible(data.loginState().isAdministrator());
    btnChange = button("修改", commands);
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

    connect(btnSave, &QPushButton::clicked, this, &TFormDpgl::Save);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnPreview, &QPushButton::clicked, this, &TFormDpgl::Preview);
    connect(btnList, &QPushButton::clicked, this, &TFormDpgl::LossList);
    connect(btnDesign, &QPushButton::clicked, this, &TFormDpgl::Design);
    connect(btnChange, &QPushButton::clicked, this, &TFormDpgl::Change);
    connect(btnQuery, &QPushButton::clicked, this, &TFormDpgl::QueryBills);
    connect(btnNew, &QPushButton::clicked, this, &TFormDpgl::NewBill);
    connect(btnDelete, &QPushButton::clicked, this, &TFormDpgl::Delete);
    connect(CheckAll, &QCheckBox::clicked, this,
            [this](bool checked) { m_bill.compensateAll(checked); });
    connect(EditJsr, &QLineEdit::textEdited, this,
            [this](const QString &text) { takeHeader("jsr", text); });
    connect(EditBz, &QLineEdit::textEdited, this,
            [this](const QString &text) { takeHeader("bz", text); });
    connect(DateRq, &QDateEdit::userDateChanged, this,
            [this](QDate date) { takeHeader("rq", date); });
    // The box writes the header itself; a blank bill's row is started by that write.
    ComboCk->OnClick = [this](TQLDBLookupControl &) { showHeader(); };
    // Any edit of the bill while it may be saved counts as a change.
    for (DataSet *d :
         {static_cast<DataSet *>(&m_bill.ADO_zz()), static_cast<DataSet *>(&m_bill.ADO_mxz_x())})
        d->events().stateChanged.add([this](DataSet &changed) {
            if (btnSave->isEnabled() &&
                (changed.state() == DataSetState::Edit || changed.state() == DataSetState::Insert))
                m_changed = true;
        });

    InstallEnterAsTab(this);
    resize(1000, 600);
    LoadBill(0);
}

TFormDpgl::~TFormDpgl() = default;

void TFormDpgl::LoadBill(int djBh)
{
    m_bill.LoadBill(djBh);
    CheckAll->setChecked(false);
    setEditable(djBh == 0);
    showHeader();
    m_changed = false;
}

void TFormDpgl::setEditable(bool editable)
{
    const bool saved = m_bill.isSaved();
    const bool may = m_bill.mayChange();
    btnPreview->setEnabled(saved);
    btnList->setEnabled(saved);
    btnSave->setEnabled(editable);
    HeaderGroup->setEnabled(editable);
    Grid->SetReadOnly(!editable);
    CheckAll->setEnabled(editable);
    btnChange->setEnabled(saved && !editable && may);
    btnDelete->setEnabled(saved && may);
}

void TFormDpgl::showHeader()
{
    m_showing = true;
    Query &h = m_bill.ADO_zz();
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
    m_bill.editHeader();
    m_bill.ADO_zz().fieldByName(QLatin1String(column))->setValue(value);
    showHeader();
}

void TFormDpgl::PickContract()
{
    const PickedContract picked = m_contracts.pick(showModal);
    m_bill.setContract(picked.id, picked.htbh, picked.khqc, picked.gcmc);
    showHeader();
}

void TFormDpgl::PickPerson()
{
    TFormRsdaList picker(m_data, this);
    const bool picked = showModal(picker) == PickerDialog::Picked && picker.RsBh >= 1;
    if (!picked || picker.Xm.isEmpty())
        return;
    takeHeader("jsr", picker.Xm);
    EditJsr->setFocus();
}

void TFormDpgl::Save()
{
    switch (m_bill.save()) {
    case LossBill::Refusal::None:
        setEditable(false);
        showHeader();
        if (m_billPicker)
            m_billPicker->OpenList();
        m_changed = false;
        break;
    case LossBill::Refusal::Contract:
        EditHtbh->setFocus();
        break;
    case LossBill::Refusal::Warehouse:
        ComboCk->setFocus();
        break;
    case LossBill::Refusal::NoRight:
    case LossBill::Refusal::Failed:
        break;
    }
}

void TFormDpgl::Delete()
{
    if (!m_bill.remove())
        return;
    if (m_billPicker)
        m_billPicker->OpenList();
    LoadBill(0);
}

void TFormDpgl::Change()
{
    setEditable(true);
    btnPreview->setEnabled(true);
    btnList->setEnabled(true);
    btnChange->setEnabled(false);
}

void TFormDpgl::NewBill()
{
    LoadBill(0);
}

void TFormDpgl::QueryBills()
{
    if (!m_billPicker) {
        m_billPicker = new TFormSelectDjbh(m_data, this);
        const QString like =
            QStringLiteral(" like %1 ") + SearchPattern::escapeClause() + QStringLiteral(" ");
        m_billPicker->AdvancedSql =
            pickerSql(QStringLiteral("(rq between :kssj and :jssj)"), true) +
            QStringLiteral("where htkzb.htbh") + like.arg(QStringLiteral(":_htbh")) +
            QStringLiteral("and htkzb.gcmc") + like.arg(QStringLiteral(":_gcmc")) +
            QStringLiteral("and htkzb.lxr") + like.arg(QStringLiteral(":_lxr")) +
            QStringLiteral("and khqc") + like.arg(QStringLiteral(":_khqc")) +
            QStringLiteral("order by dj.rq desc,djbh desc");
        m_billPicker->NumberSql =
            pickerSql(QStringLiteral("tpbh") + like.arg(QStringLiteral(":djbh")), false) +
            QStringLiteral("order by dj.rq desc,djbh desc");
        m_billPicker->ListSql =
            pickerSql(QStringLiteral("(kpr") + like.arg(QStringLiteral(":kpr")) +
                          QStringLiteral(") and (rq between :kss and :jssj)"),
                      false) +
            QStringLiteral("order by dj.rq desc,djbh desc");
        m_billPicker->OpenList();
    }
    if (showModal(*m_billPicker) == PickerDialog::Picked && m_billPicker->SelectedDjBh != 0)
        LoadBill(m_billPicker->SelectedDjBh);
}

void TFormDpgl::Preview()
{
    if (m_bill.ADO_zz().isEmpty())
        return;
    m_bill.handReport();
    m_data.PreviewReport(printedtemplates::LossBill, this);
}

void TFormDpgl::Design()
{
    m_bill.handReport();
    m_data.DesignReport(printedtemplates::LossBill, this);
}

void TFormDpgl::LossList()
{
    Query &h = m_bill.ADO_zz();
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
    TFormF_print printer(m_data, this);
    printer.SetReportName(QStringLiteral("88011"));
    printer.SetTitle(QStringLiteral("丢赔清单"));
    printer.AddVariable(QStringLiteral("htbh"), EditHtbh->text());
    printer.AddVariable(QStringLiteral("dwmc"), EditDwmc->text());
    printer.AddVariable(QStringLiteral("gcmc"), EditGcmc->text());
    printer.SetDataSet(&m_lossList);
    if (printer.BuildReport())
        showPrinter(printer);
}

void TFormDpgl::closeEvent(QCloseEvent *event)
{
    const bool may =
        m_data.companySettings().BillEditRight == 1 || m_data.loginState().isAdministrator();
    if (m_changed && may &&
        !Messages::askDiscard(this, QStringLiteral("数据已改变，是否不保存直接退出？"))) {
        event->ignore();
        return;
    }
    event->accept();
}
