/*
 * Builds the company database's table definitions from small column constructors grouped by area,
 * attaches the unique number keys, and keeps the finished list for the program's life. Every table
 * goes through table(), which takes an identity column as the primary key when none is given.
 * allCompanyTables() joins the groups and hands the whole list to withNumberKeys(), which adds a
 * filtered unique key to each numbered document table. companyTables() builds that list once in a
 * function-local static, and findTable, findColumn, identityColumn and figureOf all search it, so
 * the pointers they return stay valid as long as the program runs.
 */
#include "tabledefs.h"

#include <QHash>

// The tables of a company database. Types: ids and codes int; money
// Decimal(19,4); quantities (18,4); factors, prices and rates (18,7); text
// lengths as the windows and reports give them. A table whose key is not
// listed is keyed by its identity column.

namespace
{

// The common base of every constructor below. The name is read as Latin-1, so column names here
// are ASCII; a null defaultSql leaves defaultSql empty, while a given one is read as UTF-8, which
// lets a default such as "'正常'" carry Chinese text.
ColumnDef column(const char *name, ColumnKind kind, const char *defaultSql = nullptr)
{
    ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.kind = kind;
    c.defaultSql = QString::fromUtf8(defaultSql);
    return c;
}

// An integer identity column that is never null; table() uses it as the key of a table given no
// primary key.
ColumnDef id(const char *name)
{
    ColumnDef c = column(name, ColumnKind::Integer);
    c.identity = true;
    c.notNull = true;
    return c;
}

ColumnDef integer(const char *name, const char *defaultSql = nullptr)
{
    return column(name, ColumnKind::Integer, defaultSql);
}

// An integer column whose default is "0" unless another is passed; sffs passes "1" for its
// is_delete.
ColumnDef flag(const char *name, const char *defaultSql = "0")
{
    return column(name, ColumnKind::Integer, defaultSql);
}

// A length of 0 is passed when none is given, as for OperContent, bz or the central init table's
// columns.
ColumnDef text(const char *name, int length = 0, const char *defaultSql = nullptr)
{
    ColumnDef c = column(name, ColumnKind::Text, defaultSql);
    c.length = length;
    return c;
}

// Only decimal columns carry a precision, a scale and a figure of their own; date and dateTime
// below set the figure without them, and every other constructor leaves it at its default.
ColumnDef decimal(const char *name, int precision, int scale, Figure figure,
                  const char *defaultSql = nullptr)
{
    ColumnDef c = column(name, ColumnKind::Decimal, defaultSql);
    c.precision = precision;
    c.scale = scale;
    c.figure = figure;
    return c;
}

// Money is (19,4) with Figure::Money; columns with fewer places, such as htkzb's gczj at (18,2),
// call decimal() directly.
ColumnDef money(const char *name)
{
    return decimal(name, 19, 4, Figure::Money);
}
ColumnDef quantity(const char *name)
{
    return decimal(name, 18, 4, Figure::Quantity);
}
// Same precision and scale as quantity(); only the figure differs, so weights are shown by their
// own rule.
ColumnDef weight(const char *name)
{
    return decimal(name, 18, 4, Figure::Weight);
}
// (18,7) with Figure::Price; a default can be passed, as zfbz's mdsl does with "0".
ColumnDef price(const char *name, const char *defaultSql = nullptr)
{
    return decimal(name, 18, 7, Figure::Price, defaultSql);
}
// Both date() and dateTime() carry Figure::Date, so the figure alone does not tell a day from a
// moment; the kind does.
ColumnDef date(const char *name)
{
    ColumnDef c = column(name, ColumnKind::Date);
    c.figure = Figure::Date;
    return c;
}
ColumnDef dateTime(const char *name)
{
    ColumnDef c = column(name, ColumnKind::DateTime);
    c.figure = Figure::Date;
    return c;
}

// Takes the built column by value and adds only notNull, so whatever default the inner constructor
// gave stays: required(flag("zjs")) is a not-null integer with default "0".
ColumnDef required(ColumnDef c)
{
    c.notNull = true;
    return c;
}

// The third argument is the primary key and the fourth the indexes; each index entry is one
// string, and an entry with commas such as "clgg_bh,dj_bh,sl" lists several columns in order.
TableDef table(const char *name, QList<ColumnDef> columns, QStringList primaryKey = {},
               QStringList indexes = {}, QList<ForeignKeyDef> foreignKeys = {})
{
    // With no key given, the loop keeps overwriting, so the last identity column wins. A table
    // with no identity column and no key, such as oper_log, user_grant or clzsglFlb, ends up with
    // no primary key at all.
    if (primaryKey.isEmpty()) {
        for (const ColumnDef &c : columns)
            if (c.identity)
                primaryKey = {c.name};
    }
    return {QString::fromLatin1(name), std::move(columns),     std::move(primaryKey),
            std::move(indexes),        std::move(foreignKeys), {}};
}

// A foreign key under the given name from the table's clgg_bh to clbz's clgg_bh, in the same order
// as clbz's own FK_clbz_cl_bh entry: name, column, referenced table, referenced column.
ForeignKeyDef toSpecification(const char *name)
{
    return {QString::fromLatin1(name), QStringLiteral("clgg_bh"), QStringLiteral("clbz"),
            QStringLiteral("clgg_bh")};
}

// byBill and byContract are used mostly as one-entry index lists; htzl passes byContract as its
// primary key, and nbys, ptdmxz and tpdmxz index by byBill.
const QStringList byBill{QStringLiteral("dj_bh")};
const QStringList byContract{QStringLiteral("ht_bh")};

QList<TableDef> applicationCoreTables()
{
    // gs_tz is keyed by gsbh even though it has an identity ID, because an explicit key overrides
    // the identity. oper_log and user_grant have neither, so they have no primary key; user_grant
    // is indexed by user_no.
    return {
        table("gs_tz", {integer("gsbh"),      id("ID"),
                        text("gsmc", 100),    text("gsdz", 100),
                        text("gsdh", 50),     text("gscz", 50),
                        text("gsfrdb", 30),   integer("jsfs"),
                        price("tzzf"),        price("yjbfb"),
                        price("znj"),         integer("znjkssj"),
                        integer("zdtzfs"),    price("ywtcfbfb"),
                        integer("ywtcfjsfs"), integer("jszq"),
                        money("clyf"),        money("scf"),
                        money("xcf"),         decimal("df", 18, 3, Figure::Price),
                        quantity("yszddw"),   integer("kscl"),
                        integer("tzqsrq"),    integer("is_csh", "1"),
                        dateTime("ks_sj"),    integer("djgx", "0"),
                        integer("htgx", "0"), text("pass", 255)},
              {QStringLiteral("gsbh")}),
        table("oper_log",
              {integer("dj_bh"), text("dj_type", 50), text("oper_name", 50), dateTime("oper_time"),
               text("command_type", 10), text("OperContent"), text("djbh", 20)}),
        table("password", {id("bh"), text("name", 20), text("pass", 255), integer("ck_bh", "-1"),
                           text("rsbh", 15, "''"), text("rsxm", 50, "''")}),
        table("user_grant", {integer("user_no"), integer("x"), integer("y")}, {},
              {QStringLiteral("user_no")}),
    };
}

QList<TableDef> catalogueTableDefs()
{
    // Every catalogue table is keyed by its identity column. clbz is both indexed on cl_bh and
    // tied by a foreign key to clmc's cl_bh; xlbz is indexed on cl_bh while fdxlbz, with the same
    // columns, gets no index.
    return {
        table("ck", {id("ck_bh"), text("ckbh", 20), text("ckmc", 50), text("cgy", 30),
                     text("ckdh", 50), text("ckdz", 100), text("status", 4, "'正常'")}),
        table("clbz",
              {id("clgg_bh"), integer("cl_bh"), text("clgg", 30), price("zl"), price("cs"),
               text("rj", 20), flag("is_delete")},
              {}, {QStringLiteral("cl_bh")},
              {{QStringLiteral("FK_clbz_cl_bh"), QStringLiteral("cl_bh"), QStringLiteral("clmc"),
                QStringLiteral("cl_bh")}}),
        table("clmc", {id("cl_bh"), text("clmc", 30), text("fldw", 30), text("jsdw", 30),
                       price("cljz"), price("rzj"), integer("sbht", "1"), flag("is_delete")}),
        table("dw", {id("bh"), text("dwmc", 30), flag("is_delete")}),
        table("khda", {id("kh_bh"),       text("khdm", 20),    text("khqc", 100), text("khjc", 50),
                       integer("khlx"),   text("dwxz", 20),    integer("xydj"),   text("frdb", 30),
                       text("dwcz", 30),  text("dwdh1", 30),   text("dwdh2", 30), text("dwdz", 150),
                       text("yb", 10),    text("zzzs", 50),    text("khyh", 100), text("zh", 50),
                       integer("dj"),     text("lxr", 30),     text("lxrzw", 30), text("lxrsj", 30),
                       text("email", 50), text("lxrlxdh", 30), text("jyfw", 255)}),
        table("nbyfbz", {id("dq_bh"), text("qymc", 50), price("yf"), text("bz", 100)}),
        table("rsda", {id("rs_bh"),     text("rydm", 15),  text("xm", 50),    integer("xb"),
                       date("csrq"),    text("jg", 50),    text("sfzhm", 20), text("bm", 50),
                       text("zw", 50),  text("byxx", 100), text("tc", 100),   text("sxzy", 50),
                       text("xl", 20),  text("yddh", 30),  text("ch", 50),    text("lxdh", 30),
                       text("zz", 100), text("jtzz", 100), text("yb", 10),    text("bz")}),
        // New payment methods may be deleted; the base row (method 1) may not.
        table("sffs", {id("bh"), text("sffs_mc", 50), flag("is_delete", "1")}),
        table("xlbz",
              {id("bh"), integer("cl_bh"), integer("lx_bh"), money("xljg"), integer("dw_bh"),
               text("dw", 50)},
              {}, {QStringLiteral("cl_bh")}),
        table("fdxlbz", {id("bh"), integer("cl_bh"), integer("lx_bh"), money("xljg"),
                         integer("dw_bh"), text("dw", 50)}),
        table("yscl", {id("cl_bh"), text("cz", 50), text("cph", 50), quantity("cdw"), money("ylf"),
                       money("tcf"), price("fwfxj")}),
        table("zflb", {id("zflb_bh"), text("zflb", 50)}),
        table("zflx", {id("bh"), text("zflx", 50), integer("zflb_bh"), text("sfzdjs", 20),
                       integer("wz"), flag("is_delete")}),
    };
}

QList<TableDef> contractTableDefs()
{
    // htkzb is keyed by its identity ht_bh and indexed by customer. htzl passes byContract as its
    // primary key, so each contract has at most one htzl row. The other tables are indexed by
    // contract or bill, and those without an identity column (ptdmxz, tpdmxz, clzsglFlb, zjzqd)
    // get no primary key.
    return {
        table("htkzb",
              {id("ht_bh"),
               text("htbh", 15),
               integer("khdabh"),
               integer("db_bh", "0"),
               text("gcmc", 140),
               text("gcdz", 150),
               text("yb", 6),
               text("lxr", 30),
               text("lxdh", 30),
               text("lxsj", 30),
               text("fax", 20),
               text("sfzhm", 20),
               decimal("gczj", 18, 2, Figure::Money),
               integer("htlx"),
               integer("sbht", "1"),
               integer("jsfs"),
               integer("jszq"),
               price("tzzf"),
               integer("znjqsrq"),
               integer("zdtdfs"),
               text("ywfzr", 20),
               price("ywtcf"),
               integer("tcfjsfs"),
               text("fwmm", 12),
               text("email", 30),
               decimal("df", 18, 3, Figure::Price),
               integer("dq_bh", "0"),
               integer("sl_clxt", "0"),
               integer("zlztts", "0"),
               integer("zt", "0"),
               flag("is_delete"),
               required(flag("zjs")),
               date("js_rq"),
               text("jsr", 50),
               money("jsfy"),
               money("yjfy"),
               flag("js_zccljz"),
               flag("js_zljz"),
               flag("js_cyj"),
               flag("js_zczf")},
              {}, {QStringLiteral("khdabh")}),
        table("htzl",
              {required(integer("ht_bh")), date("qdsj"), date("czsj"), date("jssj"),
               text("qddd", 60), money("scf"), money("xcf"), money("clyf"), quantity("yszddw"),
               price("yjbfb"), price("znjbfb"), integer("czfhts"), integer("chuzfhts"),
               integer("dbfhts"), integer("bz", "0")},
              byContract),
        table("zfbz",
              {id("bh"), integer("ht_bh"), integer("cl_bh"), price("zjjg"), quantity("yzlsl"),
               price("jz"), price("mdsl", "0"), integer("js_dw", "1")},
              {}, byContract),
        table("fdzfbz",
              {id("bh"), required(quantity("yzlsl")), price("zjjg"), price("jz"), integer("cl_bh"),
               integer("ht_bh"), integer("js_dw"), required(price("mdsl", "0")),
               required(date("ksrq")), required(date("jsrq"))},
              {}, byContract),
        table("zxpcbz", {id("bh"), integer("ht_bh"), integer("xl_bh"), money("xljg")}, {},
              byContract),
        table("fdzxpcbz", {id("bh"), integer("ht_bh"), integer("xl_bh"), money("xljg")}, {},
              byContract),
        table("ptdzz",
              {id("dj_bh"), integer("ht_bh"), date("rq"), text("kpr", 50), date("kssj"),
               date("jssj"), price("ptsfbl")},
              {}, byContract),
        table("ptdmxz", {integer("dj_bh"), integer("cl_bh"), money("ptfy")}, {}, byBill),
        table("tpdzz",
              {id("dj_bh"), text("tpbh", 20), integer("ht_bh"), date("rq"), text("kpr", 50),
               text("jsr", 50), integer("ck_bh"), text("bz", 100), integer("sld_dj_bh")},
              {}, byContract),
        table("tpdmxz", {integer("dj_bh"), integer("clgg_bh"), integer("js"), price("tpjg")}, {},
              byBill),
        table("clzsgl",
              {id("dj_bh"), text("zsdbh", 20), date("rq"), text("kpr", 50), integer("ck_bh"),
               integer("ht_bh"), integer("sld_dj_bh", "0"), integer("zcthd_dj_bh", "0")},
              {}, byContract),
        table("clzsglFlb",
              {integer("f_dj_bh"), integer("dj_bh"), text("fymc", 50), quantity("sl"), price("dj"),
               money("fy")},
              {}, byBill),
        table("clzsglmxz",
              {id("bh"), integer("Fdj_bh"), integer("dj_bh"), quantity("sl"), price("dj"),
               integer("lx"), integer("clgg_bh")},
              {}, byBill),
        table("zjzqd",
              {integer("ht_bh"), integer("sn_no"), text("sz", 30), text("lb", 25), text("clmc", 40),
               text("strsl", 40), price("dj"), money("jh"), money("hj")},
              {}, byContract),
    };
}

// Columns shared by the headers of the customer bills that carry freight.
QList<ColumnDef> freightColumns()
{
    // These six columns are appended after a header's own, so every table built with withFreight
    // ends with yf, scf, xcf, cld, zxd and Cph in this order.
    return {money("yf"),    money("scf"),   money("xcf"),
            integer("cld"), integer("zxd"), text("Cph", 40)};
}

// The list is taken by value and the freight columns are added to that copy, leaving the caller's
// list untouched.
QList<ColumnDef> withFreight(QList<ColumnDef> columns)
{
    columns += freightColumns();
    return columns;
}

// The period reports (the vehicle summary over every bill kind) read the headers of a period
// before their lines.
const QStringList byContractAndDate = byContract + QStringList{QStringLiteral("rq")};

QList<TableDef> billHeaderTables()
{
    // Each header is keyed by its identity dj_bh and indexed by byContractAndDate, whose two
    // entries are ht_bh and rq. Of the freight-carrying headers, fldzz, sldzz, zcthdzz, zrdzz and
    // zrghdzz have a dj_lx column, which withNumberKeys reads when it builds their unique key.
    // dbdzz and pcdzz carry no freight columns; pcdzz gets no indexes.
    return {
        table("fldzz",
              withFreight({id("dj_bh"), text("fldzbh", 15), date("rq"), date("clrq"),
                           text("kpr", 50), text("fhr", 50), integer("ck_bh"), integer("ht_bh"),
                           text("bz", 80), text("jsr", 8), integer("dj_lx", "0")}),
              {}, byContractAndDate),
        table("sldzz",
              withFreight({id("dj_bh"), text("sldbh", 15), date("rq"), text("kpr", 50),
                           text("slr", 50), text("hljsr", 16), integer("ck_bh"), integer("ht_bh"),
                           text("bz", 80), integer("dj_lx", "0")}),
              {}, byContractAndDate),
        table("zcdzz",
              withFreight({id("dj_bh"), text("zcdbh", 15), date("rq"), text("kpr", 50),
                           text("slr", 50), text("hljsr", 50), integer("ck_bh"), integer("ht_bh"),
                           text("bz", 80)}),
              {}, byContractAndDate),
        table("zcthdzz",
              withFreight({id("dj_bh"), text("zcthdbh", 15), date("rq"), integer("ht_bh"),
                           text("fly", 50), integer("ck_bh"), text("bz", 80), text("kpr", 50),
                           text("jsr", 50), integer("dj_lx", "0")}),
              {}, byContractAndDate),
        table("zrdzz",
              withFreight({id("dj_bh"), text("zrdbh", 15), date("rq"), integer("ht_bh"),
                           text("slr", 50), integer("ck_bh"), text("bz", 80), text("kpr", 50),
                           text("ywy", 50), integer("dj_lx", "0")}),
              {}, byContractAndDate),
        table("zrghdzz",
              withFreight({id("dj_bh"), text("zrghdbh", 15), date("rq"), integer("ht_bh"),
                           text("fly", 50), text("jsr", 50), integer("ck_bh"), text("bz", 80),
                           text("kpr", 50), integer("dj_lx", "0")}),
              {}, byContractAndDate),
        table("gmrkd",
              withFreight({id("dj_bh"), text("rkdbh", 15), date("rq"), integer("kh_bh"),
                           integer("ht_bh", "0"), flag("is_jsdyzf"), text("sly", 50),
                           integer("ck_bh"), text("pzh", 50), integer("dq_bh", "0"), text("bz", 80),
                           text("kpr", 50), text("ywy", 50)}),
              {}, byContractAndDate),
        table("csdzz",
              withFreight({id("dj_bh"), text("csdbh", 15), date("rq"), integer("kh_bh"),
                           integer("ht_bh", "0"), flag("is_jsdyzf"), text("fly", 50),
                           integer("ck_bh"), text("pzh", 50), integer("dq_bh", "0"), text("bz", 80),
                           text("kpr", 50), text("ywy", 50)}),
              {}, byContractAndDate),
        // An in bill (db_lx 2) written by the save of an out bill keeps that
        // out bill's id in dcd_dj_bh, so the two are changed and deleted together.
        table("dbdzz",
              {id("dj_bh"), text("dbdbh", 15), date("rq"), integer("db_lx"), integer("ck_bh"),
               integer("ckck_bh", "-1"), text("fhr", 50), integer("dq_bh"), text("cph", 40),
               integer("zxd"), text("bz", 80), text("kpr", 50), integer("dcd_dj_bh", "0")},
              {}, {QStringLiteral("dcd_dj_bh"), QStringLiteral("rq")}),
        table("pcdzz",
              {id("dj_bh"), text("pcdbh", 15), date("rq"), text("pzh", 50), integer("ck_bh"),
               text("pcr", 50), integer("pc_fs"), text("bz", 80), text("kpr", 50)}),
    };
}

// The composite key of the line tables whose bh is a required position within the bill and not an
// identity: sldmxz, zcdmxz and zrdmxz.
const QStringList lineKey{QStringLiteral("dj_bh"), QStringLiteral("bh")};
// The stock sums group a line table by specification and test each line's header: this index
// holds all they read, in the order they group.
const QStringList stockIndex{QStringLiteral("clgg_bh,dj_bh,sl")};
// Two index entries: dj_bh alone, and the composite stock index.
const QStringList byBillAndStock = byBill + stockIndex;

QList<TableDef> billLineTables()
{
    // Lines whose bh is an identity column are keyed by it; sldmxz, zcdmxz and zrdmxz use lineKey
    // instead. Only fldmxz and sldmxz get a foreign key to clbz. pcdmxz has three quantities and
    // groups its own index by sy_sl in place of sl. Of the four xlclmx tables only sldxlclmx has
    // an identity column, so the other three have no primary key, and all four are indexed by
    // dj_bh alone.
    return {
        table("fldmxz", {id("bh"), integer("dj_bh"), integer("clgg_bh"), quantity("sl")}, {},
              byBillAndStock, {toSpecification("fldmxz_clgg_bh")}),
        table("sldmxz",
              {required(integer("dj_bh")), required(integer("bh")), integer("clgg_bh"),
               quantity("sl"), integer("xld", "0"), price("xdj")},
              lineKey, stockIndex, {toSpecification("sldmxz_clgg_bh")}),
        table("zcdmxz",
              {required(integer("dj_bh")), required(integer("bh")), integer("clgg_bh"),
               quantity("sl"), integer("xld", "0")},
              lineKey, stockIndex),
        table("zcthdmxz",
              {id("bh"), integer("dj_bh"), integer("clgg_bh"), quantity("sl"), money("dj")}, {},
              byBillAndStock),
        table("zrdmxz",
              {required(integer("dj_bh")), required(integer("bh")), integer("clgg_bh"),
               quantity("sl"), integer("xld", "0")},
              lineKey, stockIndex),
        // The write-off adds sublease-return lines without a position, so the
        // position cannot be part of a key here.
        table("zrghdmxz",
              {integer("dj_bh"), integer("bh"), integer("clgg_bh"), quantity("sl"),
               integer("xld", "0")},
              {}, byBillAndStock),
        table("gmrkdmxz",
              {id("bh"), integer("dj_bh"), integer("clgg_bh"), quantity("sl"), money("dj")}, {},
              byBillAndStock),
        table("csdmxz",
              {id("bh"), integer("dj_bh"), integer("clgg_bh"), quantity("sl"), money("dj")}, {},
              byBillAndStock),
        table("dbdmxz", {id("bh"), integer("dj_bh"), integer("clgg_bh"), quantity("sl")}, {},
              byBillAndStock),
        table("pcdmxz",
              {id("bh"), integer("dj_bh"), integer("clgg_bh"), quantity("zm_sl"), quantity("kc_sl"),
               quantity("sy_sl")},
              {}, byBill + QStringList{QStringLiteral("clgg_bh,dj_bh,sy_sl")}),
        table("sldxlclmx",
              {id("bh"), integer("dj_bh"), integer("mx_bh"), integer("clgg_bh"), integer("xlbz_bh"),
               quantity("sl"), integer("xld")},
              {}, byBill),
        table("zcdxlclmx",
              {integer("dj_bh"), integer("mx_bh"), integer("clgg_bh"), integer("xlbz_bh"),
               quantity("sl"), integer("xld")},
              {}, byBill),
        table("zrdxlclmx",
              {integer("dj_bh"), integer("mx_bh"), integer("xlbz_bh"), integer("clgg_bh"),
               integer("xld"), quantity("sl")},
              {}, byBill),
        table("zrghdxlclmx",
              {integer("dj_bh"), integer("mx_bh"), integer("xlbz_bh"), integer("clgg_bh"),
               quantity("sl"), integer("xld")},
              {}, byBill),
    };
}

QList<TableDef> accountsAndEquipmentTables()
{
    // Each table here is keyed by its identity column. dev_ice and jf are indexed by contract,
    // nblwfybz by labour contract and nbys by bill. dev_ice's tczf and gz use five places, in
    // place of money's four and price's seven. nbys's djlx defaults to an empty string literal.
    return {
        table("cl_sb", {id("bh"), required(integer("cl_bh")), integer("js_dw"), money("jcf"),
                        text("pzh", 50)}),
        table("dev_ice",
              {id("id"), required(integer("ht_bh")), required(integer("device_bh", "0")),
               required(integer("device_clgg_bh")), text("device_tech", 50),
               required(decimal("tczf", 18, 5, Figure::Money)), required(money("yj")),
               required(integer("fkfs")), required(decimal("gz", 18, 5, Figure::Price)),
               required(integer("rs")), text("ghdz", 120), text("hhdz", 120), text("ysfs", 50),
               text("yt", 120)},
              {}, byContract),
        table("device_cf",
              {id("bh"), required(text("pzh", 30)), required(date("rq")), required(integer("cflx")),
               required(money("fy")), text("bz", 120), required(integer("device_bh"))}),
        table("device_cflx", {id("bh"), required(text("zflx", 60))}),
        table("device_hao",
              {id("device_bh"), required(text("device_no", 100)), text("deice_glr", 20), date("rq"),
               text("cjmc", 100), text("lxdh", 20), required(integer("cl_bh"))}),
        table("fkd", {id("dj_bh"), text("fkdbh", 50), date("rq"), date("fsrq"), text("fkyy", 60),
                      text("pzh", 50), text("jsr", 50), text("kpr", 50), money("fkje"), text("bz"),
                      integer("rs_bh", "0"), integer("fklx"), integer("fk_id"), text("Fk_mc", 60)}),
        table("jf",
              {id("jf_bh"), text("bzh", 20), integer("ht_bh"), date("jfrq"), integer("szfs"),
               integer("fy_lx"), integer("sffs"), money("fy"), flag("qr"), text("kpr", 30),
               text("bz", 120)},
              {}, byContract),
        table("jfk", {id("dj_bh"), text("djbh", 50), integer("rs_bh"), date("rq"), integer("lx"),
                      money("jh"), text("jsr", 50), text("pzh", 50), text("bz"), text("kpr", 50)}),
        table("nblwfybz",
              {id("bh"), integer("nbht_bh"), integer("cl_bh"), integer("clgg_bh", "0"),
               integer("fy_lb"), price("fybz"), price("js_fybz"), integer("dw_bh")},
              {}, {QStringLiteral("nbht_bh")}),
        table("nblwhtzl", {id("nbht_bh"), text("nblwhtbh", 15), text("fbf", 60), text("cbf", 60),
                           date("qdsj"), date("kssj"), date("jssj"), integer("fbfhts"),
                           integer("cbfhts"), integer("ht_lx"), text("bz", 120)}),
        // djlx is the document type of the bill ("FL", "SL", ...) whose freight
        // row this is, so bills of different kinds never share a row; empty
        // on rows entered in the freight window.
        table("nbys",
              {id("bh"), required(date("rq")), required(text("djbh", 50)), weight("zl"),
               required(money("yf")), text("ysmdd", 255), required(text("cph", 50)),
               integer("dj_bh"), text("djlx", 12, "''")},
              {}, byBill),
    };
}

// Counters of the bill-number procedure, one per document type and company.
TableDef billNumberCounters()
{
    // There is no constructor for a BigInt column, so this one is built from column() and marked
    // not null by hand; it starts from "0".
    ColumnDef last = column("last_no", ColumnKind::BigInt, "0");
    last.notNull = true;
    // The key is the pair djlx and gsbm, both required, so each document type has one counter row
    // per company.
    return table("djbh_counter", {required(text("djlx", 12)), required(integer("gsbm")), last},
                 {QStringLiteral("djlx"), QStringLiteral("gsbm")});
}

// The keys that new documents' saves carried, each with the document it wrote: a save whose
// answer was lost, made again from the same window, finds its document here and makes it equal
// to the window (writing nothing where the window still holds what that try wrote). A delete
// takes its document's row with it, by the document's index; rows no window can need any more
// are pruned by their time.
TableDef saveKeys()
{
    // skey is the required primary key; doc_table, doc_id and saved_at may be null as declared.
    // The index entry "doc_table,doc_id" is a single two-column index, and saved_at is a second,
    // separate one.
    return table("save_key",
                 {required(text("skey", 32)), text("doc_table", 30), integer("doc_id"),
                  dateTime("saved_at")},
                 {QStringLiteral("skey")},
                 {QStringLiteral("doc_table,doc_id"), QStringLiteral("saved_at")});
}

// Where a company's stored documents already repeat a number, so that a table cannot get its
// unique key, the table's row here is taken by every save before it checks a number.
TableDef numberLocks()
{
    // Keyed by bm, so each name has at most one lock row; sd starts at "0".
    return table("djbh_lock", {required(text("bm", 20)), integer("sd", "0")},
                 {QStringLiteral("bm")});
}

// The numbers that must not repeat: the material bills', the contracts' and the labour
// contracts'.
QList<TableDef> withNumberKeys(QList<TableDef> tables)
{
    // Table name to its number column; a table missing from this map gets no unique key.
    static const QHash<QString, QString> numbers{
        {QStringLiteral("fldzz"), QStringLiteral("fldzbh")},
        {QStringLiteral("sldzz"), QStringLiteral("sldbh")},
        {QStringLiteral("zcdzz"), QStringLiteral("zcdbh")},
        {QStringLiteral("zcthdzz"), QStringLiteral("zcthdbh")},
        {QStringLiteral("zrdzz"), QStringLiteral("zrdbh")},
        {QStringLiteral("zrghdzz"), QStringLiteral("zrghdbh")},
        {QStringLiteral("gmrkd"), QStringLiteral("rkdbh")},
        {QStringLiteral("csdzz"), QStringLiteral("csdbh")},
        {QStringLiteral("dbdzz"), QStringLiteral("dbdbh")},
        {QStringLiteral("pcdzz"), QStringLiteral("pcdbh")},
        {QStringLiteral("htkzb"), QStringLiteral("htbh")},
        {QStringLiteral("nblwhtzl"), QStringLiteral("nblwhtbh")},
    };
    // The tables are changed in place in the copy taken by value, which is then returned.
    for (TableDef &t : tables) {
        const auto number = numbers.constFind(t.name);
        if (number == numbers.cend())
            continue;
        // Empty numbers are left out of the key, so any number of rows may have an empty number.
        // For htkzb the filter stays "htbh <> ''".
        QString filter = *number + QStringLiteral(" <> ''");
        // A table with a dj_lx column limits the key to rows whose dj_lx is null or 0. For fldzz
        // this gives "fldzbh <> '' and coalesce(dj_lx,0)=0". dbdzz has db_lx, not dj_lx, so its
        // filter stays "dbdbh <> ''". The name match is case-sensitive.
        for (const ColumnDef &c : t.columns)
            if (c.name == u"dj_lx")
                filter += QStringLiteral(" and coalesce(dj_lx,0)=0");
        // One key per numbered table: the number column together with its filter.
        t.uniqueKeys << UniqueKeyDef{*number, filter};
    }
    return tables;
}

QList<TableDef> allCompanyTables()
{
    // The groups are joined in this order, and the three single tables are wrapped in a list so
    // they can join the concatenation. withNumberKeys then runs over the whole list, so a table's
    // place in a group does not affect its unique key.
    return withNumberKeys(applicationCoreTables() + catalogueTableDefs() + contractTableDefs() +
                          billHeaderTables() + billLineTables() + accountsAndEquipmentTables() +
                          QList{billNumberCounters(), saveKeys(), numberLocks()});
}

} // namespace

