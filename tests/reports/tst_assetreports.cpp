/*
 * Drives the asset report windows against fixture servers filled with March and May bills, once
 * per database backend. The windows are the material summaries, asset lists, asset ledgers, the
 * business summary and the specification usage list. Each test takes a server from a
 * ServersByBackend member, builds a window, runs it, and compares the rows or table shown and the
 * messages caught by ShownMessages. It also checks what the print buttons hand to the templates or
 * the grid printer. The clock is fixed at 31 May 2026 around each test, so default periods stay
 * stable.
 */
#include "assetledgers.h"
#include "assetlists.h"
#include "clock.h"
#include "cutfigures.h"
#include "grid.h"
#include "gridprinter.h"
#include "gridprintsite.h"
#include "lookupcombo.h"
#include "materialsummarywindow.h"
#include "menuregistry.h"
#include "rentvalues.h"
#include "report.h"
#include "reportfixture.h"
#include "reportregistration.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "showntable.h"
#include "specusage.h"
#include "testregistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The May period of the ledger fixture's bills; it is also the default period the windows show
// under the fixed clock.
const QDate may1(2026, 5, 1), may31(2026, 5, 31);

// Bills with lines of given pieces.
struct MovementServer : ReportServer {
    using ReportServer::ReportServer;

    // A line's specification with its pieces as decimal text.
    struct Line {
        qint64 spec;
        const char *pieces;
    };
    // A bill of `table` (its lines in `lines` + "mxz") on `contract`.
    qint64 bill(const char *header, const char *numberColumn, const QString &number,
                qint64 contract, QDate date, const QList<Line> &lines,
                const QVariant &issueDate = QVariant())
    {
        // An fldzz header without issueDate gets its bill date as its issue date, so an issue
        // counts in the month it is dated unless a row says otherwise.
        const QString table = QLatin1String(header);
        const qint64 key =
            billHeader(table, QLatin1String(numberColumn), number, contract, date,
                       table == u"fldzz" && !issueDate.isValid() ? QVariant(date) : issueDate);
        static const QStringList numbered = {"sldmxz", "zcdmxz", "zrdmxz", "zrghdmxz"};
        // The line table is the header name without its last two letters plus "mxz": fldzz gives
        // fldmxz, and zcthdzz gives zcthdmxz.
        const QString lineTable = table.chopped(2) + QStringLiteral("mxz");
        // n numbers lines from 0 and advances only for numbered tables, since the other branch
        // does not bind it.
        int n = 0;
        for (const Line &l : lines) {
            const bool withNumber = numbered.contains(lineTable);
            rado().exec(
                QStringLiteral("insert into %1(dj_bh,%2clgg_bh,sl) values(:b,%3:s,:p)")
                    .arg(lineTable, withNumber ? QStringLiteral("bh,") : QString(),
                         withNumber ? QStringLiteral(":n,") : QString()),
                withNumber
                    ? SqlParams{{"b", key},
                                {"n", n++},
                                {"s", l.spec},
                                {"p", QString::fromLatin1(l.pieces)}}
                    : SqlParams{{"b", key}, {"s", l.spec}, {"p", QString::fromLatin1(l.pieces)}});
        }
        return key;
    }
};

// L-1 in March: tubes of 6 m issued 10 and returned 10; tubes of 3 m stored 3 and 1 back;
// half couplers issued 4 (dated 28 February, issued 3 March) and 1 back on a final
// settlement's closing bill. S-1: 100 tubes of 6 m taken in, 30 given back.
struct SummaryServer : MovementServer {
    explicit SummaryServer(TestServer::Backend backend) : MovementServer(backend)
    {
        bill("fldzz", "fldzbh", "FL-1", lease, QDate(2026, 3, 2), {{tube6, "10"}});
        bill("sldzz", "sldbh", "SL-1", lease, QDate(2026, 3, 10), {{tube6, "10"}});
        bill("zcdzz", "zcdbh", "ZC-1", lease, QDate(2026, 3, 5), {{tube3, "3"}});
        bill("zcthdzz", "zcthdbh", "ZT-1", lease, QDate(2026, 3, 6), {{tube3, "1"}});
        // FL-2 is dated 28 February but issued 3 March, so a period is matched against its issue
        // date; the one-day run on 3 March finds it.
        bill("fldzz", "fldzbh", "FL-2", lease, QDate(2026, 2, 28), {{half, "4"}},
             QDate(2026, 3, 3));
        bill("sldzz", "sldbh", "7777777", lease, QDate(2026, 3, 20), {{half, "1"}});
        bill("zrdzz", "zrdbh", "ZR-1", sublease, QDate(2026, 3, 4), {{tube6, "100"}});
        bill("zrghdzz", "zrghdbh", "GH-1", sublease, QDate(2026, 3, 8), {{tube6, "30"}});
    }
};

