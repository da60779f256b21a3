/*
 * Lists the purchase and loss-compensation lines of one contract over a whole month. Each line
 * gets a subtotal computed on the client, and a footer total is kept under a separate field. The
 * statement and the row shaping come from purchasesalelines, and the result goes to the report
 * under the window's caption.
 */
#include "purchasesalelines.h"

#include "datasetsource.h"
#include "field.h"
#include "grid.h"
#include "reportrows.h"
#include "tdata.h"

#include <QPushButton>

namespace
{

// The sum under the subtotals carries its own caption, which the cells must not show.
const QString FooterField = QStringLiteral("F_hjhj");
using reportrows::TotalLabel;

} // namespace

TFormXlclfqd::TFormXlclfqd(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"购买、丢赔材料清单", "统计", "关闭"},
                   {{"rq", "日期"},
                    {"djbh", "单据编号"},
                    {"clmc", "材料名称"},
                    GridColumn{"sl", "数量"}.holding(Figure::Quantity),
                    {"jsdw", "单位"},
                    GridColumn{"dj", "单价"}.holding(Figure::Price),
                    {"lx", "赔/付"},
                    {.field = "hj",
                     .caption = "小计",
                     .footer = Footer::Sum,
                     .sumField = FooterField,
                     .kind = Figure::Money,
                     .footerLabel = TotalLabel}},
                   88851, {.period = Period::WholeMonth, .contracts = Contracts::Any},
                   purchasesalelines::shape, parent)
{
    Query &list = ListQuery();
    list.addCalculatedField(QStringLiteral("hj"), FieldType::Money);
    // The footer sums this field through sumField rather than hj itself, so the two fields must
    // always hold the same value.
    list.addCalculatedField(FooterField, FieldType::Money);
    // Each record computes its subtotal once and writes it to both fields, so the footer total
    // equals the sum of the subtotals shown.
    list.events().calcFields.add([](DataSet &d) {
        const Money hj = Money::fromDecimal(
            reportrows::rowAmount(d.fieldByName(QStringLiteral("sl"))->asDecimal(),
                                  d.fieldByName(QStringLiteral("dj"))->asDecimal()));
        d.fieldByName(QStringLiteral("hj"))->setValue(QVariant::fromValue(hj));
        d.fieldByName(FooterField)->setValue(QVariant::fromValue(hj));
    });
    RunButton->setDefault(true);
    resize(1000, 520);
}

QString TFormXlclfqd::FooterText() const
{
    // Column 7 is hj (rq, djbh, clmc, sl, jsdw, dj, lx, hj); footer row 0 carries its total.
    return QLDBGrid1->GetFooterText(0, QLDBGrid1->Columns()[7]);
}

BoundStatement TFormXlclfqd::statement(const Conditions &conditions) const
{
    return purchasesalelines::statement(conditions.contract.id, conditions.start, conditions.end);
}

void TFormXlclfqd::handResult(Report &report)
{
    report.addDataSet(QStringLiteral("购买、丢赔材料清单"), reportSourceOf(ListQuery()));
}
