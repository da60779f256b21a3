/*
 * Tests of the contract-watch windows: the expiring-contracts list, the unpaid-deposits list, the
 * freight statement, their printouts and screenshots, plus the unpaid-share arithmetic they rely
 * on. Each backend gets one WatchServer, built the first time a case asks for it and then shared
 * by every later case on that backend. Each case seeds its own contracts under its own number
 * prefix only when none exist yet, so the rows stay in place between data rows and between cases.
 * Because the lists read the whole company, each check has to filter or key on its own prefix.
 * init pins the clock to watchDay before every case, and cleanup releases it.
 */
#include "billfigures.h"
#include "clock.h"
#include "contractpickers.h"
#include "contractwatch.h"
#include "contractwatchwindows.h"
#include "decimaltext.h"
#include "printedtexts.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "tdata.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The "today" every case sees. Overdue days, the default month and the printed headings all follow
// from it. For example, a lease that ended on 1 March is 14 days overdue on 15 March.
const QDate watchDay(2026, 3, 15);

// A company without demonstration rows, holding only what each list is shown.
struct WatchServer : ConnectedData {
    explicit WatchServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        // Customers 1 to 3 are what contract() takes as its customer argument; every contract row
        // refers to one of them.
        rado().exec("insert into khda(kh_bh,khdm,khqc) values(1,'A','鼓楼建设'),"
                    "(2,'B','江北路桥'),(3,'C','城东安装')");
    }

    // A contract of a customer, type (1 lease-out, 0 sublease) and lease end; answers its key.
    qint64 contract(const QString &number, int customer, int type, QDate end, int deleted = 0,
                    int settled = 0, const QVariant &depositFactor = QVariant())
    {
        // newId is the key of the htkzb row just inserted, and the lease row below refers to it.
        const QVariant key =
            rado()
                .exec("insert into htkzb(htbh,khdabh,htlx,gcmc,lxr,lxdh,is_delete,zjs) "
                      "values(:n,:k,:t,:g,'王工','10000101099',:d,:z)",
                      {{"n", number},
                       {"k", customer},
                       {"t", type},
                       {"g", number + QStringLiteral("工程")},
                       {"d", deleted},
                       {"z", settled}})
                .newId;
        // Every contract gets exactly one lease row that starts on 1 December 2025. When no
        // deposit factor is passed, yjbfb is stored as null. expiringContracts checks the joined
        // span of this row, "2025-12-01 - 2026-03-01".
        rado().exec("insert into htzl(ht_bh,czsj,jssj,yjbfb) values(:h,:s,:e,:f)",
                    {{"h", key}, {"s", QDate(2025, 12, 1)}, {"e", end}, {"f", depositFactor}});
        return key.toLongLong();
    }
    void priceRow(qint64 contract, const QString &value, const QString &quantity)
    {
        // There is one price row per call, always for material 1 with a mdsl of 1. By the note in
        // unpaidDeposits, the deposit due is factor × jz × yzlsl.
        rado().exec("insert into zfbz(ht_bh,cl_bh,jz,yzlsl,mdsl) values(:h,1,:v,:q,1)",
                    {{"h", contract}, {"v", value}, {"q", quantity}});
    }
    void receipt(qint64 contract, int kind, int direction, const QString &amount)
    {
        // Every receipt is dated 5 January 2026, which is the date the unreadable-deposit message
        // names. fy_lx 2 is the deposit kind these cases count, and 1 is rent, which they do not
        // count.
        rado().exec("insert into jf(ht_bh,fy_lx,szfs,fy,jfrq) values(:h,:k,:s,:f,:d)",
                    {{"h", contract},
                     {"k", kind},
                     {"s", direction},
                     {"f", amount},
                     {"d", QDate(2026, 1, 5)}});
    }
    // A bill header of a freight kind; answers its id.
    qint64 bill(const QString &header, const QString &numberColumn, const QString &number,
                qint64 contract, QDate date, const QString &freight)
    {
        // The header table and its number column are spliced into the text, while the values are
        // bound. Every header gets the same freight extras and the same plate number.
        return rado()
            .exec(QStringLiteral("insert into %1(%2,ht_bh,rq,kpr,yf,scf,xcf,cld,cph,ck_bh) "
                                 "values(:n,:h,:d,'张伟',:f,'10','5',2,'苏A12345',1)")
                      .arg(header, numberColumn),
                  {{"n", number}, {"h", contract}, {"d", date}, {"f", freight}})
            .newId.toLongLong();
    }
    void transport(qint64 bill, const QString &kind, const QString &number, const QString &weight)
    {
        // The transport row points to its bill through dj_bh and carries the kind in djlx. The
        // freight statement matches on both, so the same bill id under another kind is not
        // matched.
        rado().exec("insert into nbys(rq,djbh,zl,yf,cph,dj_bh,djlx) "
                    "values(:d,:n,:z,'0','苏A12345',:b,:k)",
                    {{"d", watchDay}, {"n", number}, {"z", weight}, {"b", bill}, {"k", kind}});
    }
};