// In May: L-1 issues and takes back 5 tubes of 6 m, issues 6 of 3 m, stores 3 of 6 m and
// takes 1 back; L-2 takes back 4 tubes of 3 m and 2 half couplers it was never issued, and
// 2 tubes of 3 m from storage; L-10 is issued a tube of 6 m and gives back one of 3 m (the
// pieces of the name net out, not its quantity); L-4 (no project) nets out everywhere; the
// settled Z-1 and N-1 (no customer) are issued tubes; an issue without its issue date.
// S-1 takes in 100 tubes of 6 m and gives back 30.
struct LedgerServer : MovementServer {
    // Ids of L-10 and L-4, the contracts this fixture adds.
    qint64 tenth = 0, fourth = 0;

    explicit LedgerServer(TestServer::Backend backend) : MovementServer(backend)
    {
        // Gives 3 m tubes a weight of 10, which the rent-out list sums in its weight footer.
        rado().exec("update clbz set zl=10 where clgg_bh=:s", {{"s", tube3}});
        tenth = contract("L-10", 1, 1);
        fourth = contract("L-4", 2, 1);
        // L-4 loses its project name, so the usage list shows it as "江北路桥()".
        rado().exec("update htkzb set gcmc=null where ht_bh=:h", {{"h", fourth}});
        // No customer 99 is inserted, so N-1 has no customer.
        const qint64 orphan = contract("N-1", 99, 1);
        const qint64 settled = scalar("select ht_bh from htkzb where htbh='Z-1'", {}).toLongLong();

        bill("fldzz", "fldzbh", "FL-1", lease, QDate(2026, 5, 2), {{tube6, "5"}, {tube3, "6"}});
        bill("sldzz", "sldbh", "SL-1", lease, QDate(2026, 5, 3), {{tube6, "5"}});
        bill("zcdzz", "zcdbh", "ZC-1", lease, QDate(2026, 5, 5), {{tube6, "3"}});
        bill("zcthdzz", "zcthdbh", "ZT-1", lease, QDate(2026, 5, 6), {{tube6, "1"}});
        bill("sldzz", "sldbh", "SL-2", otherLease, QDate(2026, 5, 4), {{tube3, "4"}, {half, "2"}});
        bill("zcthdzz", "zcthdbh", "ZT-2", otherLease, QDate(2026, 5, 9), {{tube3, "2"}});
        bill("fldzz", "fldzbh", "FL-3", tenth, QDate(2026, 5, 10), {{tube6, "1"}});
        bill("sldzz", "sldbh", "SL-3", tenth, QDate(2026, 5, 11), {{tube3, "1"}});
        bill("fldzz", "fldzbh", "FL-4", fourth, QDate(2026, 5, 12), {{tube25, "2"}});
        bill("sldzz", "sldbh", "SL-4", fourth, QDate(2026, 5, 13), {{tube25, "2"}});
        bill("zcdzz", "zcdbh", "ZC-4", fourth, QDate(2026, 5, 7), {{tube6, "1"}});
        bill("zcthdzz", "zcthdbh", "ZT-4", fourth, QDate(2026, 5, 8), {{tube6, "1"}});
        bill("fldzz", "fldzbh", "FL-5", settled, QDate(2026, 5, 2), {{tube25, "10"}});
        bill("fldzz", "fldzbh", "FL-6", orphan, QDate(2026, 5, 2), {{tube6, "1"}});
        const qint64 undated =
            bill("fldzz", "fldzbh", "FL-7", orphan, QDate(2026, 5, 2), {{fine, "7"}});
        // FL-7's issue date is cleared after the insert, because bill() would otherwise fill it
        // with the bill date.
        rado().exec("update fldzz set clrq=null where dj_bh=:b", {{"b", undated}});
        bill("zrdzz", "zrdbh", "ZR-1", sublease, QDate(2026, 5, 4), {{tube6, "100"}});
        bill("zrghdzz", "zrghdbh", "GH-1", sublease, QDate(2026, 5, 8), {{tube6, "30"}});
    }
};

// Returns the table entry whose windowClass matches. A missing class aborts the whole run through
// qFatal, since no test could continue without its window description.
template <class List> const List &member(const QList<List> &members, const char *windowClass)
{
    for (const List &m : members)
        if (qstrcmp(m.windowClass, windowClass) == 0)
            return m;
    qFatal("no member %s", windowClass);
}

void setPeriod(QDateEdit *start, QDateEdit *end, QDate from, QDate to)
{
    start->setDate(from);
    end->setDate(to);
}

