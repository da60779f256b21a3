#include "schemaupgrade.h"

#include "remoteconnection.h"
#include "wireformat.h"
#include "writecheck.h"

#include <QCborMap>

namespace
{

using Step = SchemaUpgrade::Step;
namespace up = wire::upgrade;

QCborMap change(QLatin1String what, const char *table)
{
    QCborMap map;
    map.insert(up::Do, what);
    map.insert(up::Table, QLatin1String(table));
    return map;
}

QCborMap change(QLatin1String what, const char *table, QLatin1String key, const char *value)
{
    QCborMap map = change(what, table);
    map.insert(key, QLatin1String(value));
    return map;
}

QCborMap createTable(const char *table)
{
    return change(up::CreateTable, table);
}

QCborMap addColumn(const char *table, const char *column)
{
    return change(up::AddColumn, table, up::Column, column);
}

// Keys and foreign keys are added only where the database can add them to a table.
QCborMap primaryKey(const char *table, const char *column)
{
    return change(up::AddPrimaryKey, table, up::Column, column);
}

QCborMap foreignKey(const char *table, const char *name)
{
    return change(up::AddForeignKey, table, up::Name, name);
}

// Fails where a stored value would not convert; a column of the type already is left alone.
QCborMap retype(const char *table, const char *column)
{
    return change(up::RetypeDecimal, table, up::Column, column);
}

// A statement that reads alike on every database.
QCborMap sql(const QString &statement)
{
    QCborMap map;
    map.insert(up::Do, up::Statement);
    map.insert(up::Sql, statement);
    return map;
}

Step step(int number, std::initializer_list<QCborMap> changes)
{
    Step s{number, {}, {}};
    for (const QCborMap &c : changes)
        s.changes.append(c);
    return s;
}

QCborMap index(const char *table, const char *columns)
{
    return change(up::AddIndex, table, up::Column, columns);
}

QCborMap uniqueKey(const char *table, const char *column)
{
    return change(up::AddUniqueKey, table, up::Column, column);
}

QCborMap firstSettingsRow(const char *assignment)
{
    return sql(QStringLiteral("update gs_tz set %1 where  gsbh=(select gsbh from gs_tz limit 1)")
                   .arg(QLatin1String(assignment)));
}

QList<Step> makeSteps()
{
    const char *const lineTables[]{"fldmxz", "zrdmxz",   "zrghdmxz", "gmrkdmxz",
                                   "csdmxz", "zcthdmxz", "zcdmxz",   "sldmxz"};
    QList<Step> steps{
        step(1, {createTable("fdzfbz")}),
        step(2, {primaryKey("fdzfbz", "bh")}),
        // Takes effect only on a table that got no key from the statement before.
        step(2, {primaryKey("fdzfbz", "cl_bh")}),
        step(3, {index("fdzfbz", "ht_bh")}),
        step(4, {createTable("fdzxpcbz")}),
        step(5, {primaryKey("fdzxpcbz", "bh")}),
        step(6, {createTable("fdxlbz")}),
        step(7, {primaryKey("fdxlbz", "bh")}),
        // The identity column of the settings table, numbering the rows there already.
        step(8, {addColumn("gs_tz", "ID")}),
        step(9, {primaryKey("gs_tz", "gsbh")}),
        step(10, {addColumn("password", "rsxm")}),
        step(11, {addColumn("password", "rsbh")}),
        step(12, {addColumn("ck", "status")}),
        step(13, {sql(QStringLiteral("update ck set status = '正常' where status is NULL"))}),
        step(14, {addColumn("password", "ck_bh")}),
        step(15, {sql(QStringLiteral("update password set ck_bh = -1  where ck_bh is NULL"))}),
        step(16, {addColumn("dbdzz", "ckck_bh")}),
        step(17, {sql(QStringLiteral("update dbdzz set ckck_bh = -1 where ckck_bh is NULL"))}),
        step(18, {foreignKey("clbz", "FK_clbz_cl_bh")}),
        step(19, {foreignKey("fldmxz", "fldmxz_clgg_bh")}),
        step(20, {foreignKey("sldmxz", "sldmxz_clgg_bh")}),
    };
    int number = 21;
    for (const char *table : lineTables)
        steps << step(number++, {retype(table, "sl")});
    Step cljz = step(29, {retype("clmc", "cljz")});
    cljz.failureMessage = SchemaUpgrade::cljzFailureMessage();
    steps << cljz << step(30, {retype("clmc", "rzj")}) << step(31, {retype("clbz", "cs")})
          << step(32, {retype("clbz", "zl")}) << step(33, {retype("zfbz", "jz")})
          << step(34, {retype("zfbz", "zjjg")});
    steps += QList<Step>{
        step(35, {addColumn("htkzb", "zlztts")}),
        step(36, {sql(QStringLiteral("update htkzb set zlztts=0 where zlztts is null"))}),
        step(37, {addColumn("zflx", "sfzdjs")}),
        step(38, {addColumn("gs_tz", "is_csh"), addColumn("gs_tz", "ks_sj"),
                  firstSettingsRow("is_csh=1")}),
        step(39, {addColumn("gs_tz", "djgx"), firstSettingsRow("djgx=0")}),
        step(40, {addColumn("gs_tz", "htgx"), firstSettingsRow("htgx=0")}),
        step(41, {addColumn("gs_tz", "tzqsrq"), firstSettingsRow("tzqsrq=0")}),
        step(42, {addColumn("zrghdxlclmx", "xld")}),
        step(43, {addColumn("htkzb", "sfzhm")}),
        step(44, {addColumn("gs_tz", "kscl")}),
        step(45, {addColumn("jf", "szfs"), sql(QStringLiteral("update jf set szfs=1 where fy>=0")),
                  sql(QStringLiteral("update jf set szfs=2 where fy<0"))}),
        step(46, {sql(QStringLiteral("alter table dev_ice drop column zf")),
                  sql(QStringLiteral("alter table dev_ice drop column zfjs_dw")),
                  sql(QStringLiteral("alter table dev_ice drop column pcf"))}),
        step(47, {addColumn("dev_ice", "device_bh"),
                  sql(QStringLiteral("alter table dev_ice drop column device_no"))}),
        step(48, {createTable("dev_ice")}),
        // nbys.djlx: the kind of the bill the row belongs to, so two kinds never share a row.
        step(49, {createTable("nbys")}),
        step(50, {addColumn("htkzb", "sbht"),
                  sql(QStringLiteral("update htkzb set sbht=1 where sbht is null"))}),
        // Once the column exists, some names are equipment models (2): never reset them.
        step(51, {addColumn("clmc", "sbht"), sql(QStringLiteral("update clmc set sbht=1"))}),
        step(52, {createTable("cl_sb")}),
        step(53, {addColumn("zfbz", "js_dw"), sql(QStringLiteral("update zfbz set js_dw=1"))}),
        step(54, {addColumn("zrdzz", "dj_lx"), sql(QStringLiteral("update zrdzz set dj_lx=0"))}),
        step(55, {addColumn("fldzz", "dj_lx"), addColumn("zrghdzz", "dj_lx"),
                  sql(QStringLiteral("update fldzz set dj_lx=0")),
                  sql(QStringLiteral("update zrghdzz set dj_lx=0"))}),
        step(56, {createTable("device_cf")}),
        step(57, {createTable("device_hao")}),
        step(58, {createTable("device_cflx")}),
        step(59, {sql(QStringLiteral("update  fldzz set dj_lx=0 where dj_lx is null"))}),
        step(60, {addColumn("zfbz", "mdsl"),
                  sql(QStringLiteral("update  zfbz set mdsl=0 where mdsl is null"))}),
    };
    // The stock sums' index on every line table they read, one step each, so that a table
    // that has it already does not keep the others from getting theirs.
    const QList<std::pair<const char *, const char *>> stockLines{
        {"fldmxz", "clgg_bh,dj_bh,sl"},   {"sldmxz", "clgg_bh,dj_bh,sl"},
        {"zcdmxz", "clgg_bh,dj_bh,sl"},   {"zcthdmxz", "clgg_bh,dj_bh,sl"},
        {"zrdmxz", "clgg_bh,dj_bh,sl"},   {"zrghdmxz", "clgg_bh,dj_bh,sl"},
        {"gmrkdmxz", "clgg_bh,dj_bh,sl"}, {"csdmxz", "clgg_bh,dj_bh,sl"},
        {"dbdmxz", "clgg_bh,dj_bh,sl"},   {"pcdmxz", "clgg_bh,dj_bh,sy_sl"}};
    for (const auto &[table, columns] : stockLines)
        steps << step(61, {index(table, columns)});
    // The bills' date, which the period reports read the headers by, one step each as above.
    for (const char *table :
         {"fldzz", "sldzz", "zcdzz", "zcthdzz", "zrdzz", "zrghdzz", "gmrkd", "csdzz", "dbdzz"})
        steps << step(62, {index(table, "rq")});
    // The keys of new documents' saves, so that a save made again after a lost answer finds
    // what the first one stored.
    steps << step(63, {createTable("save_key")});
    // The numbers that must not repeat get their unique keys. Every start makes sure of each
    // table's lock row, then a key that is there or can be made takes the row away again;
    // where the stored documents repeat a number the row stays for the saves to take. No step
    // depends on another having run before, so a company whose tables came back from an older
    // backup, or whose upgrade was cut short, gets its keys or its rows all the same.
    const std::pair<const char *, const char *> numbers[]{
        {"fldzz", "fldzbh"}, {"sldzz", "sldbh"},     {"zcdzz", "zcdbh"}, {"zcthdzz", "zcthdbh"},
        {"zrdzz", "zrdbh"},  {"zrghdzz", "zrghdbh"}, {"gmrkd", "rkdbh"}, {"csdzz", "csdbh"},
        {"dbdzz", "dbdbh"},  {"pcdzz", "pcdbh"},     {"htkzb", "htbh"},  {"nblwhtzl", "nblwhtbh"}};
    const auto lockRow = [](const char *table) {
        return sql(QStringLiteral("insert into djbh_lock(bm) select '%1' where not "
                                  "exists (select 1 from djbh_lock where bm='%1')")
                       .arg(QLatin1String(table)));
    };
    // The lock table comes with its rows in one step: the saves of other operators, going on
    // meanwhile, never meet the table without the row of a table that has no key yet.
    Step locks = step(64, {createTable("djbh_lock")});
    for (const auto &[table, column] : numbers)
        locks.changes.append(lockRow(table));
    steps << locks;
    for (const auto &[table, column] : numbers)
        steps << step(64, {lockRow(table)});
    for (const auto &[table, column] : numbers)
        steps << step(
            65,
            {uniqueKey(table, column),
             sql(QStringLiteral("delete from djbh_lock where bm='%1'").arg(QLatin1String(table)))});
    // A date column holds a day: an older SQLite company's dates that carry a time are cut to
    // their day, one table a step as above.
    for (const char *table :
         {"clzsgl", "csdzz", "dbdzz", "device_cf", "device_hao", "fdzfbz",   "fkd",   "fldzz",
          "gmrkd",  "htkzb", "htzl",  "jf",        "jfk",        "nblwhtzl", "nbys",  "pcdzz",
          "ptdzz",  "rsda",  "sldzz", "tpdzz",     "zcdzz",      "zcthdzz",  "zrdzz", "zrghdzz"})
        steps << step(66, {change(up::CutDateTimes, table)});
    // The key rows are found by their document when it is deleted, and pruned by their time.
    steps << step(67, {index("save_key", "doc_table,doc_id")});
    steps << step(67, {index("save_key", "saved_at")});
    return steps;
}

} // namespace

