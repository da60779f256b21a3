#include "rentcases.h"
#include "rentservers.h"
#include "storagestatement.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>

using namespace rentcases;

namespace
{

QDate may(int day)
{
    return QDate(2012, 5, day);
}

// A storage or storage-return bill of one material ("钢管" or "扣件") on a day.
struct Storage {
    StatementBill kind;
    QDate rq;
    const char *material;
    const char *pieces;
};
Storage in(const QDate &rq, const char *pieces, const char *material = "钢管")
{
    return {StatementBill::Storage, rq, material, pieces};
}
Storage back(const QDate &rq, const char *pieces, const char *material = "钢管")
{
    return {StatementBill::StorageReturn, rq, material, pieces};
}

using Bills = QList<Storage>;

// A row as the operator reads it: a slice "name start→end quantity days rent", the subtotal
// rows as their name, and a total row "name amount".
QString rowText(const StorageStatementRow &r)
{
    using Kind = StorageStatementRow::Kind;
    switch (r.kind) {
    case Kind::Slice:
        return QStringLiteral("%1 %2→%3 %4 %5天 %6")
            .arg(r.clmc, r.ksrq.toString(QStringLiteral("MM-dd")),
                 r.jsrq.toString(QStringLiteral("MM-dd")), r.sl.toGeneralString())
            .arg(r.ts)
            .arg(r.fy.toString());
    case Kind::Total:
        return r.clmc + u' ' + r.fy.toString();
    default:
        return r.clmc;
    }
}

QStringList rowTexts(const TZczfQD &statement)
{
    QStringList out;
    for (const StorageStatementRow &r : statement.rows())
        out << rowText(r);
    return out;
}

// A unique contract number per contract of a test.
QString tag()
{
    static int n = 0;
    return QStringLiteral("ZC%1").arg(++n);
}

} // namespace

Q_DECLARE_METATYPE(Bills)

// The storage rent statement over the storage and storage-return bills of a contract, on both
// backends: the batches matched against the returns per material, the day shifts of each
// day-count rule, the subtotal block.
class TestStorageStatement : public QObject
{
    Q_OBJECT

    RentServers m_servers;

    // A lease-out (or sublease) contract with "钢管" and "扣件" at a price each and the bills;
    // the storage bills of "扣件" after `end` fall outside every statement here.
    int contract(RentCompany &c, int jsfs, const Bills &bills, const char *price = "0.1",
                 bool sublease = false)
    {
        const int ht = c.contract(c.customer(QStringLiteral("暂存客户")), tag(), sublease, jsfs);
        QHash<QString, int> specs;
        for (const char *name : {"钢管", "扣件"}) {
            const QString clmc = QString::fromUtf8(name);
            const int cl = c.material(clmc);
            specs.insert(clmc, c.specification(cl, QStringLiteral("Φ48"), dec("1")));
            c.price(ht, cl, dec(price));
        }
        for (const Storage &b : bills)
            c.bill(b.kind, ht, b.rq,
                   {{specs.value(QString::fromUtf8(b.material)), dec(b.pieces), {}}});
        return ht;
    }

