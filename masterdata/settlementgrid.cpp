#include "settlementgrid.h"

#include "dataset.h"
#include "grid.h"

namespace
{

struct StatementColumn {
    const char *field;
    FieldType type;
    int size;
    const char *caption; // none: not a column of the grid
    int width;           // pixels
};

const StatementColumn statementColumns[] = {
    {"sz", FieldType::Text, 30, nullptr, 0},    {"lb", FieldType::Text, 25, "费用类别", 90},
    {"clmc", FieldType::Text, 40, "名称", 200}, {"strsl", FieldType::Text, 40, "数量(日期)", 110},
    {"dj", FieldType::Decimal, 7, "单价", 80},  {"jh", FieldType::Money, 0, "金额", 110},
    {"hj", FieldType::Money, 0, nullptr, 0},
};

} // namespace

void setUpStatementGrid(TQLDBGrid &grid, DataSet &rows)
{
    if (!rows.active()) {
        for (const StatementColumn &c : statementColumns)
            rows.addDataField(QLatin1String(c.field), c.type, c.size);
        rows.open();
    }
    rows.fieldByName(QStringLiteral("sz"))->setDisplayLabel(QStringLiteral("收支"));
    rows.fieldByName(QStringLiteral("jh"))->setDisplayFormat(QStringLiteral("0.00"));
    rows.fieldByName(QStringLiteral("hj"))->setDisplayFormat(QStringLiteral("合计：#,##0.00"));
    grid.SetDataSet(&rows);
    for (const StatementColumn &c : statementColumns)
        if (c.caption)
            grid.Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width);
    TQLColumnFooter *total = grid.Columns()[grid.Columns().Count() - 1]->Footer();
    total->SetFieldName(QStringLiteral("hj"));
    total->SetValueType(fvtSum);
    grid.SetFooterRowCount(1);
    grid.SetReadOnly(true);
    grid.SetGroupSums({{QStringLiteral("jh"), QStringLiteral("小计：0.00")}});
    grid.GroupBy(QStringLiteral("sz"), true);
}
