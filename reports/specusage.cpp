#include "specusage.h"

#include "clock.h"
#include "datebox.h"
#include "grid.h"
#include "gridprinter.h"
#include "lookupcombo.h"
#include "messages.h"
#include "printbutton.h"
#include "query.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "tdata.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

// A grouping's part of the statement and the column it adds, in the grid's order.
struct GroupPart {
    bool specusage::Grouping::*chosen;
    const char *select;
    const char *groupBy;
    const char *field;
};
const GroupPart groupParts[] = {
    {&specusage::Grouping::byDate, "dj.rq", "dj.rq", "rq"},
    {&specusage::Grouping::byBill, "dj.djbh", "dj.djbh", "djbh"},
    // A contract without a project still names its customer.
    {&specusage::Grouping::bySite, "khda.khqc || '(' || coalesce(htkzb.gcmc,'') || ')' as kh",
     "khda.khqc,htkzb.gcmc", "kh"},
};

// The bills of every kind that move the specification: out to customers and back to
// suppliers, in from customers and from suppliers, into storage and back out of it.
const char *const movements =
    "select z.ht_bh,z.fldzbh as djbh,z.rq,m.clgg_bh,m.sl as fl,0 as sl,0 as zc "
    "from fldzz z,fldmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.sldbh as djbh,z.rq,m.clgg_bh,0 as fl,m.sl as sl,0 as zc "
    "from sldzz z,sldmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zrghdbh as djbh,z.rq,m.clgg_bh,m.sl as fl,0 as sl,0 as zc "
    "from zrghdzz z,zrghdmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zrdbh as djbh,z.rq,m.clgg_bh,0 as fl,m.sl as sl,0 as zc "
    "from zrdzz z,zrdmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zcdbh as djbh,z.rq,m.clgg_bh,0 as fl,0 as sl,m.sl as zc "
    "from zcdzz z,zcdmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zcthdbh as djbh,z.rq,m.clgg_bh,0 as fl,0 as sl,(0-m.sl) as zc "
    "from zcthdzz z,zcthdmxz m where m.dj_bh=z.dj_bh";

constexpr double PrintMargin = 20; // mm

} // namespace

SpecificationLookup::SpecificationLookup(Tdata &data) : m_list(&data.RADO())
{
    m_list.setSql(QStringLiteral("select clbz.clgg,clbz.clgg_bh,clmc.clmc,clmc.jsdw,"
                                 "clmc.fldw,clmc.rzj from clbz,clmc "
                                 "where clbz.cl_bh=clmc.cl_bh order by clbz.clgg_bh"));
    m_list.open();
    const char *const labels[][2] = {{"clgg_bh", "编号"},
                                     {"clmc", "名称"},
                                     {"clgg", "规格"},
                                     {"jsdw", "结算单位"},
                                     {"fldw", "发料单位"}};
    for (const auto &l : labels)
        m_list.fieldByName(QLatin1String(l[0]))->setDisplayLabel(QString::fromUtf8(l[1]));
    SetListSource(&m_list);
    SetKeyField(QStringLiteral("clgg_bh"));
    SetListField(QStringLiteral("clgg_bh;clmc;clgg;jsdw;fldw"));
    SetListFieldIndex(2);
    SetDropDownWidth(350);
    SetSearchType(stAuto);
    SetVisibleButtons({});
}

SpecificationLookup::~SpecificationLookup()
{
    // The list goes before the box that follows it.
    SetListSource(nullptr);
}

void SpecificationLookup::KeyValueChanged()
{
    TQLDBLookupComboBox::KeyValueChanged();
    if (OnChange)
        OnChange();
}

namespace specusage
{

BoundStatement statement(const Grouping &grouping, int clggBh, QDate start, QDate end)
{
    QString select, group, order;
    for (const GroupPart &part : groupParts) {
        if (!(grouping.*part.chosen))
            continue;
        select += u',' + QLatin1String(part.select);
        group += u',' + QLatin1String(part.groupBy);
    }
    const QString sql =
        QStringLiteral("select sum(dj.fl) as fl,sum(dj.sl) as sl,sum(coalesce(dj.zc,0)) as zc,"
                       "sum(coalesce(dj.fl,0)-coalesce(dj.sl,0)) as zz%1 "
                       "from (%2) dj,htkzb,khda "
                       "where htkzb.zjs<>1 and htkzb.khdabh=khda.kh_bh and dj.ht_bh=htkzb.ht_bh "
                       "and dj.clgg_bh=:_clgg_bh and dj.rq>=:kssj and dj.rq<:jssj "
                       "group by dj.clgg_bh%3 order by dj.clgg_bh%3")
            .arg(select, QLatin1String(movements), group);
    return {sql,
            {{QStringLiteral("_clgg_bh"), clggBh},
             {QStringLiteral("kssj"), start},
             {QStringLiteral("jssj"), end.addDays(1)}}};
}

QStringList shownFields(const Grouping &grouping)
{
    QStringList fields;
    for (const GroupPart &part : groupParts)
        if (grouping.*part.chosen)
            fields << QLatin1String(part.field);
    return fields + QStringList{"fl", "sl", "zz", "zc"};
}

gridprint::Settings printSettings()
{
    gridprint::Settings s;
    s.paper = QStringLiteral("A4");
    s.landscape = false;
    s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = PrintMargin;
    return s;
}

} // namespace specusage

