/*
 * Two report windows on ReportWindow, each giving the base its grid columns, a template number and
 * its period conditions. Each builds its statement from the chosen conditions and hands the shown
 * query to the printout. The receipt list opens the voucher of a double-clicked row through the
 * main window. The summary adds payment-method and direction boxes to the filter bar, and
 * remembers the method's text once a result is shown.
 */
#include "receiptreportwindows.h"

#include "datasetsource.h"
#include "documentopener.h"
#include "field.h"
#include "grid.h"
#include "receiptreports.h"
#include "receiptsdetail.h"
#include "report.h"
#include "tdata.h"
#include "tmain.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

TFormKhsfkqd::TFormKhsfkqd(Tdata &data, Tmain *main, QWidget *parent)
    : ReportWindow(
          data, {"客户收、付款清单", "统计", "关闭"},
          {{"jf_bh", "编号"},
           GridColumn{"jfrq", "缴费日期", Footer::Count}.holding(Figure::Date).labelled("笔数："),
           {"kpr", "开票人"},
           {"bzh", "凭证号"},
           {"szlx", "收支类型"},
           // The amounts show as entered; their total is the signed sum.
           {.field = "fy",
            .caption = "金额",
            .footer = Footer::Sum,
            .sumField = "js_fy",
            .kind = Figure::Money,
            .footerLabel = "合计:"},
           {"lx", "缴费类型"},
           {"bz", "备注"}},
          7003,
          {.period = Period::MonthToDate,
           .contracts = Contracts::Any,
           .contractCheckedFirst = true},
          nullptr, parent),
      m_main(main)
{
    // A double click goes to OpenVoucher, which does nothing for a window made without a main
    // window.
    connect(QLDBGrid1, &QAbstractItemView::doubleClicked, this, &TFormKhsfkqd::OpenVoucher);
    RunButton->setDefault(true);
    resize(900, 520);
}

QStringList TFormKhsfkqd::FooterTexts() const
{
    // The indexes follow the column order given to the base: 1 is 缴费日期 with its count and 5 is 金额
    // with its sum. Moving a column there means changing these.
    return {QLDBGrid1->GetFooterText(0, QLDBGrid1->Columns()[1]),
            QLDBGrid1->GetFooterText(0, QLDBGrid1->Columns()[5])};
}

BoundStatement TFormKhsfkqd::statement(const Conditions &conditions) const
{
    // Only the picked contract's id and the period reach the statement.
    return receiptreports::contractList(conditions.contract.id, conditions.start, conditions.end);
}

void TFormKhsfkqd::handResult(Report &report)
{
    report.addDataSet(QStringLiteral("客户收、付款清单"), reportSourceOf(ListQuery()));
}

void TFormKhsfkqd::OpenVoucher()
{
    // Nothing opens while the list is closed or empty; otherwise the voucher window gets the jf_bh
    // of the query's current row as its key.
    Query &rows = ListQuery();
    if (!m_main || !rows.active() || rows.isEmpty())
        return;
    openDocument(*m_main, u"TFormKhsfkgl",
                 int(rows.fieldByName(QStringLiteral("jf_bh"))->asInteger()), this);
}

TFormKHsfkhzb::TFormKHsfkhzb(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"收、付款汇总表", "统计", "关闭"},
                   // A customer's full name is the widest text of a row: its column keeps the
                   // room for it when the columns are spread over the window.
                   {{"htbh", "合同编号", Footer::Text, "合计："},
                    GridColumn::sized("khqc", "客户名称", 220),
                    GridColumn{"zf", "租费"}.holding(Figure::Money),
                    GridColumn{"yj", "押金"}.holding(Figure::Money),
                    GridColumn{"tyj", "退押金"}.holding(Figure::Money),
                    GridColumn{"zsk", "退折算费"}.holding(Figure::Money),
                    GridColumn{"qt", "其它"}.holding(Figure::Money),
                    GridColumn{"rl", "让利"}.holding(Figure::Money),
                    GridColumn{"hj", "小计", Footer::Sum}.holding(Figure::Money)},
                   7002,
                   {.period = Period::MonthToDate,
                    .startAfterEnd = "对不起，你输入的开始时间大于结束时间，请重新输入！"},
                   &receiptreports::addSummaryTotal, parent)
{
    // "全部" is entry 0 of both boxes and stands for no filter.
    const QString all = QStringLiteral("全部");
    MethodBox = new QComboBox;
    const PickList methods = receiptsdetail::paymentMethods(data.RADO());
    MethodBox->addItems(QStringList{all} + methods.names);
    // The keys sit beside the names, so the box's entry i (i > 0) has key m_methodKeys[i - 1].
    m_methodKeys = methods.keys;
    DirectionBox = new QComboBox;
    DirectionBox->addItems({all, QStringLiteral("收入"), QStringLiteral("支出")});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("缴费方式"), MethodBox);
    form->addRow(QStringLiteral("收支类型"), DirectionBox);
    // The two boxes go in at position 1 of the filter bar.
    filterBar()->insertLayout(1, form);
    resize(1000, 520);
}

BoundStatement TFormKHsfkhzb::statement(const Conditions &conditions) const
{
    // Method entry 0 gives key 0 (every method), and entry 3 gives m_methodKeys.value(2); value()
    // gives 0 for an index out of range. currentIndex() is -1 with nothing chosen, so std::max
    // turns that into 0 (both directions); 1 and 2 are 收入 and 支出 as listed.
    const int method = MethodBox->currentIndex();
    return receiptreports::summary({conditions.start, conditions.end,
                                    method > 0 ? m_methodKeys.value(method - 1) : 0,
                                    std::max(0, DirectionBox->currentIndex())});
}

void TFormKHsfkhzb::resultShown()
{
    // Kept so a printout made after the box is changed still names the method of the figures in
    // the grid.
    m_shownMethod = MethodBox->currentText();
}

// The printout names the payment method of the figures it shows, not the box as it stands.
void TFormKHsfkhzb::handResult(Report &report)
{
    report.setVariable(QStringLiteral("缴费方式"),
                       shown().has_value() ? m_shownMethod : MethodBox->currentText());
    report.addDataSet(QStringLiteral("收、付款汇总表"), reportSourceOf(ListQuery()));
}
