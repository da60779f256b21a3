#include "fieldvalue.h"
#include "messages.h"
#include "schemaupgrade.h"
#include "serverfixture.h"
#include "testregistry.h"

#include <QSet>
#include <QTest>
#include <algorithm>

namespace
{

QString rowText(const QVariantList &row)
{
    QStringList cells;
    for (const QVariant &v : row)
        cells << (v.isValid() ? fieldvalue::toText(v) : QStringLiteral("<null>"));
    return cells.join(u'|');
}

QStringList rows(RemoteConnection &c, const QString &sql)
{
    QStringList out;
    for (const QVariantList &row : c.query(sql).rows)
        out << rowText(row);
    return out;
}

// Everything an upgrade step could change: the tables, columns, keys, indexes and triggers,
// and every row of every table.
QStringList snapshot(RemoteConnection &c, TestServer::Backend backend)
{
    QStringList out;
    QStringList tables;
    if (backend == TestServer::Backend::Sqlite) {
        out += rows(c, "select type, name, tbl_name, sql from sqlite_master order by type, name");
        for (const QVariantList &row :
             c.query("select name from sqlite_master where type = 'table' "
                     "and name not like 'sqlite%' order by name")
                 .rows)
            tables << row.value(0).toString();
    } else {
        out += rows(c, "select table_name, column_name, data_type, character_maximum_length, "
                       "numeric_precision, numeric_scale, column_default, is_nullable, "
                       "is_identity from information_schema.columns "
                       "where table_schema = current_schema() order by table_name, column_name");
        out += rows(c, "select tablename, indexname, indexdef from pg_indexes "
                       "where schemaname = current_schema() order by tablename, indexname");
        out += rows(c, "select cast(conrelid::regclass as text), conname, "
                       "pg_get_constraintdef(oid) from pg_constraint "
                       "where connamespace = cast(current_schema() as regnamespace) "
                       "order by 1, 2");
        out += rows(c, "select event_object_table, trigger_name, event_manipulation "
                       "from information_schema.triggers where trigger_schema = current_schema() "
                       "order by 1, 2, 3");
        for (const QVariantList &row :
             c.query("select table_name from information_schema.tables "
                     "where table_schema = current_schema() and table_type = 'BASE TABLE' "
                     "order by table_name")
                 .rows)
            tables << row.value(0).toString();
    }
    for (const QString &table : std::as_const(tables)) {
        QStringList data = rows(c, QStringLiteral("select * from %1").arg(table));
        std::sort(data.begin(), data.end());
        for (const QString &line : std::as_const(data))
            out << table + u':' + line;
    }
    return out;
}

// The schema alone, named so that a new database and an upgraded one compare: columns by
// name, keys and indexes by what they cover.
QStringList structure(RemoteConnection &c, TestServer::Backend backend)
{
    QStringList out;
    if (backend == TestServer::Backend::Sqlite) {
        for (const QVariantList &row :
             c.query("select name from sqlite_master where type = 'table' order by name").rows) {
            const SqlParams table{{"t", row.value(0)}};
            const QString name = row.value(0).toString() + u':';
            for (const QVariantList &column :
                 c.query("select name, type, \"notnull\", dflt_value, pk "
                         "from pragma_table_info(:t) order by name",
                         table)
                     .rows)
                out << name + rowText(column);
            for (const QVariantList &fk :
                 c.query("select \"table\", \"from\", \"to\" from pragma_foreign_key_list(:t)",
                         table)
                     .rows)
                out << name + QStringLiteral("fk ") + rowText(fk);
        }
        out += rows(c, "select type, name, tbl_name from sqlite_master "
                       "where type in ('index', 'trigger') order by name");
        return out;
    }
    out += rows(c, "select table_name, column_name, data_type, character_maximum_length, "
                   "numeric_precision, numeric_scale, column_default, is_nullable, "
                   "is_identity from information_schema.columns "
                   "where table_schema = current_schema() order by table_name, column_name");
    out += rows(c, "select tablename, replace(indexdef, indexname, '') from pg_indexes "
                   "where schemaname = current_schema() order by 1, 2");
    out += rows(c, "select cast(conrelid::regclass as text), pg_get_constraintdef(oid) "
                   "from pg_constraint where connamespace = cast(current_schema() as regnamespace) "
                   "order by 1, 2");
    out += rows(c, "select event_object_table, trigger_name, event_manipulation, action_statement "
                   "from information_schema.triggers where trigger_schema = current_schema() "
                   "order by 1, 2, 3");
    out += rows(c, "select proname, prosrc from pg_proc "
                   "where pronamespace = cast(current_schema() as regnamespace) "
                   "and proname like 'qintra_rtrim_%' order by 1");
    return out;
}

struct ShownBoxes {
    QList<Messages::Shown> boxes;
    ShownBoxes()
    {
        Messages::setInterceptor([this](const Messages::Shown &s) {
            boxes << s;
            return Messages::Answer::Ok;
        });
    }
    ~ShownBoxes() { Messages::setInterceptor({}); }
};

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void stepsTable();
    void probesTheBackend_data() { addBackendRows(); }
    void probesTheBackend();
    void upToDateDatabaseUnchanged_data() { addBackendRows(); }
    void upToDateDatabaseUnchanged();
    void oldestDatabaseBecomesNew_data() { addBackendRows(); }
    void oldestDatabaseBecomesNew();
    void olderDatabase_data();
    void olderDatabase();
    void unitValueStep_data();
    void unitValueStep();
};

