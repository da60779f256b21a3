/*
 * Tests Query on each backend that TestServer offers, and its parameter parsing without any
 * connection. initTestCase creates one server and one connection per backend, runs the probe
 * tables' DDL on each, and keeps both in maps keyed by backend name; every data-driven test takes
 * its connection from the backend column. Each test first deletes the rows of the tables it uses,
 * so no test depends on another's rows. The cases cover text length limits, round trips of values
 * of each type, reopening with new parameters, a detail query following its master, and recovery
 * after a server error.
 */
#include "dataseterror.h"
#include "datasetfixtures.h"
#include "query.h"
#include "remoteconnection.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>
#include <map>

using namespace fixtures;

namespace
{

// Created on every backend at start: numeric columns of several scales, a float, a date and a
// timestamp probe how values round-trip.
const char *const ProbeTables[] = {
    "create table ds_probe (id integer primary key, mc varchar(40), sl numeric(18,4),"
    " dj numeric(18,7), je numeric(19,4), rq date, sj timestamp, ts float)",
    "create table ds_head (dj_bh integer primary key, djbh varchar(15))",
    "create table ds_line (bh integer primary key, dj_bh int, sl numeric(18,4))",
};

// The values of one inserted row in select order; an invalid QVariant means SQL null.
struct ProbeRow {
    QVariant mc, sl, dj, je, rq, sj, ts;
};

QList<ProbeRow> probeRows()
{
    // Three rows: ordinary values with a leap day and milliseconds in the timestamp; edge values
    // such as empty text, negative and zero numbers; and a row that is all null.
    return {
        {QStringLiteral("钢管 Φ48×3.5"), QVariant::fromValue(dec("12.3456")),
         QVariant::fromValue(dec("0.0012345")), QVariant::fromValue(dec("1234567.89")),
         QDate(2012, 2, 29), QDateTime(QDate(2012, 9, 5), QTime(13, 45, 10, 250)), 0.1},
        {QString(""), QVariant::fromValue(dec("-0.0001")),
         QVariant::fromValue(dec("99999999.9999999")), QVariant::fromValue(dec("0")),
         QDate(1999, 12, 31), QDateTime(QDate(2013, 1, 1), QTime(0, 0)), -2.5},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
}

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One server per backend; a DDL failure fails the whole test case with the server's
        // message.
        for (TestServer::Backend backend : TestServer::backends()) {
            auto server = std::make_unique<TestServer>(backend);
            auto conn = server->connect();
            try {
                for (const char *ddl : ProbeTables)
                    conn->exec(QLatin1String(ddl));
            } catch (const RemoteError &e) {
                QFAIL(qPrintable(e.message()));
            }
            const QString name = TestServer::backendName(backend);
            // Stored under the same name that backend_data gives each data row, so tests find them
            // with at().
            m_connections[name] = std::move(conn);
            m_servers[name] = std::move(server);
        }
    }

    void cleanupTestCase()
    {
        // Connections are cleared first, so none outlives the server it came from.
        m_connections.clear();
        m_servers.clear();
    }

