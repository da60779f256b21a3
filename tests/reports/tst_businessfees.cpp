#include "billfigures.h"
#include "businessfees.h"
#include "businessfeewindows.h"
#include "clock.h"
#include "decimaltext.h"
#include "grid.h"
#include "htzfjs.h"
#include "operatorerror.h"
#include "pdftext.h"
#include "popups.h"
#include "printedtexts.h"
#include "rentcompany.h"
#include "report.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

const QDate settlement(2026, 2, 20);

// Two salespersons' contracts, every one a material of factor 1 at 1 a day under rule 0.
// 李明: "M-1" out 10 on 11 January with freight 30, paid 120 in January, 100 in February less a
// refund of 20, a deposit and a payment after the settlement day beside; "M-2" settled on 31
// January, "M-3" on 5 February, "M-4" settled without a day, "M-5" deleted.
// 周强: "Q-1" out 10 on 22 December 2025 at a rate of 0.1, paid 100 in December and 310 in
// January; staff records of 周强 in both years; "Q-2" with material in storage.
struct FeeServer : ConnectedData {
    RentCompany company{rado()};
    int spec = 0;
    int q2 = 0;

    explicit FeeServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        const int customer = company.customer(QStringLiteral("鼓楼建设"));
        const int material = company.material(QStringLiteral("钢管"));
        spec = company.specification(material, QStringLiteral("6米"), Decimal(1));
        const auto contract = [&](const char *number, const char *person, const char *rate) {
            const int ht = company.contract(customer, QLatin1String(number), false, 0);
            company.price(ht, material, Decimal(1));
            rado().exec("update htkzb set ywfzr=:p,ywtcf=:r where ht_bh=:h",
                        {{"p", QString::fromUtf8(person)}, {"r", QLatin1String(rate)}, {"h", ht}});
            return ht;
        };
        const int m1 = contract("M-1", "李明", "0.05");
        company.bill(StatementBill::Issue, m1, QDate(2026, 1, 11), {{spec, Decimal(10), {}}},
                     {dec("30"), {}, {}, 0});
        receipt(m1, QDate(2026, 1, 20), 1, 1, "120");
        receipt(m1, QDate(2026, 2, 5), 1, 1, "100");
        receipt(m1, QDate(2026, 2, 10), 1, 2, "20");
        receipt(m1, QDate(2026, 2, 12), 2, 1, "500");
        receipt(m1, QDate(2026, 2, 21), 1, 1, "999");
        settle(contract("M-2", "李明", "0.05"), QDate(2026, 1, 31));
        settle(contract("M-3", "李明", "0.05"), QDate(2026, 2, 5));
        settle(contract("M-4", "李明", "0.05"), QVariant());
        rado().exec("update htkzb set is_delete=1 where ht_bh=:h",
                    {{"h", contract("M-5", "李明", "0.05")}});

        const int q1 = contract("Q-1", "周强", "0.1");
        company.bill(StatementBill::Issue, q1, QDate(2025, 12, 22), {{spec, Decimal(10), {}}});
        receipt(q1, QDate(2025, 12, 28), 1, 1, "100");
        receipt(q1, QDate(2026, 1, 15), 1, 1, "310");
        q2 = contract("Q-2", "周强", "0.1");
        company.bill(StatementBill::Storage, q2, QDate(2026, 2, 10), {{spec, Decimal(5), {}}});
        const QVariant person = rado().exec("insert into rsda(xm) values('周强')").newId;
        for (const auto &[day, kind, amount] : {std::tuple{QDate(2026, 1, 5), 2, "50"},
                                                {QDate(2025, 11, 30), 1, "30"},
                                                {QDate(2026, 3, 1), 2, "999"}})
            rado().exec("insert into jfk(rs_bh,rq,lx,jh) values(:p,:d,:l,:j)",
                        {{"p", person}, {"d", day}, {"l", kind}, {"j", QLatin1String(amount)}});
    }

    void receipt(int ht, QDate day, int kind, int direction, const char *amount)
    {
        rado().exec(
            "insert into jf(ht_bh,jfrq,fy_lx,szfs,sffs,fy) values(:h,:d,:k,:s,1,:f)",
            {{"h", ht}, {"d", day}, {"k", kind}, {"s", direction}, {"f", QLatin1String(amount)}});
    }
    void settle(int ht, const QVariant &day)
    {
        rado().exec("update htkzb set zjs=1,js_rq=:d where ht_bh=:h", {{"d", day}, {"h", ht}});
    }
};

