/*
 * Builds the central and company schemas with their seed rows on each open test database, then
 * checks the result per database. The checks cover: every application table is described, every
 * described column exists, seeds and defaults hold their values, identities continue past the
 * seeds, decimals read back exactly, foreign keys refuse orphans, and text compares, sorts and
 * matches under the collation. Data functions fan out through rowsPerDatabase into one row per
 * database and item, carrying the database index that database() fetches. Tests keep inserting
 * into the same databases and find their row again as the one with the largest identity value.
 */
#include "decimal.h"
#include "demodata.h"
#include "schema.h"
#include "testdatabase.h"
#include "testregistry.h"
#include "textordercases.h"

#include <QDate>
#include <QTest>
#include <functional>

namespace
{

// Every table the application names, as its documentation lists them.
const QStringList applicationTables{
    "gs_tz",     "oper_log",  "password",    "user_grant", "ck",          "clbz",     "clmc",
    "clzsgl",    "clzsglFlb", "clzsglmxz",   "dw",         "fdxlbz",      "fdzfbz",   "fdzxpcbz",
    "htkzb",     "htzl",      "khda",        "nbyfbz",     "ptdmxz",      "ptdzz",    "rsda",
    "sffs",      "tpdmxz",    "tpdzz",       "xlbz",       "yscl",        "zfbz",     "zflb",
    "zflx",      "zjzqd",     "zxpcbz",      "csdmxz",     "csdzz",       "dbdmxz",   "dbdzz",
    "fldmxz",    "fldzz",     "gmrkd",       "gmrkdmxz",   "pcdmxz",      "pcdzz",    "sldmxz",
    "sldxlclmx", "sldzz",     "zcdmxz",      "zcdxlclmx",  "zcdzz",       "zcthdmxz", "zcthdzz",
    "zrdmxz",    "zrdxlclmx", "zrdzz",       "zrghdmxz",   "zrghdxlclmx", "zrghdzz",  "cl_sb",
    "dev_ice",   "device_cf", "device_cflx", "device_hao", "fkd",         "jf",       "jfk",
    "nblwfybz",  "nblwhtzl",  "nbys"};

// Lowercased to match columnNames(), which lowercases what the database reports.
QStringList lowerNames(const QList<ColumnDef> &columns)
{
    QStringList out;
    for (const ColumnDef &c : columns)
        out << c.name.toLower();
    return out;
}

// Sorting both lists makes the column check ignore column order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The oracle of the order tests: a list already in collation order.
const QStringList textsInOrder{"1号", "abc",  "ABD",    "A型",  "阿",
                               "把",  "钢管", "钢模板", "扣件", "中"};

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private:
    std::vector<std::unique_ptr<TestDatabase>> m_databases;
    // Increments on every integer sample, so no two inserted rows share an integer value within a
    // run.
    int m_nextValue = 1000;

    // One data row per open database and item, named "<database>/<label>";
    // column "db" must be the first column.
    void rowsPerDatabase(int count, const std::function<QString(int)> &label,
                         const std::function<void(QTestData &, int)> &fill)
    {
        // Rows are grouped by database. Index d is the value database() later fetches, and a row
        // is named like "postgres/<label>".
        for (int d = 0; d < int(m_databases.size()); ++d) {
            for (int i = 0; i < count; ++i) {
                const QString name = m_databases[d]->name() + u'/' + label(i);
                // fill appends its columns after db, which is why db has to be the first column
                // declared.
                fill(QTest::newRow(qPrintable(name)) << d, i);
            }
        }
    }

    void oncePerDatabase()
    {
        QTest::addColumn<int>("db");
        rowsPerDatabase(
            1, [](int) { return QStringLiteral("all"); }, [](QTestData &, int) {});
    }

    // Only valid inside a test function whose data declares a db column.
    TestDatabase &database()
    {
        QFETCH(int, db);
        return *m_databases[db];
    }

    QVariant sampleValue(const ColumnDef &c)
    {
        // Decimals are bound as text. A kind not handled here falls through to an invalid
        // QVariant.
        switch (c.kind) {
        case ColumnKind::Integer:
        case ColumnKind::BigInt:
            return m_nextValue++;
        case ColumnKind::Decimal:
            return QStringLiteral("1");
        case ColumnKind::Text:
            return QStringLiteral("x");
        case ColumnKind::Date:
            return QDate(2024, 1, 1);
        case ColumnKind::DateTime:
            return QDateTime(QDate(2024, 1, 1), QTime(8, 0));
        }
        return {};
    }

