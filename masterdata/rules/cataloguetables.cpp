#include "cataloguetables.h"

#include "editablequery.h"

namespace catalogues
{

const CatalogueTable &materialNames()
{
    static const CatalogueTable table{
        "clmc",
        "cl_bh",
        u"select * from clmc where sbht=1",
        {GridColumn::sized("cl_bh", u"编号", 50, true), GridColumn::sized("clmc", u"材料名称", 120),
         GridColumn::sized("fldw", u"收发单位", 80), GridColumn::sized("jsdw", u"结算单位", 80),
         GridColumn::sized("cljz", u"单位价值", 90), GridColumn::sized("rzj", u"日租金", 90)},
        {{"clmc", u"材料名称不能为空！"},
         {"jsdw", u"结算单位不能为空！"},
         {"fldw", u"发料单位不能为空！"}}};
    return table;
}

const CatalogueTable &materialSpecifications()
{
    // A specification without its name would vanish from the list on the next reading.
    static const CatalogueTable table{
        "clbz",
        "clgg_bh",
        u"select * from clbz where exists (select 1 from clmc where clmc.cl_bh=clbz.cl_bh "
        u"and sbht=1)",
        {GridColumn::sized("clgg_bh", u"编号", 50, true),
         GridColumn::sized("F_clmc", u"材料名称", 120), GridColumn::sized("clgg", u"材料规格", 140),
         GridColumn::sized("zl", u"件重量", 80), GridColumn::sized("cs", u"件数量", 80),
         GridColumn::sized("rj", u"单据录入热键", 100)},
        {{"clgg", u"材料规格不能为空！"},
         {"cs", u"参数不能为空！"},
         {"zl", u"重量不能为空！"},
         {"cl_bh", u"材料名称不能为空！"}}};
    return table;
}

const CatalogueTable &chargeCategories()
{
    static const CatalogueTable table{"zflb",
                                      "zflb_bh",
                                      u"select * from zflb",
                                      {GridColumn::sized("zflb_bh", u"编号", 50, true),
                                       GridColumn::sized("zflb", u"收费类别", 110)},
                                      {}};
    return table;
}

const CatalogueTable &chargeTypes()
{
    static const CatalogueTable table{"zflx",
                                      "bh",
                                      u"select * from zflx ",
                                      {GridColumn::sized("bh", u"编号", 50, true),
                                       GridColumn::sized("zflx", u"丢损收费类型", 110),
                                       GridColumn::sized("F_lbmc", u"丢损收费类别", 110),
                                       GridColumn::sized("sfzdjs", u"是否自动填写杂费", 150),
                                       GridColumn::sized("wz", u"收料显示位置", 90)},
                                      {}};
    return table;
}

const CatalogueTable &chargePrices()
{
    static const CatalogueTable table{
        "xlbz",
        "bh",
        u"select * from xlbz",
        {GridColumn::sized("bh", u"编号", 50, true), GridColumn::sized("F_clmc", u"材料名称", 120),
         GridColumn::sized("F_xlmc", u"丢损类型", 110), GridColumn::sized("xljg", u"丢损单价", 80),
         GridColumn::sized("F_dw", u"单位", 60),
         GridColumn::sized("F_lbmc", u"收费类别", 110, true)},
        {}};
    return table;
}

const CatalogueTable &units()
{
    static const CatalogueTable table{"dw",
                                      "bh",
                                      u"select * from dw where is_delete=0",
                                      {GridColumn::sized("dwmc", u"计量单位", 200)},
                                      {}};
    return table;
}

const CatalogueTable &paymentMethods()
{
    static const CatalogueTable table{
        "sffs", "bh", u"select * from sffs", {GridColumn::sized("sffs_mc", u"收费方式", 200)}, {}};
    return table;
}

const CatalogueTable &warehouses()
{
    static const CatalogueTable table{
        "ck",
        "ck_bh",
        u"select * from ck order by ck_bh,status",
        {GridColumn::sized("ckbh", u"编号", 110, true), GridColumn::sized("ckmc", u"仓库名称", 140),
         GridColumn::sized("cgy", u"联系人", 80), GridColumn::sized("ckdh", u"联系电话", 110),
         GridColumn::sized("ckdz", u"仓库地址", 200),
         GridColumn::sized("status", u"状态", 50, true)},
        {}};
    return table;
}

const CatalogueTable &freightRegions()
{
    static const CatalogueTable table{
        "nbyfbz",
        "dq_bh",
        u"select * from NBYFBZ",
        {GridColumn::sized("dq_bh", u"编号", 50, true), GridColumn::sized("qymc", u"区域名称", 150),
         GridColumn::sized("yf", u"运费（每吨价格）", 120), GridColumn::sized("bz", u"备注", 200)},
        {}};
    return table;
}

const CatalogueTable &vehicles()
{
    static const CatalogueTable table{
        "yscl",
        "cl_bh",
        u"select * from yscl",
        {GridColumn::sized("cl_bh", u"编号", 50, true), GridColumn::sized("cz", u"车主", 80),
         GridColumn::sized("cph", u"车牌号", 90), GridColumn::sized("cdw", u"车吨位", 70),
         GridColumn::sized("ylf", u"养路费", 80), GridColumn::sized("tcf", u"停车费", 80),
         GridColumn::sized("fwfxj", u"服务费、风险金", 110)},
        {{"cz", u"车主字段不能为空"},
         {"cph", u"车牌号字段不能为空"},
         {"cdw", u"车吨位字段不能为空"}}};
    return table;
}

const std::vector<QString> &chargeFillRules()
{
    static const std::vector<QString> rules{QStringLiteral("否"),
                                            QStringLiteral("件数（同收料件数）"),
                                            QStringLiteral("件数乘每件单位数量")};
    return rules;
}

void prepare(EditableQuery &list, const CatalogueTable &table, RemoteConnection &connection)
{
    list.setConnection(&connection);
    list.setSql(QString::fromUtf16(table.sql));
    list.setUpdateTable(QLatin1String(table.table), QLatin1String(table.key));
}

void openLabelled(EditableQuery &list, const CatalogueTable &table)
{
    list.open();
    for (const GridColumn &c : table.columns)
        if (Field *f = list.findField(c.field))
            f->setDisplayLabel(c.caption);
}

QString missingValueMessage(const DataSet &rows, const CatalogueTable &table)
{
    for (const RequiredValue &r : table.required) {
        const Field *f = rows.findField(QLatin1String(r.field));
        if (f && (f->isNull() || f->asString().trimmed().isEmpty()))
            return QString::fromUtf16(r.message);
    }
    return {};
}

void reopen(Query &list)
{
    if (!list.active())
        return;
    list.close();
    list.open();
}

} // namespace catalogues
