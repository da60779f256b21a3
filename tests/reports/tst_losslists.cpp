#include "clock.h"
#include "datamodule.h"
#include "grid.h"
#include "lockwatch.h"
#include "lookupcombo.h"
#include "losslists.h"
#include "losswindows.h"
#include "printedpdf.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "showntable.h"
#include "testregistry.h"
#include "voicerecorder.h"
#include "warehouselookup.h"

#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

namespace
{

constexpr int East = 1;
const QDate periodStart(2026, 3, 1), periodEnd(2026, 3, 31);

// Return bills with loss lines in two warehouses, a storage bill with one, and the documents
// of the settlement centre: a conversion, a loss compensation with its receipt, and closing
// bills of every kind. "钢管" has the specifications "1米" (factor 1) and "2.5米" (factor 2).
const char *const fixture[] = {
    "insert into ck(ck_bh,ckmc,ckdh) values(1,'东仓','025-1'),(2,'西仓','025-2')",
    "insert into clmc(cl_bh,clmc,fldw,jsdw) values(1,'钢管','根','米'),(2,'扣件','个','套')",
    "insert into clbz(clgg_bh,cl_bh,clgg,cs) values(1,1,'1米',1),(2,1,'2.5米',2),(3,2,'直角',1)",
    "insert into dw(bh,dwmc) values(91,'支'),(92,'只')",
    "insert into zflb(zflb_bh,zflb) values(1,'丢失损坏')",
    "insert into zflx(bh,zflx,zflb_bh) values(1,'丢失',1),(2,'损坏',1)",
    // Two standards of 钢管 丢失: the lower `bh` prices; none for 扣件 丢失.
    "insert into xlbz(bh,cl_bh,lx_bh,xljg,dw_bh,dw) values(1,1,1,10,91,'旧名'),(2,1,1,99,92,'只'),"
    "(3,1,2,5.5,91,'支')",
    "insert into khda(kh_bh,khdm,khqc) values(1,'A','鼓楼建设')",
    "insert into htkzb(ht_bh,htbh,khdabh,htlx,zjs) values(1,'R-1',1,1,1),(2,'R-2',1,1,1)",
    // Contract 1's rent rows, 钢管 twice; contract 2 has none.
    "insert into zfbz(bh,ht_bh,cl_bh,jz) values(1,1,1,8),(2,1,1,99),(3,1,2,1.5)",
    // Returns: two of one day (kinds 0 and 1), one after the period, one in the other
    // warehouse; loss lines of both charge types, of a type since deleted (9), of a material
    // without a standard.
    "insert into sldzz(dj_bh,sldbh,rq,ck_bh,ht_bh,dj_lx) values(1,'SL1','2026-03-05',1,1,0),"
    "(2,'SL2','2026-03-05',1,1,1),(3,'SL3','2026-04-01',1,1,0),(4,'SL4','2026-03-06',2,1,0)",
    "insert into sldmxz(dj_bh,bh,clgg_bh,sl) values(1,0,1,10),(1,1,3,4),(2,0,1,3),(3,0,1,7),"
    "(4,0,1,5)",
    "insert into sldxlclmx(dj_bh,mx_bh,clgg_bh,xlbz_bh,sl) values(1,0,1,1,2),(1,0,1,2,1),"
    "(1,1,3,1,3),(1,0,1,9,1),(2,0,1,1,1.5),(3,0,1,1,7),(4,0,1,1,5)",
    "insert into zcdzz(dj_bh,zcdbh,rq,ck_bh,ht_bh) values(1,'ZC1','2026-03-05',1,1)",
    "insert into zcdmxz(dj_bh,bh,clgg_bh,sl) values(1,0,1,8)",
    "insert into zcdxlclmx(dj_bh,mx_bh,clgg_bh,xlbz_bh,sl) values(1,0,1,1,8)",
    // A conversion: 1.5 pieces of 2.5米 charged at 10, 4 of 1米 set off at 3.
    "insert into clzsgl(dj_bh,zsdbh,rq,ck_bh,ht_bh) values(1,'zs1','2026-03-10',1,1)",
    "insert into clzsglmxz(bh,dj_bh,sl,dj,lx,clgg_bh) values(1,1,1.5,10,2,2),(2,1,4,3,1,1)",
    // A loss compensation and the receipt it wrote.
    "insert into tpdzz(dj_bh,tpbh,rq,ck_bh,ht_bh) values(1,'TP1','2026-03-11',1,1)",
    "insert into tpdmxz(dj_bh,clgg_bh,js,tpjg) values(1,1,2,6)",
    "insert into sldzz(dj_bh,sldbh,rq,ck_bh,ht_bh,dj_lx) values(10,'TP1','2026-03-11',1,1,1)",
    "insert into sldmxz(dj_bh,bh,clgg_bh,sl) values(10,0,1,2)",
    // Closing bills: the charged return of kind 1 (and of kinds 0 and 2, and of a contract
    // without rent rows), the set-off storage return of kind 2 (and of kind 1).
    "insert into sldzz(dj_bh,sldbh,rq,ck_bh,ht_bh,dj_lx) values(11,'7777777','2026-03-20',1,1,1),"
    "(12,'7777777','2026-03-20',1,1,0),(13,'7777777','2026-03-20',1,1,2),"
    "(14,'7777777','2026-03-20',1,2,1)",
    "insert into sldmxz(dj_bh,bh,clgg_bh,sl) values(11,0,1,5),(12,0,1,50),(13,0,1,60),(14,0,1,70)",
    "insert into zcthdzz(dj_bh,zcthdbh,rq,ck_bh,ht_bh,dj_lx) "
    "values(1,'7777777','2026-03-20',1,1,2),"
    "(2,'7777777','2026-03-20',1,1,1)",
    "insert into zcthdmxz(dj_bh,clgg_bh,sl) values(1,3,2),(2,3,30)",
};

struct LossServer : ConnectedData {
    explicit LossServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        for (const char *sql : fixture)
            rado().exec(QString::fromUtf8(sql));
    }
};