void TestSchemaUpgrade::stepsTable()
{
    const QList<SchemaUpgrade::Step> &steps = SchemaUpgrade::steps();
    QSet<int> numbers;
    int previous = 0;
    for (const SchemaUpgrade::Step &step : steps) {
        QVERIFY2(step.number >= previous, qPrintable(QString::number(step.number)));
        QVERIFY(!step.postgres.isEmpty());
        previous = step.number;
        numbers.insert(step.number);
        QCOMPARE(!step.failureMessage.isEmpty(), step.number == 29);
    }
    QCOMPARE(numbers.size(), 61);
    QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 1);
    QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), 61);
}

void TestSchemaUpgrade::probesTheBackend()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend, false);
    const auto expected = backend == TestServer::Backend::Sqlite ? SchemaUpgrade::Backend::Sqlite
                                                                 : SchemaUpgrade::Backend::Postgres;
    QCOMPARE(SchemaUpgrade(c.rado()).backend(), expected);
}

void TestSchemaUpgrade::upToDateDatabaseUnchanged()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    const QStringList before = snapshot(c.rado(), backend);
    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(shown.boxes.size(), 0);
    QCOMPARE(snapshot(c.rado(), backend), before);
}

void TestSchemaUpgrade::oldestDatabaseBecomesNew()
{
    QFETCH(TestServer::Backend, backend);
    const bool postgres = backend == TestServer::Backend::Postgres;
    ConnectedData c(backend, false);
    const QStringList fresh = structure(c.rado(), backend);

    // Everything the steps create or add, taken away again.
    QStringList older;
    for (const char *table : {"fdzfbz", "fdzxpcbz", "fdxlbz", "dev_ice", "nbys", "cl_sb",
                              "device_cf", "device_hao", "device_cflx"})
        older << QStringLiteral("drop table %1").arg(QLatin1String(table));
    if (postgres) {
        older << "alter table gs_tz drop constraint gs_tz_pkey"
              << "alter table clbz drop constraint fk_clbz_cl_bh"
              << "alter table fldmxz drop constraint fldmxz_clgg_bh"
              << "alter table sldmxz drop constraint sldmxz_clgg_bh";
    } else {
        older << "drop trigger gs_tz_ID_identity";
    }
    const QList<std::pair<const char *, const char *>> columns{
        {"gs_tz", "ID"},       {"password", "rsxm"},   {"password", "rsbh"}, {"ck", "status"},
        {"password", "ck_bh"}, {"dbdzz", "ckck_bh"},   {"htkzb", "zlztts"},  {"zflx", "sfzdjs"},
        {"gs_tz", "is_csh"},   {"gs_tz", "ks_sj"},     {"gs_tz", "djgx"},    {"gs_tz", "htgx"},
        {"gs_tz", "tzqsrq"},   {"zrghdxlclmx", "xld"}, {"gs_tz", "kscl"},    {"jf", "szfs"},
        {"htkzb", "sbht"},     {"clmc", "sbht"},       {"zfbz", "js_dw"},    {"zrdzz", "dj_lx"},
        {"fldzz", "dj_lx"},    {"zrghdzz", "dj_lx"},   {"zfbz", "mdsl"}};
    for (const auto &[table, column] : columns)
        older << QStringLiteral("alter table %1 drop column %2")
                     .arg(QLatin1String(table), QLatin1String(column));
    for (const QString &sql : std::as_const(older))
        c.rado().exec(sql);
    QVERIFY(structure(c.rado(), backend) != fresh);

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(shown.boxes.size(), 0);
    QCOMPARE(structure(c.rado(), backend), fresh);
    QCOMPARE(rows(c.rado(), "select ID, is_csh, djgx, htgx, tzqsrq from gs_tz"),
             QStringList{"1|1|0|0|0"});
}

