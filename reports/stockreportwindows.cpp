/*
 * Builds the stock report windows. StockMovementWindow turns a Layout into the shared movement
 * columns and bands. TCljchzb and TFormCLggjshzb supply their Layouts and bind their own
 * statements. StockReportWindow serves each row of stockReports(), choosing its setup, columns,
 * row shaper, grid grouping and statement by the row's Kind. Every window passes the rows shown to
 * its printed report under a data set name.
 */
#include "stockreportwindows.h"

#include "datasetsource.h"
#include "grid.h"
#include "report.h"
#include "reportrows.h"
#include "stockrule.h"
#include "stocksummaries.h"
#include "tdata.h"
#include "warehouselookup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

// Packs the chosen warehouse and the period bounds into the period that the stocksummaries
// statements take.
stocksummaries::Period periodOf(const ReportWindow::Conditions &c)
{
    return {c.warehouse, c.start, c.end};
}

// The grouping by material name: a hidden "材料名称" column, its groups always open.
void groupByMaterial(TQLDBGrid *grid, const QList<TQLGroupSum> &sums)
{
    grid->Columns().Add(QStringLiteral("clmc"), QStringLiteral("材料名称"))->SetVisible(false);
    grid->SetGroupSums(sums);
    grid->GroupBy(QStringLiteral("clmc"));
}

} // namespace

StockMovementWindow::StockMovementWindow(Tdata &data, const Layout &layout, QWidget *parent)
    : ReportWindow(data, {layout.caption, "统计", "关闭"}, columnsOf(layout), layout.reportTemplate,
                   // Eighteen columns sized by their declared texts would push "小计" out of
                   // sight and cut a long specification.
                   {.period = Period::Today, .warehouses = Warehouses::List, .fitColumns = true},
                   layout.shaper, parent)
{
    // Band spans must follow the order of columnsOf: with two first columns, 2+5+5+1+2+2 covers
    // all 17 columns. "入库" takes gm through tr, "出库" tc through fl, "盘点" sy, "结存" kc and qm, and
    // "费用" cljz and fy.
    QLDBGrid1->SetFooterRowCount(0);
    QLDBGrid1->SetBands({{QString::fromUtf8(layout.firstBand), int(layout.firstColumns.size())},
                         {QStringLiteral("入库"), 5},
                         {QStringLiteral("出库"), 5},
                         {QStringLiteral("盘点"), 1},
                         {QStringLiteral("结存"), 2},
                         {QStringLiteral("费用"), 2}});
    RunButton->setDefault(true);
}

QList<ReportWindow::Column> StockMovementWindow::columnsOf(const Layout &layout)
{
    // The layout's own columns come first, then fourteen movement columns in band order. Only the
    // difference, opening and closing captions vary by layout.
    QList<Column> columns = layout.firstColumns;
    const struct {
        const char *field;
        const char *caption;
        Figure kind;
    } movements[] = {{"gm", "购买", Figure::Quantity},
                     {"zr", "转入", Figure::Quantity},
                     {"zc", "暂存", Figure::Quantity},
                     {"sl", "收料", Figure::Quantity},
                     {"tr", "调入", Figure::Quantity},
                     {"tc", "调出", Figure::Quantity},
                     {"cs", "出售", Figure::Quantity},
                     {"gh", "转出", Figure::Quantity},
                     {"th", "退还", Figure::Quantity},
                     {"fl", "发料", Figure::Quantity},
                     {"sy", layout.difference, Figure::Quantity},
                     {"kc", layout.opening, Figure::Quantity},
                     {"qm", layout.closing, Figure::Quantity},
                     {"cljz", "单价", Figure::Price}};
    // Each movement column takes its Figure kind; only the unit price "cljz" is a price.
    for (const auto &m : movements)
        columns.append(GridColumn{
            m.field,
            m.caption,
        }
                           .holding(m.kind));
    // The total goes last, next to the unit price under "费用".
    columns.append(GridColumn{"fy", "小计"}.holding(Figure::Money));
    return columns;
}

