/*
 * A list window driven by an AssetList. The list supplies the caption, report template, note, data
 * set name and empty message, and the rows come from assetlists::statement over the chosen month,
 * shaped by assetlists::shape. After the query runs, handResult hands its rows to the report and
 * resultShown warns when there are none.
 */
#include "assetlists.h"

#include "datasetsource.h"
#include "messages.h"
#include "report.h"

#include <QHBoxLayout>
#include <QLabel>

// Only the weight column sums in the footer; jsdw's footer cell holds the 合计 label.
AssetListWindow::AssetListWindow(Tdata &data, const AssetList &list, QWidget *parent)
    : ReportWindow(data, {list.caption, "查找", "关闭"},
                   {{"clmc", "材料名称"},
                    {"clgg", "材料规格"},
                    GridColumn{"sl", "件数"}.holding(Figure::Quantity),
                    {"fldw", "单位"},
                    GridColumn{"ssl", "数量"}.holding(Figure::Quantity),
                    {"jsdw", "单位", Footer::Text, "合计："},
                    GridColumn{"zl", "重量(吨)", Footer::Sum}.holding(Figure::Weight)},
                   list.reportTemplate, {.period = Period::WholeMonth}, assetlists::shape, parent),
      m_list(list)
{
    filterBar()->addWidget(new QLabel(QString::fromUtf8(list.note)));
    resize(900, 520);
}

BoundStatement AssetListWindow::statement(const Conditions &conditions) const
{
    // Only the period is used, as the window offers no contract choice.
    return assetlists::statement(m_list, conditions.start, conditions.end);
}

void AssetListWindow::handResult(Report &report)
{
    report.addDataSet(QString::fromUtf8(m_list.dataSetName), reportSourceOf(ListQuery()));
}

void AssetListWindow::resultShown()
{
    if (ListQuery().isEmpty())
        Messages::error(this, QString::fromUtf8(m_list.emptyMessage));
}