const WarehouseLossReport &reportOf(const char *windowClass)
{
    for (const WarehouseLossReport &r : warehouseLossReports())
        if (QLatin1String(r.windowClass) == QLatin1String(windowClass))
            return r;
    qFatal("no such report");
}

void setUp(WarehouseLossWindow &w)
{
    w.WarehouseChoice->SelectKeyValue(East);
    w.StartBox->setDate(periodStart);
    w.EndBox->setDate(periodEnd);
}

QString footerOf(WarehouseLossWindow &w)
{
    TQLDBGrid *grid = w.QLDBGrid1;
    return grid->GetFooterText(0, grid->Columns()[grid->Columns().Count() - 1]);
}

} // namespace

class TestLossLists : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 25), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void lossList_data() { addBackendRows(); }
    void lossList();
    void lossSummary_data() { addBackendRows(); }
    void lossSummary();
    void compensations_data() { addBackendRows(); }
    void compensations();
    void refusals();
    void failingRefresh();
    void refreshWaitsForAHeldStandard_data() { addBackendRows(); }
    void refreshWaitsForAHeldStandard();
    void printouts();
    void screenshot();

private:
    ServersByBackend<LossServer> m_servers;
};

// One charge type per day: two returns of one day (kinds 0 and 1) make one row; the lowest
// standard prices it, its unit named anew; a material without a standard is worth 0; the
// storage bill's loss lines, other days and the other warehouse do not count.
void TestLossLists::lossList()
{
    QFETCH(TestServer::Backend, backend);
    LossServer &db = m_servers.of(backend);
    WarehouseLossWindow w(*db.data, reportOf("TFormCltsqd"));
    setUp(w);
    w.ChargeTypeBox->SelectKeyValue(1);
    ShownMessages boxes;
    w.Run();
    QVERIFY(boxes.texts.isEmpty());
    const QStringList fields{"rq", "clmc", "clgg", "dw", "sl", "xljg", "hj"};
    QCOMPARE(shownRows(w.ListQuery(), fields),
             QStringList({"2026-03-05|钢管|1米|支|3.5|10|35", "2026-03-05|扣件|直角||3||0"}));
    QCOMPARE(footerOf(w), QStringLiteral("合计：35.00"));

    // A unit renamed shows from the next run on.
    db.rado().exec("update dw set dwmc='条' where bh=91");
    w.Run();
    db.rado().exec("update dw set dwmc='支' where bh=91");
    QCOMPARE(shownRows(w.ListQuery(), {"dw"}).first(), QStringLiteral("条"));
}

