/*
 * Tests for the loss statement window (TFormCltsdzd), the lossstatement functions behind it and
 * the loss summary window (TFormCltshzb1), run against each backend. LossStatementServer adds
 * charge categories, types, bills and prices on top of ReportServer, and every test reads the same
 * contracts lease and sublease from it. statement and rules check the cross-tab one row per date
 * and name, first through the window, then through readLayout, layOut and build called in that
 * order. printout and summary go on past the shown rows into what the windows hand to the printer.
 * init fixes the clock at 18 March 2026 so the window's opening period can be compared with march1
 * and march31.
 */
#include "clock.h"
#include "grid.h"
#include "gridprinter.h"
#include "gridprintsite.h"
#include "lossstatementwindow.h"
#include "losssummary.h"
#include "marchperiod.h"
#include "menuregistry.h"
#include "report.h"
#include "reportfixture.h"
#include "reportregistration.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "showntable.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// 29 GBK bytes: a Latin letter, then fourteen characters of two bytes.
const QString longName = QStringLiteral("A超长的材料名称一二三四五六七");

// Charge categories 丢失类 (赔偿, deleted, before 丢失 by position) and 维修类 (维修), and a type
// of no category. On L-1 in March: a return and a storage bill of 5 March lose tubes of one
// type, the return also some of the type without category; a written-off return of 7 March
// repairs a material of a long name. A sublease-in loss on S-1.
struct LossStatementServer : ReportServer {
    // Categories and types come first because every loss line and price row below needs their new
    // ids.
    explicit LossStatementServer(TestServer::Backend backend) : ReportServer(backend)
    {
        const qint64 lossCategory = category("丢失类");
        const qint64 repairCategory = category("维修类");
        // type takes name, category, position and deleted flag; 赔偿 at position 1 is deleted yet
        // still gets a column before 丢失 at position 2.
        const qint64 lost = type("丢失", lossCategory, 2, 0);
        type("赔偿", lossCategory, 1, 1);
        const qint64 repaired = type("维修", repairCategory, 1, 0);
        // Category 999 is never inserted, so this type's 4 lost tubes on SL-1 appear in no
        // statement column.
        const qint64 stray = type("无类", 999, 1, 0);
        const qint64 longSpec = specification(material(longName, "件", "件"), "标准", "1");

        const qint64 sl1 = billHeader("sldzz", "sldbh", "SL-1", lease, QDate(2026, 3, 5));
        loss("sldxlclmx", sl1, tube6, lost, "2");
        loss("sldxlclmx", sl1, tube6, stray, "4");
        const qint64 zc1 = billHeader("zcdzz", "zcdbh", "ZC-1", lease, QDate(2026, 3, 5));
        loss("zcdxlclmx", zc1, tube3, lost, "1.5");
        const qint64 sl2 = billHeader("sldzz", "sldbh", "SL-2", lease, QDate(2026, 3, 7));
        // dj_lx 2 marks SL-2 as the written-off return, whose repaired line the statement still
        // counts.
        rado().exec("update sldzz set dj_lx=2 where dj_bh=:b", {{"b", sl2}});
        loss("sldxlclmx", sl2, longSpec, repaired, "1");
        // Dated 1 April, after the period, so its 9 pieces must not show.
        loss("sldxlclmx", billHeader("sldzz", "sldbh", "SL-APR", lease, QDate(2026, 4, 1)), tube6,
             lost, "9");
        // The sublease summary nets these 5 pieces taken in against the 2 given back on GH-1
        // below.
        loss("zrdxlclmx", billHeader("zrdzz", "zrdbh", "ZR-1", sublease, QDate(2026, 3, 5)), tube6,
             lost, "5");
        loss("zrghdxlclmx", billHeader("zrghdzz", "zrghdbh", "GH-1", sublease, QDate(2026, 3, 9)),
             tube6, lost, "2");
        // Prices of lost tubes: 12.3451 on L-1 (3.5 pieces give 43.20785), 10 on S-1. The
        // repaired material and the type without category have none.
        const qint64 lostTube = rado()
                                    .exec("insert into xlbz(cl_bh,lx_bh,xljg) values(:c,:t,1)",
                                          {{"c", tube}, {"t", lost}})
                                    .newId.toLongLong();
        // Per-contract prices for the one lost-tube standard; its own xljg of 1 does not appear in
        // the summary rows.
        rado().exec("insert into zxpcbz(ht_bh,xl_bh,xljg) values(:h,:x,'12.3451'),(:s,:x,10)",
                    {{"h", lease}, {"s", sublease}, {"x", lostTube}});
    }
    qint64 category(const char *name)
    {
        // Returns the generated key of the new category row.
        return rado().exec("insert into zflb(zflb) values(:n)", {{"n", name}}).newId.toLongLong();
    }
    qint64 type(const char *name, qint64 category, int position, int deleted)
    {
        return rado()
            .exec("insert into zflx(zflx,zflb_bh,wz,is_delete) values(:n,:c,:w,:d)",
                  {{"n", name}, {"c", category}, {"w", position}, {"d", deleted}})
            .newId.toLongLong();
    }
    void loss(const QString &table, qint64 bill, qint64 spec, qint64 type, const char *pieces)
    {
        // The table name is spliced in with arg; the constructor passes only the fixed loss-line
        // tables.
        rado().exec(QStringLiteral("insert into %1(dj_bh,clgg_bh,xlbz_bh,sl) values(:b,:s,:t,:q)")
                        .arg(table),
                    {{"b", bill}, {"s", spec}, {"t", type}, {"q", pieces}});
    }
};

