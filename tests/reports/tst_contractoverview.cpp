#include "billfigures.h"
#include "clock.h"
#include "contractchoice.h"
#include "contractoverview.h"
#include "contractoverviewwindow.h"
#include "decimaltext.h"
#include "grid.h"
#include "menuregistry.h"
#include "rentcompany.h"
#include "reportregistration.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QChart>
#include <QComboBox>
#include <QLineSeries>
#include <QPieSeries>
#include <QTabWidget>
#include <QTest>

using namespace contractoverview;

namespace
{

const QDate overviewDay(2026, 3, 20);

QString t(const Decimal &d)
{
    return d.normalized().toString();
}

// "O-1": 10 pieces of factor 1 at 1 a day out on 11 January 2026 with freight 30, 3 back on
// 2 March, 2 in storage; value 12.5 a unit; billed monthly, due on the 5th, 0.001 a day; the
// lease ends on 31 January, so the increase of 0.2 starts on 1 February. Rent paid: 100 ten
// days before overviewDay, 50 paid back five days before; a fee of kind 9 and one of an unknown
// kind. "O-0" bills every 0 months.
struct OverviewServer : ConnectedData {
    RentCompany company{rado()};
    int o1 = 0, o0 = 0;

    explicit OverviewServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        const int customer = company.customer(QStringLiteral("鼓楼建设"));
        const int tube = company.material(QStringLiteral("钢管"));
        const int coupler = company.material(QStringLiteral("扣件"));
        const int spec = company.specification(tube, QStringLiteral("6米"), Decimal(1));
        const int unpriced = company.specification(coupler, QStringLiteral("直角"), Decimal(1));
        const int ck = company.insert(QStringLiteral("ck"), {{"ckmc", QStringLiteral("江北仓库")}});
        o1 = company.contract(customer, QStringLiteral("O-1"), false, 0);
        const int price = company.price(o1, tube, Decimal(1));
        rado().exec("update zfbz set jz=12.5 where bh=:b", {{"b", price}});
        rado().exec("update htzl set jssj=:e,znjbfb=0.001 where ht_bh=:h",
                    {{"e", QDate(2026, 1, 31)}, {"h", o1}});
        rado().exec("update htkzb set tzzf=0.2,znjqsrq=5,jszq=1 where ht_bh=:h", {{"h", o1}});
        const auto bill = [&](StatementBill kind, QDate day, int piece, const char *pieces,
                              const BillFees &fees = {}) {
            company.setWarehouse(kind,
                                 company.bill(kind, o1, day, {{piece, dec(pieces), {}}}, fees), ck);
        };
        bill(StatementBill::Issue, QDate(2026, 1, 11), spec, "10", {dec("30"), {}, {}, 2});
        bill(StatementBill::Issue, QDate(2026, 1, 11), unpriced, "4");
        bill(StatementBill::Return, QDate(2026, 3, 2), spec, "3", {{}, dec("5"), {}, 0});
        bill(StatementBill::Storage, QDate(2026, 3, 2), spec, "2");
        receipt(o1, QDate(2026, 3, 10), 1, 1, "100");
        receipt(o1, QDate(2026, 3, 15), 1, 2, "50");
        receipt(o1, QDate(2026, 3, 16), 9, 1, "20");
        receipt(o1, QDate(2026, 3, 17), 11, 1, "7");
        o0 = company.contract(customer, QStringLiteral("O-0"), false, 0);
        rado().exec("update htkzb set jszq=0 where ht_bh=:h", {{"h", o0}});
        company.price(o0, tube, Decimal(1));
        company.bill(StatementBill::Issue, o0, QDate(2026, 1, 11), {{spec, dec("1"), {}}});
    }

    void receipt(int ht, QDate day, int kind, int direction, const char *amount)
    {
        rado().exec(
            "insert into jf(ht_bh,jfrq,fy_lx,szfs,sffs,fy) values(:h,:d,:k,:s,1,:f)",
            {{"h", ht}, {"d", day}, {"k", kind}, {"s", direction}, {"f", QLatin1String(amount)}});
    }
};

QString rowText(const penaltydetail::Row &r)
{
    return QStringList{r.szlx, r.fjssj, t(r.zf), r.fwysj, QString::number(r.ts), t(r.bfb), t(r.fy)}
        .join(u'|');
}