QString t(const Decimal &d)
{
    return d.normalized().toString();
}

// A statement row as "htbh|R|F|R+F|k|szf|zjdwjh|rate|fee".
QString rowText(const businessfees::StatementRow &r)
{
    return QStringList{r.htbh,   t(r.clzf),   t(r.zf),      t(r.fyhj), t(r.ywfjsbl),
                       t(r.szf), t(r.zjdwjh), t(r.ywfjsbz), t(r.yjywf)}
        .join(u'|');
}

// A summary row as "ywy|snjzywf|bnjk|xj|afszfjsywf|zczf|azjdwjsywf|afszfydywf|azjdwydywf|byywf".
QString rowText(const businessfees::SummaryRow &r)
{
    return QStringList{r.ywy,           t(r.snjzywf), t(r.bnjk),       t(r.xj),
                       t(r.afszfjsywf), t(r.zczf),    t(r.azjdwjsywf), t(r.afszfydywf),
                       t(r.azjdwydywf), t(r.byywf)}
        .join(u'|');
}

QStringList statementTexts(FeeServer &db, const QString &name, const QDate &end)
{
    const BoundStatement s = businessfees::contractsOf(name);
    const ResultSet contracts = db.rado().query(s.sql, s.params);
    QStringList out;
    for (const businessfees::StatementRow &r :
         businessfees::statementRows(db.rado(), 0, contracts, end))
        out << rowText(r);
    return out;
}

// Progress that lets `contracts` contracts through, then cancels.
struct CancelAfter : businessfees::SummaryProgress {
    int left;
    QStringList texts;
    explicit CancelAfter(int contracts) : left(contracts) {}
    bool nextContract(int contract, int contracts, int person, const QString &name,
                      int persons) override
    {
        texts << businessfees::summaryContractText(contract, contracts, person, name, persons);
        return left-- > 0;
    }
    bool cancelled() const override { return left < 0; }
};

// Two salespersons whose fees have a third decimal: 20 pieces out at 10 a day from 2 January,
// 10000 of rent to 20 February, at rates giving 518.405 to 王芳 and 3791.305 to 张伟; a loan
// of 4785.476 to 张伟 this year.
struct ThirdDecimalServer : ConnectedData {
    explicit ThirdDecimalServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        RentCompany company(rado());
        const int customer = company.customer(QStringLiteral("城南建设"));
        const int material = company.material(QStringLiteral("钢管"));
        const int spec = company.specification(material, QStringLiteral("6米"), Decimal(1));
        for (const auto &[number, person, rate] :
             {std::tuple{"W-1", "王芳", "0.0518405"}, {"Z-1", "张伟", "0.3791305"}}) {
            const int ht = company.contract(customer, QLatin1String(number), false, 0);
            company.price(ht, material, Decimal(10));
            rado().exec("update htkzb set ywfzr=:p,ywtcf=:r where ht_bh=:h",
                        {{"p", QString::fromUtf8(person)}, {"r", QLatin1String(rate)}, {"h", ht}});
            company.bill(StatementBill::Issue, ht, QDate(2026, 1, 2), {{spec, Decimal(20), {}}});
        }
        const QVariant person = rado().exec("insert into rsda(xm) values('张伟')").newId;
        rado().exec("insert into jfk(rs_bh,rq,lx,jh) values(:p,:d,2,:j)",
                    {{"p", person}, {"d", QDate(2026, 1, 5)}, {"j", QStringLiteral("4785.476")}});
    }
};

