#include "htzfjs_zfqdb.h"
#include "htzfjs_zfqdg.h"
#include "recordedreport.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;

namespace
{

// A bill line of the cases: pieces of a specification (1 or 2, factor 1, 0.1 a day) issued
// or returned on a day.
struct Line {
    bool back = false;
    int spec = 1;
    QDate rq;
    const char *pieces = "0";
};

Line out(int spec, const QDate &rq, const char *pieces)
{
    return {false, spec, rq, pieces};
}

Line back(int spec, const QDate &rq, const char *pieces)
{
    return {true, spec, rq, pieces};
}

const QDate periodStart = march(1);
const QDate periodEnd = march(30);

specbatches::Movements movementsOf(const QList<Line> &lines, const specbatches::Period &period)
{
    QList<SpecMovement> issues;
    specbatches::Movements m;
    for (const Line &l : lines) {
        SpecMovement s{l.spec,
                       QStringLiteral("钢管"),
                       QStringLiteral("规格%1").arg(l.spec),
                       l.rq,
                       QDate(),
                       dec("1"),
                       dec(l.pieces),
                       dec("0.1")};
        (l.back ? m.returns : issues).append(s);
    }
    m.batches = specbatches::foldBatches(issues, period);
    return m;
}

QString text(const std::optional<Decimal> &d)
{
    return d ? d->toGeneralString() : QString();
}

// A row as "day|pieces|pieces still out|days|amount", the day and pieces of its side.
QStringList rowTexts(const QList<SpecBatchRow> &rows)
{
    QStringList out;
    for (const SpecBatchRow &r : rows) {
        const bool batch = r.isBatch();
        out << QStringList{(batch ? r.flrq : r.slrq).toString(Qt::ISODate),
                           text(batch ? r.flsl : r.slsl), text(r.fssl),
                           r.ts ? QString::number(*r.ts) : QString(), text(r.fy)}
                   .join(u'|');
    }
    return out;
}

enum class Variant { Lease, Sublease, Repriced, RepricedMin15 };

QList<SpecBatchRow> rowsOf(Variant variant, int jsfs, const QList<Line> &lines)
{
    const specbatches::Period period{periodStart, periodEnd,
                                     SpecBatchStatement::dayCountTable[size_t(jsfs)]};
    const auto movements = movementsOf(lines, period);
    if (variant == Variant::Sublease)
        return specbatches::subleaseRows(movements, period);
    auto rows = specbatches::leaseRows(movements, period);
    // Rule 2 counts the difference of the days plus one.
    if (variant != Variant::Lease)
        specbatches::repriceLease(rows, periodEnd, 1, variant == Variant::Repriced ? 0 : 15);
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(QList<Line>)
Q_DECLARE_METATYPE(Variant)

// The by-specification batch statements: issue batches matched first in first out against
// the returns of their specification, worked out by hand over a period from March 1 to 30;
// then the engines through the server.
class TestSpecBatchEngine : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void matching_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QStringList>("expected");
        const auto L = Variant::Lease;
        // 6 pieces for 28 days and 4 for 7: 196 piece-days.
        QTest::newRow("rule 0, part returned")
            << L << 0 << QList<Line>{out(1, march(3), "10"), back(1, march(10), "4")}
            << QStringList{"2024-03-03|10|6|28|28", "2024-03-10|-4||21|-8.4"};
        // The return is credited one day more: a returned piece counts one day less.
        QTest::newRow("rule 4, part returned")
            << L << 4 << QList<Line>{out(1, march(3), "10"), back(1, march(10), "4")}
            << QStringList{"2024-03-03|10|6|28|28", "2024-03-10|-4||22|-8.8"};
        // Charged from the day after the issue, credited from the day before the return.
        QTest::newRow("rule 1, part returned")
            << L << 1 << QList<Line>{out(1, march(3), "10"), back(1, march(10), "4")}
            << QStringList{"2024-03-03|10|6|27|27", "2024-03-10|-4||20|-8"};
        QTest::newRow("batch before the start, returns before and in it")
            << L << 0
            << QList<Line>{out(1, QDate(2024, 2, 20), "10"), back(1, QDate(2024, 2, 25), "3"),
                           back(1, march(10), "2")}
            << QStringList{"2024-03-01|7|5|30|21", "2024-03-10|-2||21|-4.2"};
        QTest::newRow("issues before the start form one batch")
            << L << 0
            << QList<Line>{out(1, QDate(2024, 1, 5), "4"), out(1, QDate(2024, 2, 20), "6")}
            << QStringList{"2024-03-01|10|10|30|30"};
        QTest::newRow("a return spanning two batches")
            << L << 0
            << QList<Line>{out(1, march(3), "5"), out(1, march(5), "5"), back(1, march(10), "8")}
            << QStringList{"2024-03-03|5||28|14", "2024-03-10|-5||21|-10.5", "2024-03-05|5|2|26|13",
                           "2024-03-10|-3||21|-6.3"};
        QTest::newRow("a batch returned before the start disappears")
            << L << 0
            << QList<Line>{out(1, QDate(2024, 2, 1), "5"), back(1, QDate(2024, 2, 10), "5"),
                           out(1, march(5), "2")}
            << QStringList{"2024-03-05|2|2|26|5.2"};
        QTest::newRow("half a piece out is still charged")
            << L << 0
            << QList<Line>{out(1, QDate(2024, 2, 1), "5.5"), back(1, QDate(2024, 2, 10), "5")}
            << QStringList{"2024-03-01|0.5|0.5|30|1.5"};
        QTest::newRow("more returned than issued, then the next specification")
            << L << 0
            << QList<Line>{out(1, march(3), "2"), back(1, march(10), "5"), out(2, march(4), "3"),
                           back(2, march(6), "1")}
            << QStringList{"2024-03-03|2||28|5.6", "2024-03-10|-2||21|-4.2",
                           "2024-03-04|3|2|27|8.1", "2024-03-06|-1||25|-2.5"};
        QTest::newRow("a specification never issued")
            << L << 0 << QList<Line>{back(2, march(6), "1")} << QStringList{};
        // Rule 2 under a sublease: the day sent back is taken a day early, and once more.
        QTest::newRow("sublease, sent back whole")
            << Variant::Sublease << 2
            << QList<Line>{out(1, march(5), "10"), back(1, march(12), "10")}
            << QStringList{"2024-03-05|10|||", "2024-03-12|10||6|6"};
        QTest::newRow("sublease, part held at the end")
            << Variant::Sublease << 0
            << QList<Line>{out(1, march(5), "10"), back(1, march(12), "4")}
            << QStringList{"2024-03-05|10|6|26|15.6", "2024-03-12|4||8|3.2"};
        QTest::newRow("repriced, part returned")
            << Variant::Repriced << 2
            << QList<Line>{out(1, march(3), "10"), back(1, march(10), "4")}
            << QStringList{"2024-03-03|10|6|28|16.8", "2024-03-10|4||8|3.2"};
        QTest::newRow("repriced, minimum 15 days")
            << Variant::RepricedMin15 << 2
            << QList<Line>{out(1, march(3), "10"), back(1, march(10), "4")}
            << QStringList{"2024-03-03|10|6|28|16.8", "2024-03-10|4||15|6"};
        QTest::newRow("repriced, batch before the start")
            << Variant::Repriced << 2
            << QList<Line>{out(1, QDate(2024, 2, 20), "10"), back(1, march(10), "4")}
            << QStringList{"2024-03-01|10|6|30|18", "2024-03-10|4||10|4"};
        QTest::newRow("repriced, a return spanning two batches")
            << Variant::Repriced << 2
            << QList<Line>{out(1, march(3), "5"), out(1, march(5), "5"), back(1, march(10), "8")}
            << QStringList{"2024-03-03|5|0|28|0", "2024-03-10|5||8|4", "2024-03-05|5|2|26|5.2",
                           "2024-03-10|3||6|1.8"};
    }
    void matching()
    {
        QFETCH(Variant, variant);
        QFETCH(int, jsfs);
        QFETCH(QList<Line>, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(rowTexts(rowsOf(variant, jsfs, lines)), expected);
    }

    void dayAdjust_data()
    {
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<int>("days");
        // Issued on the 3rd, returned on the 10th.
        QTest::newRow("算头不算尾") << 0 << 7;
        QTest::newRow("算尾不算头") << 1 << 7;
        QTest::newRow("算头又算尾") << 2 << 8;
        QTest::newRow("头尾都不算") << 3 << 6;
        QTest::newRow("算头又算尾又另加1天") << 4 << 9;
    }
    void dayAdjust()
    {
        QFETCH(int, jsfs);
        QFETCH(int, days);
        THtzfjs_zfqdG engine(m_servers.company(TestServer::Backend::Sqlite).connection());
        engine.SetSettleMode(jsfs);
        QCOMPARE(7 + engine.DayAdjust(), days);
    }

    // The March statement of the lease-out scenario: the thick tubes' batch before the start
    // less its return then, 30 back in the period; the thin tubes issued on the first day;
    // the couplers before the start and on the last day; the timber has no price.
    void throughServer_data() { addBackendRows(); }
    void throughServer()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = m_servers.company(backend);
        const int ht = rentscenario::leaseOut(c, QStringLiteral("B-01")).ht_bh;

        THtzfjs_zfqdB engine(c.connection());
        RecordedReport report;
        engine.PrintReport(report);
        QVERIFY(report.calls.isEmpty());
        QVERIFY(engine.GetSummaryText().isEmpty());
        engine.SetContract(ht);
        engine.SetStartDate(rentscenario::start);
        engine.SetEndDate(rentscenario::end);
        engine.Calculate();
        QCOMPARE(rowTexts(engine.rows()),
                 (QStringList{"2024-03-01|80|50|31|148.8", "2024-03-11|-30||21|-37.8",
                              "2024-03-01|10|10|31|13.95", "2024-03-01|200|150|31|46.5",
                              "2024-03-11|-50||21|-7.88", "2024-03-31|10|10|1|0.08"}));
        // -7.875 and 0.075 round to even; the total keeps them.
        QCOMPARE(engine.rentTotal(), dec("163.65"));
        QVERIFY(engine.GetSummaryText().startsWith(QStringLiteral("租费合计：163.65(元)+")));
        CopiedRows copied;
        engine.CopyResultTo(copied);
        QCOMPARE(copied.rows.size(), 6);
        QCOMPARE(copied.rows[0].value("flslms").value<Decimal>(), dec("480"));
        QCOMPARE(copied.rows[0].value("hj").value<Decimal>(), dec("480"));
        QCOMPARE(copied.rows[0].value("jsrq").toDate(), rentscenario::end);
        QCOMPARE(copied.rows[1].value("slslms").value<Decimal>(), dec("-180"));
        QVERIFY(!copied.rows[1].contains("fssl"));
        engine.PrintReport(report);
        QCOMPARE(report.calls, (QStringList{"clear", "print 808831"}));
        QCOMPARE(report.dataSet, QStringLiteral("按材料规格结算"));
        QVERIFY(!report.variables.contains(QStringLiteral("工程地址")));
        QCOMPARE(report.variables.value(QStringLiteral("备注")).toString(),
                 engine.GetSummaryText());

        // The pairing statement under rule 2 with a minimum of 12 days: the returns count
        // 12 days rather than the 11 from the start to the 11th.
        c.connection().exec(QStringLiteral("update htkzb set jsfs=2 where ht_bh=:h"), {{"h", ht}});
        THtzfjs_zfqdG pairing(c.connection());
        pairing.SetContract(ht);
        pairing.SetStartDate(rentscenario::start);
        pairing.SetEndDate(rentscenario::end);
        pairing.SetMinLeaseDays(12);
        pairing.Calculate();
        QCOMPARE(rowTexts(pairing.rows()),
                 (QStringList{"2024-03-01|80|50|31|93", "2024-03-11|30||12|21.6",
                              "2024-03-01|10|10|31|13.95", "2024-03-01|200|150|31|34.88",
                              "2024-03-11|50||12|4.5", "2024-03-31|10|10|1|0.08"}));
    }
};

QINTRA_TEST(TestSpecBatchEngine)
#include "tst_specbatchengine.moc"