// Renders each band as caption×column count, e.g. 丢失类×2 for a band spanning 赔偿 and 丢失.
QStringList bandCaptions(const TQLCustomDBGrid &grid)
{
    QStringList out;
    for (const TQLBand &b : grid.Bands())
        out << b.caption + u'×' + QString::number(b.columnCount);
    return out;
}

} // namespace

class TestLossStatement : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 18), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void statement_data() { addBackendRows(); }
    void statement();
    void rules_data() { addBackendRows(); }
    void rules();
    void printout();
    void summary_data();
    void summary();

private:
    ServersByBackend<LossStatementServer> m_servers;
};

// The bands and type columns as the window opens; one row per date and name; a sublease
// refused after emptying the table.
void TestLossStatement::statement()
{
    QFETCH(TestServer::Backend, backend);
    LossStatementServer &db = m_servers.of(backend);
    TFormCltsdzd w(*db.data);
    QCOMPARE(w.StartBox->date(), march1);
    QCOMPARE(w.EndBox->date(), march31);
    QVERIFY(w.DesignButton == nullptr);
    const QStringList bands{"丢损材料×2", "丢失类×2", "维修类×1"};
    // The stray type has no band, and 维修类 spans only 维修.
    QCOMPARE(bandCaptions(*w.Grid1DB), bands);
    // Before a run the table holds only its heading row.
    QCOMPARE(shownTable(w.MemData()), QStringList{"日期|材料名称|赔偿|丢失|维修"});

    ShownMessages boxes;
    w.Contract->take(db.picked(db.lease));
    // 5 March gives 3.5: 2 on SL-1 plus 1.5 on storage bill ZC-1; the long name is cut to its
    // first ten characters.
    w.Run();
    QCOMPARE(shownTable(w.MemData()),
             (QStringList{"日期|材料名称|赔偿|丢失|维修", "2026-03-05|钢管||3.5|",
                          "2026-03-07|" + longName.left(10) + "|||1"}));
    // Running does not rebuild the bands.
    QCOMPARE(bandCaptions(*w.Grid1DB), bands);
    QVERIFY(boxes.texts.isEmpty());

    w.Contract->take(db.picked(db.sublease));
    // A sublease contract is refused with a message, the table is emptied and PreparePrint then
    // returns false.
    w.Run();
    QCOMPARE(boxes.texts, QStringList{"对不起，你输入的合同是租入合同，不能统计！"});
    QCOMPARE(w.MemData().recordCount(), 0);
    QCOMPARE(bandCaptions(*w.Grid1DB), bands);
    TFormF_print printer(*db.data);
    QVERIFY(!w.PreparePrint(printer));

    // A second name alike in its first 20 bytes keeps a row of its own, in name order (八
    // before 七), though both show the same cut name.
    const QString twin = QStringLiteral("A超长的材料名称一二三四五六八");
    const qint64 twinSpec = db.specification(db.material(twin, "件", "件"), "标准", "1");
    const QVariant sl2 = db.scalar("select dj_bh from sldzz where sldbh='SL-2'");
    const QVariant repaired = db.scalar("select bh from zflx where zflx='维修'");
    db.rado().exec("insert into sldxlclmx(dj_bh,clgg_bh,xlbz_bh,sl) values(:b,:s,:t,2)",
                   {{"b", sl2}, {"s", twinSpec}, {"t", repaired}});
    w.Contract->take(db.picked(db.lease));
    w.Run();
    // mid(2) skips the heading and the 5 March row; the twin's 2 pieces stay apart from the
    // original's 1.
    QCOMPARE(shownTable(w.MemData()).mid(2), (QStringList{"2026-03-07|" + twin.left(10) + "|||2",
                                                          "2026-03-07|" + twin.left(10) + "|||1"}));
    // Removes the twin's line so later tests on this server see the fixture unchanged.
    db.rado().exec("delete from sldxlclmx where clgg_bh=:s", {{"s", twinSpec}});
}