TFormclggfbhzb::TFormclggfbhzb(Tdata &data, QWidget *parent)
    : ListReportWindow(data, {"材料规格使用一缆表", "统计", "关闭"},
                       {{"rq", "日期"},
                        {"djbh", "单据编号"},
                        {"kh", "工程名称"},
                        {"fl", "发料", Footer::None, nullptr, "0.####"},
                        {"sl", "收料", Footer::None, nullptr, "0.####"},
                        {"zz", "在租", Footer::None, nullptr, "0.####"},
                        {"zc", "暂存", Footer::None, nullptr, "0.####"}},
                       0, parent)
{
    auto *form = new QFormLayout;
    cxLookupComboBox1 = new SpecificationLookup(data);
    cxLookupComboBox1->setMinimumWidth(160);
    form->addRow(QStringLiteral("材料规格"), cxLookupComboBox1);
    lbl5 = new QLabel;
    form->addRow(QStringLiteral("材料名称"), lbl5);
    cxLookupComboBox1->OnChange = [this] { showSpecification(); };
    filterBar()->addLayout(form, 1);

    const QDate today = Clock::today();
    auto *dates = new QFormLayout;
    cxDateEdit1 = datebox::create(QDate(today.year() - 5, today.month(), 1));
    cxDateEdit2 = datebox::create(today);
    dates->addRow(QStringLiteral("开始日期"), cxDateEdit1);
    dates->addRow(QStringLiteral("结束日期"), cxDateEdit2);
    filterBar()->addLayout(dates, 1);

    auto *groups = new QVBoxLayout;
    cxCheckBox1 = new QCheckBox(QStringLiteral("按日期分组"));
    cxCheckBox2 = new QCheckBox(QStringLiteral("按单位及工程名称分组"));
    cxCheckBox2->setChecked(true);
    cxCheckBox3 = new QCheckBox(QStringLiteral("按单据编号分组"));
    for (QCheckBox *box : {cxCheckBox1, cxCheckBox2, cxCheckBox3})
        groups->addWidget(box);
    filterBar()->addLayout(groups);
    filterBar()->addStretch();

    QLDBGrid1->SetFooterRowCount(0);
    const int widths[] = {60, 60, 140, 90, 90, 90, 90};
    for (int i = 0; i < QLDBGrid1->Columns().Count(); ++i)
        QLDBGrid1->Columns()[i]->SetWidth(widths[i]);
    // The grid printer prints what the grid shows, with a page of its own.
    withdrawDesign(PrintButton);
    disconnect(PrintButton, nullptr, this, nullptr);
    connect(PrintButton, &QPushButton::clicked, this, &TFormclggfbhzb::GridPrint);
    resize(760, 520);
}

void TFormclggfbhzb::showSpecification()
{
    if (cxLookupComboBox1->Text().isEmpty()) {
        lbl5->clear();
        return;
    }
    const ResultSet rows = m_data.RADO().query(
        QStringLiteral("select clmc.clmc,clbz.clgg from clbz,clmc "
                       "where clbz.cl_bh=clmc.cl_bh and clbz.clgg_bh=:_clgg_bh"),
        {{QStringLiteral("_clgg_bh"), cxLookupComboBox1->KeyValue().toInt()}});
    if (!rows.rows.isEmpty())
        lbl5->setText(rentvalues::textOf(rows.rows.first().first()).trimmed());
}

std::optional<BoundStatement> TFormclggfbhzb::prepareRun()
{
    const specusage::Grouping grouping{cxCheckBox1->isChecked(), cxCheckBox2->isChecked(),
                                       cxCheckBox3->isChecked()};
    if (!grouping.byDate && !grouping.bySite && !grouping.byBill) {
        Messages::error(this, QStringLiteral("对不起，你至少需要选中一个分组条件，如果一个也没有选"
                                             "中，不能进行统计处理"));
        return std::nullopt;
    }
    if (cxLookupComboBox1->Text().trimmed().isEmpty()) {
        Messages::error(this, QStringLiteral("对不起，你没有选择材料规格！"));
        return std::nullopt;
    }
    const QDate start = cxDateEdit1->date(), end = cxDateEdit2->date();
    if (start > end) {
        Messages::error(this, QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
        return std::nullopt;
    }
    // The columns of this run, in the list's order.
    const QStringList shown = specusage::shownFields(grouping);
    for (int i = 0; i < QLDBGrid1->Columns().Count(); ++i) {
        TQLColumn *column = QLDBGrid1->Columns()[i];
        column->SetVisible(shown.contains(column->FieldName()));
    }
    return specusage::statement(grouping, cxLookupComboBox1->KeyValue().toInt(), start, end);
}

void TFormclggfbhzb::PreparePrint(TFormF_print &printer)
{
    printer.SetTitle(lbl5->text() + u'(' + cxLookupComboBox1->Text() +
                     QStringLiteral(")使用一缆表"));
    printer.SetSettings(specusage::printSettings());
    printer.LoadGridView(*QLDBGrid1);
}

void TFormclggfbhzb::GridPrint()
{
    TFormF_print printer(m_data, this);
    PreparePrint(printer);
    if (printer.BuildReport())
        printer.Preview();
}