QStringList sliceTexts(const QList<Slice> &slices)
{
    QStringList out;
    for (const Slice &s : slices)
        out << s.label + u'=' + t(s.amount);
    return out;
}

} // namespace

// The contract business overview over a real fee ledger, and its window.
class TestContractOverview : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(overviewDay, QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void account_data() { backendRows(); }
    void account();
    void trendAddsUpToTheAccount_data() { backendRows(); }
    void trendAddsUpToTheAccount();
    void pie_data() { backendRows(); }
    void pie();
    void cycleOfNoMonths_data() { backendRows(); }
    void cycleOfNoMonths();
    void materials_data() { backendRows(); }
    void materials();
    void paymentKinds();
    void window();
    void unreadableFigureEmptiesEveryPage_data();
    void unreadableFigureEmptiesEveryPage();
    void registration();

private:
    static void backendRows()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        for (TestServer::Backend b : TestServer::backends())
            QTest::newRow(qPrintable(TestServer::backendName(b))) << b;
    }
    OverviewServer &server(TestServer::Backend b) { return m_servers.of(b); }
    ServersByBackend<OverviewServer> m_servers;
};

// By hand, overviewDay 20 March. January: rent 21 days × 10 + freight 30 = 240, due 5 February,
// 44 days. February: 280 + its increase 56 (the increase starts on its first day), due 5
// March, 16 days. March to overviewDay: 10 on the 1st and 7 for 19 days after the return of 3 =
// 143, its increase 28.6 and the return's loading fee 5, due 5 April, after overviewDay: 0 days.
// The payment of 100 ten days ago earns −10 days, the 50 paid back five days ago −5 days against
// it.
void TestContractOverview::account()
{
    QFETCH(TestServer::Backend, backend);
    OverviewServer &db = server(backend);
    Overview overview(db.rado(), 0);
    QString refusal;
    const auto a = overview.load(db.o1, QStringLiteral("O-1"), overviewDay, &refusal);
    QVERIFY(a);
    QStringList rows;
    for (const penaltydetail::Row &r : a->penalty)
        rows << rowText(r);
    QCOMPARE(rows,
             (QStringList{
                 "欠违约金|2026-01-11 - 2026-01-31|240|2026-02-05 - 2026-03-20|44|0.001|10.56",
                 "欠违约金|2026-02-01 - 2026-02-28|336|2026-03-05 - 2026-03-20|16|0.001|5.376",
                 "欠违约金|2026-03-01 - 2026-03-20|176.6|2026-04-05 - 2026-03-20|0|0.001|0",
                 "||0||0|0|0",
                 "冲违约金||100|2026-03-10 - 2026-03-20|-10|0.001|-1",
                 "冲违约金||-50|2026-03-15 - 2026-03-20|-5|0.001|0.25",
             }));
    QCOMPARE(penaltydetail::net(a->penalty), dec("15.186"));
    QCOMPARE(a->months, (QList<QDate>{QDate(2026, 1, 1), QDate(2026, 2, 1), QDate(2026, 3, 1)}));
}

// Without trade or suspension a cycle's rent and sundry fees are what its account row owes.
void TestContractOverview::trendAddsUpToTheAccount()
{
    QFETCH(TestServer::Backend, backend);
    OverviewServer &db = server(backend);
    Overview overview(db.rado(), 0);
    const auto a = overview.load(db.o1, QStringLiteral("O-1"), overviewDay, nullptr);
    QVERIFY(a);
    QCOMPARE(a->trend.size(), 3);
    for (int i = 0; i < a->trend.size(); ++i) {
        QCOMPARE(a->trend[i].label, a->penalty[i].fjssj);
        QCOMPARE(a->trend[i].rent + a->trend[i].sundry, a->penalty[i].zf);
    }
    QCOMPARE(t(a->trend[0].sundry), QStringLiteral("30"));
}

// The increase starts on 1 February: February's pie has no increase (its month does not lie
// after that day), March's has; fees only above 0; the rent always.
void TestContractOverview::pie()
{
    QFETCH(TestServer::Backend, backend);
    OverviewServer &db = server(backend);
    Overview overview(db.rado(), 0);
    QVERIFY(overview.load(db.o1, QStringLiteral("O-1"), overviewDay, nullptr));
    QCOMPARE(sliceTexts(overview.pie(QDate(2026, 1, 1))), (QStringList{"租费=210", "运费=30"}));
    QCOMPARE(sliceTexts(overview.pie(QDate(2026, 2, 1))), QStringList{"租费=280"});
    QCOMPARE(sliceTexts(overview.pie(QDate(2026, 3, 1))),
             (QStringList{"租费=143", "递增租费=28.6", "上车费=5"}));
    QCOMPARE(sliceTexts(overview.pie(QDate(2025, 12, 1))), QStringList{"租费=0"});
}