    // Inserts a row giving only the columns that need a value; returns the error.
    QString insertMinimalRow(const TestDatabase &db, const TableDef &t)
    {
        QStringList columns;
        QVariantMap params;
        for (const ColumnDef &c : t.columns) {
            const bool needed = c.notNull || t.primaryKey.contains(c.name);
            if (c.identity || !c.defaultSql.isEmpty() || !needed)
                continue;
            columns << c.name;
            params.insert(c.name, sampleValue(c));
        }
        if (columns.isEmpty())
            return db.execute(
                QStringList{QStringLiteral("insert into %1 default values").arg(t.name)});
        return db.execute(QList<SeedStatement>{{QStringLiteral("insert into %1 (%2) values (:%3)")
                                                    .arg(t.name, columns.join(QStringLiteral(", ")),
                                                         columns.join(QStringLiteral(", :"))),
                                                params}});
    }

    QString lastRowCondition(const TableDef &t)
    {
        // Finds the row just inserted by taking the largest identity value in the table.
        const QString id = schema::identityColumn(t.name);
        return QStringLiteral("%1 = (select max(%1) from %2)").arg(id, t.name);
    }

    // Texts inserted as units; returns the id of the first one.
    int insertTexts(const TestDatabase &db, const QStringList &texts)
    {
        // Reads the next id before inserting, which assumes dw.bh is assigned in sequence after
        // the current maximum. For example, a maximum of 12 gives 13 for the first text and 14 for
        // the second.
        const int first =
            db.value(QStringLiteral("select coalesce(max(bh), 0) + 1 from dw")).toInt();
        QList<SeedStatement> inserts;
        for (const QString &text : texts)
            inserts << SeedStatement{QStringLiteral("insert into dw (dwmc) values (:t)"),
                                     {{"t", text}}};
        const QString error = db.execute(inserts);
        // Returns -1 on any failure, which the callers' check that first > 0 rejects.
        return error.isEmpty() ? first : -1;
    }

private slots:
    void initTestCase()
    {
        QStringList failures;
        // Any backend that failed to open fails the whole setup.
        m_databases = TestDatabase::openAll(&failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        for (const auto &db : m_databases) {
            const Dialect d = db->dialect();
            // As the server does it: on PostgreSQL the central table lives in
            // schema tavo of the company database and is created first.
            const bool postgres = d == Dialect::Postgres;
            // The search path is switched to tavo only on PostgreSQL; SQLite gets empty statement
            // lists instead.
            const QStringList enterCentral{"create schema tavo", "set search_path to tavo"};
            const QStringList leaveCentral{"set search_path to public"};
            // The whole list is evaluated before the loop, so every step runs even after an
            // earlier one fails, and each error is reported with its backend. The order matters:
            // central schema and rows, company schema, required and demo rows, then identity
            // resets so later inserts continue past the seeded ids.
            for (const QString &error :
                 {db->execute(postgres ? enterCentral : QStringList()),
                  db->execute(schema::createCentralStatements(d)),
                  db->execute(demodata::centralRows()),
                  db->execute(postgres ? leaveCentral : QStringList()),
                  db->execute(schema::createCompanyStatements(d)),
                  db->execute(demodata::requiredRows()), db->execute(demodata::demoRows()),
                  db->execute(schema::resetIdentityStatements(d))})
                QVERIFY2(error.isEmpty(), qPrintable(db->name() + QStringLiteral(": ") + error));
        }
    }

    void cleanupTestCase() { m_databases.clear(); }

    void describesEveryApplicationTable()
    {
        for (const QString &name : applicationTables)
            QVERIFY2(schema::findTable(name.toUpper()), qPrintable(name));
        // The server's own: the number counters, the save keys and the number locks.
        QVERIFY(schema::findTable(u"djbh_counter"));
        QVERIFY(schema::findTable(u"save_key"));
        QVERIFY(schema::findTable(u"djbh_lock"));
        // The server's three tables are added, so no table outside these is described.
        QCOMPARE(schema::companyTables().size(), applicationTables.size() + 3);
    }

    void createsEveryColumn_data()
    {
        const auto &tables = schema::companyTables();
        QTest::addColumn<int>("db");
        QTest::addColumn<QString>("table");
        rowsPerDatabase(
            int(tables.size()), [&](int i) { return tables[i].name; },
            [&](QTestData &row, int i) { row << tables[i].name; });
    }

    void createsEveryColumn()
    {
        QFETCH(QString, table);
        // Both lists are sorted, so only the set of columns has to match.
        QCOMPARE(sorted(database().columnNames(table)),
                 sorted(lowerNames(schema::findTable(table)->columns)));
    }

    void seedsHoldTheirValues_data()
    {
        struct Check {
            const char *label;
            const char *sql;
            QVariant expected;
        };
        static const QList<Check> checks{
            {"one settings row", "select count(*) from gs_tz where gsbh = 1 and is_csh = 1", 1},
            {"settings identity filled", "select ID from gs_tz", 1},
            {"company name", "select gsmc from gs_tz",
             QStringLiteral("南京瑞丰建筑设备租赁有限公司")},
            {"payment method 1 kept", "select is_delete from sffs where bh = 1", 0},
            {"warehouse status default", "select status from ck where ck_bh = 2",
             QStringLiteral("正常")},
            {"two equipment models", "select count(*) from clmc where sbht = 2", 2},
            {"contract not settled", "select zjs from htkzb where ht_bh = 1", 0},
            {"return bill of kind 0", "select dj_lx from sldzz where dj_bh = 1", 0},
            {"tubes still out",
             "select cast((select sum(sl) from fldmxz where clgg_bh = 1)"
             " - (select sum(sl) from sldmxz where clgg_bh = 1) as integer)",
             295}, // 5 of them lost on the demonstration loss bill
            {"freight row per bill kind", "select count(*) from nbys where dj_bh = 1", 2},
            {"receipt amount", "select cast(fy as integer) from jf where jf_bh = 1", 5000},
            {"names sort in pinyin",
             "select clmc from clmc where sbht = 1 order by clmc desc limit 1",
             QStringLiteral("扣件")},
            {"names match without regard to case", "select count(*) from clbz where rj = 'gg6'", 1},
        };
        QTest::addColumn<int>("db");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        rowsPerDatabase(
            int(checks.size()), [&](int i) { return QString::fromLatin1(checks[i].label); },
            [&](QTestData &row, int i) {
                // Expected values are compared as text, so the integer 1 matches a database value
                // that reads "1".
                row << QString::fromLatin1(checks[i].sql) << checks[i].expected.toString();
            });
    }

    void seedsHoldTheirValues()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // A failing query gives an invalid QVariant with empty text, which fails every check here
        // because none of the expected values is empty.
        QCOMPARE(database().value(sql).toString(), expected);
    }

