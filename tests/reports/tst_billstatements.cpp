/*
 * Tests the bill statement windows against a database seeded with March 2026 bills on every
 * backend. StatementServer inserts charge types, bill headers, detail lines, losses and fees once
 * per backend. The tests build a BillStatementWindow from a BillStatement descriptor, pick a
 * contract and a date range, call run() and compare the result table, the grid footers, the print
 * variables and the registered windows. init fixes the clock at 18 March, which frame relies on
 * for the default end date.
 */
#include "billstatements.h"
#include "clock.h"
#include "grid.h"
#include "gridprinter.h"
#include "gridprintsite.h"
#include "marchperiod.h"
#include "menuregistry.h"
#include "reportfixture.h"
#include "reportregistration.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "showntable.h"
#include "testregistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Matches the descriptor by C-string comparison of its window class. An unknown class aborts the
// whole run through qFatal, so a caller never gets a dangling reference.
const BillStatement &billStatementOf(const char *windowClass)
{
    for (const BillStatement &s : billStatements())
        if (qstrcmp(s.windowClass, windowClass) == 0)
            return s;
    qFatal("no statement %s", windowClass);
}

// March 2026 on L-1. Returns: SL-0 (3 March) carries only a loss line; SL-1 and SL-2 (5
// March) carry tubes and couplers, freight on SL-1, a repair on SL-2; the final settlement's
// "7777777" (20 March, kind 1); one in April. Issues: FL-1 dated in March but accounted in
// April, FL-2 the reverse. A sublease-in on S-1 and a storage bill on L-2.
struct StatementServer : ReportServer {
    // Row ids of the two inserted charge types. loss() stores them in xlbz_bh, and fee mode shows
    // them as the 丢失 and 维修 columns.
    qint64 lost = 0, repaired = 0; // charge types

    explicit StatementServer(TestServer::Backend backend) : ReportServer(backend)
    {
        // The insert happens in the constructor, before any bill refers to these ids.
        lost = rado().exec("insert into zflx(zflx) values('丢失')").newId.toLongLong();
        repaired = rado().exec("insert into zflx(zflx) values('维修')").newId.toLongLong();
        const qint64 sl0 = billHeader("sldzz", "sldbh", "SL-0", lease, QDate(2026, 3, 3));
        loss("sldxlclmx", sl0, lost, "2");
        const qint64 sl1 = billHeader("sldzz", "sldbh", "SL-1", lease, QDate(2026, 3, 5));
        lines("sldmxz", sl1, {{tube6, "3"}, {tube3, "1"}, {half, "2"}});
        fees("sldzz", sl1, "50");
        const qint64 sl2 = billHeader("sldzz", "sldbh", "SL-2", lease, QDate(2026, 3, 5));
        lines("sldmxz", sl2, {{tube6, "1"}});
        loss("sldxlclmx", sl2, repaired, "1.5");
        // The type is set after the header exists. The by-date case expects this bill's 4 × 2.5 m
        // = 10 on a separate 20 March row.
        const qint64 closing = billHeader("sldzz", "sldbh", "7777777", lease, QDate(2026, 3, 20));
        rado().exec("update sldzz set dj_lx=1 where dj_bh=:b", {{"b", closing}});
        lines("sldmxz", closing, {{tube25, "4"}});
        // Dated 1 April, so it falls outside every March range and shows in no expected row.
        lines("sldmxz", billHeader("sldzz", "sldbh", "SL-APR", lease, QDate(2026, 4, 1)),
              {{tube6, "9"}});
        // Accounted on 2 April but dated 10 March. The issue case expects it with 6 (2 × 3 m), so
        // the bill date decides membership.
        lines("fldmxz",
              billHeader("fldzz", "fldzbh", "FL-1", lease, QDate(2026, 3, 10), QDate(2026, 4, 2)),
              {{tube3, "2"}});
        // Dated in February, so it is absent from the March issue statement even though it is
        // accounted on 5 March.
        lines("fldmxz",
              billHeader("fldzz", "fldzbh", "FL-2", lease, QDate(2026, 2, 20), QDate(2026, 3, 5)),
              {{tube3, "7"}});
        lines("zrdmxz", billHeader("zrdzz", "zrdbh", "ZR-1", sublease, QDate(2026, 3, 8)),
              {{half, "10"}});
        // Written on otherLease, while the storage case runs on lease. That is why that case
        // expects no column and no row.
        lines("zcdmxz", billHeader("zcdzz", "zcdbh", "ZC-1", otherLease, QDate(2026, 3, 8)),
              {{tube6, "1"}});
    }

