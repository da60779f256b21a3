/*
 * Tests the trade statement windows that tradeStatements() lists against each test backend, using
 * a server seeded with purchase and sales bills for two customers, some on a lease contract and
 * some outside any contract. statements() builds one statement's window, picks a contract and/or a
 * customer, sets the period and runs it, then compares the message boxes shown and the table the
 * window fills. picks() checks how contract and customer picks change each other and what the
 * print variables carry afterwards. registration() checks that the window registry creates every
 * statement kind with its caption. The clock is fixed before each test and released after it.
 */
#include "clock.h"
#include "customerpicker.h"
#include "gridprinter.h"
#include "marchperiod.h"
#include "menuregistry.h"
#include "popups.h"
#include "reportfixture.h"
#include "reportregistration.h"
#include "shownmessages.h"
#include "showntable.h"
#include "testregistry.h"
#include "tradestatements.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace
{

// Looks up a statement by window class with a linear search; an unknown class ends the run through
// qFatal, which does not return, so callers can use the reference directly.
const TradeStatement &tradeStatementOf(const char *windowClass)
{
    for (const TradeStatement &s : tradeStatements())
        if (qstrcmp(s.windowClass, windowClass) == 0)
            return s;
    qFatal("no statement %s", windowClass);
}

// March 2026. Customer A (L-1) buys on L-1 and outside any contract and sells on L-1;
// customer B sells outside any contract. A second "钢管" with another unit gives a second
// column of the same name.
struct TradeStatementServer : ReportServer {
    // Adds a second material with the same name as the seeded tube but counted in tonnes, so the
    // purchase statement must show two columns with one name. It then seeds four bills: a purchase
    // on the lease and one outside any contract, both for customer 1; a sale on the lease for
    // customer 1; and a sale outside any contract for customer 2.
    explicit TradeStatementServer(TestServer::Backend backend) : ReportServer(backend)
    {
        const qint64 tubeInTonnes = material("钢管", "根", "吨");
        const qint64 tonne = specification(tubeInTonnes, "散装", "1");
        // The tonne-counted tube line is summed into the first tube column, which is why the
        // expected row leaves the second tube column empty.
        bill("gmrkd", "GM-1", lease, 1, QDate(2026, 3, 2),
             {{tube6, "2", "1"}, {half, "4", "1"}, {tonne, "5", "1"}});
        // Contract 0 marks a bill outside any contract, so only a customer pick can find it.
        bill("gmrkd", "GM-0", 0, 1, QDate(2026, 3, 3), {{tube3, "1", "1"}});
        bill("csdzz", "CS-1", lease, 1, QDate(2026, 3, 4), {{tube25, "2", "1"}});
        bill("csdzz", "CS-0", 0, 2, QDate(2026, 3, 6), {{tube6, "1", "1"}});
    }
    // trade() writes the bill, then an update sets its customer. Purchase headers are keyed by
    // rkdbh, and any other kind is keyed by csdbh.
    void bill(const QString &kind, const QString &number, qint64 contract, int customer, QDate date,
              const QList<TradeLine> &lines)
    {
        trade(kind, number, contract, date, lines);
        rado().exec(QStringLiteral("update %1 set kh_bh=:k where %2=:n")
                        .arg(kind, kind == QStringLiteral("gmrkd") ? QStringLiteral("rkdbh")
                                                                   : QStringLiteral("csdbh")),
                    {{"k", customer}, {"n", number}});
    }
};

// The customer picker answering customer `key` (0: cancelled).
void pickCustomer(TradeStatementWindow &w, int key, const QString &code, const QString &name)
{
    // Replaces the modal loop. It writes the chosen key, code and name into the picker and answers
    // Picked for a positive key, NotPicked otherwise.
    ModalRun::setRunner([&](QDialog &d) {
        auto &picker = static_cast<TFormKhDialog &>(d);
        picker.KhBh = key;
        picker.Khdm = code;
        picker.Khqc = name;
        return key > 0 ? int(PickerDialog::Picked) : int(PickerDialog::NotPicked);
    });
    // ChooseCustomer opens the picker through ModalRun, so the runner above answers it.
    w.ChooseCustomer();
    // Cleared because the runner captures this function's arguments by reference and must not
    // outlive them.
    ModalRun::setRunner({});
}

} // namespace

class TestTradeStatements : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the clock for every test so any value the window derives from the current time is
    // reproducible.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 18), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void statements_data();
    void statements();
    void picks_data() { addBackendRows(); }
    void picks();
    void registration();

private:
    // Servers are looked up by backend through of().
    ServersByBackend<TradeStatementServer> m_servers;
};