// Lists the material name and unit under "仓库材料", with template 2003 and the movement-summary
// shaper.
TCljchzb::TCljchzb(Tdata &data, QWidget *parent)
    : StockMovementWindow(data,
                          {"材料进出汇总表",
                           "仓库材料",
                           {{"clmc", "材料名称"}, {"jsdw", "单位"}},
                           "赢亏",
                           "期初",
                           "期未",
                           2003,
                           stocksummaries::shapeMovementSummary},
                          parent)
{
    resize(1100, 520);
}

BoundStatement TCljchzb::statement(const Conditions &conditions) const
{
    // Only the warehouse and period narrow this summary.
    return stocksummaries::movementSummary(periodOf(conditions));
}

void TCljchzb::handResult(Report &report)
{
    report.addDataSet(QStringLiteral("材料进出汇总表"), reportSourceOf(ListQuery()));
}

// Lists the specification and unit under "材料规格", with template 2101 and the movement-detail
// shaper.
TFormCLggjshzb::TFormCLggjshzb(Tdata &data, QWidget *parent)
    : StockMovementWindow(data,
                          {"材料进出明细表",
                           "材料规格",
                           {{"clgg", "规格"}, {"fldw", "单位"}},
                           "盈亏",
                           "其初库存",
                           "期未库存",
                           2101,
                           stocksummaries::shapeMovementDetail},
                          parent)
{
    auto *material = new QHBoxLayout;
    material->addWidget(new QLabel(QStringLiteral("材料名称")));
    cbb1 = new MaterialList(data);
    material->addWidget(cbb1);
    chk1 = new QCheckBox(QStringLiteral("不显示统计数为零的材料"));
    // Ticked by default, so rows whose figures are all zero are left out unless the operator
    // unticks it.
    chk1->setChecked(true);
    material->addWidget(chk1);
    filterBar()->insertLayout(1, material);
    // The movements of a name's specifications add up in settlement units; the stock columns
    // add up in pieces.
    QList<TQLGroupSum> sums;
    // For each movement column except "kc", the group sums the field "F_" plus the column name and
    // shows it under that column; for example, the group row under "gm" shows the sum of "F_gm".
    // The stock columns "kc" and "qm" and the total "fy" sum their own values.
    for (const QString &c : stocksummaries::movementColumns())
        if (c != u"kc")
            sums.append({QStringLiteral("F_") + c, {}, c});
    sums.append({QStringLiteral("kc"), {}});
    sums.append({QStringLiteral("qm"), {}});
    sums.append({QStringLiteral("fy"), {}});
    groupByMaterial(QLDBGrid1, sums);
    resize(1150, 560);
}

BoundStatement TFormCLggjshzb::statement(const Conditions &conditions) const
{
    // Passes the period, the selected material id and the hide-zero flag into one detail
    // statement.
    return stocksummaries::movementDetail(
        {periodOf(conditions), cbb1->selectedId(), chk1->isChecked()});
}

void TFormCLggjshzb::resultShown()
{
    // Kept when the rows are shown, so the printout names the material of this run.
    m_materialText = cbb1->currentText();
}

void TFormCLggjshzb::handResult(Report &report)
{
    report.setVariable(QStringLiteral("材料名称"), m_materialText);
    // The report reads the rows under this data set name, which is not the window caption.
    report.addDataSet(QStringLiteral("材料规格进出汇总表"), reportSourceOf(ListQuery()));
}

