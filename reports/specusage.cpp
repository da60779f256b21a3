/*
 * Builds the specification usage list. A lookup of specifications feeds the window's filter. A run
 * checks the grouping, the specification and the dates, builds specusage's statement, passes it
 * through the figure check and shows only the grid columns the grouping selects. Printing goes
 * through the grid printer, with a title made from the shown material name and the specification
 * text.
 */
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
#include "reportwindow.h"
#include "tdata.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The list is opened here, so the box has its rows before the window shows it.
SpecificationLookup::SpecificationLookup(Tdata &data) : m_list(&data.RADO())
{
    m_list.setSql(specusage::specificationList());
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

// The base class handles the change first; OnChange runs afterwards, and the window sets it to
// refresh the name label.
void SpecificationLookup::KeyValueChanged()
{
    TQLDBLookupComboBox::KeyValueChanged();
    if (OnChange)
        OnChange();
}

TFormclggfbhzb::TFormclggfbhzb(Tdata &data, QWidget *parent)
    : ListReportWindow(data, {"材料规格使用一缆表", "统计", "关闭"},
                       {{"rq", "日期"},
                        {"djbh", "单据编号"},
                        {"kh", "工程名称"},
                        GridColumn{"fl", "发料"}.holding(Figure::Quantity),
                        GridColumn{"sl", "收料"}.holding(Figure::Quantity),
                        GridColumn{"zz", "在租"}.holding(Figure::Quantity),
                        GridColumn{"zc", "暂存"}.holding(Figure::Quantity)},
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
    // The start date is five years back on the first of the current month: day 1 of month M in
    // year Y−5.
    cxDateEdit1 = datebox::create(QDate(today.year() - 5, today.month(), 1));
    cxDateEdit2 = datebox::create(today);
    dates->addRow(QStringLiteral("开始日期"), cxDateEdit1);
    dates->addRow(QStringLiteral("结束日期"), cxDateEdit2);
    filterBar()->addLayout(dates, 1);

    auto *groups = new QVBoxLayout;
    cxCheckBox1 = new QCheckBox(QStringLiteral("按日期分组"));
    cxCheckBox2 = new QCheckBox(QStringLiteral("按单位及工程名称分组"));
    // Site grouping is on by default, so a first run passes the grouping check.
    cxCheckBox2->setChecked(true);
    cxCheckBox3 = new QCheckBox(QStringLiteral("按单据编号分组"));
    for (QCheckBox *box : {cxCheckBox1, cxCheckBox2, cxCheckBox3})
        groups->addWidget(box);
    filterBar()->addLayout(groups);
    filterBar()->addStretch();

    QLDBGrid1->SetFooterRowCount(0);
    // One width per grid column: seven widths for the seven columns given to the base window.
    const int widths[] = {60, 60, 140, 90, 90, 90, 90};
    for (int i = 0; i < QLDBGrid1->Columns().Count(); ++i)
        QLDBGrid1->Columns()[i]->SetWidth(widths[i]);
    // The grid printer prints what the grid shows, with a page of its own.
    withdrawDesign(PrintButton);
    // Drops every connection from the print button to this window, so a click runs only GridPrint.
    disconnect(PrintButton, nullptr, this, nullptr);
    connect(PrintButton, &QPushButton::clicked, this, &TFormclggfbhzb::GridPrint);
    resize(760, 520);
}

void TFormclggfbhzb::showSpecification()
{
    // An empty specification clears the name without a query. A specification without a name
    // leaves the label as it was.
    if (cxLookupComboBox1->Text().isEmpty()) {
        lbl5->clear();
        return;
    }
    if (const auto name =
            specusage::materialName(m_data.RADO(), cxLookupComboBox1->KeyValue().toInt()))
        lbl5->setText(*name);
}

std::optional<BoundStatement> TFormclggfbhzb::prepareRun()
{
    const specusage::Grouping grouping{cxCheckBox1->isChecked(), cxCheckBox2->isChecked(),
                                       cxCheckBox3->isChecked()};
    // At least one grouping must be chosen before the statement is built.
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
    const BoundStatement usage =
        specusage::statement(grouping, cxLookupComboBox1->KeyValue().toInt(), start, end);
    // A refused figure check clears the grid and ends the run.
    if (figuresRefused(this, m_data.RADO(), usage, {})) {
        showNoRows();
        return std::nullopt;
    }
    // The columns of this run, in the list's order.
    const QStringList shown = specusage::shownFields(grouping);
    // Columns absent from the grouping's field list are hidden, and listed ones are made visible
    // again after an earlier run hid them.
    for (int i = 0; i < QLDBGrid1->Columns().Count(); ++i) {
        TQLColumn *column = QLDBGrid1->Columns()[i];
        column->SetVisible(shown.contains(column->FieldName()));
    }
    return usage;
}

void TFormclggfbhzb::PreparePrint(TFormF_print &printer)
{
    // The title is the name label, then the specification text in brackets, then the fixed suffix.
    printer.SetTitle(lbl5->text() + u'(' + cxLookupComboBox1->Text() +
                     QStringLiteral(")使用一缆表"));
    printer.SetSettings(specusage::printSettings());
    printer.LoadGridView(*QLDBGrid1);
}

void TFormclggfbhzb::GridPrint()
{
    TFormF_print printer(m_data, this);
    PreparePrint(printer);
    // The preview opens only when the report was built.
    if (printer.BuildReport())
        printer.Preview();
}