// The numbers of the templates a print shows, the preview stood in for.
QList<int> printedTemplates(const std::function<void()> &print)
{
    // Both catchers must exist before print() runs and are destroyed on return, so only this
    // print's message boxes and previews are caught.
    ShownMessages boxes;
    ShownReports shown;
    print();
    return shown.numbers;
}

// The text of a shipped template printed with what the window handed over.
QString shippedPrintout(Tdata &data, int number)
{
    // The PDF sits in a temporary folder removed on return, so its text is read first. A load or
    // export failure returns the error text in place of the printout, and the callers' content
    // checks then fail.
    QTemporaryDir dir;
    Report &report = data.ACReport();
    report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
    if (!report.load())
        return report.lastError();
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    QString error;
    return report.exportPdf(pdf, &error) ? pdfText(pdf) : error;
}

} // namespace

class TestAssetReports : public QObject
{
    Q_OBJECT

private slots:
    // Every test sees 31 May 2026 09:00 as the current time; cleanup clears it again after each
    // test.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 5, 31), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void summaries_data();
    void summaries();
    void summaryPrints();
    // These tests vary only by backend, so their data rows are the backend list alone.
    void summaryStatement_data() { addBackendRows(); }
    void summaryStatement();
    void lists_data();
    void lists();
    void ledgers_data();
    void ledgers();
    void ledgerFiguresWhole_data() { addBackendRows(); }
    void ledgerFiguresWhole();
    void businessSummary_data() { addBackendRows(); }
    void businessSummary();
    void specificationUsage_data() { addBackendRows(); }
    void specificationUsage();
    void printouts();

private:
    // Kept as members, so one server per backend serves every test of the class and each test sees
    // what earlier ones left in the database.
    ServersByBackend<SummaryServer> m_summaryServers;
    ServersByBackend<LedgerServer> m_ledgerServers;
};

void TestAssetReports::summaries_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("sublease");
    QTest::addColumn<bool>("allTime");
    QTest::addColumn<QDate>("day"); // of a period run from that day to that day
    QTest::addColumn<bool>("settledHidden");
    QTest::addColumn<QStringList>("rows");
    const QStringList rented{"clmc", "clgg", "fl",   "flsl", "sl",
                             "slsl", "zc",   "zcsl", "zz",   "zzsl"};
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString name = TestServer::backendName(backend) + QStringLiteral(": ");
        // Tubes of 6 m were issued 10 and returned 10, so they net out and are hidden with settled
        // names. Half couplers were issued 4 (4 × 0.617225 = 2.4689), returned 1 (0.617225) and
        // held 3 (1.851675). Tubes of 3 m were stored 3 and 1 came back, leaving 2 stored, 6 m.
        QTest::newRow(qPrintable(name + "rented, settled names hidden, the largest issue first"))
            << backend << "TKHCLHzb" << false << true << QDate() << true
            << QStringList{"扣件|半套|4|2.4689|1|0.617225|0|0|3|1.851675",
                           "钢管|3米|0|0|0|0|2|6|0|0"};
        QTest::newRow(qPrintable(name + "rented, every name that moved"))
            << backend << "TKHCLHzb" << false << true << QDate() << false
            << QStringList{"钢管|6米|10|60|10|60|0|0|0|0",
                           "扣件|半套|4|2.4689|1|0.617225|0|0|3|1.851675",
                           "钢管|3米|0|0|0|0|2|6|0|0"};
        // A period of 5 March alone sees only ZC-1's storage of 3 tubes of 3 m (9 m); its return
        // on 6 March falls outside.
        QTest::newRow(qPrintable(name + "rented, one day of storage"))
            << backend << "TKHCLHzb" << false << false << QDate(2026, 3, 5) << true
            << QStringList{"钢管|3米|0|0|0|0|3|9|0|0"};
        // A period of 3 March alone finds FL-2 through its issue date, although the bill is dated
        // 28 February. Nothing comes back that day, so all 4 pieces are held.
        QTest::newRow(qPrintable(name + "rented, an issue counted on its issue date"))
            << backend << "TKHCLHzb" << false << false << QDate(2026, 3, 3) << true
            << QStringList{"扣件|半套|4|2.4689|0|0|0|0|4|2.4689"};
        // S-1 took in 100 and gave back 30, so it holds 30 − 100 = −70 pieces and 180 − 600 = −420
        // m.
        QTest::newRow(qPrintable(name + "sublease: held material negative"))
            << backend << "TKhHzbzrgh" << true << true << QDate() << true
            << QStringList{"钢管|6米|100|30|-70|600|180|-420"};
        // All time, 3 tubes of 3 m were stored and 1 taken back, leaving 2: 9, 3 and 6 m.
        QTest::newRow(qPrintable(name + "storage: what is still stored"))
            << backend << "TKhHzbzcth" << false << true << QDate() << true
            << QStringList{"钢管|3米|3|1|2|9|3|6"};
    }
}

