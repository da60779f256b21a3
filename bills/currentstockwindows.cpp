#include "currentstockwindows.h"

#include "currentstock.h"
#include "datasetsource.h"
#include "printedtemplates.h"
#include "tdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace
{

// A drop-down list of the names a query returns, trimmed, each with its id; `first` goes on top.
void fillBox(QComboBox *box, const ResultSet &rows, const QString &first = QString())
{
    box->clear();
    if (rows.rows.isEmpty())
        return;
    if (!first.isEmpty())
        box->addItem(first, 0);
    for (const QVariantList &row : rows.rows)
        box->addItem(row.value(0).toString().trimmed(), row.value(1));
    box->setCurrentIndex(0);
}

int selectedId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

} // namespace

CurrentStockWindow::CurrentStockWindow(Tdata &data, const char *caption,
                                       const QList<Column> &columns, int reportTemplate,
                                       QWidget *parent)
    : ListReportWindow(data, {caption, "统计", "关闭"}, columns, reportTemplate, parent),
      ADO_CKKC(ListQuery())
{
    filterBar()->addWidget(new QLabel(QStringLiteral("仓库名称")));
    ComboBox1 = new QComboBox;
    ComboBox1->setMinimumWidth(160);
    filterBar()->addWidget(ComboBox1);
    // Every warehouse, whatever its status or the operator's own warehouse.
    fillBox(ComboBox1, data.RADO().query(QStringLiteral("select ckmc,ck_bh from ck")));
    resize(760, 480);
}

int CurrentStockWindow::selectedWarehouse() const
{
    return selectedId(ComboBox1);
}

TClkc::TClkc(Tdata &data, QWidget *parent)
    : CurrentStockWindow(data, "材料当前库存汇总表",
                         {{"clmc", "材料名称"},
                          {"sl", "数量"},
                          {"jsdw", "单位", Footer::Text, "累计吨数："},
                          {"zl", "重量(吨)", Footer::Sum},
                          {"cljz", "单价", Footer::Text, "合计："},
                          {"fy", "金额", Footer::Sum}},
                         printedtemplates::StockSummary, parent)
{
    filterBar()->addStretch();
}

std::optional<BoundStatement> TClkc::prepareRun()
{
    m_shownWarehouse = selectedWarehouse();
    return currentstock::summary(m_shownWarehouse);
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
    m_data.ClearReport();
    m_data.ACReport().setVariable(QStringLiteral("仓库名称"), ComboBox1->currentText());
    m_data.ACReport().addDataSet(QStringLiteral("材料库存汇总表"), reportSourceOf(ADO_CKKC));
}

TinputClmc::TinputClmc(Tdata &data, QWidget *parent)
    : CurrentStockWindow(data, "材料当前库存明细表",
                         {{"clmc", "材料名称"},
                          {"clgg", "材料规格"},
                          {"js", "件数"},
                          {"fldw", "单位", Footer::Text, "合计："},
                          {"sl", "数量", Footer::Sum},
                          {"jsdw", "单位"},
                          {"zl", "重量(吨)", Footer::Sum},
                          {"cljz", "单价"},
                          {"fy", "费用", Footer::Sum}},
                         printedtemplates::StockDetail, parent)
{
    filterBar()->addWidget(new QLabel(QStringLiteral("材料名称")));
    ComboBox2 = new QComboBox;
    ComboBox2->setMaxVisibleItems(15);
    ComboBox2->setMinimumWidth(140);
    filterBar()->addWidget(ComboBox2);
    CheckBox1 = new QCheckBox(QStringLiteral("不显示库存件数为零的材料"));
    CheckBox1->setChecked(true);
    filterBar()->addWidget(CheckBox1);
    filterBar()->addStretch();
    fillBox(ComboBox2, data.RADO().query(QStringLiteral("select clmc,cl_bh from clmc")),
            QStringLiteral("所有材料"));
    resize(980, 480);
}

std::optional<BoundStatement> TinputClmc::prepareRun()
{
    m_warehouseText = ComboBox1->currentText();
    m_materialText = ComboBox2->currentText();
    return currentstock::detail(
        {selectedWarehouse(), selectedId(ComboBox2), CheckBox1->isChecked()});
}

ResultSet TinputClmc::shaped(ResultSet rows) const
{
    return currentstock::detailFigures(rows);
}

void TinputClmc::handReport()
{
    m_data.ClearReport();
    m_data.ACReport().setVariable(QStringLiteral("仓库名称"), m_warehouseText);
    m_data.ACReport().setVariable(QStringLiteral("材料名称"), m_materialText);
    m_data.ACReport().addDataSet(QStringLiteral("库存材料清单"), reportSourceOf(ADO_CKKC));
}
