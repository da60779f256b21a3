/*
 * Builds the statement grid over a data set. When the rows are not open yet, their fields are made
 * from the column table and the rows are opened. Every field, made here or read back, then takes
 * its column's caption and format. The grid shows the rows grouped by `sz`, with a subtotal of
 * `jh` in each group and one footer row.
 */
#include "settlementgrid.h"

#include "dataset.h"
#include "grid.h"
#include "gridcolumnsetup.h"

namespace
{

// The total under the amounts sums `hj`, with "合计：" before it.
const QList<TableColumn> statementColumns = {
    {FieldType::Text, 30, {"sz"}},
    {FieldType::Text, 25, GridColumn::sized("lb", "费用类别", 90)},
    {FieldType::Text, 40, GridColumn::sized("clmc", "名称", 200)},
    {FieldType::Text, 40, GridColumn::sized("strsl", "数量(日期)", 110).holding(Figure::Quantity)},
    {FieldType::Decimal, 7, GridColumn::sized("dj", "单价", 80).holding(Figure::Price)},
    {FieldType::Money,
     0,
     {.field = "jh",
      .caption = "金额",
      .footer = GridColumn::Footer::Sum,
      .width = 110,
      .sumField = "hj",
      .kind = Figure::Money,
      .footerLabel = "合计："}},
    {FieldType::Money, 0, {.field = "hj", .kind = Figure::Money}},
};

} // namespace

void setUpStatementGrid(TQLDBGrid &grid, DataSet &rows)
{
    if (!rows.active()) {
        addTableFields(rows, statementColumns);
        rows.open();
    }
    // Rows read back from a stored statement have their fields, not the window's formats.
    for (const TableColumn &c : statementColumns)
        c.column.describe(*rows.fieldByName(c.column.field));
    // The `sz` column gives only its field, so `describe` leaves it without a caption; the label
    // is set here, after the loop.
    rows.fieldByName(QStringLiteral("sz"))->setDisplayLabel(QStringLiteral("收支"));
    grid.SetDataSet(&rows);
    addTableColumns(grid, statementColumns);
    grid.SetFooterRowCount(1);
    grid.SetReadOnly(true);
    grid.SetGroupSums({{QStringLiteral("jh"), QStringLiteral("小计：")}});
    // Grouping comes last, once the data set, the columns, the footer row and the group sums are
    // in place.
    grid.GroupBy(QStringLiteral("sz"), true);
}