// The nets of a contract's movements, all time or in a period, with "已结清不显示" and without.
void TestAssetReports::summaries()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, window);
    QFETCH(bool, sublease);
    QFETCH(bool, allTime);
    QFETCH(QDate, day);
    QFETCH(bool, settledHidden);
    QFETCH(QStringList, rows);
    SummaryServer &db = m_summaryServers.of(backend);
    MaterialSummaryWindow w(*db.data, member(materialSummaries(), qPrintable(window)));
    // The settled check starts on, and each row then sets it to its own settledHidden value.
    QVERIFY(w.CheckBox1->isChecked());
    w.CheckBox1->setChecked(settledHidden);
    w.Contract->take(db.picked(sublease ? db.sublease : db.lease));
    // Only windows with a period box get the one-day period; all-time rows leave it unused.
    if (w.StartBox)
        setPeriod(w.StartBox, w.EndBox, day, day);
    {
        ShownMessages boxes;
        // All-time rows click the all-time button where the window has one, and the period run
        // button otherwise; either way no message box may appear.
        if (allTime && w.AllRunButton)
            w.AllRunButton->click();
        else
            w.RunButton->click();
        QCOMPARE(boxes.texts, QStringList());
    }
    // The rented summary reads pieces and quantity for each movement; the other two windows are
    // read by their own column names.
    const QStringList fields =
        window == u"TKHCLHzb"
            ? QStringList{"clmc", "clgg", "fl", "flsl", "sl", "slsl", "zc", "zcsl", "zz", "zzsl"}
            : QStringList{"clmc", "clgg", "fl", "sl", "zz", "f", "s", "z"};
    QCOMPARE(shownRows(w.ListQuery(), fields), rows);
}