    void parameterNamesComeFromTheText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "select * from fldzz where dj_bh=:djbh" << QStringList{"djbh"};
        // Each name is listed once, in order of first appearance, and names compare without case,
        // so :HTBH counts as htbh.
        QTest::newRow("repeated, any case")
            << "where ht_bh=:htbh and dj_bh<>:djbh or x=:HTBH" << QStringList{"htbh", "djbh"};
        // Colons inside quoted strings, double-quoted identifiers, line comments and block
        // comments are not parameters; only :_d counts, so a name may start with an underscore.
        QTest::newRow("not inside quotes or comments")
            << "select ':a', \":b\" from t -- :c\n where d=:_d /* :e */" << QStringList{"_d"};
        // A double colon is a cast, not a parameter.
        QTest::newRow("not a cast") << "select x::text from t where y=:y" << QStringList{"y"};
    }

    void parameterNamesComeFromTheText()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        Query q;
        q.setSql(sql);
        QCOMPARE(q.paramNames(), names);
        // An unknown parameter name throws instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(DataSetError, q.setParam(QStringLiteral("nosuch"), 1));
        QVERIFY_THROWS_EXCEPTION(DataSetError, q.open()); // no connection
    }

    // One data row per backend, named and keyed by backendName; each per-backend test's _data slot
    // reuses it.
    void backend_data()
    {
        QTest::addColumn<QString>("backend");
        for (TestServer::Backend backend : TestServer::backends())
            QTest::newRow(qPrintable(TestServer::backendName(backend)))
                << TestServer::backendName(backend);
    }

    // A text column's declared length limits its field, counted in GBK bytes, so no
    // backend ever sees (and cuts or refuses in its own words) a text too long.
    void textFieldsTakeTheColumnsLength_data() { backend_data(); }
    void textFieldsTakeTheColumnsLength()
    {
        QFETCH(QString, backend);
        RemoteConnection *conn = m_connections.at(backend).get();
        conn->exec(QStringLiteral("delete from ds_head"));
        conn->exec(QStringLiteral("insert into ds_head (dj_bh, djbh) values (1, 'FL1')"));
        Query q(conn);
        q.setSql(QStringLiteral("select dj_bh, djbh from ds_head"));
        q.open();
        Field *djbh = q.fieldByName(QStringLiteral("djbh"));
        // The field's size is the column's declared length, 15.
        QCOMPARE(djbh->size(), 15);
        q.edit();
        // Seven CJK characters at 2 GBK bytes each plus one ASCII letter make 15 bytes, exactly
        // the limit.
        djbh->setString(QStringLiteral("钢管钢管钢管钢a"));
        // Eight CJK characters make 16 bytes, one over.
        QVERIFY_THROWS_EXCEPTION(DataSetError, djbh->setString(QStringLiteral("钢管钢管钢管钢管")));
        // setText is held to the same limit: 16 ASCII characters are 16 bytes.
        QVERIFY_THROWS_EXCEPTION(DataSetError, djbh->setText(QStringLiteral("0123456789abcdef")));
        q.post();
        // The value is written through a separate statement, and the query is then reopened to
        // read back what the server stored.
        conn->exec(QStringLiteral("update ds_head set djbh = :v where dj_bh = 1"),
                   {{QStringLiteral("v"), djbh->value()}});
        q.close();
        q.open();
        // All 15 bytes come back uncut.
        QCOMPARE(djbh->asString(), QStringLiteral("钢管钢管钢管钢a"));
    }

    void valuesComeBackUnchanged_data() { backend_data(); }
    void valuesComeBackUnchanged()
    {
        QFETCH(QString, backend);
        RemoteConnection *conn = m_connections.at(backend).get();
        conn->exec(QStringLiteral("delete from ds_probe"));
        Query insert(conn);
        // The eight parameters appear in column order, so paramNames()[i] matches values[i] below.
        insert.setSql(QStringLiteral("insert into ds_probe (id, mc, sl, dj, je, rq, sj, ts) "
                                     "values (:id, :mc, :sl, :dj, :je, :rq, :sj, :ts)"));
        const QList<ProbeRow> rows = probeRows();
        for (int r = 0; r < rows.size(); ++r) {
            const ProbeRow &row = rows[r];
            // Ids start at 1, so order by id returns the rows in list order.
            const QVariantList values = {r + 1,  row.mc, row.sl, row.dj,
                                         row.je, row.rq, row.sj, row.ts};
            for (int i = 0; i < values.size(); ++i)
                insert.setParam(insert.paramNames()[i], values[i]);
            QCOMPARE(insert.execSql().rowsAffected, 1);
        }

        Query q(conn);
        q.setSql(QStringLiteral("select mc, sl, dj, je, rq, sj, ts from ds_probe order by id"));
        q.open();
        QCOMPARE(q.recordCount(), rows.size());
        // Field types come from the columns: numeric(18,4) gives a Decimal of scale 4.
        QCOMPARE(q.fieldByName(QStringLiteral("sl"))->type(), FieldType::Decimal);
        QCOMPARE(q.fieldByName(QStringLiteral("sl"))->scale(), 4);
        QCOMPARE(q.fieldByName(QStringLiteral("rq"))->type(), FieldType::Date);
        QCOMPARE(q.fieldByName(QStringLiteral("sj"))->type(), FieldType::DateTime);
        QCOMPARE(q.fieldByName(QStringLiteral("mc"))->type(), FieldType::Text);
        int r = 0;
        for (q.first(); !q.eof(); q.next(), ++r) {
            const ProbeRow &want = rows[r];
            const QVariantList expected = {want.mc, want.sl, want.dj, want.je,
                                           want.rq, want.sj, want.ts};
            for (int f = 0; f < expected.size(); ++f) {
                const Field *field = q.field(f);
                const QString where = QStringLiteral("row %1, %2").arg(r).arg(field->name());
                // The all-null row must read null in every field, and no other row may read null
                // anywhere.
                QVERIFY2(field->isNull() == !expected[f].isValid(), qPrintable(where));
                if (!expected[f].isValid())
                    continue;
                // Numbers are compared as Decimal, so a double such as 0.1 matches whichever
                // numeric type the backend returns; other types compare as QVariants.
                if (fieldvalue_isNumber(field))
                    QVERIFY2(field->asDecimal() == fieldDecimal(expected[f]),
                             qPrintable(where + u' ' + field->asDecimal().toString()));
                else
                    QVERIFY2(field->value() == expected[f], qPrintable(where));
            }
        }
        // With eof reached, the current record is still the last row, the all-null one.
        QCOMPARE(q.fieldByName(QStringLiteral("mc"))->isNull(), true);
        q.first();
        q.next();
        QVERIFY(!q.fieldByName(QStringLiteral("mc"))->isNull()); // empty text is not null
        QCOMPARE(q.fieldByName(QStringLiteral("mc"))->asString(), QString(""));
    }

    void reopensWithNewParameters_data() { backend_data(); }
    void reopensWithNewParameters()
    {
        QFETCH(QString, backend);
        RemoteConnection *conn = m_connections.at(backend).get();
        conn->exec(QStringLiteral("delete from ds_line"));
        Query insert(conn);
        insert.setSql(
            QStringLiteral("insert into ds_line (bh, dj_bh, sl) values (:bh, :dj_bh, :sl)"));
        // Rows 1 to 3 belong to dj_bh 1, rows 4 and 5 to dj_bh 2.
        for (int i = 1; i <= 5; ++i) {
            insert.setParam(QStringLiteral("bh"), i);
            insert.setParam(QStringLiteral("dj_bh"), i <= 3 ? 1 : 2);
            // A leading colon in the name is accepted.
            insert.setParam(QStringLiteral(":sl"), QVariant::fromValue(Decimal(i)));
            insert.execSql();
        }
        Query q(conn);
        q.setSql(QStringLiteral("select bh, sl from ds_line where dj_bh = :dj_bh order by bh"));
        int opened = 0;
        q.events().afterOpen.add([&](DataSet &) { ++opened; });
        // Pairs of dj_bh and expected count: 3 matches no row, and repeating 1 checks that each
        // open uses the current value.
        const QList<QPair<int, int>> runs = {{1, 3}, {2, 2}, {3, 0}, {1, 3}};
        for (const auto &[dj, count] : runs) {
            q.close();
            // Parameter names match without case.
            q.setParam(QStringLiteral("DJ_BH"), dj);
            q.open();
            QCOMPARE(q.recordCount(), count);
        }
        // afterOpen fires once for each open.
        QCOMPARE(opened, runs.size());
        Query update(conn);
        update.setSql(QStringLiteral("update ds_line set sl = sl + 1 where dj_bh = :dj"));
        update.setParam(QStringLiteral("dj"), 1);
        // rowsAffected counts the three lines of dj_bh 1.
        QCOMPARE(update.execSql().rowsAffected, 3);
    }

    void detailQueryFollowsItsMaster_data() { backend_data(); }
    void detailQueryFollowsItsMaster()
    {
        QFETCH(QString, backend);
        RemoteConnection *conn = m_connections.at(backend).get();
        conn->exec(QStringLiteral("delete from ds_head"));
        conn->exec(QStringLiteral("delete from ds_line"));
        for (int dj : {7, 8})
            conn->exec(
                QStringLiteral("insert into ds_head (dj_bh, djbh) values (:d, :n)"),
                {{QStringLiteral("d"), dj}, {QStringLiteral("n"), QStringLiteral("FL%1").arg(dj)}});
        for (int bh : {1, 2, 3})
            conn->exec(QStringLiteral("insert into ds_line (bh, dj_bh, sl) values (:b, :d, 1)"),
                       {{QStringLiteral("b"), bh}, {QStringLiteral("d"), bh < 3 ? 7 : 8}});
        Query head(conn);
        head.setSql(QStringLiteral("select dj_bh, djbh from ds_head order by dj_bh"));
        Query lines(conn);
        lines.setSql(QStringLiteral("select bh, sl from ds_line where dj_bh = :dj_bh"));
        // lines takes its dj_bh parameter from the field of that name in head, as the check on
        // param below shows.
        lines.setMasterSource(&head);
        head.open();
        // head is on its first row, dj_bh 7, which has two lines.
        lines.open();
        QCOMPARE(lines.recordCount(), 2);
        // Moving head refreshes lines for dj_bh 8 without any call on lines.
        head.next();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.param(QStringLiteral("dj_bh")).toLongLong(), 8);
        QCOMPARE(lines.masterSource(), &head);
    }

    void serverErrorsLeaveTheQueryClosed_data() { backend_data(); }
    void serverErrorsLeaveTheQueryClosed()
    {
        QFETCH(QString, backend);
        Query q(m_connections.at(backend).get());
        q.setSql(QStringLiteral("select nosuch from nowhere"));
        // The server's error comes through as RemoteError, not DataSetError.
        QVERIFY_THROWS_EXCEPTION(RemoteError, q.open());
        QVERIFY(!q.active());
        // The same Query opens normally with a new text after the failed open.
        q.setSql(QStringLiteral("select count(*) as n from ds_probe"));
        q.open();
        // count(*) yields one row whatever ds_probe holds.
        QCOMPARE(q.recordCount(), 1);
    }

private:
    // The field types whose values are compared as numbers.
    static bool fieldvalue_isNumber(const Field *f)
    {
        return f->type() == FieldType::Decimal || f->type() == FieldType::Money ||
               f->type() == FieldType::Float || f->type() == FieldType::Integer;
    }
    // An expected Decimal is used as it is; any other value, such as the double 0.1, becomes a
    // Decimal at the largest scale so it can be compared with the field's decimal.
    static Decimal fieldDecimal(const QVariant &v)
    {
        return v.metaType() == QMetaType::fromType<Decimal>()
                   ? v.value<Decimal>()
                   : Decimal::fromDouble(v.toDouble(), Decimal::MaxScale);
    }

    // Declared before m_connections, so even without cleanupTestCase the members are destroyed
    // connections first, then servers.
    std::map<QString, std::unique_ptr<TestServer>> m_servers;
    std::map<QString, std::unique_ptr<RemoteConnection>> m_connections;
};

QINTRA_TEST(TestQuery)
#include "tst_query.moc"