// A cycle of no months never advances: the contract is refused by number.
void TestContractOverview::cycleOfNoMonths()
{
    QFETCH(TestServer::Backend, backend);
    OverviewServer &db = server(backend);
    Overview overview(db.rado(), 0);
    QString refusal;
    QVERIFY(!overview.load(db.o0, QStringLiteral("O-0"), overviewDay, &refusal));
    QCOMPARE(refusal, latefeewalk::cycleRefusal(QStringLiteral("O-0")));
}

// Only material still out or in storage with a price row in the contract: 10 out, 3 back,
// 2 in storage; 7 × 1 × 12.5. The coupler has no price row.
void TestContractOverview::materials()
{
    QFETCH(TestServer::Backend, backend);
    OverviewServer &db = server(backend);
    QStringList rows;
    for (const MaterialRow &m : contractoverview::materials(db.rado(), db.o1))
        rows << QStringList{m.clmc, m.clgg, t(m.fl), t(m.sl), t(m.zc), t(m.zz), t(m.jz), t(m.cljz)}
                    .join(u'|');
    QCOMPARE(rows, QStringList{"钢管|6米|10|3|2|7|12.5|87.5"});
}

void TestContractOverview::paymentKinds()
{
    const std::pair<int, const char *> cases[] = {{1, "租费"},      {5, "其它"}, {6, "让利租费"},
                                                  {10, "进出场费"}, {0, "未知"}, {11, "未知"}};
    for (const auto &[kind, name] : cases)
        QCOMPARE(paymentKind(kind), QString::fromUtf8(name));
}

// The window: "确认" without a contract does nothing; with one, every page is filled, the
// month box lists each month, the pie shows the first, the trend one point per cycle.
void TestContractOverview::window()
{
    OverviewServer &db = server(TestServer::Backend::Sqlite);
    TFormYwfsqgb w(*db.data);
    QCOMPARE(w.cxPageControl1->tabText(w.cxPageControl1->currentIndex()),
             QStringLiteral("月租费分析"));
    w.Load();
    QCOMPARE(w.Bills(0).recordCount(), 0);
    QCOMPARE(w.cxComboBox1->count(), 0);
    w.Contract->take({db.o1, QStringLiteral("O-1"), QStringLiteral("鼓楼建设"),
                      QStringLiteral("滨江花园二期"), QStringLiteral("租出")});
    w.Load();
    QCOMPARE(w.Bills(0).recordCount(), 2);
    QCOMPARE(w.Bills(1).recordCount(), 1);
    QCOMPARE(w.Bills(2).recordCount(), 1);
    QCOMPARE(w.Bills(3).recordCount(), 0);
    // The issue page's footer: the count, the latest day under the date, the earliest under
    // the maker; sums of the fees.
    TQLDBGrid *issues = w.Grid(QStringLiteral("发料单"));
    QStringList footers;
    for (int i = 0; i < 4; ++i)
        footers << issues->GetFooterText(0, issues->Columns()[i]);
    QCOMPARE(footers.first(), QStringLiteral("笔数：2"));
    QVERIFY(footers[1].contains(QStringLiteral("2026")));
    QCOMPARE(w.Materials().recordCount(), 1);
    QCOMPARE(w.MemData().recordCount(), 6);
    QCOMPARE(w.Payments().recordCount(), 4);
    QCOMPARE(w.cxComboBox1->count(), 3);
    QCOMPARE(w.cxComboBox1->itemData(2).toDate(), QDate(2026, 3, 1));
    auto *pie = qobject_cast<QPieSeries *>(w.Chart1->series().value(0));
    QVERIFY(pie);
    QCOMPARE(pie->count(), 2);
    QVERIFY(pie->slices()[0]->label().startsWith(QStringLiteral("租费 87.5%")));
    w.cxComboBox1->setCurrentIndex(2);
    pie = qobject_cast<QPieSeries *>(w.Chart1->series().value(0));
    QCOMPARE(pie->count(), 3);
    const QList<QAbstractSeries *> lines = w.Chart2->series();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0]->name(), QStringLiteral("租费"));
    QCOMPARE(qobject_cast<QLineSeries *>(lines[0])->count(), 3);
    QCOMPARE(qobject_cast<QLineSeries *>(lines[1])->at(0).y(), 30.0);

    // Pictures of the pie of March and of the trend, for a look by eye.
    const ScreenshotFolder dir;
    w.resize(900, 560);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(dir.path() + QStringLiteral("/contractoverview-pie.png")));
    w.cxPageControl1->setCurrentIndex(w.cxPageControl1->count() - 1);
    QTest::qWait(50);
    QVERIFY(w.grab().save(dir.path() + QStringLiteral("/contractoverview-trend.png")));
}