QStringList summaryTexts(FeeServer &db, int contracts = 1000)
{
    CancelAfter progress(contracts);
    QStringList out;
    for (const businessfees::SummaryRow &r : businessfees::yearSummary(
             db.rado(), 0, {QStringLiteral("周强"), QStringLiteral("李明")}, settlement, progress))
        out << rowText(r);
    return out;
}

} // namespace

// The salesperson's statement and the year summary over real fee ledgers, and their windows.
class TestBusinessFees : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void statement_data() { backendRows(); }
    void statement();
    void settlementOnTheFirst_data() { backendRows(); }
    void settlementOnTheFirst();
    void summary_data() { backendRows(); }
    void summary();
    void summaryStorage_data() { backendRows(); }
    void summaryStorage();
    void summaryCancelled_data() { backendRows(); }
    void summaryCancelled();
    void figuresAsShown_data() { backendRows(); }
    void figuresAsShown();
    void unreadableReceipt_data() { backendRows(); }
    void unreadableReceipt();
    void statementWindow();
    void summaryWindow();
    void summaryWindowCancelled();
    void printout();
    void screenshots();

private:
    static void backendRows()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        for (TestServer::Backend b : TestServer::backends())
            QTest::newRow(qPrintable(TestServer::backendName(b))) << b;
    }
    FeeServer &server(TestServer::Backend b) { return m_servers.of(b); }
    ServersByBackend<FeeServer> m_servers;
};

// M-1 by hand. January: rent 21 days × 10 = 210, freight 30, k = 0.87, 120 paid: 104.4 to
// rent, 15.6 to fees, 105.6 and 14.4 carried. February to the 20th: R = 200 + 105.6, F = 14.4,
// k = 305.6 / 320 cut to 0.95; 100 less the refund of 20 available, 76 to rent, fee 3.8. The
// deposit and the payment after the 20th count nothing. M-2 (settled before February) and
// M-4 (settled, no day) have no row; M-3 (settled in February) and the deleted M-5 have.
void TestBusinessFees::statement()
{
    QFETCH(TestServer::Backend, backend);
    QCOMPARE(statementTexts(server(backend), QStringLiteral("李明"), settlement),
             (QStringList{"M-1|305.6|14.4|320|0.95|80|76|0.05|3.8", "M-3|0|0|0|0|0|0|0.05|0",
                          "M-5|0|0|0|0|0|0|0.05|0"}));
}

// On 1 February only January is walked; the receipts of February's first day are none yet,
// and the row shows January's state.
// A rent receipt of M-1 whose amount is not a number (typed into the database by hand, as the
// backend keeps one): the statement and the year summary name it instead of a fee that
// counted it as 0, and the statement window shows no row.
void TestBusinessFees::unreadableReceipt()
{
    QFETCH(TestServer::Backend, backend);
    FeeServer &db = server(backend);
    const QString row =
        QStringLiteral("jf_bh=%1")
            .arg(db.scalar(
                       "select jf_bh from jf,htkzb where jf.ht_bh=htkzb.ht_bh and htbh='M-1' and "
                       "jfrq=:d",
                       {{"d", QDate(2026, 1, 20)}})
                     .toLongLong());
    QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::firstHeld(backend),
                                     QStringLiteral("jf"), QStringLiteral("fy"), row));
    const auto putBack = qScopeGuard([&] { db.rado().exec("update jf set fy=120 where " + row); });
    const QString message =
        billfigures::unreadableMessage({QStringLiteral("合同M-1的租费收付款（2026-01-20）")});
    for (const auto &run :
         {std::function<void()>([&] { statementTexts(db, QStringLiteral("李明"), settlement); }),
          std::function<void()>([&] { summaryTexts(db); })}) {
        try {
            run();
            QFAIL("a receipt that is not a number was counted");
        } catch (const OperatorError &e) {
            QCOMPARE(e.message(), message);
        }
    }
    TFormYwfjsqd w(*db.data);
    w.cxLookupComboBox1->setEditText(QStringLiteral("李明"));
    w.EndBox->setDate(settlement);
    ShownMessages boxes;
    w.Run();
    QCOMPARE(boxes.texts, QStringList{message});
    QCOMPARE(w.ListQuery().active() ? w.ListQuery().recordCount() : 0, 0);
}

