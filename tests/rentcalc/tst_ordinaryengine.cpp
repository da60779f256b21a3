#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdaa.h"
#include "recordedreport.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "rowcontract.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>

using namespace rentcases;

namespace
{

QString optionalText(const std::optional<Decimal> &d)
{
    return d ? d->toGeneralString() : QString();
}

// A result row as "clmc|flrq|slrq|ssl|ts|fy|js_fy", empty fields empty.
QString rowText(const OrdinaryRow &r)
{
    return QStringList{r.clmc,
                       r.flrq.toString(Qt::ISODate),
                       r.slrq.toString(Qt::ISODate),
                       optionalText(r.ssl),
                       r.ts ? QString::number(*r.ts) : QString(),
                       optionalText(r.fy),
                       optionalText(r.js_fy)}
        .join(u'|');
}

QStringList rowTexts(const QList<OrdinaryRow> &rows)
{
    QStringList out;
    for (const OrdinaryRow &r : rows)
        out << rowText(r);
    return out;
}

// The fee rows both ordinary statements append after their rent rows (lease-out scenario),
// and the same block of the sublease scenario.
const QStringList leaseFees{"|||||0|0",
                            "钢管弯曲|||||10|10",
                            "袋费|||||7.5|7.5",
                            "上车费|||||20.5|20.5",
                            "运费|||||100|100",
                            "卸车费|||||30|30",
                            "买进扣件|||||-45|-45",
                            "卖出钢管|||||360|360",
                            "丢赔：扣件|||||16.5|16.5",
                            "材料结管费|||||12.34|12.34",
                            "材料报停费|||||-8.5|-8.5",
                            "||||||",
                            "小计||||||"};
const QStringList leaseLent{"维修费|||||10|0", "累计出借||||||", "钢管|||345||0|0",
                            "扣件|||160||0|0", "木方|||5||0|0"};
const QStringList subleaseFees{"|||||0|0",         "钢管弯曲|||||-5|-5", "袋费|||||6|6",
                               "上车费|||||10|10", "运费|||||10|10",     "买进钢管|||||-120|-120",
                               "||||||",           "小计||||||"};
const QStringList subleaseLent{"维修费|||||-5|0", "累计出借||||||", "钢管|||-360||0|0"};

enum class Engine { Balance, Fifo };
enum class Scenario { FivePlaces, SixPlaces };

std::unique_ptr<OrdinaryStatement> engineOf(Engine engine, RemoteConnection &c)
{
    if (engine == Engine::Balance)
        return std::make_unique<THtzfjs_zfqdA>(c);
    return std::make_unique<THtzfjs_zfqdAA>(c);
}

} // namespace

Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(Scenario)