// An issue line's pieces, a suspension's credit or a receipt's amount that is not a number
// (typed into the database by hand, as each backend keeps one): "确认" names the bill, the
// suspension or the receipt and every page stays empty, where the pages, the material summary
// and the account would have counted the figure as 0.
void TestContractOverview::unreadableFigureEmptiesEveryPage_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("row"); // of the contract `:h`
    QTest::addColumn<QString>("named");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toLatin1();
        QTest::addRow("%s issue line", name.constData())
            << b << QStringLiteral("fldmxz") << QStringLiteral("sl")
            << QStringLiteral("dj_bh in (select min(dj_bh) from fldzz where ht_bh=%1)")
            << QString();
        QTest::addRow("%s suspension", name.constData())
            << b << QStringLiteral("ptdmxz") << QStringLiteral("ptfy")
            << QStringLiteral("dj_bh in (select dj_bh from ptdzz where ht_bh=%1)")
            << QStringLiteral("合同O-1的报停（2026-03-05记帐）");
        QTest::addRow("%s receipt", name.constData())
            << b << QStringLiteral("jf") << QStringLiteral("fy")
            << QStringLiteral("jf_bh in (select min(jf_bh) from jf where ht_bh=%1)")
            << QStringLiteral("合同O-1的租费收付款（2026-03-10）");
    }
}

void TestContractOverview::unreadableFigureEmptiesEveryPage()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, table);
    QFETCH(QString, figure);
    QFETCH(QString, row);
    QFETCH(QString, named);
    OverviewServer db(backend);
    const ResultSet tube =
        db.rado().query("select min(cl_bh) from zfbz where ht_bh=:h", {{"h", db.o1}});
    db.company.suspension(db.o1, QDate(2026, 3, 5), tube.rows[0][0].toInt(), dec("-3"));
    QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::firstHeld(backend), table,
                                     figure, row.arg(db.o1)));
    const QStringList names = billfigures::unreadableBills(db.rado(), {figureTables(), db.o1, 0});
    QCOMPARE(names.size(), 1);
    if (!named.isEmpty())
        QCOMPARE(names.first(), named);
    TFormYwfsqgb w(*db.data);
    w.Contract->take({db.o1, QStringLiteral("O-1"), QStringLiteral("鼓楼建设"),
                      QStringLiteral("滨江花园二期"), QStringLiteral("租出")});
    ShownMessages messages;
    w.Load();
    QCOMPARE(messages.texts,
             QStringList{billfigures::unreadableMessage(names, billfigures::Stops::Count)});
    QVERIFY(messages.texts.first().contains(names.first()));
    for (int page = 0; page < billPages().size(); ++page)
        QCOMPARE(w.Bills(page).recordCount(), 0);
    QCOMPARE(w.Materials().recordCount(), 0);
    QCOMPARE(w.MemData().recordCount(), 0);
    QCOMPARE(w.Payments().recordCount(), 0);
    QCOMPARE(w.cxComboBox1->count(), 0);
}

// Registered under its class, though its menu item is never shown.
void TestContractOverview::registration()
{
    registerReportWindows();
    WindowRequest request;
    request.data = server(TestServer::Backend::Sqlite).data.get();
    std::unique_ptr<QWidget> w(WindowRegistry::create("TFormYwfsqgb", request));
    QVERIFY(qobject_cast<TFormYwfsqgb *>(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral("合同业务发生情况表"));
}

QINTRA_TEST(TestContractOverview)
#include "tst_contractoverview.moc"