    void identityContinuesAfterSeeds_data()
    {
        QList<const TableDef *> tables;
        // Only tables with an identity column get a row.
        for (const TableDef &t : schema::companyTables())
            if (!schema::identityColumn(t.name).isEmpty())
                tables << &t;
        QTest::addColumn<int>("db");
        QTest::addColumn<QString>("table");
        rowsPerDatabase(
            int(tables.size()), [&](int i) { return tables[i]->name; },
            [&](QTestData &row, int i) { row << tables[i]->name; });
    }

    void identityContinuesAfterSeeds()
    {
        QFETCH(QString, table);
        TestDatabase &db = database();
        const TableDef &t = *schema::findTable(table);
        const QString largest = QStringLiteral("select coalesce(max(%1), 0) from %2")
                                    .arg(schema::identityColumn(table), table);
        const qint64 before = db.value(largest).toLongLong();
        const QString error = insertMinimalRow(db, t);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The new row must take exactly the next value after the largest seeded one. This holds
        // only if the identity counters were reset past the seeds.
        QCOMPARE(db.value(largest).toLongLong(), before + 1);
    }

    void defaultsFillOmittedColumns_data()
    {
        struct Default {
            const char *table;
            const char *column;
            QString expected;
        };
        static const QList<Default> defaults{
            {"ck", "status", QStringLiteral("正常")},
            {"password", "ck_bh", "-1"},
            {"password", "rsbh", ""},
            {"password", "rsxm", ""},
            {"htkzb", "zjs", "0"},
            {"htkzb", "is_delete", "0"},
            {"htkzb", "sbht", "1"},
            {"htkzb", "zlztts", "0"},
            {"sffs", "is_delete", "1"},
            {"clbz", "is_delete", "0"},
            {"clmc", "is_delete", "0"},
            {"zflx", "is_delete", "0"},
            {"dw", "is_delete", "0"},
            {"dbdzz", "ckck_bh", "-1"},
            {"sldzz", "dj_lx", "0"},
            {"zcthdzz", "dj_lx", "0"},
            {"zrdzz", "dj_lx", "0"},
            {"zfbz", "js_dw", "1"},
            {"gs_tz", "is_csh", "1"},
            {"nbys", "djlx", ""},
        };
        QTest::addColumn<int>("db");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        rowsPerDatabase(
            int(defaults.size()),
            [&](int i) {
                return QString::fromLatin1(defaults[i].table) + u'.' + defaults[i].column;
            },
            [&](QTestData &row, int i) {
                row << QString::fromLatin1(defaults[i].table)
                    << QString::fromLatin1(defaults[i].column) << defaults[i].expected;
            });
    }