// Keeps one lazily built server per backend in a two-slot array indexed by the backend's integer
// value. Each server lives until the test object goes away.
class WatchServers
{
public:
    WatchServer &of(TestServer::Backend backend)
    {
        auto &slot = m_servers[int(backend)];
        if (!slot)
            slot = std::make_unique<WatchServer>(backend);
        return *slot;
    }

private:
    std::unique_ptr<WatchServer> m_servers[2];
};

// Maps each record's key text, trimmed, to its value field, by stepping the current record with a
// scope. If two records share a key, the later one replaces the earlier.
QVariantMap column(DataSet &rows, const QString &key, const QString &value)
{
    QVariantMap out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        out.insert(rows.fieldByName(key)->asString().trimmed(), rows.fieldByName(value)->value());
    }
    return out;
}

} // namespace

// Every case shares m_servers, so rows seeded by one case remain visible to later cases on the
// same backend.
class TestContractWatch : public QObject
{
    Q_OBJECT

private slots:
    // The windows take their default dates from Clock, so the clock is pinned before each case.
    // cleanup passes an empty time to release it.
    void init() { Clock::setFixed(watchDay.startOfDay()); }
    void cleanup() { Clock::setFixed({}); }

    void unpaidShareIsCutNeverRounded_data();
    void unpaidShareIsCutNeverRounded();
    void expiringContracts_data();
    void expiringContracts();
    void unpaidDeposits_data();
    void unpaidDeposits();
    void thresholdThatIsNoNumber();
    // These rows supply the backend and kind columns that the case fetches.
    void unreadableDepositStopsTheList_data() { unreadablefigures::addRows(); }
    void unreadableDepositStopsTheList();
    void freightStatement_data();
    void freightStatement();
    void freightRefusals_data() { addBackendRows(); }
    void freightRefusals();
    void printouts_data() { addBackendRows(); }
    void printouts();
    void screenshots();

private:
    WatchServers m_servers;
};

// The rows show the rule: share = (due − paid) / due, cut toward zero at two decimals. When
// nothing is due, the share is −paid. For example, 1000 due with 333 paid gives 0.667, which is
// cut to 0.66.
void TestContractWatch::unpaidShareIsCutNeverRounded_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("share");
    QTest::newRow("a third paid") << "1000"
                                  << "333"
                                  << "0.66";
    // 57 / 100 is exactly 0.57 in decimals. A binary double can land just below 0.57, and cutting
    // that would give 0.56.
    QTest::newRow("a double would give 0.56") << "100"
                                              << "43"
                                              << "0.57";
    QTest::newRow("nothing paid") << "1000"
                                  << "0"
                                  << "1";
    QTest::newRow("overpaid") << "1000"
                              << "1500"
                              << "-0.5";
    QTest::newRow("nothing due, money received") << "0"
                                                 << "500"
                                                 << "-500";
    QTest::newRow("nothing due, nothing paid") << "0"
                                               << "0"
                                               << "0";
    QTest::newRow("cut toward zero below") << "3"
                                           << "4"
                                           << "-0.33";
    QTest::newRow("fractions of a fen") << "0"
                                        << "0.129"
                                        << "-0.12";
}

void TestContractWatch::unpaidShareIsCutNeverRounded()
{
    QFETCH(QString, due);
    QFETCH(QString, paid);
    QFETCH(QString, share);
    // The texts in the rows are all valid numbers, so the parsed results are dereferenced without
    // a check.
    const Decimal got = contractwatch::unpaidShare(*Decimal::parse(due), *Decimal::parse(paid));
    QCOMPARE(got, *Decimal::parse(share));
}