// The two ordinary statements computed through a real appserver: the hand-worked March
// statements of a lease-out and a sublease contract, the copy into a window's table, the
// report hand-off and the frame's edge cases.
class TestOrdinaryEngine : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void statement_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<QStringList>("expected");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            QTest::addRow("%s: balance, lease-out", name.constData())
                << b << Engine::Balance << false
                << QStringList{"钢管|2024-03-01||480|31|148.8|148.8",
                               "钢管|2024-03-01||45|31|13.95|13.95",
                               "钢管||2024-03-11|-180|21|-37.8|-37.8",
                               "扣件|2024-03-01||200|31|46.5|46.5",
                               "扣件||2024-03-11|-50|21|-7.88|-7.88",
                               "扣件|2024-03-31||10|1|0.08|0.08"} +
                       leaseFees + QStringList{"钢管租费|||||124.95|0", "扣件租费|||||38.7|0"} +
                       leaseLent;
            QTest::addRow("%s: first in first out, lease-out", name.constData())
                << b << Engine::Fifo << false
                << QStringList{"钢管|2024-02-29|2024-03-11|180|11|19.8|19.8",
                               "扣件|2024-02-29|2024-03-11|50|11|4.12|4.12",
                               "钢管|2024-02-29|2024-03-31|300|32|96|96",
                               "钢管|2024-03-01|2024-03-31|45|31|13.95|13.95",
                               "扣件|2024-02-29|2024-03-31|150|32|36|36",
                               "扣件|2024-03-31|2024-03-31|10|1|0.08|0.08"} +
                       leaseFees + QStringList{"钢管租费|||||129.75|0", "扣件租费|||||40.2|0"} +
                       leaseLent;
            QTest::addRow("%s: balance, sublease", name.constData())
                << b << Engine::Balance << true
                << QStringList{"钢管||2024-03-01|-600|31|-186|-186",
                               "钢管||2024-03-11|-60|21|-12.6|-12.6",
                               "钢管|2024-03-21||300|10|30|30"} +
                       subleaseFees + QStringList{"钢管租费|||||-168.6|0"} + subleaseLent;
            QTest::addRow("%s: first in first out, sublease", name.constData())
                << b << Engine::Fifo << true
                << QStringList{"钢管|2024-02-29|2024-03-21|-300|21|-63|-63",
                               "钢管|2024-02-29|2024-03-31|-300|31|-93|-93",
                               "钢管|2024-03-11|2024-03-31|-60|20|-12|-12"} +
                       subleaseFees + QStringList{"钢管租费|||||-168|0"} + subleaseLent;
        }
    }

    void statement()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Engine, engine);
        QFETCH(bool, sublease);
        QFETCH(QStringList, expected);
        RentCompany &company = m_servers.company(backend);
        const QString htbh = rowContractNumber();
        const rentscenario::Ids ids = sublease ? rentscenario::sublease(company, htbh)
                                               : rentscenario::leaseOut(company, htbh);
        auto statement = engineOf(engine, company.connection());
        statement->SetContract(ids.ht_bh);
        statement->SetStartDate(rentscenario::start);
        statement->SetEndDate(rentscenario::end);
        statement->Calculate();
        QCOMPARE(rowTexts(statement->rows()), expected);
        QCOMPARE(statement->contractType(),
                 sublease ? QStringLiteral("转租") : QStringLiteral("租出"));

        // The same contract and period again: the same rows, not twice as many.
        statement->Calculate();
        QCOMPARE(rowTexts(statement->rows()), expected);
    }

    // A bill dated the period's last day, its date given with a time of day (as a date-time
    // field hands it over), belongs to the period on both backends: the statement is that of
    // the same bills dated with the day alone.
    void aBillDatedTheLastDayWithATimeBelongsToThePeriod_data() { addBackendRows(); }
    void aBillDatedTheLastDayWithATimeBelongsToThePeriod()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const auto statementOf = [&](int ht) {
            THtzfjs_zfqdA statement(company.connection());
            statement.SetContract(ht);
            statement.SetStartDate(rentscenario::start);
            statement.SetEndDate(rentscenario::end);
            statement.Calculate();
            return std::make_pair(rowTexts(statement.rows()), statement.rentTotal());
        };
        const auto dayAlone = statementOf(rentscenario::leaseOut(company, "last-day").ht_bh);
        const int ht = rentscenario::leaseOut(company, "last-day-time").ht_bh;
        const SqlParams lastDay{{"rq", QDateTime(rentscenario::end, QTime(15, 30))},
                                {"ht", ht},
                                {"day", rentscenario::end}};
        qint64 moved = 0;
        for (const char *table : {"fldzz", "sldzz", "zcdzz", "zcthdzz", "zrdzz", "zrghdzz"})
            moved += company.connection()
                         .exec(QStringLiteral("update %1 set rq=:rq where ht_bh=:ht and rq=:day")
                                   .arg(QLatin1String(table)),
                               lastDay)
                         .rowsAffected;
        QVERIFY(moved > 0);
        const auto withTime = statementOf(ht);
        QCOMPARE(withTime.first, dayAlone.first);
        QCOMPARE(withTime.second, dayAlone.second);
    }

    // A period that starts before the first bill has no opening rows: under rule 0 both
    // statements then charge the same days, the balance one per movement, the other per
    // settled part.
    void periodBeforeTheFirstBill_data() { addBackendRows(); }
    void periodBeforeTheFirstBill()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = rentscenario::leaseOut(company, "from-february").ht_bh;
        for (Engine engine : {Engine::Balance, Engine::Fifo}) {
            auto statement = engineOf(engine, company.connection());
            statement->SetContract(ht);
            statement->SetStartDate(QDate(2024, 2, 1));
            statement->SetEndDate(rentscenario::end);
            statement->Calculate();
            QCOMPARE(statement->rentTotal(), dec("301.65"));
        }
    }

    // The balance statement's running balance, and the specification and unit of the
    // sublease rows.
    void runningBalance_data() { addBackendRows(); }
    void runningBalance()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        THtzfjs_zfqdA lease(company.connection());
        lease.SetContract(rentscenario::leaseOut(company, "balance-lease").ht_bh);
        lease.SetStartDate(rentscenario::start);
        lease.SetEndDate(rentscenario::end);
        lease.Calculate();
        QList<Decimal> balances;
        for (int i = 0; i < 6; ++i)
            balances << *lease.rows()[i].ljsl;
        QCOMPARE(balances, (QList<Decimal>{dec("480"), dec("525"), dec("345"), dec("200"),
                                           dec("150"), dec("160")}));
        QVERIFY(lease.rows()[0].clgg.isEmpty());

        THtzfjs_zfqdA sub(company.connection());
        sub.SetContract(rentscenario::sublease(company, "balance-sub").ht_bh);
        sub.SetStartDate(rentscenario::start);
        sub.SetEndDate(rentscenario::end);
        sub.Calculate();
        QCOMPARE(sub.rows()[0].clgg, QStringLiteral("Φ48×3.5"));
        QCOMPARE(sub.rows()[0].jsdw, QStringLiteral("米"));
        QCOMPARE(*sub.rows()[2].ljsl, dec("-360"));
        QCOMPARE(*sub.rows()[2].flsl, dec("300"));
    }

    // The copy into a window's table: quantities and prices as general texts, dates as date
    // texts, days as integers, amounts as numbers; empty and zero quantities left out.
    void copyResult_data() { addBackendRows(); }
    void copyResult()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        THtzfjs_zfqdA statement(company.connection());
        statement.SetContract(rentscenario::leaseOut(company, "copy").ht_bh);
        statement.SetStartDate(rentscenario::start);
        statement.SetEndDate(rentscenario::end);
        statement.Calculate();
        CopiedRows copied;
        statement.CopyResultTo(copied);
        QCOMPARE(copied.rows.size(), statement.rows().size());
        const QVariantMap issue = copied.rows[1];
        QCOMPARE(issue.value("clmc").toString(), QStringLiteral("钢管"));
        QCOMPARE(issue.value("flrq").toString(), QStringLiteral("2024-03-01"));
        QVERIFY(!issue.contains("slrq"));
        QCOMPARE(issue.value("flsl").toString(), QStringLiteral("45"));
        QCOMPARE(issue.value("ljsl").toString(), QStringLiteral("525"));
        QCOMPARE(issue.value("zjjg").toString(), QStringLiteral("0.01"));
        QCOMPARE(issue.value("ts").toInt(), 31);
        QCOMPARE(issue.value("fy").value<Decimal>(), dec("13.95"));
        QCOMPARE(issue.value("js_fy").value<Decimal>(), dec("13.95"));
        QVERIFY(!issue.contains("jsdw") && !issue.contains("clgg"));
        const QVariantMap label = copied.rows[copied.rows.size() - 4]; // "累计出借"
        QCOMPARE(label.value("clmc").toString(), QStringLiteral("累计出借"));
        QCOMPARE(label.value("ts").toInt(), 0);
        QVERIFY(!label.contains("ssl"));
        QCOMPARE(label.value("fy").value<Decimal>(), Decimal());
    }

    // Every quantity the statement shows, the signed one too, is shown to four places, in the
    // window's table and in the printout alike, whatever places its factors give it; a
    // running balance goes on from the unrounded figure and is shown so rounded (-387.333278
    // and then 16.333331 out show -387.3333 and -370.9999). Rows as "ssl|flsl|slsl|ljsl".
    void quantitiesShownToFourPlaces_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QStringList>("expected");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            QTest::addRow("%s: balance, five places", name.constData())
                << b << Engine::Balance << Scenario::FivePlaces
                << QStringList{"30.0002|30.0002||30.0002", "-6||-6|24.0001"};
            QTest::addRow("%s: balance, six places", name.constData())
                << b << Engine::Balance << Scenario::SixPlaces
                << QStringList{"-387.3333||-387.3333|-387.3333", "16.3333|16.3333||-370.9999"};
            QTest::addRow("%s: first in first out, five places", name.constData())
                << b << Engine::Fifo << Scenario::FivePlaces
                << QStringList{"6||6|", "24.0001||24.0001|"};
            QTest::addRow("%s: first in first out, six places", name.constData())
                << b << Engine::Fifo << Scenario::SixPlaces
                << QStringList{"-387.3333||-387.3333|", "16.3333||16.3333|"};
        }
    }
    void quantitiesShownToFourPlaces()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Engine, engine);
        QFETCH(Scenario, scenario);
        QFETCH(QStringList, expected);
        RentCompany &company = m_servers.company(backend);
        auto statement = engineOf(engine, company.connection());
        const auto contract =
            scenario == Scenario::FivePlaces ? rentscenario::fivePlaces : rentscenario::sixPlaces;
        statement->SetContract(contract(company, rowContractNumber()).ht_bh);
        statement->SetStartDate(rentscenario::start);
        statement->SetEndDate(rentscenario::end);
        statement->Calculate();
        CopiedRows copied;
        statement->CopyResultTo(copied);
        const ResultTable printed = statement->resultTable();
        const qsizetype ssl = printed.fields.indexOf(QStringLiteral("ssl"));
        QStringList shown;
        for (int r = 0; r < expected.size(); ++r) {
            const QVariantMap &row = copied.rows.at(r);
            QStringList cells;
            for (const char *field : {"ssl", "flsl", "slsl", "ljsl"})
                cells << row.value(QLatin1String(field)).toString();
            shown << cells.join(u'|');
            QCOMPARE(printed.rows.at(r).at(ssl).value<Decimal>(), *Decimal::parse(cells.first()));
        }
        QCOMPARE(shown, expected);
    }

    // A contract without bills (a bag price but no bags: no bag row), then a key without a
    // contract.
    void emptyStatements_data() { addBackendRows(); }
    void emptyStatements()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int kh = company.customer(QStringLiteral("空合同客户"));
        THtzfjs_zfqdA statement(company.connection());
        statement.SetContract(company.contract(kh, "empty", false, 1, dec("1.5")));
        statement.SetStartDate(rentscenario::start);
        statement.SetEndDate(rentscenario::end);
        statement.Calculate();
        QCOMPARE(rowTexts(statement.rows()), (QStringList{"|||||0|0", "||||||", "小计||||||"}));
        QCOMPARE(statement.settleRule(), 1);
        QCOMPARE(statement.header().khqc, QStringLiteral("空合同客户"));

        // No header row: nothing of the last contract's header stays, nor its type; its rule
        // does, as a rule outside 0 to 4 keeps the offsets in force.
        statement.SetContract(999999);
        statement.Calculate();
        QCOMPARE(statement.header().khqc, QString());
        QCOMPARE(statement.header().htbh, QString());
        QCOMPARE(statement.contractType(), QStringLiteral("租出"));
        QCOMPARE(statement.settleRule(), 1);
        QCOMPARE(rowTexts(statement.rows()), (QStringList{"|||||0|0", "||||||", "小计||||||"}));
    }

    // A period that ends before it starts is refused with a message and gives no rows: the
    // statement stopped keeps nothing of the one before it, header and rows, and prints and
    // previews nothing.
    void periodEndingBeforeItStarts()
    {
        RentCompany &company = m_servers.company(TestServer::Backend::Sqlite);
        THtzfjs_zfqdA statement(company.connection());
        VoiceRecorder voice;
        statement.setVoice(voice);
        statement.SetContract(rentscenario::leaseOut(company, "reversed").ht_bh);
        statement.SetStartDate(rentscenario::start);
        statement.SetEndDate(rentscenario::end);
        statement.Calculate();
        QVERIFY(!statement.stopped());
        QCOMPARE(statement.header().htbh.trimmed(), QStringLiteral("reversed"));
        statement.SetStartDate(rentscenario::end);
        statement.SetEndDate(rentscenario::start);
        statement.Calculate();
        QCOMPARE(voice.texts(),
                 QStringList{QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！")});
        QVERIFY(statement.stopped());
        QVERIFY(statement.rows().isEmpty());
        QCOMPARE(statement.rentTotal(), Decimal());
        QCOMPARE(statement.header().htbh, QString());
        RecordedReport report;
        statement.PreviewReport(report);
        statement.PrintReport(report);
        QVERIFY(report.calls.isEmpty());
    }

    // The report gets the header texts, the period, the result table under the engine's
    // data set name and the template number; preview waits for a calculation, design does
    // not; print is the balance statement's only.
    void reportHandOff()
    {
        RentCompany &company = m_servers.company(TestServer::Backend::Sqlite);
        THtzfjs_zfqdA statement(company.connection());
        RecordedReport report;
        statement.PreviewReport(report);
        statement.PrintReport(report);
        QVERIFY(report.calls.isEmpty());
        statement.DesignReport(report);
        QCOMPARE(report.calls, (QStringList{"clear", "design 808802"}));
        QCOMPARE(report.variables.value("单位名称").toString(), QString());
        QCOMPARE(report.variables.value("合同类型").toString(), QStringLiteral("租出"));

        report = RecordedReport();
        statement.SetContract(rentscenario::leaseOut(company, "HT-808802").ht_bh);
        statement.SetStartDate(rentscenario::start);
        statement.SetEndDate(rentscenario::end);
        statement.Calculate();
        statement.PreviewReport(report);
        statement.PrintReport(report);
        QCOMPARE(report.calls, (QStringList{"clear", "preview 808802", "clear", "print 808802"}));
        QCOMPARE(report.dataSet, QStringLiteral("普通租费对帐单"));
        QCOMPARE(report.variables.value("单位名称").toString(),
                 QStringLiteral("杭州宏达建筑有限公司"));
        QCOMPARE(report.variables.value("工程名称").toString(), QStringLiteral("滨江花园二期"));
        QCOMPARE(report.variables.value("工程地址").toString(),
                 QStringLiteral("杭州市滨江区江南大道1号"));
        QCOMPARE(report.variables.value("合同编号").toString(), QStringLiteral("HT-808802"));
        QCOMPARE(report.variables.value("备注").toString(), QString());
        QCOMPARE(report.variables.value("开始日期").toDate(), rentscenario::start);
        QCOMPARE(report.variables.value("结束日期").toDate(), rentscenario::end);
        QCOMPARE(report.table.rows.size(), statement.rows().size());
        QCOMPARE(report.table.fields.indexOf("js_fy"), 12);
    }
};

QINTRA_TEST(TestOrdinaryEngine)
#include "tst_ordinaryengine.moc"
