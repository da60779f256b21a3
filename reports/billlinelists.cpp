/*
 * A list window for one BillLineList. Bill lines of the chosen contract and month come from
 * billlines::statement, and the list supplies the caption, template, contract mode, data set name
 * and empty message. handResult gives the query's rows to the report under that data set name, and
 * resultShown warns when none came back.
 */
#include "billlinelists.h"

#include "datasetsource.h"
#include "messages.h"
#include "tdata.h"

BillLineListWindow::BillLineListWindow(Tdata &data, const BillLineList &list, QWidget *parent)
    : ReportWindow(data, {list.caption, "统计", "关闭"},
                   {{"rq", "日期"},
                    {"djbh", "单据编号"},
                    {"kpr", "开票人"},
                    {"clmc", "材料名称"},
                    {"clgg", "材料规格"},
                    GridColumn{"sl", "件数"}.holding(Figure::Quantity),
                    {"fldw", "单位"},
                    {"ckmc", "仓库"},
                    {"cph", "运输车辆"}},
                   list.reportTemplate, {.period = Period::WholeMonth, .contracts = list.contracts},
                   billlines::shape, parent),
      m_list(list)
{
    resize(1000, 520);
}

BoundStatement BillLineListWindow::statement(const Conditions &conditions) const
{
    // The contract id filters the lines together with the period.
    return billlines::statement(m_list, conditions.contract.id, conditions.start, conditions.end);
}

void BillLineListWindow::handResult(Report &report)
{
    report.addDataSet(QString::fromUtf8(m_list.dataSetName), reportSourceOf(ListQuery()));
}

void BillLineListWindow::resultShown()
{
    if (ListQuery().isEmpty())
        Messages::error(this, QString::fromUtf8(m_list.emptyMessage));
}