// The statement read and built without a window: a row per date and name, each loss type in
// its column, a type of no category and a bill after the period left out.
void TestLossStatement::rules()
{
    QFETCH(TestServer::Backend, backend);
    LossStatementServer &db = m_servers.of(backend);
    // The layout from the database drives both the columns layOut creates and the cells build
    // fills, here for lease over March.
    const lossstatement::Layout layout = lossstatement::readLayout(db.rado());
    CrossTab table;
    lossstatement::layOut(layout, table);
    lossstatement::build(db.rado(), layout, int(db.lease), march1, march31, table);
    QStringList shown;
    for (const CrossTab::Row &row : table.rows()) {
        QStringList cells{row.date.toString(Qt::ISODate), row.texts.value("_clmc")};
        for (const CrossTab::Heading &type : layout.types) {
            // Cells are keyed F_xl_ plus the type key; a type with no cell in a row shows as empty
            // after the equals sign.
            const auto cell = row.cells.constFind("F_xl_" + type.key);
            cells << type.caption + u'=' +
                         (cell == row.cells.cend() ? QString() : cell->normalized().toString());
        }
        shown << cells.join(u'|');
    }
    QCOMPARE(shown, (QStringList{"2026-03-05|钢管|赔偿=|丢失=3.5|维修=",
                                 "2026-03-07|" + longName.left(10) + "|赔偿=|丢失=|维修=1"}));
}

void TestLossStatement::printout()
{
    LossStatementServer &db = m_servers.of(TestServer::Backend::Sqlite);
    // GridPrintSite collects the printed text; the company name set next becomes the prefix of the
    // statement title.
    GridPrintSite site(*db.data);
    db.data->companySettings().CompanyName = QStringLiteral("江宁租赁公司");
    TFormCltsdzd w(*db.data);
    w.Contract->take(db.picked(db.lease));
    w.Run();
    TFormF_print printer(*db.data);
    QVERIFY(w.PreparePrint(printer));
    // The window hands the report name and the period variable tjsj to the printer.
    QCOMPARE(printer.ReportName(), QStringLiteral("cltsdzd_rept"));
    QCOMPARE(printer.GetVariable("tjsj"), QStringLiteral("2026-03-01 - 2026-03-31"));
    QVERIFY(printer.BuildReport());
    const QString text = site.printed(printer);
    for (const char *expected :
         {"江宁租赁公司材料丢损对帐单", "丢损材料", "丢失类", "维修类", "赔偿", "钢管", "3.5",
          " 1\n", "合同：L-1", "单位：鼓楼建设", "工程：L-1工程", "期间：2026-03-01 - 2026-03-31"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + " / " + text));

    ScreenshotFolder shots;
    w.resize(900, 360);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(shots.path() + QStringLiteral("/loss-statement.png")));

    // After registration the window can be created by its class name through WindowRegistry.
    registerReportWindows();
    WindowRequest request;
    request.data = db.data.get();
    std::unique_ptr<QWidget> registered(WindowRegistry::create("TFormCltsdzd", request));
    QVERIFY(qobject_cast<TFormCltsdzd *>(registered.get()));
}

