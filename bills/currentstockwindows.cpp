/*
 * Two current stock list windows over one list query: the shared base puts a warehouse box on the
 * filter bar and checks the figures, and each kind adds its columns and filters. A run starts in
 * prepareRun, which builds the statement from the boxes, returns nothing when figuresUnreadable
 * refuses it, and records what the rows were made for. shaped passes the rows through the matching
 * currentstock figures function, and handReport gives the new report its variables and the list
 * query as data set.
 */
#include "currentstockwindows.h"

#include "currentstock.h"
#include "datasetsource.h"
#include "printedtemplates.h"
#include "reportwindow.h"
#include "stockrule.h"
#include "tdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

// ADO_CKKC is bound to the base's list query, so the printouts read that query itself.
CurrentStockWindow::CurrentStockWindow(Tdata &data, const char *caption,
                                       const QList<Column> &columns, int reportTemplate,
                                       QWidget *parent)
    : ListReportWindow(data, {caption, "统计", "关闭"}, columns, reportTemplate, parent),
      ADO_CKKC(ListQuery())
{
    filterBar()->addWidget(new QLabel(QStringLiteral("仓库名称")));
    ComboBox1 = new WarehouseList(data);
    filterBar()->addWidget(ComboBox1);
    resize(760, 480);
}

int CurrentStockWindow::selectedWarehouse() const
{
    return ComboBox1->selectedId();
}

bool CurrentStockWindow::figuresUnreadable(const BoundStatement &statement)
{
    ReportConditions warehouse;
    warehouse.warehouse = selectedWarehouse();
    // Only the warehouse is passed as condition; when the check refuses, the list is emptied and
    // true makes prepareRun return no statement.
    if (!figuresRefused(this, m_data.RADO(), statement, warehouse))
        return false;
    showNoRows();
    return true;
}

TClkc::TClkc(Tdata &data, QWidget *parent)
    : CurrentStockWindow(data, "材料当前库存汇总表",
                         {{"clmc", "材料名称"},
                          GridColumn{"sl", "数量"}.holding(Figure::Quantity),
                          {"jsdw", "单位", Footer::Text, "累计吨数："},
                          GridColumn{"zl", "重量(吨)", Footer::Sum}.holding(Figure::Weight),
                          GridColumn{"cljz", "单价", Footer::Text, "合计："}.holding(Figure::Price),
                          GridColumn{"fy", "金额", Footer::Sum}.holding(Figure::Money)},
                         printedtemplates::StockSummary, parent)
{
    filterBar()->addStretch();
}

std::optional<BoundStatement> TClkc::prepareRun()
{
    const BoundStatement summary = currentstock::summary(selectedWarehouse());
    if (figuresUnreadable(summary))
        return std::nullopt;
    // Recorded only once the check passes; conditionsMatchFigures compares it with the box.
    m_shownWarehouse = selectedWarehouse();
    return summary;
}

ResultSet TClkc::shaped(ResultSet rows) const
{
    return currentstock::summaryFigures(rows);
}

// Figures printed under another warehouse's name would be a wrong stock sheet: the printout
// is made from the warehouse the box shows.
bool TClkc::conditionsMatchFigures() const
{
    return m_shownWarehouse == selectedWarehouse();
}

void TClkc::handReport()
{
    Report &report = m_data.NewReport();
    // The live box text can name the printed rows because conditionsMatchFigures requires the box
    // to still show the warehouse that was run.
    report.setVariable(QStringLiteral("仓库名称"), ComboBox1->currentText());
    report.addDataSet(QStringLiteral("材料库存汇总表"), reportSourceOf(ADO_CKKC));
}

TinputClmc::TinputClmc(Tdata &data, QWidget *parent)
    : CurrentStockWindow(data, "材料当前库存明细表",
                         {{"clmc", "材料名称"},
                          {"clgg", "材料规格"},
                          GridColumn{"js", "件数"}.holding(Figure::Quantity),
                          {"fldw", "单位", Footer::Text, "合计："},
                          GridColumn{"sl", "数量", Footer::Sum}.holding(Figure::Quantity),
                          {"jsdw", "单位"},
                          GridColumn{"zl", "重量(吨)", Footer::Sum}.holding(Figure::Weight),
                          GridColumn{"cljz", "单价"}.holding(Figure::Price),
                          GridColumn{"fy", "费用", Footer::Sum}.holding(Figure::Money)},
                         printedtemplates::StockDetail, parent)
{
    filterBar()->addWidget(new QLabel(QStringLiteral("材料名称")));
    ComboBox2 = new MaterialList(data);
    filterBar()->addWidget(ComboBox2);
    CheckBox1 = new QCheckBox(QStringLiteral("不显示库存件数为零的材料"));
    CheckBox1->setChecked(true);
    filterBar()->addWidget(CheckBox1);
    filterBar()->addStretch();
    resize(980, 480);
}

std::optional<BoundStatement> TinputClmc::prepareRun()
{
    // The fields go in DetailFilter order: warehouse, material (0 for every one), then whether
    // zero-stock specifications are dropped, which starts checked.
    const BoundStatement detail = currentstock::detail(
        {selectedWarehouse(), ComboBox2->selectedId(), CheckBox1->isChecked()});
    if (figuresUnreadable(detail))
        return std::nullopt;
    // The texts are kept at run time so the printout names the conditions of the rows shown, even
    // if the boxes change afterwards.
    m_warehouseText = ComboBox1->currentText();
    m_materialText = ComboBox2->currentText();
    return detail;
}

ResultSet TinputClmc::shaped(ResultSet rows) const
{
    return currentstock::detailFigures(rows);
}

void TinputClmc::handReport()
{
    Report &report = m_data.NewReport();
    report.setVariable(QStringLiteral("仓库名称"), m_warehouseText);
    report.setVariable(QStringLiteral("材料名称"), m_materialText);
    report.addDataSet(QStringLiteral("库存材料清单"), reportSourceOf(ADO_CKKC));
}