    static void calculate(TZczfQD &statement, int ht, const QDate &start = may(1),
                          const QDate &end = may(31))
    {
        statement.SetContract(ht);
        statement.SetStartDate(start);
        statement.SetEndDate(end);
        statement.Calculate();
    }

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void rows_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<Bills>("bills");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("rows");
        const QStringList none{QString(), QStringLiteral("小计")};
        const auto block = [&none](const QStringList &slices, const QStringList &totals) {
            return slices + none + totals;
        };
        struct Case {
            const char *name;
            int jsfs;
            Bills bills;
            const char *price;
            QStringList rows;
        };
        const QList<Case> cases{
            {"rule 2, returned",
             2,
             {in(may(10), "10"), back(may(20), "10")},
             "0.1",
             block({"钢管 05-10→05-20 10 10天 10.00"}, {"钢管租费 10.00"})},
            {"rule 2, never returned",
             2,
             {in(may(10), "10")},
             "0.1",
             block({"钢管 05-10→05-31 10 21天 21.00"}, {"钢管租费 21.00"})},
            {"rule 0, returned",
             0,
             {in(may(10), "10"), back(may(20), "10")},
             "0.1",
             block({"钢管 05-10→05-20 10 9天 9.00"}, {"钢管租费 9.00"})},
            {"rule 0, never returned",
             0,
             {in(may(10), "10")},
             "0.1",
             block({"钢管 05-10→05-31 10 21天 21.00"}, {"钢管租费 21.00"})},
            {"rule 1, returned and in store",
             1,
             {in(may(10), "10"), back(may(20), "4")},
             "0.1",
             block({"钢管 05-10→05-20 4 9天 3.60", "钢管 05-10→05-31 6 20天 12.00"},
                   {"钢管租费 15.60"})},
            {"rule 3, returned",
             3,
             {in(may(10), "10"), back(may(20), "10")},
             "0.1",
             block({"钢管 05-10→05-20 10 8天 8.00"}, {"钢管租费 8.00"})},
            {"rule 4 counts as rule 2",
             4,
             {in(may(10), "10"), back(may(20), "10")},
             "0.1",
             block({"钢管 05-10→05-20 10 10天 10.00"}, {"钢管租费 10.00"})},
            {"an unknown rule counts as rule 2",
             9,
             {in(may(10), "10")},
             "0.1",
             block({"钢管 05-10→05-31 10 21天 21.00"}, {"钢管租费 21.00"})},
            // 5 from the 2nd to the 20th, 2 from the 11th to the 20th, 3 to the end.
            {"two batches, one return",
             2,
             {in(may(1), "5"), in(may(10), "5"), back(may(20), "7")},
             "0.1",
             block({"钢管 05-01→05-20 5 19天 9.50", "钢管 05-10→05-20 2 10天 2.00",
                    "钢管 05-10→05-31 3 21天 6.30"},
                   {"钢管租费 17.80"})},
            {"stored before the period",
             2,
             {in(QDate(2012, 4, 20), "10")},
             "0.1",
             block({"钢管 05-01→05-31 10 31天 31.00"}, {"钢管租费 31.00"})},
            {"a return before the period uses up its batch",
             2,
             {in(QDate(2012, 4, 10), "10"), back(QDate(2012, 4, 20), "4")},
             "0.1",
             block({"钢管 05-01→05-31 6 31天 18.60"}, {"钢管租费 18.60"})},
            {"bills after the period are left out",
             2,
             {in(may(10), "10"), back(QDate(2012, 6, 2), "10"), in(QDate(2012, 6, 1), "3")},
             "0.1",
             block({"钢管 05-10→05-31 10 21天 21.00"}, {"钢管租费 21.00"})},
            {"no storage bills", 2, {}, "0.1", none},
            // 扣件 sorts before 钢管 (name descending); its storage lies after the period, so
            // its return meets no batch of its own and is dropped.
            {"an over-return leaves the next material alone",
             2,
             {in(may(10), "10"), back(may(20), "10"), back(may(15), "5", "扣件"),
              in(QDate(2012, 6, 3), "5", "扣件")},
             "0.1",
             block({"钢管 05-10→05-20 10 10天 10.00"}, {"钢管租费 10.00"})},
            {"two materials, subtotals in the order met",
             2,
             {in(may(10), "10"), in(may(21), "2", "扣件"), back(may(25), "2", "扣件")},
             "0.1",
             block({"扣件 05-21→05-25 2 4天 0.80", "钢管 05-10→05-31 10 21天 21.00"},
                   {"扣件租费 0.80", "钢管租费 21.00"})},
            // 5 × 0.0125 × 2 days = 0.125: the tie goes to the even fen.
            {"a tie rounds to the even fen",
             2,
             {in(may(29), "5")},
             "0.0125",
             block({"钢管 05-29→05-31 5 2天 0.12"}, {"钢管租费 0.12"})},
        };
        for (TestServer::Backend b : TestServer::backends()) {
            for (const Case &c : cases)
                QTest::newRow(qPrintable(TestServer::backendName(b) + u'-' + c.name))
                    << b << c.jsfs << c.bills << QString::fromLatin1(c.price) << c.rows;
            // Returned on the storage day: no day under any rule, never fewer.
            for (int jsfs = 0; jsfs <= 4; ++jsfs)
                QTest::newRow(qPrintable(TestServer::backendName(b) +
                                         QStringLiteral("-returned the same day, rule ") +
                                         QString::number(jsfs)))
                    << b << jsfs << Bills{in(may(10), "10"), back(may(10), "10")}
                    << QStringLiteral("0.1")
                    << block({"钢管 05-10→05-10 10 0天 0.00"}, {"钢管租费 0.00"});
        }
    }
    void rows()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, jsfs);
        QFETCH(Bills, bills);
        QFETCH(QString, price);
        QFETCH(QStringList, rows);
        RentCompany &c = m_servers.company(backend);
        const int ht = contract(c, jsfs, bills, price.toLatin1().constData());
        TZczfQD statement(c.connection());
        calculate(statement, ht);
        QCOMPARE(rowTexts(statement), rows);
    }

    // The shifts come from each calculation's own contract: a rule-4 contract after a rule-0
    // one counts as rule 2, not with the rule-0 shifts left over.
    void ruleFourAfterAnotherContract_data() { addBackendRows(); }
    void ruleFourAfterAnotherContract()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = m_servers.company(backend);
        const Bills bills{in(may(10), "10"), back(may(20), "10")};
        const int ruleZero = contract(c, 0, bills);
        const int ruleFour = contract(c, 4, bills);
        TZczfQD statement(c.connection());
        calculate(statement, ruleZero);
        QCOMPARE(rowTexts(statement).first(), QStringLiteral("钢管 05-10→05-20 10 9天 9.00"));
        calculate(statement, ruleFour);
        QCOMPARE(rowTexts(statement).first(), QStringLiteral("钢管 05-10→05-20 10 10天 10.00"));
    }

    // A sublease has no storage: the message, and no rows, not even the subtotal block.
    void sublease_data() { addBackendRows(); }
    void sublease()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = m_servers.company(backend);
        const int ht = contract(c, 2, {in(may(10), "10")}, "0.1", true);
        TZczfQD statement(c.connection());
        VoiceRecorder voice;
        statement.setVoice(voice);
        calculate(statement, ht);
        QCOMPARE(voice.texts(), QStringList{QStringLiteral("租入合同，没有暂存材料")});
        QVERIFY(statement.rows().isEmpty());
    }

    // The report gets the contract and the period of the calculation and the rows, with js_fy
    // on the slices only, so its sum is the rent without the subtotals.
    void report_data() { addBackendRows(); }
    void report()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = m_servers.company(backend);
        const int ht = contract(c, 2, {in(may(10), "10"), back(may(20), "4")});
        TZczfQD statement(c.connection());
        calculate(statement, ht);
        const ResultTable table = statement.resultTable();
        const qsizetype js_fy = table.fields.indexOf(QStringLiteral("js_fy"));
        const qsizetype fy = table.fields.indexOf(QStringLiteral("fy"));
        Decimal slices, all;
        for (const QVariantList &row : table.rows) {
            slices += row[js_fy].value<Decimal>();
            all += row[fy].value<Decimal>();
        }
        // 4 × 10 days + 6 × 21 days, at 0.1.
        QCOMPARE(slices.toString(), QStringLiteral("16.60"));
        QCOMPARE(all.toString(), QStringLiteral("33.20"));
        QCOMPARE(table.rows.size(), 5);
    }
};

QINTRA_TEST(TestStorageStatement)
#include "tst_storagestatement.moc"
