#include "purchasesalelines.h"

#include "datasetsource.h"
#include "field.h"
#include "grid.h"
#include "remoteconnection.h"
#include "reportrows.h"
#include "tdata.h"

#include <QPushButton>

namespace
{

// The sum under the subtotals carries its own caption, which the cells must not show.
const QString FooterField = QStringLiteral("F_hjhj");
using reportrows::FooterFormat;

} // namespace

namespace purchasesalelines
{

BoundStatement statement(int htBh, QDate start, QDate end)
{
    // Pieces are summed per factor: the products are taken exactly when the rows are shaped.
    static const QString sql = QStringLiteral(
        "select gm.rq,gm.djbh,clmc.clmc,gm.lx,clmc.jsdw,sum(gm.sl) as sl,gm.dj,clbz.cs from ("
        "select m.clgg_bh,(0-m.sl) as sl,m.dj,z.rq,z.djbh,z.lx from gmrkdmxz m,"
        "(select dj_bh,rq,rkdbh as djbh,'买进' as lx from gmrkd where ht_bh=:aFhtbh and "
        "(rq between :akssj and :ajssj)) z "
        "where z.dj_bh=m.dj_bh "
        "union all "
        "select m.clgg_bh,m.sl,m.dj,z.rq,z.djbh,z.lx from csdmxz m,"
        "(select dj_bh,rq,csdbh as djbh,'卖出' as lx from csdzz where ht_bh=:bFhtbh and "
        "(rq between :bkssj and :bjssj)) z "
        "where z.dj_bh=m.dj_bh "
        "union all "
        "select m.clgg_bh,m.js as sl,m.tpjg as dj,z.rq,z.djbh,z.lx from tpdmxz m,"
        "(select dj_bh,rq,tpbh as djbh,'丢赔' as lx from tpdzz where ht_bh=:cFhtbh and "
        "(rq between :ckssj and :cjssj)) z where z.dj_bh=m.dj_bh"
        ") gm,clbz,clmc "
        "where clbz.clgg_bh=gm.clgg_bh and clbz.cl_bh=clmc.cl_bh "
        "group by gm.rq,gm.djbh,clmc.clmc,gm.lx,clmc.jsdw,gm.dj,clbz.cs "
        "order by gm.rq,gm.djbh,clmc.clmc,gm.lx,clmc.jsdw,gm.dj,clbz.cs");
    return {sql, reportrows::contractPeriodParams({"a", "b", "c"}, QStringLiteral("Fhtbh"), htBh,
                                                  start, end)};
}

void shape(ResultSet &rows)
{
    reportrows::sumByFactor(rows, QStringLiteral("sl"), QStringLiteral("cs"));
    reportrows::cutTexts(rows, {{"djbh", 20}, {"clmc", 30}, {"lx", 4}, {"jsdw", 30}});
}

} // namespace purchasesalelines

TFormXlclfqd::TFormXlclfqd(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"购买、丢赔材料清单", "统计", "关闭"},
                   {{"rq", "日期"},
                    {"djbh", "单据编号"},
                    {"clmc", "材料名称"},
                    {"sl", "数量", Footer::None, nullptr, "0.####"},
                    {"jsdw", "单位"},
                    {"dj", "单价", Footer::None, nullptr, "0.####"},
                    {"lx", "赔/付"},
                    {"hj", "小计", Footer::Sum, nullptr, "0.00##"}},
                   88851, {Period::WholeMonth, Contracts::Any}, purchasesalelines::shape, parent)
{
    Query &list = ListQuery();
    list.addCalculatedField(QStringLiteral("hj"), FieldType::Money);
    list.addCalculatedField(FooterField, FieldType::Money)->setDisplayFormat(FooterFormat);
    list.events().calcFields.add([](DataSet &d) {
        const Money hj = Money::fromDecimal(
            reportrows::rowAmount(d.fieldByName(QStringLiteral("sl"))->asDecimal(),
                                  d.fieldByName(QStringLiteral("dj"))->asDecimal()));
        d.fieldByName(QStringLiteral("hj"))->setValue(QVariant::fromValue(hj));
        d.fieldByName(FooterField)->setValue(QVariant::fromValue(hj));
    });
    QLDBGrid1->Columns()[7]->Footer()->SetFieldName(FooterField);
    RunButton->setDefault(true);
    resize(1000, 520);
}

QString TFormXlclfqd::FooterText() const
{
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