const QList<TableDef> &schema::companyTables()
{
    // Built on the first call; C++ makes this one-time initialisation thread-safe, and the list is
    // never changed afterwards.
    static const QList<TableDef> tables = allCompanyTables();
    return tables;
}

const TableDef &schema::centralInitTable()
{
    // Kept apart from companyTables(), so findTable, findColumn and figureOf never find it. It has
    // no identity column, so it has no primary key, and its two text columns have no declared
    // length.
    static const TableDef init = table("init", {text("variablename"), text("variablevalue")});
    return init;
}

const TableDef *schema::findTable(QStringView name)
{
    // A linear search in schema order that ignores letter case; the first match is returned, and
    // nullptr when no table has the name.
    for (const TableDef &t : companyTables())
        if (name.compare(t.name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ColumnDef *schema::findColumn(QStringView table, QStringView column)
{
    // nullptr both for an unknown table and for a known table without the column; column names
    // also match without regard to letter case.
    const TableDef *t = findTable(table);
    if (!t)
        return nullptr;
    for (const ColumnDef &c : t->columns)
        if (column.compare(c.name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Returns the first identity column in the table's column order. It is empty for an unknown table
// and for a table without an identity column, such as oper_log or djbh_counter.
QString schema::identityColumn(QStringView table)
{
    const TableDef *t = findTable(table);
    if (!t)
        return {};
    for (const ColumnDef &c : t->columns)
        if (c.identity)
            return c.name;
    return {};
}

Figure schema::figureOf(const QStringList &tables, QStringView column)
{
    // The tables are tried in the order given, and the first one that has the column decides, even
    // if its figure is None. For example, "yf" with {"nbyfbz", "fldzz"} gives Price, because
    // nbyfbz's yf is price(); with the order reversed it gives Money, from fldzz's freight yf.
    for (const QString &table : tables)
        if (const ColumnDef *c = findColumn(table, column))
            return c->figure;
    // Returned when the list is empty or no listed table has the column.
    return Figure::None;
}