void TestBusinessFees::settlementOnTheFirst()
{
    QFETCH(TestServer::Backend, backend);
    const QStringList rows =
        statementTexts(server(backend), QStringLiteral("李明"), QDate(2026, 2, 1));
    QCOMPARE(rows.first(), QStringLiteral("M-1|210|30|240|0.87|0|0|0.05|0"));
}

// 周强 on 20 February 2026: Q-1's December fee 10 is an earlier year's, January's 31 this
// year's, February allots nothing (no receipt); rent 100 + 310 + 200 gives 61 on all rent and
// 20 on February's. The loan of January (50) is this year's, the salary of November 2025
// (30) lowers the earlier years; the record of March is after the day. 李明's rows beside.
void TestBusinessFees::summary()
{
    QFETCH(TestServer::Backend, backend);
    const QStringList rows = summaryTexts(server(backend));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], QStringLiteral("周强|-20|-50|-70|61|0|31|-9|-39|20"));
    // M-1: January's fee 0.05 × 104.4 and February's 0.05 × 76, rent 410 in all, 200 in
    // February; nobody on the staff is called 李明.
    QCOMPARE(rows[1], QStringLiteral("李明|0|0|0|20.5|0|9.02|20.5|9.02|10"));
}

// Storage rent counts only where the contract says so, and lowers the fee on rent incurred
// by the rate on it.
void TestBusinessFees::summaryStorage()
{
    QFETCH(TestServer::Backend, backend);
    FeeServer &db = server(backend);
    db.rado().exec("update htkzb set js_zczf=1 where ht_bh=:h", {{"h", db.q2}});
    const QStringList on = summaryTexts(db);
    db.rado().exec("update htkzb set js_zczf=0 where ht_bh=:h", {{"h", db.q2}});
    THtzfjs ledger(db.rado(), 0);
    QVERIFY(ledger.LoadContract(db.q2));
    ledger.SetDetailOptions(true, false);
    ledger.SetIncludeStorage(true);
    ledger.SetPeriod(settlement, settlement);
    ledger.Calculate();
    const Decimal storage = ledger.GetStorageRent().toDecimal();
    QVERIFY(storage > Decimal());
    const Decimal fee = (dec("0.1") * storage).withScale(4);
    QCOMPARE(
        on[0],
        QStringLiteral("周强|-20|-50|-70|61|%1|31|%2|-39|20").arg(t(storage), t(dec("-9") - fee)));
}

// A cancel before the second contract: 周强's row from Q-1 alone, with the staff records, and
// no row for 李明.
void TestBusinessFees::summaryCancelled()
{
    QFETCH(TestServer::Backend, backend);
    QCOMPARE(summaryTexts(server(backend), 1),
             QStringList{QStringLiteral("周强|-20|-50|-70|61|0|31|-9|-39|20")});
}