const QList<SchemaUpgrade::Step> &SchemaUpgrade::steps()
{
    static const QList<Step> list = makeSteps();
    return list;
}

QString SchemaUpgrade::cljzFailureMessage()
{
    return QStringLiteral(
        "对不起，[基础数据]--[材料分类管理]--[材料名称]--[单位价值]存在非法数据！");
}

SchemaUpgrade::SchemaUpgrade(RemoteConnection &connection) : m_connection(connection) {}

QList<SchemaUpgrade::Outcome> SchemaUpgrade::run(const Warn &warn)
{
    // Each step runs in a transaction of its own on the server: the company's upkeep, not a save.
    const writecheck::Upkeep upkeep(m_connection);
    QList<Outcome> outcomes;
    for (const Step &step : steps()) {
        Outcome outcome{step.number, false, QString()};
        try {
            const RemoteConnection::UpgradeAnswer answer = m_connection.upgrade(step.changes);
            outcome.applied = answer.applied;
            outcome.error = answer.failure;
        } catch (const RemoteError &refused) {
            outcome.error = refused.message();
            outcomes << outcome;
            if (warn)
                warn(QStringLiteral("数据库结构升级没有完成：%1").arg(refused.message()));
            return outcomes;
        }
        // The change is there already, or cannot be made; only some failures are told.
        if (!outcome.error.isEmpty() && !step.failureMessage.isEmpty() && warn)
            warn(step.failureMessage);
        outcomes << outcome;
    }
    return outcomes;
}