// The month view lists the contracts that ended between 1 March and today, along with their
// overdue days. The year view adds those that ended since 1 January: 10 January gives 21 + 28 + 15
// = 64 days. H-0316, which ends after today, and H-1231, from the year before, are never listed.
// The deleted H-DEL and the settled sublease H-ZJ are listed.
void TestContractWatch::expiringContracts_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("wholeYear");
    QTest::addColumn<QVariantMap>("overdue");
    const QVariantMap month{{"H-0301", 14}, {"H-0315", 0}, {"H-DEL", 5}, {"H-ZJ", 3}};
    QVariantMap year = month;
    year.insert("H-0110", 64);
    year.insert("H-0228", 15);
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::newRow(qPrintable(name + " 本月")) << b << false << month;
        QTest::newRow(qPrintable(name + " 本年")) << b << true << year;
    }
}

void TestContractWatch::expiringContracts()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, wholeYear);
    QFETCH(QVariantMap, overdue);
    WatchServer &db = m_servers.of(backend);
    // The first data row on a backend seeds the contracts, and the later rows reuse them.
    if (db.scalar("select count(*) from htkzb where htbh like 'H-%'").toInt() == 0) {
        db.contract("H-0301", 1, 1, QDate(2026, 3, 1));
        db.contract("H-0315", 2, 1, QDate(2026, 3, 15));
        db.contract("H-0316", 2, 1, QDate(2026, 3, 16));
        db.contract("H-DEL", 3, 1, QDate(2026, 3, 10), 1);
        db.contract("H-ZJ", 3, 0, QDate(2026, 3, 12), 0, 1);
        db.contract("H-0110", 1, 1, QDate(2026, 1, 10));
        db.contract("H-0228", 1, 1, QDate(2026, 2, 28));
        db.contract("H-1231", 1, 1, QDate(2025, 12, 31));
    }
    TFormHtdq window(*db.data);
    QCOMPARE(window.DateEdit1->date(), watchDay);
    QVERIFY(window.RadioButton1->isChecked());
    // With false, RadioButton1 stays checked, which gives the month view.
    window.RadioButton2->setChecked(wholeYear);
    window.Run();
    QCOMPARE(column(window.ListQuery(), "htbh", "F_ts"), overdue);
    // locate makes H-0301 the current record, so the field read below is that contract's lease
    // span.
    QVERIFY(window.ListQuery().locate("htbh", QVariantList{QStringLiteral("H-0301")}));
    QCOMPARE(window.ListQuery().fieldByName("F_zlsj")->asString(),
             QStringLiteral("2025-12-01 - 2026-03-01"));
}

// A contract is listed when its share is at least the threshold. Y-333: 1000 due, 333 paid, share
// 0.66. Y-43: 0.5 × 2 × 100 = 100 due, 43 paid, share 0.57. Y-NONE: 50 due, nothing paid, share 1.
// Y-FREE: nothing due, share 0. Y-ZERO: has no factor, received 500, share −500. Y-SUB is the only
// sublease, with a share of 1.
void TestContractWatch::unpaidDeposits_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QStringList>("listed");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::newRow(qPrintable(name + " 1")) << b << 1 << "1" << QStringList{"Y-NONE"};
        QTest::newRow(qPrintable(name + " 0.6"))
            << b << 1 << "0.6" << QStringList{"Y-333", "Y-NONE"};
        QTest::newRow(qPrintable(name + " 0.67")) << b << 1 << "0.67" << QStringList{"Y-NONE"};
        QTest::newRow(qPrintable(name + " 0.5"))
            << b << 1 << "0.5" << QStringList{"Y-333", "Y-43", "Y-NONE"};
        QTest::newRow(qPrintable(name + " -1000"))
            << b << 1 << "-1000" << QStringList{"Y-333", "Y-43", "Y-FREE", "Y-NONE", "Y-ZERO"};
        QTest::newRow(qPrintable(name + " 租入")) << b << 0 << "0" << QStringList{"Y-SUB"};
    }
}

