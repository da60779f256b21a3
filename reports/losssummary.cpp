/*
 * Lists the pieces lost or damaged under one contract over a whole month, by material, category
 * and charge type. Each row's subtotal is computed on the client from quantity and unit price. The
 * statement comes from losssummary::statement, losssummary::shape shapes the rows, and the query
 * goes to the report under the window's caption.
 */
#include "losssummary.h"

#include "datasetsource.h"
#include "grid.h"
#include "report.h"
#include "reportrows.h"

#include <QPushButton>

TFormCltshzb1::TFormCltshzb1(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"材料丢损汇总表", "统计", "关闭"},
                   {{"clmc", "材料"},
                    {"zflb", "类别"},
                    {"zflx", "丢损"},
                    GridColumn{"sl", "数量"}.holding(Figure::Quantity),
                    GridColumn{"xljg", "单价"}.holding(Figure::Price),
                    GridColumn{"hj", "小计", Footer::Sum}
                        .holding(Figure::Money)
                        .labelled(reportrows::TotalLabel)},
                   1188851, {.period = Period::WholeMonth, .contracts = Contracts::Any},
                   losssummary::shape, parent)
{
    Query &list = ListQuery();
    list.addCalculatedField(QStringLiteral("hj"), FieldType::Money);
    // Runs for each record: hj is derived from sl and xljg through reportrows::rowAmount and is
    // never read from the database.
    list.events().calcFields.add([](DataSet &d) {
        d.fieldByName(QStringLiteral("hj"))
            ->setValue(QVariant::fromValue(Money::fromDecimal(
                reportrows::rowAmount(d.fieldByName(QStringLiteral("sl"))->asDecimal(),
                                      d.fieldByName(QStringLiteral("xljg"))->asDecimal()))));
    });
    RunButton->setDefault(true);
    resize(900, 520);
}

QString TFormCltshzb1::FooterText() const
{
    // Column 5 is hj (clmc, zflb, zflx, sl, xljg, hj), the only summed column; footer row 0 holds
    // its total.
    return QLDBGrid1->GetFooterText(0, QLDBGrid1->Columns()[5]);
}

BoundStatement TFormCltshzb1::statement(const Conditions &conditions) const
{
    // The sublease form of the statement is chosen when the contract type is "转租".
    return losssummary::statement(conditions.contract.id,
                                  conditions.contract.htlx == QStringLiteral("转租"),
                                  conditions.start, conditions.end);
}

void TFormCltshzb1::handResult(Report &report)
{
    report.addDataSet(QStringLiteral("材料丢损汇总表"), reportSourceOf(ListQuery()));
}