    struct Line {
        qint64 spec;
        const char *pieces;
    };
    // Numbered detail tables also get bh, a running index from 0 per call. For example, SL-1's
    // three lines get bh 0, 1 and 2. Other tables omit both the column and the :n placeholder.
    void lines(const QString &table, qint64 bill, const QList<Line> &lines)
    {
        static const QStringList numbered = {"sldmxz", "zcdmxz", "zrdmxz", "zrghdmxz"};
        const bool withNumber = numbered.contains(table);
        int n = 0;
        for (const Line &l : lines)
            rado().exec(QStringLiteral("insert into %1(dj_bh,%2clgg_bh,sl) values(:b,%3:s,:p)")
                            .arg(table, withNumber ? QStringLiteral("bh,") : QString(),
                                 withNumber ? QStringLiteral(":n,") : QString()),
                        {{"b", bill}, {"n", n++}, {"s", l.spec}, {"p", l.pieces}});
    }
    // Every loss is recorded against tube6, with the given charge type and quantity.
    void loss(const QString &table, qint64 bill, qint64 type, const char *quantity)
    {
        rado().exec(QStringLiteral("insert into %1(dj_bh,clgg_bh,xlbz_bh,sl) values(:b,:s,:t,:q)")
                        .arg(table),
                    {{"b", bill}, {"s", tube6}, {"t", type}, {"q", quantity}});
    }
    // Sets the freight and zeroes xcf on the header. Fee mode therefore expects 运费 as the only fee
    // column.
    void fees(const QString &table, qint64 bill, const char *freight)
    {
        rado().exec(QStringLiteral("update %1 set yf=:f,xcf=0 where dj_bh=:b").arg(table),
                    {{"f", freight}, {"b", bill}});
    }
};

// Both boxes are set before every run, so a case never inherits options from an earlier run on the
// same window.
void run(BillStatementWindow &w, bool fees, bool byBill)
{
    w.FeeBox->setChecked(fees);
    w.ByBillBox->setChecked(byBill);
    w.Run();
}

} // namespace

class TestBillStatements : public QObject
{
    Q_OBJECT

private slots:
    // frame checks that the end box defaults to this day, 18 March.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 18), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void statements_data();
    void statements();
    void frame_data() { addBackendRows(); }
    void frame();
    void printout();
    void registration();

private:
    ServersByBackend<StatementServer> m_servers;
};

void TestBillStatements::statements_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<bool>("fees");
    QTest::addColumn<bool>("byBill");
    // Each expected list is the header line followed by one "|"-joined line per record. Tubes: 6×3
    // + 3×1 + 6×1 = 27, split by bill as 21 and 6. Couplers: 2 × 0.617225 = 1.23445, and 10 half
    // sets give 6.17225.
    QTest::addColumn<QStringList>("rows");
    // Tubes: 6 m × 3 + 3 m × 1 on SL-1, 6 m × 1 on SL-2, 2.5 m × 4 on the closing bill;
    // couplers: half sets × 2 (0.617225 each).
    const struct {
        const char *name, *windowClass;
        bool fees, byBill;
        QStringList rows;
    } cases[] = {
        {"return statement by date: materials in key order, the closing bill counted",
         "TFormSlddzd",
         false,
         false,
         {"日期|钢管|扣件", "2026-03-05|27|1.23445", "2026-03-20|10|"}},
        {"fee mode by date: loss types, then freight alone among the fees; a loss without "
         "material lines has a row of its own",
         "TFormSlddzd",
         true,
         false,
         {"日期|钢管|扣件|丢失|维修|运费", "2026-03-03|||2||", "2026-03-05|27|1.23445||1.5|50",
          "2026-03-20|10||||"}},
        {"fee mode by bill: each bill its own fees and losses",
         "TFormSlddzd",
         true,
         true,
         {"日期|单据|钢管|扣件|丢失|维修|运费", "2026-03-03|SL-0|||2||",
          "2026-03-05|SL-1|21|1.23445|||50", "2026-03-05|SL-2|6|||1.5|",
          "2026-03-20|7777777|10||||"}},
        {"issue statement: bills by their date, not their accounting date",
         "TFormFlddzd",
         true,
         true,
         {"日期|单据编号|钢管", "2026-03-10|FL-1|6"}},
        {"sublease-in statement on the sublease contract",
         "TFormZrddzd",
         false,
         false,
         {"日期|扣件", "2026-03-08|6.17225"}},
        {"storage statement of a contract without storage: no column, no row",
         "TFormZcddzd",
         true,
         false,
         {""}},
    };
    // One row per backend and case, named with the backend first so failures show which database
    // they came from.
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::newRow(qPrintable(TestServer::backendName(backend) + ": " + c.name))
                << backend << QString::fromLatin1(c.windowClass) << c.fees << c.byBill << c.rows;
}