void TestLossStatement::summary_data()
{
    // Each row pairs a backend and contract kind with the expected summary lines and footer.
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("sublease");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("footer");
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString name = TestServer::backendName(backend);
        // 3.5 × 12.3451 = 43.20785, shown as 43.2078 at four places and totalled 43.21 in the
        // footer; 赔偿, 维修 and the stray type have no price and so no line.
        QTest::newRow(
            qPrintable(name + ": lease-out, a tie at the fourth place, unpriced lines absent"))
            << backend << false << QStringList{"钢管|丢失类|丢失|3.5|12.3451|43.2078"}
            << QStringLiteral("合计：43.21");
        // (5 − 2) × 10 = 30 at the sublease contract's price.
        QTest::newRow(qPrintable(name + ": sublease, 5 taken in less 2 given back"))
            << backend << true << QStringList{"钢管|丢失类|丢失|3|10|30"}
            << QStringLiteral("合计：30.00");
    }
}

void TestLossStatement::summary()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, sublease);
    QFETCH(QStringList, rows);
    QFETCH(QString, footer);
    LossStatementServer &db = m_servers.of(backend);
    TFormCltshzb1 w(*db.data);
    w.Contract->take(db.picked(sublease ? db.sublease : db.lease));
    {
        // Scoped so only messages from Run are captured and must be none.
        ShownMessages told;
        w.Run();
        QCOMPARE(told.texts, QStringList());
    }
    DataSet &shown = w.ListQuery();
    QStringList out;
    for (int i = 0; i < shown.recordCount(); ++i) {
        // RecordScope positions the data set on record i for the field reads.
        DataSet::RecordScope scope(shown, i);
        QStringList cells;
        for (const char *f : {"clmc", "zflb", "zflx"})
            cells << shown.fieldByName(f)->asString();
        // Numbers are normalized so 12.3451 and 30 compare without trailing zeros.
        for (const char *f : {"sl", "xljg", "hj"})
            cells << shown.fieldByName(f)->asDecimal().normalized().toString();
        out << cells.join(u'|');
    }
    QCOMPARE(out, rows);
    QCOMPARE(w.FooterText(), footer);

    // What the window hands over, printed with the shipped template.
    ShownMessages boxes;
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    w.Print();
    Report &report = db.data->ACReport();
    // The contract kind reaches the report as variable 合同类型: 转租 for the sublease, 租出 for the
    // lease.
    QCOMPARE(report.data().variable("合同类型").toString(),
             sublease ? QStringLiteral("转租") : QStringLiteral("租出"));
    // The shipped template is loaded onto the handed-over data and exported to a PDF in the
    // temporary folder.
    report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/1188851.apt"));
    QVERIFY2(report.load(), qPrintable(report.lastError()));
    const QString pdf = noTemplates.filePath(QStringLiteral("1188851.pdf"));
    QString error;
    QVERIFY2(report.exportPdf(pdf, &error), qPrintable(error));
    const QString text = pdfText(pdf);
    // footer.mid(3) drops the three characters of 合计： so only the amount is searched for.
    for (const QString &expected :
         {QStringLiteral("材料丢损汇总表"), QStringLiteral("丢失类"), QStringLiteral("钢管"),
          footer.mid(3), QStringLiteral("2026-03-01 至 2026-03-31")})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

QINTRA_TEST(TestLossStatement)
#include "tst_lossstatement.moc"