// The function-local static is built on first call and lives until the program ends. This matters
// because StockReportWindow keeps a reference to its row. Only the stock-count list row carries a
// second template, 2312.
const QList<StockReport> &stockReports()
{
    using K = StockReport::Kind;
    static const QList<StockReport> reports{
        {"TFormzchzb", "资产汇总明细表", K::AssetDetail, 2301, 0, "资产汇总明细表"},
        {"TFormzchzb1", "资产汇总表", K::AssetSummary, 2399, 0, "资产汇总表"},
        {"TFormZcpcsyb", "库存盘存损益表", K::CountList, 2311, 2312, "资产盘存损益表"},
        {"TFormKcpcsyhzb", "库存盘存损益汇总表", K::CountSummary, 231099821, 0,
         "库存盘存损益汇总表"},
        {"TFormGmclhzb", "购买材料汇总表", K::Purchases, 200312122, 0, "购买材料汇总表"},
        {"TFormcsclhzb", "出售材料汇总表", K::Sales, 2013112122, 0, "出售材料汇总表"},
    };
    return reports;
}

namespace
{

using Kind = StockReport::Kind;

// Asset reports take no period and look up one warehouse; stock-count reports take a whole month.
// Purchases and Sales break out to the shared setup after the switch, so every kind is still
// listed in the switch.
ReportWindow::Setup setupOf(Kind kind)
{
    using S = ReportWindow;
    switch (kind) {
    case Kind::AssetDetail:
    case Kind::AssetSummary:
        return {.period = S::Period::NoPeriod, .warehouses = S::Warehouses::Lookup};
    case Kind::CountList:
    case Kind::CountSummary:
        return {.period = S::Period::WholeMonth, .warehouses = S::Warehouses::LookupOnFirst};
    case Kind::Purchases:
    case Kind::Sales:
        break;
    }
    return {.period = S::Period::Today, .warehouses = S::Warehouses::List};
}

// Both stock-count kinds share one shaper; purchases and sales fall through to the trade shaper.
ReportWindow::RowShaper shaperOf(Kind kind)
{
    switch (kind) {
    case Kind::AssetDetail:
        return stocksummaries::shapeAssetDetail;
    case Kind::AssetSummary:
        return stocksummaries::shapeAssetSummary;
    case Kind::CountList:
    case Kind::CountSummary:
        return stocksummaries::shapeStockCountDifferences;
    case Kind::Purchases:
    case Kind::Sales:
        break;
    }
    return stocksummaries::shapeTradeSummary;
}

} // namespace

// The asset detail lists specifications with fields ending in "_sl", and the asset summary lists
// material names. The count list adds a date and document number that the count summary leaves
// out. Purchases and sales share the trade columns after the switch.
QList<ReportWindow::Column> StockReportWindow::columnsOf(StockReport::Kind kind)
{
    switch (kind) {
    case Kind::AssetDetail:
        return {{"clgg", "材料规格"},
                GridColumn{"zr_sl", "转租"}.holding(Figure::Quantity),
                GridColumn{"zc_sl", "租出"}.holding(Figure::Quantity),
                GridColumn{"zczc_sl", "暂存"}.holding(Figure::Quantity),
                GridColumn{"tb_sl", "调拨"}.holding(Figure::Quantity),
                GridColumn{"kc_sl", "库存"}.holding(Figure::Quantity),
                GridColumn{"zy_sl", "自有数"}.holding(Figure::Quantity)};
    case Kind::AssetSummary:
        return {{"clmc", "材料名称"},
                GridColumn{"zr", "转租"}.holding(Figure::Quantity),
                GridColumn{"zc", "租出"}.holding(Figure::Quantity),
                GridColumn{"zczc", "暂存"}.holding(Figure::Quantity),
                GridColumn{"tb", "调拨"}.holding(Figure::Quantity),
                GridColumn{"kc", "库存"}.holding(Figure::Quantity),
                GridColumn{"zy_sl", "自有数"}.holding(Figure::Quantity)};
    case Kind::CountList:
        return {{"rq", "日期"},       {"pcdbh", "单据"},
                {"clmc", "材料名称"}, {"clgg", "材料规格"},
                {"fldw", "单位"},     GridColumn{"js", "件数"}.holding(Figure::Quantity),
                {"jsdw", "单位"},     GridColumn{"hj", "小计"}.holding(Figure::Quantity)};
    case Kind::CountSummary:
        return {{"clmc", "材料名称"}, {"clgg", "材料规格"},
                {"fldw", "单位"},     GridColumn{"js", "件数"}.holding(Figure::Quantity),
                {"jsdw", "单位"},     GridColumn{"hj", "小计"}.holding(Figure::Quantity)};
    case Kind::Purchases:
    case Kind::Sales:
        break;
    }
    // Only money and weight get a footer sum, and only these trade columns keep a footer row;
    // every other kind sets its footer rows to 0 in the constructor.
    return {{"clmc", "材料名称"},
            {"jsdw", "单位"},
            GridColumn{"sl", "数量"}.holding(Figure::Quantity),
            GridColumn{"je", "金额", Footer::Sum}.holding(Figure::Money),
            GridColumn{"zl", "吨位", Footer::Sum}.holding(Figure::Weight)};
}