void TestContractWatch::unpaidDeposits()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, type);
    QFETCH(QString, threshold);
    QFETCH(QStringList, listed);
    WatchServer &db = m_servers.of(backend);
    if (db.scalar("select count(*) from htkzb where htbh like 'Y-%'").toInt() == 0) {
        const QDate end(2027, 1, 1);
        // Due 1 × 10 × 100 = 1000; a deposit refunded still counts as paid, as received.
        const qint64 third = db.contract("Y-333", 1, 1, end, 0, 0, "1");
        db.priceRow(third, "10", "100");
        db.receipt(third, 2, 1, "300");
        db.receipt(third, 2, 2, "33");
        db.receipt(third, 1, 1, "9999"); // rent, not deposit
        const qint64 some = db.contract("Y-43", 2, 1, end, 0, 0, "0.5");
        db.priceRow(some, "2", "100");
        db.receipt(some, 2, 1, "43");
        db.priceRow(db.contract("Y-NONE", 2, 1, end, 0, 0, "1"), "5", "10");
        db.receipt(db.contract("Y-ZERO", 3, 1, end), 2, 1, "500");
        db.contract("Y-FREE", 3, 1, end, 0, 0, "1");
        db.priceRow(db.contract("Y-SUB", 3, 0, end, 0, 0, "1"), "1", "1");
    }
    TFormYjwjq window(*db.data);
    // The window opens on type 1 with a threshold of "1". ThresholdEdited must run after setText
    // for the typed threshold to take effect.
    QCOMPARE(window.ComboBox1->currentIndex(), 1);
    QCOMPARE(window.Edit1->text(), QStringLiteral("1"));
    window.ComboBox1->setCurrentIndex(type);
    window.Edit1->setText(threshold);
    window.ThresholdEdited();
    window.Run();
    // Contracts of the other lists of this class share the company: only this list's count.
    QStringList shown =
        column(window.ListQuery(), "htbh", "F_wjbl").keys().filter(QRegularExpression("^Y-"));
    shown.sort();
    QCOMPARE(shown, listed);
    // With filtering turned off, the shares of contracts below the threshold can be read too. The
    // lambda runs at once.
    const QVariantMap all = [&] {
        window.ListQuery().setFiltered(false);
        return column(window.ListQuery(), "htbh", "F_wjbl");
    }();
    if (type == 1) {
        const QMap<QString, Decimal> expected{{"Y-333", dec("0.66")},
                                              {"Y-43", dec("0.57")},
                                              {"Y-NONE", dec("1")},
                                              {"Y-ZERO", dec("-500")},
                                              {"Y-FREE", dec("0")}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(all.value(it.key()).value<Decimal>(), it.value());
    }
}

// The bad text comes after a valid 0.5, yet the edit falls back to "1". A value padded with spaces
// is accepted without a second box.
void TestContractWatch::thresholdThatIsNoNumber()
{
    WatchServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TFormYjwjq window(*db.data);
    ShownMessages boxes;
    window.Edit1->setText(QStringLiteral("0.5"));
    window.ThresholdEdited();
    window.Edit1->setText(QStringLiteral("abc"));
    window.ThresholdEdited();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("请你输入正确的数值类型!")});
    QCOMPARE(boxes.shown.first().icon, Messages::Icon::Warning);
    QCOMPARE(window.Edit1->text(), QStringLiteral("1"));
    window.Edit1->setText(QStringLiteral(" 0.25 "));
    window.ThresholdEdited();
    QCOMPARE(boxes.texts.size(), 1);
}

// A deposit whose amount is not a finite number (typed into the database by hand, as each
// backend keeps one): the list names the receipt and shows no contract, where the deposits
// paid would have counted it as 0.
void TestContractWatch::unreadableDepositStopsTheList()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    WatchServer &db = m_servers.of(backend);
    if (db.scalar("select count(*) from htkzb where htbh='W-1'").toInt() == 0) {
        const qint64 contract = db.contract("W-1", 1, 1, QDate(2027, 1, 1), 0, 0, "1");
        db.priceRow(contract, "10", "100");
        db.receipt(contract, 2, 1, "200");
    }
    // This is the where-clause that picks W-1's single receipt. Both the damaging write and the
    // restore below use it.
    const QString row =
        QStringLiteral("jf_bh=%1")
            .arg(db.scalar("select jf_bh from jf,htkzb where jf.ht_bh=htkzb.ht_bh and htbh='W-1'")
                     .toLongLong());
    TFormYjwjq window(*db.data);
    ShownMessages boxes;
    window.Run();
    // A first run with the readable amount shows that the list is filled and no box appears, so
    // any change after the write comes from the bad amount.
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(window.ListQuery().recordCount() > 0);
    const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
    const bool held = unreadablefigures::write(*db.server, k, "jf", "fy", row);
    // The guard restores 200 when the case ends, even when a QCOMPARE returns early, so later
    // cases on the shared server read a number again.
    const auto putBack = qScopeGuard([&] { db.rado().exec("update jf set fy=200 where " + row); });
    QCOMPARE(held, unreadablefigures::held(backend, k));
    // When the backend cannot hold this kind of value, the check above is all that is asked.
    if (!held)
        return;
    window.Run();
    QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                              {QStringLiteral("合同W-1的押金收付款（2026-01-05）")},
                              billfigures::Stops::Count)});
    // Either result passes: the list left closed, or the list opened with no rows.
    QCOMPARE(window.ListQuery().active() ? window.ListQuery().recordCount() : 0, 0);
}