void TestSchemaUpgrade::olderDatabase_data()
{
    // The database lacks a column; the upgrade adds it with the values the step gives, and a
    // later start keeps what the program stored since.
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expectedAfterChange");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toLatin1();
        QTest::newRow(name + " gs_tz.djgx")
            << b << "alter table gs_tz drop column djgx" << QStringList{}
            << "select gsbh, djgx from gs_tz" << QStringList{"1|0"} << "update gs_tz set djgx = 1"
            << QStringList{"1|1"};
        QTest::newRow(name + " jf.szfs")
            << b << "alter table jf drop column szfs"
            << QStringList{"insert into jf (jf_bh, ht_bh, fy_lx, fy) values (2, 1, 1, -300)",
                           "insert into jf (jf_bh, ht_bh, fy_lx, fy) values (3, 1, 5, 0)"}
            << "select jf_bh, szfs from jf where ht_bh = 1 order by jf_bh"
            << QStringList{"1|1", "2|2", "3|1"} << "update jf set szfs = 2 where jf_bh = 1"
            << QStringList{"1|2", "2|2", "3|1"};
        // Once some names are equipment models, a start must not make them materials again.
        QTest::newRow(name + " clmc.sbht")
            << b << "alter table clmc drop column sbht" << QStringList{}
            << "select cl_bh, sbht from clmc where cl_bh <= 4 order by cl_bh"
            << QStringList{"1|1", "2|1", "3|1", "4|1"} << "update clmc set sbht = 2 where cl_bh = 4"
            << QStringList{"1|1", "2|1", "3|1", "4|2"};
    }
}

void TestSchemaUpgrade::olderDatabase()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, drop);
    QFETCH(QStringList, setup);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    QFETCH(QString, change);
    QFETCH(QStringList, expectedAfterChange);

    ConnectedData c(backend);
    c.rado().exec(drop);
    for (const QString &sql : std::as_const(setup))
        c.rado().exec(sql);
    QVERIFY_THROWS_EXCEPTION(RemoteError, c.rado().query(check));

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(rows(c.rado(), check), expected);

    const QStringList upgraded = snapshot(c.rado(), backend);
    c.data->UpgradeDatabase();
    QCOMPARE(snapshot(c.rado(), backend), upgraded);

    c.rado().exec(change);
    c.data->UpgradeDatabase();
    QCOMPARE(rows(c.rado(), check), expectedAfterChange);
    QCOMPARE(shown.boxes.size(), 0);
}

void TestSchemaUpgrade::unitValueStep_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("stored");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toLatin1();
        QTest::newRow(name + " not a number") << b << "12元" << true << "12元";
        QTest::newRow(name + " a number as text") << b << "18.5" << false << "18.5";
    }
}

void TestSchemaUpgrade::unitValueStep()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, value);
    QFETCH(bool, fails);
    QFETCH(QString, stored);

    ConnectedData c(backend);
    // A unit value typed as text, as an old database could hold it, and a later step to do.
    if (backend == TestServer::Backend::Postgres)
        c.rado().exec("alter table clmc alter column cljz type varchar(30)");
    c.rado().exec("update clmc set cljz = :v where cl_bh = 1", {{"v", value}});
    c.rado().exec("alter table gs_tz drop column djgx");

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    if (fails) {
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes[0].text,
                 QStringLiteral(
                     "对不起，[基础数据]--[材料分类管理]--[材料名称]--[单位价值]存在非法数据！"));
        QCOMPARE(shown.boxes[0].icon, Messages::Icon::Warning);
        QCOMPARE(shown.boxes[0].caption, Messages::programTitle());
    } else {
        QCOMPARE(shown.boxes.size(), 0);
    }
    // Read as text: a value no number type takes reads as no number at all.
    QString text =
        c.scalar("select cast(cljz as varchar(30)) from clmc where cl_bh = 1").toString();
    if (auto number = Decimal::parse(text))
        text = number->toGeneralString();
    QCOMPARE(text, stored);
    // The steps after it ran all the same.
    QCOMPARE(rows(c.rado(), "select djgx from gs_tz"), QStringList{"0"});
}

QINTRA_TEST(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
