/*
 * Builds the receipts-and-payments window. The constructor lays out the grid, whose amount footer
 * sums jsfy as money, and adds the kind, method and direction boxes to the filter bar. statement
 * turns the box indexes into a receiptsdetail::Filter. resultShown keeps the box texts the result
 * ran with, and handResult passes those texts and the rows to the printed report.
 */
#include "receiptsdetailwindow.h"

#include "datasetsource.h"
#include "field.h"
#include "grid.h"
#include "receiptkinds.h"
#include "receiptsdetail.h"
#include "report.h"
#include "tdata.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

TFormKHSfkmxz::TFormKHSfkmxz(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"收、付款明细", "统计", "关闭"},
                   {{"htbh", "合同编号", Footer::Text, "合计："},
                    {"khqc", "客户名称", Footer::Count},
                    GridColumn{"jfrq", "缴费日期"}.holding(Figure::Date),
                    // The amounts show as stored; their footer is the net of money in less
                    // money out.
                    {.field = "fy",
                     .caption = "缴费金额",
                     .footer = Footer::Sum,
                     .sumField = "jsfy",
                     .kind = Figure::Money},
                    {"yt", "用途"},
                    {"kpr", "经手人"},
                    {"bz", "备注"}},
                   7001, {.period = Period::MonthToDate, .contracts = Contracts::NoContract},
                   nullptr, parent)
{
    const QString all = QStringLiteral("全部");
    ComboBox1 = new QComboBox;
    // The box index is passed unchanged as the fy_lx code, so the names must follow the codes from
    // 1.
    ComboBox1->addItems(QStringList{all} + receiptkinds::names());
    ComboBox2 = new QComboBox;
    const PickList methods = receiptsdetail::paymentMethods(data.RADO());
    ComboBox2->addItems(QStringList{all} + methods.names);
    // m_methodKeys[i] belongs to box entry i+1; statement maps a chosen index n to
    // m_methodKeys[n-1].
    m_methodKeys = methods.keys;
    cbb1 = new QComboBox;
    cbb1->addItems({all, QStringLiteral("收入"), QStringLiteral("支出")});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("缴费类型"), ComboBox1);
    form->addRow(QStringLiteral("缴费方式"), ComboBox2);
    form->addRow(QStringLiteral("收支类型"), cbb1);
    filterBar()->insertLayout(1, form);
    RunButton->setDefault(true);
    resize(1000, 520);
}

QStringList TFormKHSfkmxz::FooterTexts() const
{
    QStringList texts;
    // Columns 0, 1 and 3 hold the caption, count and net-sum footers; column 2, the date, has
    // none.
    for (int i : {0, 1, 3})
        texts << QLDBGrid1->GetFooterText(0, QLDBGrid1->Columns()[i]);
    return texts;
}

BoundStatement TFormKHSfkmxz::statement(const Conditions &conditions) const
{
    // An index of -1 (no current item) and an index of 0 both mean no filter; std::max and the
    // method > 0 test map them to 0.
    const int method = ComboBox2->currentIndex();
    return receiptsdetail::statement(
        {conditions.start, conditions.end, std::max(0, ComboBox1->currentIndex()),
         method > 0 ? m_methodKeys.value(method - 1) : 0, std::max(0, cbb1->currentIndex())});
}

void TFormKHSfkmxz::resultShown()
{
    // Kept so that handResult labels a shown result with the choices it ran with, not with ones
    // changed since.
    m_shownKind = ComboBox1->currentText();
    m_shownMethod = ComboBox2->currentText();
}

void TFormKHSfkmxz::handResult(Report &report)
{
    const bool run = shown().has_value() && ListQuery().active();
    report.setVariable(QStringLiteral("缴费类型"), run ? m_shownKind : ComboBox1->currentText());
    report.setVariable(QStringLiteral("缴费方式"), run ? m_shownMethod : ComboBox2->currentText());
    report.addDataSet(QStringLiteral("收、付款明细"), reportSourceOf(ListQuery()));
}