// The checks and what each print button prints: the template of the run that made the rows.
void TestAssetReports::summaryPrints()
{
    SummaryServer &db = m_summaryServers.of(TestServer::Backend::Sqlite);
    MaterialSummaryWindow w(*db.data, member(materialSummaries(), "TKHCLHzb"));
    {
        ShownMessages boxes;
        // A reversed period with no contract: the two clicks together raise only the
        // missing-contract message. Once a contract is picked, the run refuses the reversed
        // period.
        setPeriod(w.StartBox, w.EndBox, QDate(2026, 3, 9), QDate(2026, 3, 8));
        w.RunButton->click();
        w.AllPrintButton->click();
        QCOMPARE(boxes.texts, QStringList{"对不起，你没有输入合同编号！"});
        w.Contract->take(db.picked(db.lease));
        w.RunButton->click();
        QCOMPARE(boxes.texts.last(),
                 QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
        // An all-time run takes no period.
        w.AllRunButton->click();
        // The all-time run needs no period, so it adds no message and the count stays at two.
        QCOMPARE(boxes.texts.size(), 2);
    }
    // After an all-time run the print button prints template 1301 and leaves 开始日期 as a null date.
    QCOMPARE(printedTemplates([&] { w.PrintButton->click(); }), QList<int>{1301});
    QCOMPARE(db.data->ACReport().data().variable("开始日期").toDate(), QDate());
    setPeriod(w.StartBox, w.EndBox, QDate(2026, 3, 1), QDate(2026, 3, 31));
    w.RunButton->click();
    // After a period run the all-print button prints the period template 1301111, so the template
    // follows the last run rather than the button.
    QCOMPARE(printedTemplates([&] { w.AllPrintButton->click(); }), QList<int>{1301111});

    // The shipped period template prints the statement's order, not the grid's.
    printedTemplates([&] { w.PrintButton->click(); });
    // The expected strings include the period start and the held coupler quantity 1.851675, which
    // come from what the window handed to the template.
    const QString text = shippedPrintout(*db.data, 1301111);
    QVERIFY2(text.contains(u"3米") && text.indexOf(u"3米") < text.indexOf(u"半套"),
             qPrintable(text));
    for (const char *expected : {"出租材料汇总表", "L-1", "鼓楼建设", "2026-03-01", "1.851675"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// The rented material summary's statement and shaping without a window, as its printout
// takes them: every specification that moved, by name as the database compares names, then
// specification, each quantity the exact product of pieces and factor.
void TestAssetReports::summaryStatement()
{
    QFETCH(TestServer::Backend, backend);
    SummaryServer &db = m_summaryServers.of(backend);
    const materialsummaries::Sums &sums = member(materialSummaries(), "TKHCLHzb").sums;
    // L-1's statement with no period is run straight on the server's connection, then shaped as
    // the window would shape it.
    const BoundStatement statement =
        materialsummaries::statement(sums, int(db.lease), {}, {}, false);
    ResultSet rows = db.rado().query(statement.sql, statement.params);
    materialsummaries::shape(sums, rows);
    QStringList shown;
    for (const QVariantList &row : std::as_const(rows.rows)) {
        QStringList cells;
        for (const char *column : {"clmc", "clgg"})
            cells << rentvalues::textOf(row[rows.columnIndex(QLatin1String(column))]);
        // Numbers are read as decimals with 11 places and then trimmed, so 1.851675 keeps its
        // digits and 60 shows as 60.
        for (const char *column : {"fl", "flsl", "sl", "slsl", "zc", "zcsl", "zz", "zzsl"})
            cells << rentvalues::decimalOf(row[rows.columnIndex(QLatin1String(column))], 11)
                         .normalized()
                         .toString();
        shown << cells.join(u'|');
    }
    // Unlike the window, the statement keeps the 6 m tubes that net out, and it orders 钢管 before
    // 扣件 and 3米 before 6米.
    QCOMPARE(shown, (QStringList{"钢管|3米|0|0|0|0|2|6|0|0", "钢管|6米|10|60|10|60|0|0|0|0",
                                 "扣件|半套|4|2.4689|1|0.617225|0|0|3|1.851675"}));
}

void TestAssetReports::lists_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("weight");
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString name = TestServer::backendName(backend) + QStringLiteral(": ");
        // L-2 took back 2 half couplers it was never issued, giving −2 × 0.617225 = −1.23445. The
        // weight footer counts only the 3 m tubes, the one specification given a weight.
        QTest::newRow(qPrintable(name + "rent-out: contracts offset, a net return negative"))
            << backend << "TCKHzbCLCZ"
            << QStringList{"钢管|3米|1|根|3|米|0.03", "钢管|6米|2|根|12|米|",
                           "扣件|半套|-2|个|-1.23445|套|"}
            << QStringLiteral("0.03");
        // S-1 holds 30 − 100 = −70 pieces of 6 m, −420 m.
        QTest::newRow(qPrintable(name + "sublease: held material negative"))
            << backend << "TCKHzbCLZR" << QStringList{"钢管|6米|-70|根|-420|米|"}
            << QStringLiteral("0");
        // Tubes of 6 m: L-1 stored 3 and took back 1, and L-4 stored 1 and took back 1, leaving 2
        // (12 m). L-2's 3 m tubes were only taken back from storage, so they make no row.
        QTest::newRow(qPrintable(name + "storage: a net storage return absent"))
            << backend << "TCKHzbCLZC" << QStringList{"钢管|6米|2|根|12|米|"}
            << QStringLiteral("0");
    }
}

// The asset lists of May over the contracts not settled.
void TestAssetReports::lists()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, window);
    QFETCH(QStringList, rows);
    QFETCH(QString, weight);
    LedgerServer &db = m_ledgerServers.of(backend);
    AssetListWindow w(*db.data, member(assetLists(), qPrintable(window)));
    // The default period is the month of the fixed clock.
    QCOMPARE(w.StartBox->date(), may1);
    QCOMPARE(w.EndBox->date(), may31);
    ShownMessages boxes;
    w.Run();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(shownRows(w.ListQuery(), {"clmc", "clgg", "sl", "fldw", "ssl", "jsdw", "zl"}), rows);
    // Column 5's footer holds the total caption, and column 6's footer the summed weight.
    QCOMPARE(w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[5]), QStringLiteral("合计："));
    QCOMPARE(w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[6]), weight);

    // June has no bills, so the run raises the list's empty message and nothing else.
    setPeriod(w.StartBox, w.EndBox, QDate(2026, 6, 1), QDate(2026, 6, 1));
    w.Run();
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8(w.list().emptyMessage)});
}

void TestAssetReports::ledgers_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("table");
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString name = TestServer::backendName(backend) + QStringLiteral(": ");
        // L-1 has 5 × 6 + 6 × 3 − 5 × 6 = 18 m. L-2 took back 4 × 3, giving −12. L-10's pieces
        // cancel within the name, so it shows 0 rather than 6 − 3. L-4 nets out and has no row,
        // N-1 has no customer, and settled Z-1 is absent.
        QTest::newRow(qPrintable(name + "rent-out"))
            << backend << "TCKHzbCZMXZ"
            << QStringList{"合同编号|单位名称|工程名称|联系人|钢管", "L-1|鼓楼建设|L-1工程|王工|18",
                           "L-10|鼓楼建设|L-10工程|王工|0", "L-2|江北路桥|L-2工程|王工|-12"};
        QTest::newRow(qPrintable(name + "sublease"))
            << backend << "TCKHzbZRMXZ"
            << QStringList{"合同编号|单位名称|钢管", "S-1|江北路桥|-420"};
        // L-1 stored 3 tubes of 6 m and took 1 back, 12 m. L-2 took back 2 tubes of 3 m, −6. L-4's
        // storage nets out.
        QTest::newRow(qPrintable(name + "storage"))
            << backend << "TCKHzbZCMXZ"
            << QStringList{"合同编号|单位名称|工程名称|联系人|钢管", "L-1|鼓楼建设|L-1工程|王工|12",
                           "L-2|江北路桥|L-2工程|王工|-6"};
    }
}