void TestBillStatements::statements()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(bool, fees);
    QFETCH(bool, byBill);
    QFETCH(QStringList, rows);
    StatementServer &db = m_servers.of(backend);
    const BillStatement &statement = billStatementOf(qPrintable(windowClass));
    BillStatementWindow w(*db.data, statement);
    // Sublease statements run on the sublease contract; every other statement uses the lease
    // contract L-1.
    w.Contract->take(db.picked(
        statement.contracts == ReportWindow::Contracts::Sublease ? db.sublease : db.lease));
    w.StartBox->setDate(march1);
    w.EndBox->setDate(march31);
    // Created before the run so every message box raised by it is captured. The check that follows
    // requires none.
    ShownMessages boxes;
    run(w, fees, byBill);
    QCOMPARE(shownTable(w.MemData()), rows);
    QVERIFY(boxes.texts.isEmpty());
    // The grid shows the table's columns, every number summed as its cells show it.
    QCOMPARE(w.Grid1DB->Columns().Count(), w.MemData().fieldCount());
    for (int c = 0; c < w.Grid1DB->Columns().Count(); ++c) {
        TQLColumn *column = w.Grid1DB->Columns()[c];
        // Decimal columns must sum in their footer, and every other column must have no footer
        // value.
        const bool number = column->GetField()->type() == FieldType::Decimal;
        QCOMPARE(column->Footer()->ValueType(), number ? fvtSum : fvtNon);
        // A number footer must be plain digits with an optional minus and fraction, with no group
        // separators. For example, "1.23445" passes and "1,234" fails.
        if (number)
            QVERIFY2(w.Grid1DB->GetFooterText(0, column).contains(
                         QRegularExpression(QStringLiteral("^-?\\d+(\\.\\d+)?$"))),
                     qPrintable(w.Grid1DB->GetFooterText(0, column)));
    }
}

