#include "decimal.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>

namespace
{

Decimal decimal(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

} // namespace

// A client's SQL gets the same answers on SQLite and on PostgreSQL: a failure
// inside a transaction, money sums, counts of changed rows, document numbers.
class TestBackendsAlike : public QObject
{
    Q_OBJECT

private slots:
    // With its values bound, a statement run again is the one the server prepared the
    // first time, and goes to the database together with its savepoint.
    void aFailedStatementLeavesTheTransactionGoing_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("bound");
        for (TestServer::Backend b : TestServer::backends())
            for (const bool bound : {false, true})
                QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                              bound ? "bound" : "literal")
                    << b << bound;
    }
    void aFailedStatementLeavesTheTransactionGoing()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, bound);
        TestServer server(backend);
        auto c = server.connect();
        const auto insert = [&](int k) {
            if (bound)
                c->exec(QStringLiteral("insert into kept (k) values (:k)"), {{"k", k}});
            else
                c->exec(QStringLiteral("insert into kept (k) values (%1)").arg(k));
        };
        c->exec(QStringLiteral("create table kept (k integer primary key)"));
        c->begin();
        insert(1);
        try {
            insert(1);
            QFAIL("a duplicate key was taken");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().size() > 5, qPrintable(e.message()));
        }
        insert(2);
        QCOMPARE(c->commit(), 0);
        const ResultSet r = c->query(QStringLiteral("select k from kept order by k"));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0][0].toLongLong(), 1);
        QCOMPARE(r.rows[1][0].toLongLong(), 2);
    }

    void moneySumsAreExact_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Decimal>("expected");
        struct Case {
            const char *name;
            const char *sql;
            const char *expected;
        };
        const Case cases[] = {
            {"sum", "select sum(je) from money", "3703705.173"},
            {"avg", "select avg(je) from money", "925926.29325"},
            {"sum of a product", "select sum(je * 3) from money", "11111115.519"},
            {"difference", "select max(je) - min(je) from money", "2469136.682"},
            {"window",
             "select max(s) from (select sum(je) over (order by je rows 1 preceding) s "
             "from money) w",
             "3703704.673"},
        };
        for (TestServer::Backend b : TestServer::backends())
            for (const Case &c : cases)
                QTest::newRow(qPrintable(TestServer::backendName(b) + u' ' + QLatin1String(c.name)))
                    << b << QString::fromLatin1(c.sql) << decimal(c.expected);
    }
    void moneySumsAreExact()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, sql);
        QFETCH(Decimal, expected);
        TestServer server(backend);
        auto c = server.connect();
        c->exec(QStringLiteral("create table money (je numeric(18,4))"));
        for (const char *je : {"1234567.891", "2469136.782", "0.1", "0.4"})
            c->exec(QStringLiteral("insert into money (je) values (:je)"),
                    {{"je", QVariant::fromValue(decimal(je))}});
        const ResultSet r = c->query(sql);
        QCOMPARE(r.columns[0].type, ColumnType::Decimal);
        QCOMPARE(r.rows[0][0].value<Decimal>(), expected);
    }

    void aStatementEndingInASemicolonRuns_data() { addBackendRows(); }
    void aStatementEndingInASemicolonRuns()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        const ExecResult r = c->exec(QStringLiteral("insert into ck (ckbh, ckmc) values (:b, :m);"),
                                     {{"b", "C9"}, {"m", QStringLiteral("九号仓")}});
        QCOMPARE(r.rowsAffected, 1);
        QVERIFY(r.newId.toLongLong() > 0);
    }

    void definitionsChangeNoRows_data() { addBackendRows(); }
    void definitionsChangeNoRows()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        c->exec(QStringLiteral("create table t (k integer)"));
        QCOMPARE(c->exec(QStringLiteral("insert into t (k) values (1), (2), (3)")).rowsAffected, 3);
        QCOMPARE(c->exec(QStringLiteral("create index t_k on t (k)")).rowsAffected, 0);
        QCOMPARE(c->exec(QStringLiteral("update t set k = k where k > 5")).rowsAffected, 0);
    }

    // A number drawn in a transaction that is then undone stays drawn, as a
    // sequence's does: the window that showed it may have printed it already.
    void aDocumentNumberIsNeverHandedOutTwice_data() { addBackendRows(); }
    void aDocumentNumberIsNeverHandedOutTwice()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        auto other = server.connect();
        const SqlParams params{{"@djlx", "FL"}, {"@gsbm", 1}, {"@xdjbh", "1"}};
        const auto draw = [&](RemoteConnection &on) {
            return on.callProc(QStringLiteral("Get_djbh"), params)
                .outputs.value("@xdjbh")
                .toString();
        };
        QSet<QString> drawn{draw(*c)};
        c->begin();
        drawn.insert(draw(*c));
        c->rollback();
        drawn.insert(draw(*other));
        c->begin();
        drawn.insert(draw(*c));
        drawn.insert(draw(*c));
        c->rollback();
        drawn.insert(draw(*c));
        QCOMPARE(drawn.size(), 6);
    }
};

QINTRA_TEST(TestBackendsAlike)
#include "tst_backendsalike.moc"