// Each figure of the summary is shown to the fen; a figure that sums others of its row adds
// them as shown (张伟: 小计 -4785.48 + 3791.30 = -994.18, where the figures held give
// -994.171), and each footer adds its column as shown (518.40 + 3791.30 = 4309.70, where the
// figures held give 4309.71), on screen and in print.
void TestBusinessFees::figuresAsShown()
{
    QFETCH(TestServer::Backend, backend);
    ThirdDecimalServer db(backend);
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    ShownMessages missing;
    TFormYwfzjsb w(*db.data);
    w.EndBox->setDate(settlement);
    w.Run();
    QCOMPARE(w.ListQuery().recordCount(), 2);
    // "name=figure" of each salesperson, whatever order the database gives the names.
    const auto cells = [&](const char *field) {
        QStringList shown;
        for (int i = 0; i < w.ListQuery().recordCount(); ++i) {
            DataSet::RecordScope row(w.ListQuery(), i);
            shown << w.ListQuery().fieldByName(QStringLiteral("_ywy"))->asString() + u'=' +
                         w.ListQuery().fieldByName(QLatin1String(field))->displayText();
        }
        shown.sort();
        return shown.join(u'|');
    };
    const auto footer = [&](const char *field) {
        for (int c = 0; c < w.QLDBGrid1->Columns().Count(); ++c)
            if (w.QLDBGrid1->Columns()[c]->FieldName() == QLatin1String(field))
                return w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[c]);
        return QString();
    };
    QCOMPARE(cells("_bnjk"), QStringLiteral("张伟=-4,785.48|王芳=0.00"));
    QCOMPARE(cells("_xj"), QStringLiteral("张伟=-4,785.48|王芳=0.00"));
    QCOMPARE(cells("_afszfjsywf"), QStringLiteral("张伟=3,791.30|王芳=518.40"));
    QCOMPARE(cells("_afszfydywf"), QStringLiteral("张伟=-994.18|王芳=518.40"));
    QCOMPARE(cells("_azjdwydywf"), QStringLiteral("张伟=-4,785.48|王芳=0.00"));
    QCOMPARE(footer("_afszfjsywf"), QStringLiteral("4,309.70"));
    QCOMPARE(footer("_afszfydywf"), QStringLiteral("-475.78"));
    QCOMPARE(footer("_bnjk"), QStringLiteral("-4,785.48"));

    w.Print();
    const QStringList printed =
        printedTexts(db.data->ACReport(), QStringLiteral(QINTRA_REPORT_DIR "/59011.apt"));
    for (const char *figure : {"518.40", "3,791.30", "-994.18", "4,309.70", "-475.78"})
        QVERIFY2(printed.contains(QLatin1String(figure)), qPrintable(printed.join(u'|')));
    QVERIFY(!printed.contains(QStringLiteral("4,309.71")));
    QVERIFY(!printed.contains(QStringLiteral("-994.17")));
}

void TestBusinessFees::statementWindow()
{
    FeeServer &db = server(TestServer::Backend::Sqlite);
    TFormYwfjsqd w(*db.data);
    QCOMPARE(w.EndBox->date(), QDate(2026, 3, 31));
    QVERIFY(!w.StartBox);
    QStringList names;
    for (int i = 0; i < w.cxLookupComboBox1->count(); ++i)
        names << w.cxLookupComboBox1->itemText(i);
    QCOMPARE(names.size(), 2);
    QVERIFY(names.contains(QStringLiteral("李明")) && names.contains(QStringLiteral("周强")));
    {
        ShownMessages boxes;
        w.cxLookupComboBox1->setEditText(QStringLiteral("   "));
        w.Run();
        QCOMPARE(boxes.texts, QStringList{businessfees::noSalesperson()});
        QVERIFY(!w.ListQuery().active());
    }
    w.cxLookupComboBox1->setEditText(QStringLiteral(" 李明 "));
    w.EndBox->setDate(settlement);
    w.Run();
    QCOMPARE(w.ListQuery().recordCount(), 3);
    DataSet::RecordScope first(w.ListQuery(), 0);
    QCOMPARE(w.ListQuery().fieldByName(QStringLiteral("yjywf"))->asDecimal(), dec("3.8"));
    QCOMPARE(w.ListQuery().fieldByName(QStringLiteral("khmc"))->asString(),
             QStringLiteral("鼓楼建设"));
}

void TestBusinessFees::summaryWindow()
{
    FeeServer &db = server(TestServer::Backend::Sqlite);
    TFormYwfzjsb w(*db.data);
    w.EndBox->setDate(settlement);
    w.Run();
    QVERIFY(w.isEnabled());
    QCOMPARE(w.ListQuery().recordCount(), 2);
    DataSet::RecordScope first(w.ListQuery(), 0);
    // The salespersons in pinyin order.
    QCOMPARE(w.ListQuery().fieldByName(QStringLiteral("_ywy"))->asString(), QStringLiteral("李明"));
    QCOMPARE(w.ListQuery().fieldByName(QStringLiteral("_zjdwlx"))->asDecimal(), Decimal());
    // The salespersons counted under their names.
    QCOMPARE(w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[0]), QStringLiteral("个数：2"));
}

