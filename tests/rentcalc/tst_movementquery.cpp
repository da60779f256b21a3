/*
 * Checks a movement query that returns rows for one contract and period, run on each backend the
 * shared test servers offer. Each row holds material name, specification, date, the djlx code,
 * movement type, quantities in both columns and price. rows_data lays out a table of backend,
 * scenario, query options and expected row texts. rows builds that scenario's contract in the
 * backend's company under a contract number of its own, runs the query from rentscenario::start to
 * rentscenario::end and compares the rows as texts. noRows checks the two empty cases, and
 * cleanupTestCase stops the servers once every slot has run.
 */
#include "movementquery.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;
using Side = MovementQuery::Side;
using Order = MovementQuery::Order;

namespace
{

// A query row as "clmc|clgg|rq|djlx|lx|fl|sl|zjjg".
QStringList rowTexts(const QList<MovementRow> &rows)
{
    QStringList out;
    // Each row becomes one string of its eight fields joined by '|', dates in ISO form and
    // decimals in general form, so 0.0075 or 9.999999 appear without padding; an empty
    // specification or type leaves an empty field, as in "钢管||2024-02-29|1||600|120|0.01".
    for (const MovementRow &r : rows)
        out << QStringList{r.clmc,
                           r.clgg,
                           r.rq.toString(Qt::ISODate),
                           QString::number(r.djlx),
                           r.lx,
                           r.fl.toGeneralString(),
                           r.sl.toGeneralString(),
                           r.zjjg.toGeneralString()}
                   .join(u'|');
    return out;
}

// Chooses which builder rows() calls: the rentscenario lease-out or sublease contract, or edges()
// without or with the conversion return.
enum class Scenario { LeaseOut, Sublease, Edges, Conversion };

// A third contract for the query's edges: a factor of seven decimals, fractions of pieces,
// a specification returned in full before the period, two price rows for one material, and
// an ordinary and a loss-compensation return on one day; with `conversion` also a return
// written by a write-off (折算) that day, whose type comes before 收料 by code point and
// after it in the company's order.
int edges(RentCompany &c, const QString &htbh, bool conversion = false)
{
    const int ht = c.contract(c.customer(QStringLiteral("边界客户")), htbh, false, 0);
    const int tube = c.material(QStringLiteral("钢管"));
    // The seven-decimal factor carries into the quantities: 30 pieces give 30 × 0.3333333 =
    // 9.999999 and 0.1 piece gives 0.03333333, as the Edges rows expect.
    const int x = c.specification(tube, QStringLiteral("X"), dec("0.3333333"));
    // Of these two price rows the expected rows all show 0.02, the first one.
    c.price(ht, tube, dec("0.02"));
    c.price(ht, tube, dec("0.05"));
    // Issued and returned in full before the period, the specification still gets an opening row
    // dated 2024-02-29, with 9.999999 in both columns rather than no row.
    c.bill(StatementBill::Issue, ht, QDate(2024, 2, 1), {{x, dec("30"), {}}});
    c.bill(StatementBill::Return, ht, QDate(2024, 2, 15), {{x, dec("30"), {}}});
    // Three issues of 0.1 on one day come out as a single row of 0.3 × 0.3333333 = 0.09999999.
    for (int i = 0; i < 3; ++i)
        c.bill(StatementBill::Issue, ht, march(5), {{x, dec("0.1"), {}}});
    // The last argument tells the two returns apart: by specification they share one row of
    // 0.06666666, with movement types they give a 丢赔 and a 收料 row of 0.03333333 each.
    c.bill(StatementBill::Return, ht, march(5), {{x, dec("0.1"), {}}}, {}, 0);
    c.bill(StatementBill::Return, ht, march(5), {{x, dec("0.1"), {}}}, {}, 1);
    if (conversion)
        c.bill(StatementBill::Return, ht, march(5), {{x, dec("0.1"), {}}}, {}, 2);
    return ht;
}

} // namespace