StockReportWindow::StockReportWindow(Tdata &data, const StockReport &report, QWidget *parent)
    : ReportWindow(data, {report.caption, "统计", "关闭"}, columnsOf(report.kind),
                   report.reportTemplate, setupOf(report.kind), shaperOf(report.kind), parent),
      m_report(report)
{
    // Grid tuning depends on the kind: the asset detail groups by material, and the count list
    // lets the operator group.
    switch (report.kind) {
    case Kind::AssetDetail:
        QLDBGrid1->SetFooterRowCount(0);
        // One group sum for each of the six quantity columns of the asset detail.
        groupByMaterial(QLDBGrid1, {{QStringLiteral("zr_sl"), {}},
                                    {QStringLiteral("zc_sl"), {}},
                                    {QStringLiteral("zczc_sl"), {}},
                                    {QStringLiteral("tb_sl"), {}},
                                    {QStringLiteral("kc_sl"), {}},
                                    {QStringLiteral("zy_sl"), {}}});
        break;
    case Kind::CountList:
        // The operator may group by "材料名称": each group sums its settlement units under
        // "材料规格".
        QLDBGrid1->SetFooterRowCount(0);
        QLDBGrid1->SetOptionsEx(QLDBGrid1->OptionsEx() | dgGroupByColumn);
        QLDBGrid1->SetGroupSums({{QStringLiteral("hj"), {}, QStringLiteral("clgg")}});
        break;
    case Kind::AssetSummary:
    case Kind::CountSummary:
        QLDBGrid1->SetFooterRowCount(0);
        break;
    case Kind::Purchases:
    case Kind::Sales:
        break;
    }
    // A zero second template means the window gets no second print button.
    if (report.secondTemplate)
        SecondPrintButton = addSecondStyle(report.secondTemplate);
    RunButton->setDefault(true);
    resize(900, 520);
}

BoundStatement StockReportWindow::statement(const Conditions &conditions) const
{
    switch (m_report.kind) {
    case Kind::AssetDetail:
        return stocksummaries::assetDetail(conditions.warehouse);
    case Kind::AssetSummary:
        return stocksummaries::assetSummary(conditions.warehouse);
    case Kind::CountList:
    case Kind::CountSummary:
        // Both stock-count kinds share one statement; the flag is true only for the dated list.
        return stocksummaries::stockCountDifferences(periodOf(conditions),
                                                     m_report.kind == Kind::CountList);
    case Kind::Purchases:
        // Purchases and sales use the same trade summary and differ only in the two table names
        // passed.
        return stocksummaries::tradeSummary({"gmrkd", "gmrkdmxz"}, periodOf(conditions));
    case Kind::Sales:
        break;
    }
    return stocksummaries::tradeSummary({"csdzz", "csdmxz"}, periodOf(conditions));
}

void StockReportWindow::handResult(Report &report)
{
    // The data set name comes from the report's row in stockReports().
    report.addDataSet(QString::fromUtf8(m_report.dataSetName), reportSourceOf(ListQuery()));
}