// Every charge type that still exists, per material, specification and type.
void TestLossLists::lossSummary()
{
    QFETCH(TestServer::Backend, backend);
    LossServer &db = m_servers.of(backend);
    WarehouseLossWindow w(*db.data, reportOf("TFormCLtsHzb"));
    setUp(w);
    w.Run();
    QCOMPARE(shownRows(w.ListQuery(), {"clmc", "clgg", "zflx", "dw", "sl", "xljg", "hj"}),
             QStringList({"钢管|1米|丢失|支|3.5|10|35", "钢管|1米|损坏|支|1|5.5|5.5",
                          "扣件|直角|丢失||3||0"}));
    QCOMPARE(footerOf(w), QStringLiteral("合计：40.50"));
}

// The five sources: the list line by line (whole pieces × factor × price), the summary per
// specification on exact pieces; offsets negative; closing bills of other kinds, the
// compensation's receipt and a contract without rent rows not counted; a duplicate rent row
// priced once.
void TestLossLists::compensations()
{
    QFETCH(TestServer::Backend, backend);
    LossServer &db = m_servers.of(backend);
    WarehouseLossWindow list(*db.data, reportOf("TFormCltpmx"));
    QCOMPARE(list.WarehouseChoice->warehouseId(), East);
    setUp(list);
    list.Run();
    QCOMPARE(shownRows(list.ListQuery(), {"rq", "djbh", "clmc", "clgg", "sl", "dj", "hj"}),
             QStringList({"2026-03-10|zs1|钢管|1米|-4|3|-12", "2026-03-10|zs1|钢管|2.5米|1.5|10|40",
                          "2026-03-11|TP1|钢管|1米|2|6|12", "2026-03-20|7777777|钢管|1米|5|8|40",
                          "2026-03-20|7777777|扣件|直角|-2|1.5|-3"}));
    QCOMPARE(footerOf(list), QStringLiteral("合计：77.00"));

    WarehouseLossWindow summary(*db.data, reportOf("TFormCltphzb"));
    setUp(summary);
    summary.Run();
    QCOMPARE(
        shownRows(summary.ListQuery(), {"clmc", "clgg", "fldw", "sl", "dcsl", "hj"}),
        QStringList({"钢管|1米|根|7|-4|40", "钢管|2.5米|根|1.5|0|30", "扣件|直角|个|0|-2|-3"}));
    QCOMPARE(footerOf(summary), QStringLiteral("合计：67.00"));
}

// The checks in their order: warehouse, charge type, period; nothing refreshed or queried.
void TestLossLists::refusals()
{
    LossServer &db = m_servers.of(TestServer::Backend::Sqlite);
    db.rado().exec("update xlbz set dw='旧名' where bh=1");
    WarehouseLossWindow w(*db.data, reportOf("TFormCltsqd"));
    QVERIFY(w.WarehouseChoice->Text().isEmpty());
    w.StartBox->setDate(periodEnd);
    w.EndBox->setDate(periodStart);
    ShownMessages boxes;
    w.Print();
    w.Run();
    w.WarehouseChoice->SelectKeyValue(East);
    w.Run();
    w.ChargeTypeBox->SelectKeyValue(2);
    w.Run();
    QCOMPARE(boxes.texts, QStringList({"对不起，你没有选择仓库！", "对不起，你没有选择丢损类型！",
                                       "对不起，你输入开始时间大于结束时间，请重新输入！"}));
    QVERIFY(!w.ListQuery().active());
    QCOMPARE(db.scalar("select dw from xlbz where bh=1").toString(), QStringLiteral("旧名"));
}

