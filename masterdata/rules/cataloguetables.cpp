/*
 * Each catalogue the forms edit is described by a function-local static CatalogueTable, built on
 * first call and shared afterwards. It holds the table, its key column, the reading SQL, the grid
 * columns with captions and widths, and the required values with their refusal messages. A list is
 * set up with prepare before it opens, and openLabelled then opens it and copies the captions onto
 * its fields. missingValueMessage checks the current record against the required values before a
 * save, and reopen refreshes a list that is open.
 */
#include "cataloguetables.h"

#include "editablequery.h"

namespace catalogues
{

const CatalogueTable &materialNames()
{
    // The required values are checked in the order listed, so an empty name is reported before an
    // empty settlement or issuing unit.
    static const CatalogueTable table{"clmc",
                                      "cl_bh",
                                      u"select * from clmc where sbht=1",
                                      {{"cl_bh", u"编号", 50, true},
                                       {"clmc", u"材料名称", 120},
                                       {"fldw", u"收发单位", 80},
                                       {"jsdw", u"结算单位", 80},
                                       {"cljz", u"单位价值", 90},
                                       {"rzj", u"日租金", 90}},
                                      {{"clmc", u"材料名称不能为空！"},
                                       {"jsdw", u"结算单位不能为空！"},
                                       {"fldw", u"发料单位不能为空！"}}};
    return table;
}

// The last required value, cl_bh, is not a grid column; missingValueMessage skips any field the
// open query lacks, so it is checked only when the query returns that field.
const CatalogueTable &materialSpecifications()
{
    // A specification without its name would vanish from the list on the next reading.
    static const CatalogueTable table{
        "clbz",
        "clgg_bh",
        u"select * from clbz where exists (select 1 from clmc where clmc.cl_bh=clbz.cl_bh "
        u"and sbht=1)",
        {{"clgg_bh", u"编号", 50, true},
         {"F_clmc", u"材料名称", 120},
         {"clgg", u"材料规格", 140},
         {"zl", u"件重量", 80},
         {"cs", u"件数量", 80},
         {"rj", u"单据录入热键", 100}},
        {{"clgg", u"材料规格不能为空！"},
         {"cs", u"参数不能为空！"},
         {"zl", u"重量不能为空！"},
         {"cl_bh", u"材料名称不能为空！"}}};
    return table;
}

const CatalogueTable &chargeCategories()
{
    // With an empty required list, missingValueMessage always answers empty for this catalogue, so
    // no value is refused before a save.
    static const CatalogueTable table{"zflb",
                                      "zflb_bh",
                                      u"select * from zflb",
                                      {{"zflb_bh", u"编号", 50, true}, {"zflb", u"收费类别", 110}},
                                      {}};
    return table;
}

const CatalogueTable &chargeTypes()
{
    static const CatalogueTable table{"zflx",
                                      "bh",
                                      u"select * from zflx ",
                                      {{"bh", u"编号", 50, true},
                                       {"zflx", u"丢损收费类型", 110},
                                       {"F_lbmc", u"丢损收费类别", 110},
                                       {"sfzdjs", u"是否自动填写杂费", 150},
                                       {"wz", u"收料显示位置", 90}},
                                      {}};
    return table;
}

const CatalogueTable &chargePrices()
{
    static const CatalogueTable table{"xlbz",
                                      "bh",
                                      u"select * from xlbz",
                                      {{"bh", u"编号", 50, true},
                                       {"F_clmc", u"材料名称", 120},
                                       {"F_xlmc", u"丢损类型", 110},
                                       {"xljg", u"丢损单价", 80},
                                       {"F_dw", u"单位", 60},
                                       {"F_lbmc", u"收费类别", 110, true}},
                                      {}};
    return table;
}

const CatalogueTable &units()
{
    // The key bh is not among the columns, so openLabelled captions only dwmc.
    static const CatalogueTable table{
        "dw", "bh", u"select * from dw where is_delete=0", {{"dwmc", u"计量单位", 200}}, {}};
    return table;
}

const CatalogueTable &paymentMethods()
{
    static const CatalogueTable table{
        "sffs", "bh", u"select * from sffs", {{"sffs_mc", u"收费方式", 200}}, {}};
    return table;
}

const CatalogueTable &warehouses()
{
    // The update key is ck_bh while the grid's first column is ckbh; rows come ordered by key,
    // then status.
    static const CatalogueTable table{"ck",
                                      "ck_bh",
                                      u"select * from ck order by ck_bh,status",
                                      {{"ckbh", u"编号", 110, true},
                                       {"ckmc", u"仓库名称", 140},
                                       {"cgy", u"联系人", 80},
                                       {"ckdh", u"联系电话", 110},
                                       {"ckdz", u"仓库地址", 200},
                                       {"status", u"状态", 50, true}},
                                      {}};
    return table;
}

const CatalogueTable &freightRegions()
{
    static const CatalogueTable table{"nbyfbz",
                                      "dq_bh",
                                      u"select * from NBYFBZ",
                                      {{"dq_bh", u"编号", 50, true},
                                       {"qymc", u"区域名称", 150},
                                       {"yf", u"运费（每吨价格）", 120},
                                       {"bz", u"备注", 200}},
                                      {}};
    return table;
}

const CatalogueTable &vehicles()
{
    static const CatalogueTable table{"yscl",
                                      "cl_bh",
                                      u"select * from yscl",
                                      {{"cl_bh", u"编号", 50, true},
                                       {"cz", u"车主", 80},
                                       {"cph", u"车牌号", 90},
                                       {"cdw", u"车吨位", 70},
                                       {"ylf", u"养路费", 80},
                                       {"tcf", u"停车费", 80},
                                       {"fwfxj", u"服务费、风险金", 110}},
                                      {{"cz", u"车主字段不能为空"},
                                       {"cph", u"车牌号字段不能为空"},
                                       {"cdw", u"车吨位字段不能为空"}}};
    return table;
}

const std::vector<QString> &chargeFillRules()
{
    // One static vector, so every caller gets the same three texts in this order.
    static const std::vector<QString> rules{QStringLiteral("否"),
                                            QStringLiteral("件数（同收料件数）"),
                                            QStringLiteral("件数乘每件单位数量")};
    return rules;
}

void prepare(EditableQuery &list, const CatalogueTable &table, RemoteConnection &connection)
{
    list.setConnection(&connection);
    // The SQL and captions are read as UTF-16 and may carry Chinese text, while the table and key
    // names go through QLatin1String and must stay Latin-1.
    list.setSql(QString::fromUtf16(table.sql));
    list.setUpdateTable(QLatin1String(table.table), QLatin1String(table.key));
}

void openLabelled(EditableQuery &list, const CatalogueTable &table)
{
    // Captions are set after open; a column whose field the query does not have is skipped.
    list.open();
    for (const CatalogueColumn &c : table.columns)
        if (Field *f = list.findField(QLatin1String(c.field)))
            f->setDisplayLabel(QString::fromUtf16(c.caption));
}

QString missingValueMessage(const DataSet &rows, const CatalogueTable &table)
{
    // Null, empty and whitespace-only text all count as missing. Example: clmc "  " answers
    // 材料名称不能为空！ even when jsdw is also empty.
    for (const RequiredValue &r : table.required) {
        const Field *f = rows.findField(QLatin1String(r.field));
        if (f && (f->isNull() || f->asString().trimmed().isEmpty()))
            return QString::fromUtf16(r.message);
    }
    return {};
}

void reopen(Query &list)
{
    // A closed list stays closed, so a refresh never opens a list the form has not opened.
    if (!list.active())
        return;
    list.close();
    list.open();
}

} // namespace catalogues