// The run's checks, a rebuild keeping no column of the last run, and printing before a run.
void TestBillStatements::frame()
{
    QFETCH(TestServer::Backend, backend);
    StatementServer &db = m_servers.of(backend);
    BillStatementWindow w(*db.data, billStatementOf("TFormSlddzd"));
    QCOMPARE(w.StartBox->date(), march1);
    QCOMPARE(w.EndBox->date(), QDate(2026, 3, 18));
    QVERIFY(!w.FeeBox->isChecked());
    QVERIFY(!w.ByBillBox->isChecked());
    QCOMPARE(w.DesignButton->text(), QStringLiteral("打印设计"));
    ShownMessages boxes;
    TFormF_print before(*db.data);
    // Printing is refused before any run.
    QVERIFY(!w.PreparePrint(before));

    // Running without a contract shows the contract message.
    w.Run();
    QCOMPARE(boxes.texts, QStringList{"对不起，你没有输入合同编号！"});
    w.Contract->take(db.picked(db.lease));
    w.EndBox->setDate(march31);
    run(w, true, true);
    // Four records: SL-0, SL-1, SL-2 and the closing bill.
    QCOMPARE(w.MemData().recordCount(), 4);

    // A start after the end shows the date message and leaves the previous four records in place.
    w.StartBox->setDate(QDate(2026, 4, 2));
    run(w, false, false);
    QCOMPARE(boxes.texts.last(),
             QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
    QCOMPARE(w.MemData().recordCount(), 4);

    // Only the closing bill remains. The grid drops the bill, loss and fee columns of the fee-mode
    // run and keeps just the date and tube columns.
    w.StartBox->setDate(QDate(2026, 3, 20));
    run(w, false, false);
    QCOMPARE(shownTable(w.MemData()), (QStringList{"日期|钢管", "2026-03-20|10"}));
    QCOMPARE(w.Grid1DB->Columns().Count(), 2);

    // A period without bills: no column, no row, nothing to print.
    w.StartBox->setDate(QDate(2026, 5, 1));
    w.EndBox->setDate(QDate(2026, 5, 31));
    // An empty May range yields no fields and no grid columns.
    run(w, true, true);
    QCOMPARE(w.MemData().fieldCount(), 0);
    QCOMPARE(w.Grid1DB->Columns().Count(), 0);
    TFormF_print empty(*db.data);
    QVERIFY(!w.PreparePrint(empty));
    // Still only the two earlier messages. Neither the empty period nor the refused print adds a
    // box.
    QCOMPARE(boxes.texts.size(), 2);
}

// The return statement in fee mode by bill, printed to PDF through the grid printer.
void TestBillStatements::printout()
{
    StatementServer &db = m_servers.of(TestServer::Backend::Sqlite);
    GridPrintSite site(*db.data);
    // Set before the window is built, because the title expected below starts with this name.
    db.data->companySettings().CompanyName = QStringLiteral("江宁租赁公司");
    BillStatementWindow w(*db.data, billStatementOf("TFormSlddzd"));
    w.Contract->take(db.picked(db.lease));
    w.StartBox->setDate(march1);
    w.EndBox->setDate(march31);
    run(w, true, true);
    TFormF_print printer(*db.data);
    QVERIFY(w.PreparePrint(printer));
    QCOMPARE(printer.ReportName(), QStringLiteral("dzd_rept"));
    QCOMPARE(printer.Title(), QStringLiteral("江宁租赁公司收料对帐单"));
    QCOMPARE(printer.GetVariable("tjsj"), QStringLiteral("2026-03-01 - 2026-03-31"));
    QCOMPARE(printer.GetVariable("htbh"), QStringLiteral("L-1"));
    QCOMPARE(printer.GetVariable("dwmc"), QStringLiteral("鼓楼建设"));
    QCOMPARE(printer.GetVariable("gcmc"), QStringLiteral("L-1工程"));
    QVERIFY(printer.BuildReport());
    const QString text = site.printed(printer);
    // "37" is the tube column total 21 + 6 + 10. "1.234" is a prefix of the coupler total 1.23445.
    for (const char *expected :
         {"江宁租赁公司收料对帐单", "钢管", "扣件", "丢失", "维修", "运费", "7777777", "SL-2", "37",
          "1.234", "50", "2", "合同：L-1", "单位：鼓楼建设", "工程：L-1工程",
          "期间：2026-03-01 - 2026-03-31"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

    ScreenshotFolder shots;
    w.resize(1000, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The screenshot is taken only after the window is exposed, so the grab holds the drawn grid.
    QVERIFY(w.grab().save(shots.path() + QStringLiteral("/return-statement-by-bill.png")));
}

void TestBillStatements::registration()
{
    // Registration must happen before WindowRegistry::create can resolve any window class.
    registerReportWindows();
    ConnectedData db(TestServer::Backend::Sqlite, false);
    WindowRequest request;
    request.data = db.data.get();
    for (const BillStatement &s : billStatements()) {
        // Each descriptor's class has to create a window whose title is the descriptor's caption.
        std::unique_ptr<QWidget> w(WindowRegistry::create(s.windowClass, request));
        QVERIFY2(w, s.windowClass);
        QCOMPARE(w->windowTitle(), QString::fromUtf8(s.caption));
        auto *statement = qobject_cast<BillStatementWindow *>(w.get());
        QVERIFY(statement);
        // The design button exists exactly when the descriptor asks for one.
        QCOMPARE(statement->DesignButton != nullptr, s.designButton);
    }
}

QINTRA_TEST(TestBillStatements)
#include "tst_billstatements.moc"