// Scenario and Options are columns of rows_data, and QTest::addColumn needs them registered as
// metatypes.
Q_DECLARE_METATYPE(Scenario)
Q_DECLARE_METATYPE(MovementQuery::Options)

// The movement balance query in its forms, on both backends: opening rows, bills on the
// period's first and last day and after it, the sublease roles, the variants without
// specification, by date and with movement types, exact factors and the contract's price.
class TestMovementQuery : public QObject
{
    Q_OBJECT

    RentServers m_servers;

    // Counts the contracts rows() has made, so each gets the number MQ1, MQ2 and so on.
    int m_contracts = 0;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void rows_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<MovementQuery::Options>("options");
        QTest::addColumn<QStringList>("expected");
        // The four option fields as the expected rows bear them out: the side, whether rows split
        // by specification (clgg filled), the order, and whether the movement type fills lx.
        const MovementQuery::Options bySpec{Side::LeaseOut, true, Order::NameFirst, false};
        const MovementQuery::Options byName{Side::LeaseOut, false, Order::NameFirst, false};
        const MovementQuery::Options byDate{Side::LeaseOut, false, Order::DateFirst, false};
        const MovementQuery::Options typed{Side::LeaseOut, false, Order::NameFirst, true};
        const MovementQuery::Options subBySpec{Side::Sublease, true, Order::NameFirst, false};
        const MovementQuery::Options subTyped{Side::Sublease, false, Order::NameFirst, true};
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray n = TestServer::backendName(b).toUtf8();
            // Rows go by material and, within it, by date, the two 钢管 specifications interleaved;
            // the 2024-02-29 rows open the period with what was issued and returned before it, 600
            // out and 120 back.
            QTest::addRow("%s: by specification", n.constData())
                << b << Scenario::LeaseOut << bySpec
                << QStringList{"钢管|Φ48×3.5|2024-02-29|1||600|120|0.01",
                               "钢管|Φ48×3.0|2024-03-01|1||45|0|0.01",
                               "钢管|Φ48×3.5|2024-03-11|2||0|180|0.01",
                               "扣件|直角|2024-02-29|1||200|0|0.0075",
                               "扣件|直角|2024-03-11|2||0|50|0.0075",
                               "扣件|直角|2024-03-31|1||10|0|0.0075"};
            QTest::addRow("%s: by material name", n.constData())
                << b << Scenario::LeaseOut << byName
                << QStringList{
                       "钢管||2024-02-29|1||600|120|0.01", "钢管||2024-03-01|1||45|0|0.01",
                       "钢管||2024-03-11|2||0|180|0.01",   "扣件||2024-02-29|1||200|0|0.0075",
                       "扣件||2024-03-11|2||0|50|0.0075",  "扣件||2024-03-31|1||10|0|0.0075"};
            // Date first reorders the same six rows: both 2024-02-29 rows, then by date, with 钢管
            // before 扣件 on a shared day.
            QTest::addRow("%s: by date first", n.constData())
                << b << Scenario::LeaseOut << byDate
                << QStringList{
                       "钢管||2024-02-29|1||600|120|0.01", "扣件||2024-02-29|1||200|0|0.0075",
                       "钢管||2024-03-01|1||45|0|0.01",    "钢管||2024-03-11|2||0|180|0.01",
                       "扣件||2024-03-11|2||0|50|0.0075",  "扣件||2024-03-31|1||10|0|0.0075"};
            QTest::addRow("%s: with movement types", n.constData())
                << b << Scenario::LeaseOut << typed
                << QStringList{"钢管||2024-02-29|1|发料|600|120|0.01",
                               "钢管||2024-03-01|1|发料|45|0|0.01",
                               "钢管||2024-03-11|2|丢赔|0|180|0.01",
                               "扣件||2024-02-29|1|发料|200|0|0.0075",
                               "扣件||2024-03-11|2|丢赔|0|50|0.0075",
                               "扣件||2024-03-31|1|发料|10|0|0.0075"};
            // With and without movement types the sublease puts each movement in opposite columns
            // and codes: the opening 600 is first-column code 1 untyped but second-column 出库
            // typed, and the 300 of 2024-03-21 swaps the other way.
            QTest::addRow("%s: sublease", n.constData())
                << b << Scenario::Sublease << subBySpec
                << QStringList{"钢管|Φ48×3.5|2024-02-29|1||600|0|0.01",
                               "钢管|Φ48×3.5|2024-03-11|1||60|0|0.01",
                               "钢管|Φ48×3.5|2024-03-21|2||0|300|0.01"};
            QTest::addRow("%s: sublease with movement types", n.constData())
                << b << Scenario::Sublease << subTyped
                << QStringList{"钢管||2024-02-29|1|出库|0|600|0.01",
                               "钢管||2024-03-11|2|入库|0|60|0.01",
                               "钢管||2024-03-21|1|出库|300|0|0.01"};
            QTest::addRow("%s: exact factors, first price row", n.constData())
                << b << Scenario::Edges << bySpec
                << QStringList{"钢管|X|2024-02-29|1||9.999999|9.999999|0.02",
                               "钢管|X|2024-03-05|1||0.09999999|0|0.02",
                               "钢管|X|2024-03-05|2||0|0.06666666|0.02"};
            QTest::addRow("%s: a loss return apart from an ordinary one", n.constData())
                << b << Scenario::Edges << typed
                << QStringList{"钢管||2024-02-29|1|发料|9.999999|9.999999|0.02",
                               "钢管||2024-03-05|1|发料|0.09999999|0|0.02",
                               "钢管||2024-03-05|2|丢赔|0|0.03333333|0.02",
                               "钢管||2024-03-05|2|收料|0|0.03333333|0.02"};
            // The 折算 return comes last among the day's returns, after 收料.
            QTest::addRow("%s: returns of a day in the company's order", n.constData())
                << b << Scenario::Conversion << typed
                << QStringList{"钢管||2024-02-29|1|发料|9.999999|9.999999|0.02",
                               "钢管||2024-03-05|1|发料|0.09999999|0|0.02",
                               "钢管||2024-03-05|2|丢赔|0|0.03333333|0.02",
                               "钢管||2024-03-05|2|收料|0|0.03333333|0.02",
                               "钢管||2024-03-05|2|折算|0|0.03333333|0.02"};
        }
    }

    void rows()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Scenario, scenario);
        QFETCH(MovementQuery::Options, options);
        QFETCH(QStringList, expected);
        RentCompany &company = m_servers.company(backend);
        // A contract number of its own for each row: numbers do not repeat in a company.
        const QString htbh = QStringLiteral("MQ%1").arg(++m_contracts);
        // Only the Conversion scenario passes true to edges(), which adds the 折算 return.
        const int ht = scenario == Scenario::LeaseOut ? rentscenario::leaseOut(company, htbh).ht_bh
                       : scenario == Scenario::Sublease
                           ? rentscenario::sublease(company, htbh).ht_bh
                           : edges(company, htbh, scenario == Scenario::Conversion);
        // The query keeps only its options; connection, contract and period come with each run().
        const MovementQuery query(options);
        QCOMPARE(
            rowTexts(query.run(company.connection(), ht, rentscenario::start, rentscenario::end)),
            expected);
    }

    // Nothing up to the end, or a period before every bill: no rows.
    void noRows_data() { addBackendRows(); }
    void noRows()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = rentscenario::leaseOut(company, "none").ht_bh;
        const MovementQuery query({});
        QVERIFY(
            query.run(company.connection(), ht, QDate(2023, 1, 1), QDate(2024, 2, 9)).isEmpty());
        // A contract id 1000 above the new one, with no bills, gives no rows over the full period.
        QVERIFY(query.run(company.connection(), ht + 1000, rentscenario::start, rentscenario::end)
                    .isEmpty());
    }
};

QINTRA_TEST(TestMovementQuery)
#include "tst_movementquery.moc"