    void defaultsFillOmittedColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        TestDatabase &db = database();
        const TableDef &t = *schema::findTable(table);
        const QString error = insertMinimalRow(db, t);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QVariant value = db.value(
            QStringLiteral("select %1 from %2 where %3").arg(column, table, lastRowCondition(t)));
        // A null means the default did not apply. An empty-string default is still valid and
        // non-null, so it passes on to the text comparison.
        QVERIFY(value.isValid() && !value.isNull());
        QCOMPARE(value.toString(), expected);
    }

    void decimalsReadBackExactly_data()
    {
        struct Value {
            const char *table;
            const char *column;
            const char *value;
        };
        static const QList<Value> values{
            {"clbz", "cs", "12345678.1234567"},
            {"clbz", "zl", "0.0000001"},
            {"jf", "fy", "99999999999.9999"},
            {"jf", "fy", "-1234567.0075"},
            {"jf", "fy", "0.075"},
            {"fldmxz", "sl", "12345678901.1234"},
            {"htkzb", "gczj", "9999999999999.99"},
            {"htkzb", "df", "0.125"},
            {"dev_ice", "tczf", "1234567.12345"},
            {"zfbz", "zjjg", "0.0123457"},
        };
        QTest::addColumn<int>("db");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        rowsPerDatabase(
            int(values.size()),
            [&](int i) {
                return QStringLiteral("%1.%2=%3")
                    .arg(QLatin1String(values[i].table), QLatin1String(values[i].column),
                         QLatin1String(values[i].value));
            },
            [&](QTestData &row, int i) {
                row << QString::fromLatin1(values[i].table) << QString::fromLatin1(values[i].column)
                    << QString::fromLatin1(values[i].value);
            });
    }

    // Read back and rounded to the column's scale, as the backends read decimals.
    void decimalsReadBackExactly()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        TestDatabase &db = database();
        const TableDef &t = *schema::findTable(table);
        // The scale comes from the schema description and is used to round both sides alike.
        const int scale = schema::findColumn(table, column)->scale;
        QString error = insertMinimalRow(db, t);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = db.execute(QList<SeedStatement>{{QStringLiteral("update %1 set %2 = :v where %3")
                                                     .arg(table, column, lastRowCondition(t)),
                                                 {{"v", value}}}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString stored = db.value(QStringLiteral("select %1 from %2 where %3")
                                            .arg(column, table, lastRowCondition(t)))
                                   .toString();
        const std::optional<Decimal> read = Decimal::parse(stored);
        QVERIFY2(read, qPrintable(stored));
        // Both sides are rounded to the column scale, so extra trailing zeros from a backend do
        // not matter. For example, 0.075 read back as 0.0750 in a scale-4 column still compares
        // equal.
        QCOMPARE(read->withScale(scale).toString(),
                 Decimal::parse(value)->withScale(scale).toString());
    }

    void foreignKeysRefuseOrphans_data()
    {
        // Each statement either deletes a seeded parent row or inserts a child that points at a
        // parent key the seeds do not hold.
        static const QStringList statements{
            "delete from clmc where cl_bh = 1",
            "delete from clbz where clgg_bh = 1",
            "insert into clbz (cl_bh, clgg) values (999, 'x')",
            "insert into sldmxz (dj_bh, bh, clgg_bh) values (1, 99, 999)",
        };
        QTest::addColumn<int>("db");
        QTest::addColumn<QString>("sql");
        rowsPerDatabase(
            int(statements.size()), [&](int i) { return statements[i]; },
            [&](QTestData &row, int i) { row << statements[i]; });
    }

    void foreignKeysRefuseOrphans()
    {
        QFETCH(QString, sql);
        // Any error passes; only success fails the row.
        QVERIFY(!database().execute(QStringList{sql}).isEmpty());
    }

    void textComparesAsTheCollation_data()
    {
        QTest::addColumn<int>("db");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        rowsPerDatabase(
            int(std::size(textOrderCases)),
            [](int i) { return QString::fromLatin1(textOrderCases[i].label); },
            [](QTestData &row, int i) {
                const TextOrderCase &c = textOrderCases[i];
                row << QString::fromUtf16(c.a) << QString::fromUtf16(c.b) << c.order;
            });
    }

    // Stored in a text column and compared there, as the application's SQL compares.
    void textComparesAsTheCollation()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        TestDatabase &db = database();
        // Both texts are stored as units in dw, with consecutive ids first and first + 1.
        const int first = insertTexts(db, {a, b});
        QVERIFY(first > 0);
        // The comparison uses SQL = and <, so the column's collation decides the result, as it
        // does in the application's own SQL.
        const QVariant sqlOrder = db.value(
            QStringLiteral("select case when x.dwmc = y.dwmc then 0 when x.dwmc < y.dwmc "
                           "then -1 else 1 end from dw x, dw y where x.bh = :a and y.bh = :b"),
            {{"a", first}, {"b", first + 1}});
        QCOMPARE(sqlOrder.toInt(), order);
    }

    void textSortsAndMatches_data() { oncePerDatabase(); }

    void textSortsAndMatches()
    {
        TestDatabase &db = database();
        QStringList shuffled = textsInOrder;
        // Inserted in reverse so that "order by" must actually reorder them.
        std::reverse(shuffled.begin(), shuffled.end());
        const int first = insertTexts(db, shuffled);
        QVERIFY(first > 0);
        const QVariantMap from{{"first", first}};
        QCOMPARE(db.column("select dwmc from dw where bh >= :first order by dwmc", from),
                 textsInOrder);
        const auto count = [&](const char *condition, const QString &param) {
            return db
                .value(QStringLiteral("select count(*) from dw where bh >= :first and ") +
                           QLatin1String(condition),
                       {{"first", first}, {"p", param}})
                .toInt();
        };
        // "ab%" matches abc and ABD, so like ignores case as well.
        QCOMPARE(count("dwmc like :p", "ab%"), 2);
        // Two texts in the list begin with that character.
        QCOMPARE(count("dwmc like :p", "钢%"), 2);
        QCOMPARE(count("dwmc = :p", "钢管"), 1);
        // Under the case-blind collation, ABC equals abc but not ABD, giving a count of 1.
        QCOMPARE(count("dwmc = cast(:p as text)", "ABC"), 1);
        // Only 中 sorts after 扣件 in textsInOrder.
        QCOMPARE(count("dwmc > cast(:p as text)", "扣件"), 1);
    }

    void centralDatabaseHoldsTheVersion_data() { oncePerDatabase(); }

    void centralDatabaseHoldsTheVersion()
    {
        TestDatabase &db = database();
        // On PostgreSQL the central table lives in schema tavo, where initTestCase created it.
        const QString table = db.dialect() == Dialect::Postgres ? "tavo.init" : "init";
        const QString sql = "select variablevalue from %1 where variablename = 'version'";
        QCOMPARE(db.value(sql.arg(table)).toString(), QStringLiteral("20120009"));
    }
};

QINTRA_TEST(TestSchema)
#include "tst_schema.moc"