// "取消" pressed while the first contract is read: the window is disabled meanwhile, and the
// salesperson being read keeps a row from that contract; nobody else is read.
void TestBusinessFees::summaryWindowCancelled()
{
    FeeServer &db = server(TestServer::Backend::Sqlite);
    TFormYwfzjsb w(*db.data);
    w.EndBox->setDate(settlement);
    bool disabledMeanwhile = false;
    // The popup serves the event queue as it shows and then before a contract once its
    // interval has passed since the last serving; each serving here outlasts the interval, so
    // the popup serves before every contract and the third serving comes while the first
    // contract's figures are in.
    std::function<void(int)> press = [&](int servings) {
        QTimer::singleShot(0, [&, servings] {
            if (servings > 1) {
                QTest::qSleep(ProgressRun::RedrawInterval + 10);
                return press(servings - 1);
            }
            disabledMeanwhile = !w.isEnabled();
            FormJdt()->Cancelled = true;
        });
    };
    press(3);
    w.Run();
    QVERIFY(disabledMeanwhile);
    QVERIFY(w.isEnabled());
    QCOMPARE(w.ListQuery().recordCount(), 1);
    DataSet::RecordScope first(w.ListQuery(), 0);
    QCOMPARE(w.ListQuery().fieldByName(QStringLiteral("_ywy"))->asString(), QStringLiteral("李明"));
    // M-1's fees alone: 0.05 × (104.4 + 76) received, 0.05 × 410 incurred.
    QCOMPARE(w.ListQuery().fieldByName(QStringLiteral("_azjdwjsywf"))->asDecimal(), dec("9.02"));
    QCOMPARE(w.ListQuery().fieldByName(QStringLiteral("_afszfjsywf"))->asDecimal(), dec("20.5"));
}

// 5010 and 59011 printed with what the windows hand over: the settlement day of the run
// shown, although the box has moved on since.
void TestBusinessFees::printout()
{
    FeeServer &db = server(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    QTemporaryDir out;
    const auto print = [&](ReportWindow &w, int number) {
        w.EndBox->setDate(settlement);
        w.Run();
        w.EndBox->setDate(QDate(2026, 5, 31));
        w.Print();
        Report &report = db.data->ACReport();
        report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
        if (!report.load())
            return QStringLiteral("load: ") + report.lastError();
        const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(number));
        QString error;
        if (!report.exportPdf(pdf, &error))
            return error;
        return pdfText(pdf);
    };
    TFormYwfjsqd statement(*db.data);
    statement.cxLookupComboBox1->setEditText(QStringLiteral("李明"));
    const QString first = print(statement, 5010);
    for (const char *expected : {"业务费结算清单", "业务员：李明", "2026-02-20", "M-1", "鼓楼建设",
                                 "305.60", "76.00", "3.80"})
        QVERIFY2(first.contains(QString::fromUtf8(expected)), expected);
    TFormYwfzjsb summary(*db.data);
    const QString second = print(summary, 59011);
    for (const char *expected : {"业务费总结算表", "2026-02-20", "周强", "李明", "-39.00"})
        QVERIFY2(second.contains(QString::fromUtf8(expected)), expected);
}

void TestBusinessFees::screenshots()
{
    const ScreenshotFolder dir;
    ConnectedData db(TestServer::Backend::Sqlite, true);
    TFormYwfjsqd statement(*db.data);
    statement.cxLookupComboBox1->setEditText(QStringLiteral("张伟"));
    statement.EndBox->setDate(QDate(2024, 8, 31));
    statement.resize(1100, 420);
    statement.show();
    statement.Run();
    QTest::qWait(100);
    QVERIFY(statement.grab().save(dir.path() + "/businessfeestatement.png"));
    TFormYwfzjsb summary(*db.data);
    summary.EndBox->setDate(QDate(2024, 8, 31));
    summary.resize(1200, 420);
    summary.show();
    summary.Run();
    QTest::qWait(100);
    QVERIFY(summary.grab().save(dir.path() + "/businessfeesummary.png"));
}

QINTRA_TEST(TestBusinessFees)
#include "tst_businessfees.moc"