// A row per contract with a net, a column per material name: nets cancelling give no row,
// cancelling within a name 0, a contract without a customer and a value without a column
// are left out, rows in the text order of the contract numbers.
void TestAssetReports::ledgers()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, window);
    QFETCH(QStringList, table);
    LedgerServer &db = m_ledgerServers.of(backend);
    AssetLedgerWindow w(*db.data, member(assetLedgers(), qPrintable(window)));
    // The check starts off and the window offers no design button; before a run only the caption
    // row shows.
    QVERIFY(!w.cxCheckBox1->isChecked());
    QVERIFY(w.DesignButton == nullptr);
    QCOMPARE(shownTable(w.MemData()), QStringList{table.first()});
    ShownMessages boxes;
    w.Run();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(shownTable(w.MemData()), table);

    // A June run raises the empty message and drops back to the caption row, and PreparePrint
    // refuses the empty ledger.
    setPeriod(w.StartBox, w.EndBox, QDate(2026, 6, 1), QDate(2026, 6, 30));
    w.Run();
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8(w.ledger().emptyMessage)});
    QCOMPARE(shownTable(w.MemData()), QStringList{table.first()});
    TFormF_print printer(*db.data);
    QVERIFY(!w.PreparePrint(printer));
}

// A net of several places shows whole in the ledger's narrow material columns, in its cells
// and its footer.
void TestAssetReports::ledgerFiguresWhole()
{
    QFETCH(TestServer::Backend, backend);
    LedgerServer &db = m_ledgerServers.of(backend);
    // Factor 199.4567 makes L-1's six 3 m tubes 6 × 199.4567 = 1196.7402, while its 6 m issue and
    // return cancel.
    db.rado().exec("update clbz set cs=199.4567 where clgg_bh=:s", {{"s", db.tube3}});
    AssetLedgerWindow w(*db.data, member(assetLedgers(), "TCKHzbCZMXZ"));
    // The window is shown at a narrow size, so the grid lays out real column widths and cutFigures
    // can check that no figure is cut short.
    w.resize(500, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Run();
    // The factor goes back to 3 right after the run, before any check can fail, because the ledger
    // server stays for later tests; the window's rows are already in memory.
    db.rado().exec("update clbz set cs=3 where clgg_bh=:s", {{"s", db.tube3}});
    QVERIFY2(shownTable(w.MemData()).join(u'|').contains(QStringLiteral("1196.7402")),
             qPrintable(shownTable(w.MemData()).join(u'\n')));
    QCOMPARE(cutFigures(*w.Grid1DB), QStringList());
}

// Since the beginning, contracts with an empty settlement flag too: 0 under 在租 where issues
// and returns cancel, empty under 暂存 where storage nets out.
void TestAssetReports::businessSummary()
{
    QFETCH(TestServer::Backend, backend);
    LedgerServer &db = m_ledgerServers.of(backend);
    TFormYwfshzb w(*db.data);
    ShownMessages boxes;
    w.Run();
    QCOMPARE(boxes.texts, QStringList());
    // L-1 has 18 on rent and 12 stored. L-10 counts 6 − 3 = 3 on rent by quantity. L-4 shows 0 on
    // rent because its 2.5 m issue and return cancel, and an empty cell for storage.
    QCOMPARE(shownTable(w.MemData()),
             (QStringList{"合同编号|单位名称|工程名称|钢管|钢管", "L-1|鼓楼建设|L-1工程|18|12",
                          "L-2|江北路桥|L-2工程|-12|-6", "L-10|鼓楼建设|L-10工程|3|",
                          "L-4|江北路桥||0|"}));
    QStringList bands;
    // Each band's caption is joined with its column count: the customer band spans three columns,
    // and each movement band one material column.
    for (const TQLBand &b : w.Grid1DB->Bands())
        bands << b.caption + QString::number(b.columnCount);
    QCOMPARE(bands, (QStringList{"客户3", "在租1", "暂存1"}));
}

// The grouping chosen, the checks in their order, the columns in the list's order.
void TestAssetReports::specificationUsage()
{
    QFETCH(TestServer::Backend, backend);
    LedgerServer &db = m_ledgerServers.of(backend);
    TFormclggfbhzb w(*db.data);
    QCOMPARE(w.cxDateEdit1->date(), QDate(2021, 5, 1));
    QCOMPARE(w.cxDateEdit2->date(), may31);
    // The dates default from the fixed clock, and the project grouping check starts on.
    QVERIFY(w.cxCheckBox2->isChecked());
    {
        ShownMessages boxes;
        w.cxCheckBox2->setChecked(false);
        // Three runs, each refused by one check in turn: no grouping, no specification, then a
        // reversed period. Each refusal raises exactly one message.
        setPeriod(w.cxDateEdit1, w.cxDateEdit2, may31, may1);
        w.Run();
        w.cxCheckBox2->setChecked(true);
        w.Run();
        w.cxLookupComboBox1->SelectKeyValue(db.tube6);
        w.Run();
        QCOMPARE(
            boxes.texts,
            (QStringList{"对不起，你至少需要选中一个分组条件，如果一个也没有选中，不能进行统计处理",
                         "对不起，你没有选择材料规格！",
                         "对不起，你输入开始时间大于结束时间，请重新输入！"}));
    }
    // Picking the 6 m tube fills the label with its material name.
    QCOMPARE(w.lbl5->text(), QStringLiteral("钢管"));
    setPeriod(w.cxDateEdit1, w.cxDateEdit2, may1, may31);
    w.Run();
    // Reads the titles of the visible columns only, in the grid's order.
    const auto shownCaptions = [&w] {
        QStringList out;
        for (int i = 0; i < w.QLDBGrid1->Columns().Count(); ++i)
            if (w.QLDBGrid1->Columns()[i]->Visible())
                out << w.QLDBGrid1->Columns()[i]->TitleCaption();
        return out;
    };
    QCOMPARE(shownCaptions(), (QStringList{"工程名称", "发料", "收料", "在租", "暂存"}));
    // A sublease's bills count as issues and returns; a contract without a project still
    // names its customer.
    QStringList bySite = shownRows(w.ListQuery(), {"kh", "fl", "sl", "zz", "zc"});
    // The rows are sorted because only the set of rows is compared.
    bySite.sort();
    // S-1 giving back 30 counts as an issue and taking in 100 as a return, so its on-rent figure
    // is −70. L-1 issued and took back 5 and still stores 3 − 1 = 2. L-4 names its customer with
    // an empty project.
    QCOMPARE(bySite, (QStringList{"江北路桥()|0|0|0|0", "江北路桥(S-1工程)|30|100|-70|0",
                                  "鼓楼建设(L-10工程)|1|0|1|0", "鼓楼建设(L-1工程)|5|5|0|2"}));

    // Box 1 adds the date column and box 3 the bill number, beside the project grouping from box
    // 2.
    w.cxCheckBox1->setChecked(true);
    w.cxCheckBox3->setChecked(true);
    w.Run();
    QCOMPARE(shownCaptions(),
             (QStringList{"日期", "单据编号", "工程名称", "发料", "收料", "在租", "暂存"}));
    // Ten May bills carry 6 m tubes and nine rows are expected, which leaves one bill out; the
    // grouped rows above name no customerless N-1, and FL-6 is its bill.
    QCOMPARE(w.ListQuery().recordCount(), 9);
    QCOMPARE(shownRows(w.ListQuery(), {"djbh", "kh", "fl"}).first(),
             QStringLiteral("FL-1|鼓楼建设(L-1工程)|5"));

    // With the project and bill groupings off, only the date grouping remains.
    w.cxCheckBox2->setChecked(false);
    w.cxCheckBox3->setChecked(false);
    w.Run();
    QCOMPARE(shownCaptions(), (QStringList{"日期", "发料", "收料", "在租", "暂存"}));

    // Clearing the pick empties the label again.
    w.cxLookupComboBox1->SelectKeyValue(QVariant());
    QCOMPARE(w.lbl5->text(), QString());
}

// The printouts read back: the shipped templates of the rent-out list and summary, the
// ledger through the grid printer, and the usage list on its own page, also before a run.
void TestAssetReports::printouts()
{
    LedgerServer &db = m_ledgerServers.of(TestServer::Backend::Sqlite);
    // The company name reaches the ledger printout's title.
    db.data->companySettings().CompanyName = QStringLiteral("江宁租赁公司");
    ScreenshotFolder shots;
    {
        AssetListWindow w(*db.data, member(assetLists(), "TCKHzbCLCZ"));
        w.Run();
        // The preview is caught first, then the shipped template 1501 is printed with the data
        // handed over: title, May period, the signed −1.23445 and the weight 0.03.
        printedTemplates([&] { w.Print(); });
        const QString text = shippedPrintout(*db.data, 1501);
        for (const char *expected :
             {"租出在外资产明细表", "2026-05-01", "2026-05-31", "钢管", "3米", "-1.23445", "0.03"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
    {
        SummaryServer &sdb = m_summaryServers.of(TestServer::Backend::Sqlite);
        MaterialSummaryWindow w(*sdb.data, member(materialSummaries(), "TKHCLHzb"));
        w.Contract->take(sdb.picked(sdb.lease));
        w.AllRunButton->click();
        printedTemplates([&] { w.AllPrintButton->click(); });
        const QString text = shippedPrintout(*sdb.data, 1301);
        for (const char *expected : {"出租材料汇总表", "L-1", "钢管", "半套", "1.851675"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        w.resize(1000, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(shots.path() + QStringLiteral("/rented-summary.png")));
    }
    {
        GridPrintSite site(*db.data);
        AssetLedgerWindow w(*db.data, member(assetLedgers(), "TCKHzbCZMXZ"));
        w.Run();
        TFormF_print printer(*db.data);
        QVERIFY(w.PreparePrint(printer));
        // The ledger prints through the grid printer under ywfsmxb_rept, with no htbh variable
        // set.
        QCOMPARE(printer.ReportName(), QStringLiteral("ywfsmxb_rept"));
        QVERIFY(!printer.HasVariable("htbh"));
        QVERIFY(printer.BuildReport());
        const QString text = site.printed(printer);
        for (const char *expected : {"江宁租赁公司租出在外资产", "期间：2026-05-01 - 2026-05-31",
                                     "L-10", "鼓楼建设", "-12", "6"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        w.resize(800, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(shots.path() + QStringLiteral("/rent-out-ledger.png")));
    }
    {
        TFormYwfshzb w(*db.data);
        w.Run();
        w.resize(800, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(shots.path() + QStringLiteral("/business-summary.png")));
    }
    {
        TFormclggfbhzb w(*db.data);
        w.cxLookupComboBox1->SelectKeyValue(db.tube6);
        // Printed before any run, the title already names the picked specification.
        TFormF_print before(*db.data);
        w.PreparePrint(before);
        QVERIFY(before.BuildReport());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("usage.pdf"));
        QVERIFY(before.ExportPdf(pdf));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("钢管(6米)使用一缆表")));
        // A4 portrait with 20 mm margins, whatever config_print.ini says.
        GridPrintSite site(*db.data);
        {
            // The edits set a zero top margin in the default section and add a label reading the
            // contract number. The checks below expect neither to reach the usage list's page.
            IniFile ini(site.iniPath());
            ini.writeString(QStringLiteral("default_rept"), QStringLiteral("上边距"),
                            QStringLiteral("0"));
            ini.writeString(QStringLiteral("default_rept"), QStringLiteral("标注1"),
                            QStringLiteral("合同：[htbh],宋体,0,0,10,0,12,180,6"));
            ini.save();
        }
        setPeriod(w.cxDateEdit1, w.cxDateEdit2, may1, may31);
        w.Run();
        TFormF_print printer(*db.data);
        w.PreparePrint(printer);
        QVERIFY(printer.BuildReport());
        const PageSetup &page = printer.frReport1().reportTemplate().page;
        QCOMPARE(page.orientation, QPageLayout::Portrait);
        QCOMPARE(page.margins.left(), 20.0);
        QCOMPARE(page.margins.top(), 20.0);
        const QString text = site.printed(printer);
        for (const char *expected :
             {"钢管(6米)使用一缆表", "鼓楼建设(L-1工程)", "江北路桥(S-1工程)", "-70"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!text.contains(QStringLiteral("合同：")));
        w.resize(700, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(shots.path() + QStringLiteral("/specification-usage.png")));
    }

    // Every report window class must be creatable from the registry with only the data handle in
    // the request.
    registerReportWindows();
    WindowRequest request;
    request.data = db.data.get();
    for (const char *windowClass :
         {"TKHCLHzb", "TKhHzbzrgh", "TKhHzbzcth", "TCKHzbCLCZ", "TCKHzbCLZR", "TCKHzbCLZC",
          "TCKHzbCZMXZ", "TCKHzbZRMXZ", "TCKHzbZCMXZ", "TFormYwfshzb", "TFormclggfbhzb"}) {
        std::unique_ptr<QWidget> registered(WindowRegistry::create(windowClass, request));
        QVERIFY2(registered, windowClass);
    }
}

QINTRA_TEST(TestAssetReports)
#include "tst_assetreports.moc"