// Each case becomes one row per backend, named "<backend>: <case>". rows holds the shown table as
// lines of cells joined by '|', with the header first, or a single empty string when nothing is
// shown.
void TestTradeStatements::statements_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("contract"); // or empty
    QTest::addColumn<int>("customer");     // picked after the contract, or 0
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    // The message expected when a contract has no purchases in the period.
    const QString nothingBought =
        QStringLiteral("对不起，你输入的合同编号在指定时间内，没有发生过购买入库业务！");
    const struct {
        const char *name, *windowClass, *contract;
        int customer;
        QStringList rows, messages;
    } cases[] = {
        {"a contract's purchases, a name of two units summed into its first column",
         "TFormGmrkddzd",
         "L-1",
         0,
         {"日期|钢管|钢管|扣件", "2026-03-02|17||2.4689"},
         {}},
        {"a customer's purchases outside any contract",
         "TFormGmrkddzd",
         "",
         1,
         QStringList{"日期|钢管", "2026-03-03|3"},
         {}},
        {"a contract alone finds its sales: it brings its customer",
         "TFormCsddzd",
         "L-1",
         0,
         QStringList{"日期|钢管", "2026-03-04|5"},
         {}},
        {"a customer's sales outside any contract",
         "TFormCsddzd",
         "",
         2,
         QStringList{"日期|钢管", "2026-03-06|6"},
         {}},
        {"a contract without purchases", "TFormGmrkddzd", "L-2", 0, QStringList{""},
         QStringList{nothingBought}},
        {"neither contract nor customer", "TFormGmrkddzd", "", 0, QStringList{""},
         QStringList{"对不起，你没有输入合同编号或者客户编号！"}},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::newRow(qPrintable(TestServer::backendName(backend) + ": " + c.name))
                << backend << QString::fromLatin1(c.windowClass) << QString::fromLatin1(c.contract)
                << c.customer << c.rows << c.messages;
}

// "L-1" selects the seeded lease and any other contract text selects otherLease. Customers 1 and 2
// are picked with their matching code and name.
void TestTradeStatements::statements()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(QString, contract);
    QFETCH(int, customer);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    TradeStatementServer &db = m_servers.of(backend);
    TradeStatementWindow w(*db.data, tradeStatementOf(qPrintable(windowClass)));
    if (!contract.isEmpty())
        w.Contract->take(db.picked(contract == "L-1" ? db.lease : db.otherLease));
    if (customer > 0)
        pickCustomer(w, customer, customer == 1 ? "A" : "B",
                     customer == 1 ? "鼓楼建设" : "江北路桥");
    // march1 and march31 bound the period so that every seeded bill falls inside it.
    w.StartBox->setDate(march1);
    w.EndBox->setDate(march31);
    // Created before Run so that the boxes Run raises are recorded in its texts.
    ShownMessages boxes;
    w.Run();
    QCOMPARE(boxes.texts, messages);
    QCOMPARE(shownTable(w.MemData()), rows);
}

// A contract fills the customer; a customer pick clears the contract; a cancelled contract
// pick forgets the customer it brought. The print names the customer of the rows shown.
void TestTradeStatements::picks()
{
    QFETCH(TestServer::Backend, backend);
    TradeStatementServer &db = m_servers.of(backend);
    for (const TradeStatement &s : tradeStatements()) {
        TradeStatementWindow w(*db.data, s);
        // Taking the lease contract fills in its customer: key 1 and code A, with the name also
        // shown beside the contract.
        w.Contract->take(db.picked(db.lease));
        QCOMPARE(w.customer().khBh, 1);
        QCOMPARE(w.CustomerEdit->text(), QStringLiteral("A"));
        QCOMPARE(w.Contract->Customer->text(), QStringLiteral("鼓楼建设"));

        // A customer pick clears the contract, its id and its edit text.
        pickCustomer(w, 2, "B", "江北路桥");
        QCOMPARE(w.Contract->contract().id, 0);
        QCOMPARE(w.Contract->Edit->text(), QString());
        QCOMPARE(w.CustomerEdit->text(), QStringLiteral("B"));
        QCOMPARE(w.Contract->Customer->text(), QStringLiteral("江北路桥"));

        // The contract is taken again and run, so the rows shown belong to customer A. The
        // cancelled pick then clears the customer, yet the print must still name A from the rows.
        w.Contract->take(db.picked(db.lease));
        w.StartBox->setDate(march1);
        w.EndBox->setDate(march31);
        ShownMessages boxes;
        w.Run();
        pickCustomer(w, 0, QString(), QString());
        QCOMPARE(w.customer().khBh, 0);
        QCOMPARE(w.CustomerEdit->text(), QString());
        TFormF_print printer(*db.data);
        QVERIFY(w.PreparePrint(printer));
        QCOMPARE(printer.GetVariable("htbh"), QStringLiteral("L-1"));
        QCOMPARE(printer.GetVariable("dwmc"), QStringLiteral("鼓楼建设"));
        // Only statements with printsProject carry a project name into the print.
        QCOMPARE(printer.GetVariable("gcmc"),
                 s.printsProject ? QStringLiteral("L-1工程") : QString());
        QCOMPARE(printer.GetVariable("tjsj"), QStringLiteral("2026-03-01 - 2026-03-31"));
        QVERIFY(w.DesignButton == nullptr);
    }
}

void TestTradeStatements::registration()
{
    // Must run before WindowRegistry::create can build the statement windows by class name.
    registerReportWindows();
    ConnectedData db(TestServer::Backend::Sqlite, false);
    WindowRequest request;
    request.data = db.data.get();
    for (const TradeStatement &s : tradeStatements()) {
        std::unique_ptr<QWidget> w(WindowRegistry::create(s.windowClass, request));
        // Each class must come back as a TradeStatementWindow titled with its caption.
        QVERIFY(qobject_cast<TradeStatementWindow *>(w.get()));
        QCOMPARE(w->windowTitle(), QString::fromUtf8(s.caption));
    }
}

QINTRA_TEST(TestTradeStatements)
#include "tst_tradestatements.moc"