// A refresh the database refuses is told, and nothing is queried.
void TestLossLists::failingRefresh()
{
    ConnectedData db(TestServer::Backend::Sqlite, false);
    for (const char *sql : fixture)
        db.rado().exec(QString::fromUtf8(sql));
    db.rado().exec("alter table dw rename to dw_gone");
    WarehouseLossWindow w(*db.data, reportOf("TFormCLtsHzb"));
    setUp(w);
    ShownMessages boxes;
    w.Run();
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!w.ListQuery().active());
    QCOMPARE(db.scalar("select dw from xlbz where bh=1").toString(), QStringLiteral("旧名"));
}

// An operator changing a price standard's unit holds its row: the refresh before a run waits
// for the save and names the unit the standard has then.
void TestLossLists::refreshWaitsForAHeldStandard()
{
    QFETCH(TestServer::Backend, backend);
    LossServer db(backend);
    const LockWatch watch(*db.server);
    const auto holder = db.server->connect();
    holder->begin();
    holder->exec(QStringLiteral("update xlbz set dw_bh=92 where bh=1"));
    std::atomic<bool> refreshed = false;
    QString failure;
    std::thread run([&] {
        // Another operator's program, on a thread of its own.
        VoiceRecorder voice;
        DataModule program(voice);
        program.RADO().open(db.server->options());
        refreshed = losslists::refreshUnitNames(program, voice);
        failure = voice.texts().join(u'|');
    });
    const bool waited = watch.waiting(1);
    const bool early = refreshed.load();
    holder->commit();
    run.join();
    QVERIFY(waited && !early);
    QVERIFY2(refreshed.load(), qPrintable(failure));
    QCOMPARE(db.scalar("select dw from xlbz where bh=1").toString(), QStringLiteral("只"));
}

// 2501 and 2507 printed to PDF with what the windows hand over.
void TestLossLists::printouts()
{
    LossServer &db = m_servers.of(TestServer::Backend::Sqlite);
    const struct {
        const char *window;
        int number;
        QStringList expected;
    } cases[] = {
        {"TFormCltsqd",
         2501,
         {"材料丢损清单", "东仓", "丢失", "2026-03-01 至 2026-03-31", "35.00"}},
        {"TFormCltphzb", 2507, {"材料丢赔汇总表（包括折算）", "东仓", "2.5米", "-4", "67.00"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir noTemplates;
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        WarehouseLossWindow w(*db.data, reportOf(c.window));
        setUp(w);
        if (w.ChargeTypeBox)
            w.ChargeTypeBox->SelectKeyValue(1);
        ShownMessages boxes;
        w.Run();
        w.Print();
        QString error;
        const QString text = printedPdfText(db.data->ACReport(), c.number, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &e : c.expected)
            QVERIFY2(text.contains(e), qPrintable(QString::number(c.number) + u' ' + e));
    }
}

void TestLossLists::screenshot()
{
    const ScreenshotFolder dir;
    LossServer &db = m_servers.of(TestServer::Backend::Sqlite);
    WarehouseLossWindow w(*db.data, reportOf("TFormCltpmx"));
    setUp(w);
    w.show();
    w.Run();
    QTest::qWait(100);
    QVERIFY(w.grab().save(dir.path() + "/compensationlist.png"));
}

QINTRA_TEST(TestLossLists)
#include "tst_losslists.moc"