// The statement covers 1 to 31 March with both days included: TH1 on 31 March and ZC1 on 1 March
// are listed, and FL-APR is not. Bills of the other contract type are left out. An empty text
// stands for a null weight: ZC1 has no transport row, and GH1's row is of another kind.
void TestContractWatch::freightStatement_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("sublease");
    QTest::addColumn<QVariantMap>("weights");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::newRow(qPrintable(name + " 租出")) << b << false
                                                  << QVariantMap{{"FL1", dec("12.5").toString()},
                                                                 {"SL1", dec("3.25").toString()},
                                                                 {"ZC1", QString()},
                                                                 {"TH1", dec("1").toString()}};
        QTest::newRow(qPrintable(name + " 转租"))
            << b << true << QVariantMap{{"ZR1", dec("7").toString()}, {"GH1", QString()}};
    }
}

void TestContractWatch::freightStatement()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, sublease);
    QFETCH(QVariantMap, weights);
    WatchServer &db = m_servers.of(backend);
    const QString number = sublease ? QStringLiteral("F-SUB") : QStringLiteral("F-OUT");
    // When no contract exists, scalar converts to 0, which starts the seeding.
    qint64 key = db.scalar("select ht_bh from htkzb where htbh=:n", {{"n", number}}).toLongLong();
    if (key == 0) {
        key = db.contract(number, 1, sublease ? 0 : 1, QDate(2027, 1, 1));
        const QDate in(2026, 3, 10);
        if (sublease) {
            // The same bill id in two kinds: each row takes its own kind's weight.
            const qint64 zr = db.bill("zrdzz", "zrdbh", "ZR1", key, in, "100");
            db.transport(zr, "ZR", "ZR1", "7");
            const qint64 gh = db.bill("zrghdzz", "zrghdbh", "GH1", key, in.addDays(1), "-20");
            db.transport(gh, "FL", "GH1", "99");
            db.bill("fldzz", "fldzbh", "FL-NOT", key, in, "1"); // not a sublease kind
        } else {
            db.transport(db.bill("fldzz", "fldzbh", "FL1", key, in, "100"), "FL", "FL1", "12.5");
            db.transport(db.bill("sldzz", "sldbh", "SL1", key, in.addDays(1), "50"), "SL", "SL1",
                         "3.25");
            db.bill("zcdzz", "zcdbh", "ZC1", key, QDate(2026, 3, 1), "0");
            db.transport(db.bill("zcthdzz", "zcthdbh", "TH1", key, QDate(2026, 3, 31), "7.5"), "TH",
                         "TH1", "1");
            db.bill("fldzz", "fldzbh", "FL-APR", key, QDate(2026, 4, 1), "1"); // after the period
            db.bill("zrdzz", "zrdbh", "ZR-OUT", key, in, "1"); // not a lease-out kind
        }
    }
    TFormHtzl window(*db.data);
    QCOMPARE(window.DateEdit1->date(), QDate(2026, 3, 1));
    QCOMPARE(window.DateEdit2->date(), QDate(2026, 3, 31));
    window.showModal = [&](QDialog &dialog) {
        auto &picker = static_cast<TFormHtDialog &>(dialog);
        picker.HtBh = int(key);
        picker.Htbh = number;
        picker.Khqc = QStringLiteral("鼓楼建设");
        picker.Gcmc = number + QStringLiteral("工程");
        picker.Htlx = sublease ? QStringLiteral("转租") : QStringLiteral("租出");
        return PickerDialog::Picked;
    };
    window.PickContract();
    QCOMPARE(window.EditHtbh->text(), number);
    window.Run();
    QVariantMap shown;
    DataSet &rows = window.ListQuery();
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        const Field *weight = rows.fieldByName("F_zl");
        // Normalizing lets a stored 12.50 compare equal to the row's 12.5 text.
        shown.insert(rows.fieldByName("djbh")->asString().trimmed(),
                     weight->isNull() ? QString() : weight->asDecimal().normalized().toString());
    }
    QCOMPARE(shown, weights);
    rows.first();
    // The first row is dated no later than 10 March, which is the earliest bill date in the
    // sublease case.
    QVERIFY(rows.fieldByName("rq")->asDate() <= QDate(2026, 3, 10));
}

void TestContractWatch::freightRefusals()
{
    QFETCH(TestServer::Backend, backend);
    WatchServer &db = m_servers.of(backend);
    TFormHtzl window(*db.data);
    ShownMessages boxes;
    // The first run has valid dates but no contract. The second has no contract and a start after
    // the end, and it reports the dates. So the date check comes before the contract check.
    window.Run();
    window.DateEdit1->setDate(QDate(2026, 4, 1));
    window.Run();
    QCOMPARE(boxes.texts,
             (QStringList{QStringLiteral("对不起，你没有输入合同编号！"),
                          QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！")}));
    QCOMPARE(boxes.shown.last().icon, Messages::Icon::Error);
    QVERIFY(!window.ListQuery().active());
    // A cancelled pick forgets the contract.
    window.showModal = [](QDialog &) { return PickerDialog::NotPicked; };
    window.PickContract();
    QVERIFY(window.EditHtbh->text().isEmpty());
}

void TestContractWatch::printouts()
{
    QFETCH(TestServer::Backend, backend);
    WatchServer &db = m_servers.of(backend);
    // P-1 ended on 9 March, so on 15 March it is 6 days overdue. Its deposit due is 1 × 5 × 10 =
    // 50, and nothing has been paid.
    if (db.scalar("select count(*) from htkzb where htbh='P-1'").toInt() == 0)
        db.priceRow(db.contract("P-1", 2, 1, QDate(2026, 3, 9), 0, 0, "1"), "5", "10");
    QTemporaryDir noTemplates; // the missing template is told, the shipped layout shown
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    ShownMessages missing; // the missing template is told, and answered here
    const auto templateFile = [](int n) {
        // The macro's text is joined with the number to name the shipped layout, which
        // printedTexts reads.
        return QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(n);
    };

    TFormHtdq expiring(*db.data);
    db.data->ACReport().setVariable(QStringLiteral("开始日期"), QDate(1999, 1, 1));
    // No run has set the start date yet, so the 1999 value placed above is the one printed.
    expiring.Print(); // nothing before the first run
    QVERIFY(printedTexts(db.data->ACReport(), templateFile(8001))
                .contains(QStringLiteral("到期时间：1999-01-01 至 ")));
    expiring.Run();
    expiring.Print();
    QStringList texts = printedTexts(db.data->ACReport(), templateFile(8001));
    QVERIFY2(texts.contains(QStringLiteral("P-1")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("到期时间：2026-03-01 至 2026-03-15")));
    QVERIFY(texts.contains(QStringLiteral("6")));

    TFormYjwjq deposits(*db.data);
    deposits.Run();
    deposits.Print();
    texts = printedTexts(db.data->ACReport(), templateFile(8002));
    QVERIFY2(texts.contains(QStringLiteral("P-1")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("合同类型：租出")));
    QVERIFY(texts.contains(QStringLiteral("50.00")));

    TFormHtzl freight(*db.data);
    freight.Print();
    // Printing without a contract leaves the list unopened.
    QVERIFY(!freight.ListQuery().active());
}

// Pictures for a look by eye: QINTRA_SCREENSHOTS names the folder.
void TestContractWatch::screenshots()
{
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    WatchServer &db = m_servers.of(TestServer::Backend::Sqlite);
    // This case runs once per run, so these rows are added without a count check.
    const qint64 key = db.contract("S-1", 1, 1, QDate(2026, 3, 1), 0, 0, "1");
    db.priceRow(key, "10", "100");
    db.receipt(key, 2, 1, "333");
    db.contract("S-2", 2, 1, QDate(2026, 3, 14), 0, 0, "1");
    TFormYjwjq deposits(*db.data);
    // With a threshold of 0, S-1 (share 0.66) and S-2 (nothing due, share 0) are both listed.
    deposits.Edit1->setText(QStringLiteral("0"));
    deposits.ThresholdEdited();
    deposits.Run();
    deposits.show();
    QVERIFY(deposits.grab().save(dir + QStringLiteral("/deposits.png")));
    TFormHtdq expiring(*db.data);
    // S-1 and S-2 both ended in March by 14 March, so the month view shows them.
    expiring.Run();
    expiring.show();
    QVERIFY(expiring.grab().save(dir + QStringLiteral("/expiring.png")));
}

QINTRA_TEST(TestContractWatch)
#include "tst_contractwatch.moc"
