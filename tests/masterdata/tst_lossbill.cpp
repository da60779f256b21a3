#include "clock.h"
#include "contractpickers.h"
#include "decimaltext.h"
#include "field.h"
#include "grid.h"
#include "gridprinter.h"
#include "lossbill.h"
#include "losswindow.h"
#include "overquantitylist.h"
#include "pdftext.h"
#include "printedtexts.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "tdata.h"
#include "testregistry.h"
#include "tmain.h"
#include "voicerecorder.h"
#include "warehouselookup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const QDate lossDay(2026, 3, 15);

// A company without demonstration rows: two warehouses, one customer, and two specifications
// of one material (factor 6, unit value 12.5 on the contracts that price it).
struct LossServer : ConnectedData {
    explicit LossServer(TestServer::Backend backend, QVariantMap settings = {})
        : ConnectedData(backend, TestServer::Setup{false, std::move(settings), false, false})
    {
        rado().exec("insert into ck(ck_bh,ckmc) values(1,'江北仓库'),(2,'城南仓库')");
        rado().exec("insert into khda(kh_bh,khdm,khqc) values(1,'A','鼓楼建设')");
        rado().exec("insert into clmc(cl_bh,clmc,fldw,jsdw) values(1,'钢管','根','米'),"
                    "(2,'扣件','套','套')");
        rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,zl,cs) values(1,2,'直角','1','1'),"
                    "(2,1,'6米','1','6')");
    }

    // A contract (1 lease-out, 0 sublease) pricing the tubes at 12.5; answers its key.
    int contract(const QString &number, int type)
    {
        // The data rows of a test share the company, and a contract number is one contract's:
        // a number used before gets a serial.
        QString stored = number;
        for (int n = 2;
             !rado().query("select 1 from htkzb where htbh=:n", {{"n", stored}}).rows.isEmpty();
             ++n)
            stored = number + QString::number(n);
        const int key = int(rado()
                                .exec("insert into htkzb(htbh,khdabh,htlx,gcmc) values(:n,1,:t,:g)",
                                      {{"n", stored}, {"t", type}, {"g", number + "工程"}})
                                .newId.toLongLong());
        rado().exec("insert into zfbz(ht_bh,cl_bh,jz) values(:h,1,'12.5')", {{"h", key}});
        return key;
    }
    // A bill of pieces of a specification on a contract into a header and lines table.
    void bill(const QString &header, const QString &lines, int contract, int spec, int pieces)
    {
        const QVariant id =
            rado()
                .exec(QStringLiteral("insert into %1(ht_bh,rq,ck_bh) values(:h,:d,1)").arg(header),
                      {{"h", contract}, {"d", QDate(2026, 3, 1)}})
                .newId;
        // Issue lines number themselves; the others carry their position.
        const QString position = lines == "fldmxz" ? QString() : QStringLiteral(",bh");
        rado().exec(QStringLiteral("insert into %1(dj_bh,clgg_bh,sl%2) values(:b,:s,:n%3)")
                        .arg(lines, position, position.isEmpty() ? QString() : ",0"),
                    {{"b", id}, {"s", spec}, {"n", pieces}});
    }
    // A lease-out contract with 5 couplers out and 100 tubes issued, 60 returned.
    int leaseOut(const QString &number)
    {
        const int key = contract(number, 1);
        bill("fldzz", "fldmxz", key, 1, 5);
        bill("fldzz", "fldmxz", key, 2, 100);
        bill("sldzz", "sldmxz", key, 2, 60);
        return key;
    }
    // A sublease with 50 tubes received from the supplier and 20 returned to it.
    int sublease(const QString &number)
    {
        const int key = contract(number, 0);
        bill("zrdzz", "zrdmxz", key, 2, 50);
        bill("zrghdzz", "zrghdmxz", key, 2, 20);
        return key;
    }
    int count(const QString &sql, const SqlParams &params = {})
    {
        return scalar(sql, params).toInt();
    }
};

class LossServers
{
public:
    LossServer &of(TestServer::Backend backend)
    {
        auto &slot = m_servers[int(backend)];
        if (!slot)
            slot = std::make_unique<LossServer>(backend);
        return *slot;
    }

private:
    std::unique_ptr<LossServer> m_servers[2];
};

// Puts the row of a specification current; false when the grid has no such row.
bool toSpec(DataSet &lines, int spec)
{
    return lines.locate("clgg_bh", QVariantList{spec});
}

void setPieces(LossBill &bill, int spec, qint64 pieces)
{
    QVERIFY(toSpec(bill.ADO_mxz_x(), spec));
    bill.ADO_mxz_x().edit();
    bill.ADO_mxz_x().fieldByName("js")->setInteger(pieces);
    bill.ADO_mxz_x().post();
}

// A new bill of a contract.
void pick(LossBill &bill, int key, const QString &number)
{
    bill.LoadBill(0);
    bill.setContract(key, number, QStringLiteral("鼓楼建设"), number + QStringLiteral("工程"));
}

QString text(DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name))->asString().trimmed();
}

} // namespace

class TestLossBill : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(lossDay.startOfDay()); }
    void cleanup() { Clock::setFixed({}); }

    void leaseOutLossWritesReceipt_data() { addBackendRows(); }
    void leaseOutLossWritesReceipt();
    void subleaseLossWritesSubleaseReceipt_data() { addBackendRows(); }
    void subleaseLossWritesSubleaseReceipt();
    void ownLinesStayWhenNothingIsOut_data() { addBackendRows(); }
    void ownLinesStayWhenNothingIsOut();
    void linesWithoutALossKeepTheirPrice_data() { addBackendRows(); }
    void linesWithoutALossKeepTheirPrice();
    void piecesBeyondQuantityOut_data();
    void piecesBeyondQuantityOut();
    void overQuantityKeepsTheLinesTyped_data() { addBackendRows(); }
    void overQuantityKeepsTheLinesTyped();
    void refusals_data();
    void refusals();
    void refusalNamesItsPlaceToTheVoice_data() { refusals_data(); }
    void refusalNamesItsPlaceToTheVoice();
    void refusalReadPastTheIdleLimit_data() { addBackendRows(); }
    void refusalReadPastTheIdleLimit();
    void failingLastStatementLeavesNothing_data() { addBackendRows(); }
    void failingLastStatementLeavesNothing();
    void compensateAll();
    void changeRight_data();
    void changeRight();
    void windowSavesAndPrints_data() { addBackendRows(); }
    void windowSavesAndPrints();
    void enterMovesBetweenHeaderControls();
    void warehouseChosenInItsBox();
    void deletedWarehouseRefusedByName_data() { addBackendRows(); }
    void deletedWarehouseRefusedByName();
    void deletedSpecificationRefusedByName_data() { addBackendRows(); }
    void deletedSpecificationRefusedByName();
    void lineAppendedBelowTheMaterials_data();
    void lineAppendedBelowTheMaterials();

private:
    LossServer &server()
    {
        QFETCH(TestServer::Backend, backend);
        return m_servers.of(backend);
    }
    LossServers m_servers;
};

void TestLossBill::leaseOutLossWritesReceipt()
{
    LossServer &db = server();
    const int key = db.leaseOut("L-OUT");
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, key, "L-OUT");
    DataSet &lines = bill.ADO_mxz_x();
    QCOMPARE(lines.recordCount(), 2);
    QVERIFY(toSpec(lines, 2));
    QCOMPARE(lines.fieldByName("zcjs")->asDecimal(), Decimal(40));
    QCOMPARE(lines.fieldByName("tpjg")->asDecimal(), dec("12.5"));
    QVERIFY(toSpec(lines, 1));
    QCOMPARE(lines.fieldByName("tpjg")->asDecimal(), Decimal()); // no rent row for couplers
    setPieces(bill, 2, 3);
    QCOMPARE(lines.fieldByName("hj")->asDecimal(), Decimal(225));
    setPieces(bill, 2, 10);
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts, QStringList{"保存成功！"});

    const QString number = text(bill.ADO_zz(), "tpbh");
    QVERIFY(number.startsWith("TP"));
    const ResultSet receipt =
        db.rado().query("select sldbh,dj_lx,bh,clgg_bh from sldzz,sldmxz "
                        "where sldzz.dj_bh=sldmxz.dj_bh and sldzz.dj_bh=:r and sl=10 and xld=0",
                        {{"r", bill.receiptId()}});
    QCOMPARE(receipt.rows.size(), 1);
    QCOMPARE(receipt.value(0, "sldbh").toString().trimmed(), number);
    QCOMPARE(receipt.value(0, "dj_lx").toInt(), 1);
    QCOMPARE(receipt.value(0, "bh").toInt(), 1); // the couplers' row of 0 pieces counts
    QCOMPARE(receipt.value(0, "clgg_bh").toInt(), 2);
    QCOMPARE(db.count("select count(*) from tpdmxz where dj_bh=:b", {{"b", bill.billId()}}), 1);

    LossBill reopened(*db.data);
    reopened.LoadBill(bill.billId());
    QVERIFY(toSpec(reopened.ADO_mxz_x(), 2));
    QCOMPARE(reopened.ADO_mxz_x().fieldByName("zcjs")->asDecimal(), Decimal(40));
    QCOMPARE(reopened.ADO_mxz_x().fieldByName("js")->asInteger(), 10);

    boxes.answer = Messages::Answer::Yes;
    const int receiptId = reopened.receiptId();
    QVERIFY(reopened.remove());
    QCOMPARE(boxes.texts.last(), QString("删除成功！"));
    QCOMPARE(db.count("select count(*) from sldzz where dj_bh=:r", {{"r", receiptId}}), 0);
    QCOMPARE(db.count("select count(*) from sldmxz where dj_bh=:r", {{"r", receiptId}}), 0);
    QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), 0);
    QCOMPARE(reopened.billId(), 0);
}

void TestLossBill::subleaseLossWritesSubleaseReceipt()
{
    LossServer &db = server();
    const int key = db.sublease("L-SUB");
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, key, "L-SUB");
    QVERIFY(bill.isSublease());
    QCOMPARE(bill.ADO_mxz_x().recordCount(), 1);
    QCOMPARE(bill.ADO_mxz_x().fieldByName("zcjs")->asDecimal(), Decimal(-30));
    setPieces(bill, 2, -10);
    QVERIFY(bill.save());
    QCOMPARE(db.count("select count(*) from zrdzz,zrdmxz where zrdzz.dj_bh=zrdmxz.dj_bh "
                      "and zrdzz.dj_bh=:r and dj_lx=1 and sl=-10",
                      {{"r", bill.receiptId()}}),
             1);
    QCOMPARE(db.count("select count(*) from sldzz where ht_bh=:h", {{"h", key}}), 0);
    QCOMPARE(bill.ADO_mxz_x().fieldByName("zcjs")->asDecimal(), Decimal(-30));

    boxes.answer = Messages::Answer::Yes;
    const int receiptId = bill.receiptId();
    QVERIFY(bill.remove());
    QCOMPARE(db.count("select count(*) from zrdzz where dj_bh=:r", {{"r", receiptId}}), 0);
    QCOMPARE(db.count("select count(*) from zrdmxz where dj_bh=:r", {{"r", receiptId}}), 0);
}

// The tubes are not lost: their price, the contract's unit value, stays shown after the save
// of a bill that loses couplers, and when the bill is opened again.
void TestLossBill::linesWithoutALossKeepTheirPrice()
{
    LossServer &db = server();
    const int key = db.leaseOut("L-KEEP");
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, key, "L-KEEP");
    setPieces(bill, 1, 2);
    QVERIFY(bill.save());
    QVERIFY(toSpec(bill.ADO_mxz_x(), 2));
    QCOMPARE(bill.ADO_mxz_x().fieldByName("tpjg")->asDecimal(), dec("12.5"));
    LossBill reopened(*db.data);
    reopened.LoadBill(bill.billId());
    QVERIFY(toSpec(reopened.ADO_mxz_x(), 2));
    QCOMPARE(reopened.ADO_mxz_x().fieldByName("tpjg")->asDecimal(), dec("12.5"));
    QVERIFY(reopened.ADO_mxz_x().fieldByName("js")->isNull() ||
            reopened.ADO_mxz_x().fieldByName("js")->asInteger() == 0);
}

void TestLossBill::ownLinesStayWhenNothingIsOut()
{
    LossServer &db = server();
    const int key = db.leaseOut("L-BACK");
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, key, "L-BACK");
    setPieces(bill, 2, 10);
    QVERIFY(bill.save());
    db.bill("sldzz", "sldmxz", key, 2, 40); // every other tube comes back

    LossBill reopened(*db.data);
    reopened.LoadBill(bill.billId());
    QVERIFY(toSpec(reopened.ADO_mxz_x(), 2));
    QCOMPARE(reopened.ADO_mxz_x().fieldByName("js")->asInteger(), 10);
    QCOMPARE(reopened.ADO_mxz_x().fieldByName("zcjs")->asDecimal(), Decimal(0));
}

void TestLossBill::piecesBeyondQuantityOut_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("sublease");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("refused");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::newRow(qPrintable(name + " 租出 all out")) << b << false << 40 << false;
        QTest::newRow(qPrintable(name + " 租出 one more")) << b << false << 41 << true;
        QTest::newRow(qPrintable(name + " 租出 company pays")) << b << false << -100 << false;
        QTest::newRow(qPrintable(name + " 转租 one more")) << b << true << -31 << true;
        QTest::newRow(qPrintable(name + " 转租 supplier pays")) << b << true << 100 << false;
    }
}

void TestLossBill::piecesBeyondQuantityOut()
{
    LossServer &db = server();
    QFETCH(bool, sublease);
    QFETCH(int, pieces);
    QFETCH(bool, refused);
    const QString number = QStringLiteral("Q-%1-%2").arg(int(sublease)).arg(pieces);
    const int key = sublease ? db.sublease(number) : db.leaseOut(number);
    ShownMessages boxes;
    LossBill bill(*db.data);
    struct Listed {
        QString clgg;
        qint64 js;
        Decimal zcjs;
    };
    QList<Listed> listed;
    bill.showOverQuantity = [&](DataSet &rows) {
        for (int i = 0; i < rows.recordCount(); ++i) {
            DataSet::RecordScope row(rows, i);
            listed.append({rows.fieldByName("clgg")->asString(),
                           rows.fieldByName("js")->asInteger(),
                           rows.fieldByName("zcjs")->asDecimal()});
        }
    };
    pick(bill, key, number);
    // A quantity out typed over in the grid changes nothing in the check.
    QVERIFY(toSpec(bill.ADO_mxz_x(), 2));
    bill.ADO_mxz_x().edit();
    bill.ADO_mxz_x().fieldByName("zcjs")->setInteger(1000);
    bill.ADO_mxz_x().post();
    setPieces(bill, 2, pieces);
    QCOMPARE(bill.save(), !refused);
    QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), refused ? 0 : 1);
    QCOMPARE(db.count("select count(*) from sldzz where ht_bh=:h and dj_lx=1", {{"h", key}}) +
                 db.count("select count(*) from zrdzz where ht_bh=:h and dj_lx=1", {{"h", key}}),
             refused ? 0 : 1);
    QCOMPARE(listed.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(listed.first().clgg, QString("6米"));
        QCOMPARE(listed.first().js, pieces);
        QCOMPARE(listed.first().zcjs, Decimal(sublease ? -30 : 40));
        QVERIFY(boxes.texts.isEmpty());
        // The list says why: the refusal names no place and no message of its own.
        QCOMPARE(bill.refusal().place, Place::None);
        QVERIFY(bill.refusal().message.isEmpty());
    }
}

// Another operator takes back every coupler while the bill shows 5 lost: the save is refused
// for the quantity out, and the grid keeps the lines as the operator typed them, the couplers'
// line too, though it would not be listed were the lines read again now.
void TestLossBill::overQuantityKeepsTheLinesTyped()
{
    LossServer &db = server();
    const int key = db.leaseOut("OQ-K");
    ShownMessages boxes;
    LossBill bill(*db.data);
    QStringList listed;
    bill.showOverQuantity = [&](DataSet &rows) {
        for (int i = 0; i < rows.recordCount(); ++i) {
            DataSet::RecordScope row(rows, i);
            listed << rows.fieldByName("clgg")->asString();
        }
    };
    pick(bill, key, "OQ-K");
    setPieces(bill, 1, 5);
    setPieces(bill, 2, 3);
    db.bill("sldzz", "sldmxz", key, 1, 5);
    QVERIFY(!bill.save());
    QCOMPARE(listed, QStringList{"直角"});
    QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), 0);
    QVERIFY(toSpec(bill.ADO_mxz_x(), 1));
    QCOMPARE(bill.ADO_mxz_x().fieldByName("js")->asInteger(), 5);
    QVERIFY(toSpec(bill.ADO_mxz_x(), 2));
    QCOMPARE(bill.ADO_mxz_x().fieldByName("js")->asInteger(), 3);
}

void TestLossBill::refusals_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("place");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::newRow(qPrintable(name + " contract"))
            << b << 0 << "对不起，你没有选择合同，发料单必须选择合同！\n请选择正确的合同后再保存!"
            << int(Place::Contract);
        QTest::newRow(qPrintable(name + " warehouse"))
            << b << 1
            << "对不起，你没有选择仓库，所有的单据都必须填写仓库！\n请选择正确的仓库后再保存!"
            << int(Place::Warehouse);
        QTest::newRow(qPrintable(name + " nothing out"))
            << b << 2 << "该合同材料丢赔明细为空,不需要做丢赔处理！" << int(Place::None);
    }
}

void TestLossBill::refusals()
{
    LossServer &db = server();
    QFETCH(int, fault);
    QFETCH(QString, message);
    QFETCH(int, place);
    const int key = fault == 2 ? db.contract("R-EMPTY", 1) : db.leaseOut("R-" + message.left(4));
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, fault == 0 ? 0 : key, "R");
    if (fault == 1)
        bill.ADO_zz().fieldByName("ck_bh")->setInteger(0);
    const int before = db.count("select count(*) from tpdzz");
    QVERIFY(!bill.save());
    QCOMPARE(int(bill.refusal().place), place);
    QCOMPARE(bill.refusal().message, message);
    QCOMPARE(boxes.texts, QStringList{message});
    QCOMPARE(db.count("select count(*) from tpdzz"), before);
    QCOMPARE(db.data->RADO().transactionCount(), 0);
}

// The refusal of a bill without a warehouse, read for longer than the server lets a transaction
// stand silent, holds none open: the bill saves at the next try, on the session it had.
void TestLossBill::refusalReadPastTheIdleLimit()
{
    QFETCH(TestServer::Backend, backend);
    LossServer db(backend, {{QStringLiteral("transaction_idle_timeout_s"), 1}});
    const int key = db.leaseOut("SLOW");
    const QString noWarehouse = QStringLiteral(
        "对不起，你没有选择仓库，所有的单据都必须填写仓库！\n请选择正确的仓库后再保存!");
    ShownMessages boxes;
    boxes.slowText = noWarehouse;
    boxes.readingMs = 2500;
    LossBill bill(*db.data);
    pick(bill, key, "SLOW");
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(0);
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{noWarehouse});
    QCOMPARE(int(bill.refusal().place), int(Place::Warehouse));
    QVERIFY(!db.data->RADO().inTransaction());

    bill.editHeader();
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(1);
    setPieces(bill, 2, 10);
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), 1);
    QVERIFY(!db.server->log().contains(QStringLiteral("transaction left open too long")));
}

void TestLossBill::refusalNamesItsPlaceToTheVoice()
{
    LossServer &db = server();
    QFETCH(int, fault);
    QFETCH(QString, message);
    const int key = fault == 2 ? db.contract("V-EMPTY", 1) : db.leaseOut("V-" + message.left(4));
    ShownMessages boxes;
    VoiceRecorder voice;
    LossBill bill(*db.data);
    bill.setVoice(voice);
    pick(bill, fault == 0 ? 0 : key, "V");
    if (fault == 1)
        bill.ADO_zz().fieldByName("ck_bh")->setInteger(0);
    QVERIFY(!bill.save());
    // Everything the rules say reaches the voice, nothing a box of its own.
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(voice.texts(), QStringList{message});
    const Place expected = fault == 0   ? Place::Contract
                           : fault == 1 ? Place::Warehouse
                                        : Place::None;
    QCOMPARE(voice.said.first().tone, OperatorVoice::Tone::Warning);
    QCOMPARE(bill.refusal().place, expected);
}

void TestLossBill::failingLastStatementLeavesNothing()
{
    QFETCH(TestServer::Backend, backend);
    LossServer &db = server();
    const int key = db.leaseOut("F-LAST");
    // The loss lines are the save's last statements: make the database refuse them.
    if (backend == TestServer::Backend::Sqlite) {
        db.rado().exec("create trigger tpdmxz_refuse before insert on tpdmxz "
                       "begin select raise(abort,'refused'); end");
    } else {
        // The server runs no client's own code on PostgreSQL: a check no new row passes.
        db.rado().exec("alter table tpdmxz add constraint tpdmxz_refuse check (false) not valid");
    }
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, key, "F-LAST");
    setPieces(bill, 2, 5);
    const int sld = db.count("select count(*) from sldzz");
    const int sldLines = db.count("select count(*) from sldmxz");
    const int headers = db.count("select count(*) from tpdzz");
    QVERIFY(!bill.save());
    db.rado().exec(backend == TestServer::Backend::Sqlite
                       ? "drop trigger tpdmxz_refuse"
                       : "alter table tpdmxz drop constraint tpdmxz_refuse");
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!boxes.texts.contains("保存成功！"));
    QCOMPARE(bill.refusal().message, boxes.texts.first());
    QCOMPARE(db.count("select count(*) from sldzz"), sld);
    QCOMPARE(db.count("select count(*) from sldmxz"), sldLines);
    QCOMPARE(db.count("select count(*) from tpdzz"), headers);
    QCOMPARE(bill.billId(), 0);
    QCOMPARE(bill.ADO_mxz_x().fieldByName("js")->asInteger(), 5);
    // The same bill saves once the database takes it.
    QVERIFY(bill.save());
    QCOMPARE(db.count("select count(*) from sldzz"), sld + 1);
}

void TestLossBill::compensateAll()
{
    LossServer &db = m_servers.of(TestServer::Backend::Sqlite);
    const int key = db.leaseOut("C-ALL");
    LossBill bill(*db.data);
    pick(bill, key, "C-ALL");
    DataSet &lines = bill.ADO_mxz_x();
    bill.compensateAll(true);
    for (const auto &[spec, pieces] : {std::pair{1, 5}, std::pair{2, 40}}) {
        QVERIFY(toSpec(lines, spec));
        QCOMPARE(lines.fieldByName("js")->asInteger(), pieces);
    }
    bill.compensateAll(false);
    for (int spec : {1, 2}) {
        QVERIFY(toSpec(lines, spec));
        QCOMPARE(lines.fieldByName("js")->asInteger(), 0);
    }
}

void TestLossBill::changeRight_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<int>("djgx");
    QTest::addColumn<bool>("may");
    QTest::newRow("administrator, makers may not") << true << "系统管理员" << 0 << true;
    QTest::newRow("maker, makers may") << false << "张伟" << 1 << true;
    QTest::newRow("maker, makers may not") << false << "张伟" << 0 << false;
    QTest::newRow("another operator") << false << "刘芳" << 1 << false;
}

void TestLossBill::changeRight()
{
    QFETCH(bool, administrator);
    QFETCH(QString, operatorName);
    QFETCH(int, djgx);
    QFETCH(bool, may);
    LossServer &db = m_servers.of(TestServer::Backend::Sqlite);
    const int key = db.leaseOut("RIGHT");
    const int id = int(db.rado()
                           .exec("insert into tpdzz(tpbh,ht_bh,rq,kpr,ck_bh,sld_dj_bh) "
                                 "values('TP-R',:h,:d,'张伟',1,0)",
                                 {{"h", key}, {"d", lossDay}})
                           .newId.toLongLong());
    Tdata &data = *db.data;
    if (administrator)
        data.loginState().setAdministrator();
    else
        data.loginState().setOperator(7, operatorName, -1, QString(), QString(), QString());
    data.companySettings().BillEditRight = djgx;
    LossBill bill(data);
    bill.LoadBill(id);
    QCOMPARE(bill.mayChange(), may);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    QCOMPARE(bill.remove(), may);
    QCOMPARE(db.count("select count(*) from tpdzz where dj_bh=:b", {{"b", id}}), may ? 0 : 1);
    data.loginState().setAdministrator();
}

void TestLossBill::windowSavesAndPrints()
{
    LossServer &db = server();
    const int key = db.leaseOut("W-1");
    QTemporaryDir reports; // only the grid layout: the bill's own prints as shipped
    QVERIFY(QFile::copy(QStringLiteral(QINTRA_REPORT_DIR "/grid-88011.apt"),
                        reports.filePath("grid-88011.apt")));
    db.data->setReportDir(reports.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    ShownMessages boxes;
    TFormDpgl window(*db.data);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.showModal = [&](QDialog &dialog) {
        auto *picker = qobject_cast<TFormHtDialog *>(&dialog);
        if (!picker)
            return PickerDialog::NotPicked;
        picker->HtBh = key;
        picker->Htbh = "W-1";
        picker->Khqc = "鼓楼建设";
        picker->Gcmc = "W-1工程";
        return PickerDialog::Picked;
    };
    QVERIFY(!window.btnPreview->isEnabled());
    QVERIFY(!window.btnChange->isEnabled());
    window.PickContract();
    QCOMPARE(window.EditHtbh->text(), QString("W-1"));
    QCOMPARE(window.EditDwmc->text(), QString("鼓楼建设"));
    QVERIFY(window.EditTpbh->text().startsWith("TP"));
    QVERIFY(window.dataChanged());
    setPieces(window.bill(), 2, 3);
    window.Save();
    QCOMPARE(boxes.texts, QStringList{"保存成功！"});
    QVERIFY(!window.btnSave->isEnabled());
    QVERIFY(!window.HeaderGroup->isEnabled());
    QVERIFY(window.btnPreview->isEnabled());
    QVERIFY(window.btnChange->isEnabled());
    QVERIFY(!window.dataChanged());

    // The price and the amount show to the fen in the grid and on both printouts.
    QVERIFY(toSpec(window.bill().ADO_mxz_x(), 2));
    QCOMPARE(window.bill().ADO_mxz_x().fieldByName("tpjg")->displayText(), QString("12.50"));
    QCOMPARE(window.bill().ADO_mxz_x().fieldByName("hj")->displayText(), QString("225.00"));
    window.Preview();
    QStringList texts =
        printedTexts(db.data->ACReport(), QStringLiteral(QINTRA_REPORT_DIR "/8801.apt"));
    QVERIFY2(texts.contains("合同编号：W-1"), qPrintable(texts.join('|')));
    QVERIFY(texts.contains("225.00"));
    QVERIFY2(texts.contains("12.50"), qPrintable(texts.join('|')));
    const QString billPdf = reports.filePath("8801.pdf");
    QVERIFY(db.data->ACReport().exportPdf(billPdf));
    QString read = pdfText(billPdf);
    for (const char *expected : {"丢赔单", "W-1工程", "江北仓库", "6米", "225.00"})
        QVERIFY2(read.contains(QString::fromUtf8(expected)), expected);

    const QString listPdf = reports.filePath("88011.pdf");
    window.showPrinter = [&](TFormF_print &printer) { QVERIFY(printer.ExportPdf(listPdf)); };
    window.LossList();
    read = pdfText(listPdf);
    for (const char *expected : {"丢赔清单", "合同编号：W-1", "鼓楼建设", "6米", "12.50", "225.00"})
        QVERIFY2(read.contains(QString::fromUtf8(expected)), expected);

    // More pieces than are out: the save is refused and the bill windows' list shows why.
    TFormDpgl over(*db.data);
    over.setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList listed;
    over.showModal = [&](QDialog &dialog) {
        if (auto *list = qobject_cast<TFormClhsdy *>(&dialog)) {
            listed << list->Label1->text();
            DataSet *rows = list->QLDBGrid1->GetDataSet();
            for (rows->first(); !rows->eof(); rows->next())
                listed << rows->fieldByName("clgg")->asString().trimmed() + "|" +
                              rows->fieldByName("js")->asString();
            return 1;
        }
        return window.showModal(dialog);
    };
    over.PickContract();
    setPieces(over.bill(), 2, 1000);
    boxes.texts.clear();
    over.Save();
    QCOMPARE(listed, (QStringList{"丢赔材料数量大于在租数量！", "6米|1000"}));
    QVERIFY(!boxes.texts.contains("保存成功！"));

    const QString dir = qEnvironmentVariable("QINTRA_SCREENSHOTS");
    if (!dir.isEmpty()) {
        TFormDpgl blank(*db.data);
        blank.setAttribute(Qt::WA_DeleteOnClose, false);
        blank.show();
        QVERIFY(blank.grab().save(dir + "/lossbill-new-" + QTest::currentDataTag() + ".png"));
        window.show();
        QVERIFY(window.grab().save(dir + "/lossbill-" + QTest::currentDataTag() + ".png"));
    }
}

// Enter moves from one header control to the next, as in the bill windows, and stays with
// the grid inside it.
void TestLossBill::enterMovesBetweenHeaderControls()
{
    LossServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TFormDpgl window(*db.data);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.EditHtbh->setFocus();
    QTest::keyClick(window.EditHtbh, Qt::Key_Return);
    QWidget *next = QApplication::focusWidget();
    QVERIFY(next && next != window.EditHtbh);
    QVERIFY(window.HeaderGroup->isAncestorOf(next));
    window.Grid->setFocus();
    QVERIFY(window.Grid->hasFocus());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QVERIFY(!EnterAsTab(&window, &enter));
}

// The operator types the warehouse's initials in its box: a blank bill starts its header (a
// number drawn) with that warehouse, the bill and its receipt are saved with it, and a loaded
// bill shows it by name.
void TestLossBill::warehouseChosenInItsBox()
{
    LossServer &db = m_servers.of(TestServer::Backend::Sqlite);
    const int key = db.leaseOut("CK-2");
    ShownMessages boxes;
    TFormDpgl window(*db.data);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.ComboCk->Text().isEmpty());
    QVERIFY(window.EditTpbh->text().isEmpty());
    window.ComboCk->EditPart()->setFocus();
    QTest::keyClicks(window.ComboCk->EditPart(), "cn");
    QVERIFY(window.ComboCk->ListVisible());
    // Enter chooses in the open list rather than moving on to the next control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!window.ComboCk->ListVisible());
    QCOMPARE(window.ComboCk->Text(), QString("城南仓库"));
    QCOMPARE(window.bill().ADO_zz().fieldByName("ck_bh")->asInteger(), 2);
    QVERIFY(window.EditTpbh->text().startsWith("TP"));
    QVERIFY(window.dataChanged());

    window.bill().setContract(key, "CK-2", "鼓楼建设", "CK-2工程");
    setPieces(window.bill(), 2, 4);
    window.Save();
    QCOMPARE(boxes.texts, QStringList{"保存成功！"});
    const int id = window.bill().billId();
    QCOMPARE(db.count("select ck_bh from tpdzz where dj_bh=:b", {{"b", id}}), 2);
    QCOMPARE(db.count("select ck_bh from sldzz where dj_bh=:r", {{"r", window.bill().receiptId()}}),
             2);

    window.NewBill();
    QVERIFY(window.ComboCk->Text().isEmpty());
    window.LoadBill(id);
    QCOMPARE(window.ComboCk->Text(), QString("城南仓库"));
    QVERIFY(!window.ComboCk->isEnabled());
}

// Another operator deletes the warehouse after it was picked in its box: the save is refused
// naming it as the box showed it, nothing is written, and the box offers it no more.
void TestLossBill::deletedWarehouseRefusedByName()
{
    LossServer &db = server();
    const int key = db.leaseOut("CK-9");
    constexpr int Gone = 9;
    db.rado().exec("insert into ck(ck_bh,ckmc) values(:k,'栖霞临时仓')", {{"k", Gone}});
    ShownMessages boxes;
    TFormDpgl window(*db.data);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.bill().setContract(key, "CK-9", "鼓楼建设", "CK-9工程");
    window.ComboCk->SelectKeyValue(Gone);
    QCOMPARE(window.ComboCk->Text(), QString("栖霞临时仓"));
    QCOMPARE(window.bill().ADO_zz().fieldByName("ck_bh")->asInteger(), Gone);
    setPieces(window.bill(), 2, 4);
    db.rado().exec("delete from ck where ck_bh=:k", {{"k", Gone}});
    window.Save();
    QCOMPARE(boxes.texts, QStringList{"对不起，你选择的仓库“栖霞临时仓”已经被删除，不能保存！"});
    QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), 0);

    // Neither the box nor the header holds it any more; the next save, without a warehouse, is
    // refused as every document's is, and the pieces typed wait for the warehouse picked next.
    QVERIFY(window.ComboCk->Text().isEmpty());
    QVERIFY(window.bill().ADO_zz().fieldByName("ck_bh")->isNull());
    QVERIFY(!window.ComboCk->ListSource()->locate("ck_bh", {Gone}));
    boxes.texts.clear();
    window.Save();
    QCOMPARE(boxes.texts, QStringList{"对不起，你没有选择仓库，所有的单据都必须填写仓库！\n"
                                      "请选择正确的仓库后再保存!"});
    QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), 0);
    boxes.texts.clear();
    window.ComboCk->SelectKeyValue(1);
    window.Save();
    QCOMPARE(boxes.texts, QStringList{"保存成功！"});
    QCOMPARE(db.count("select ck_bh from tpdzz where ht_bh=:h", {{"h", key}}), 1);
    QCOMPARE(db.count("select js from tpdmxz where dj_bh=:b", {{"b", window.bill().billId()}}), 4);
}

// Another operator removes the bill that brought a specification out, then the specification,
// while the loss bill shows it: the save is refused naming it as the grid showed it, nothing is
// written, and the lines are read again without it, the pieces typed on the others kept.
void TestLossBill::deletedSpecificationRefusedByName()
{
    LossServer &db = server();
    const int key = db.leaseOut("SP-G");
    constexpr int Gone = 30;
    db.rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,zl,cs) values(:s,1,'4米','1','4')",
                   {{"s", Gone}});
    db.bill("fldzz", "fldmxz", key, Gone, 7);
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, key, "SP-G");
    setPieces(bill, 2, 4);
    setPieces(bill, Gone, 2);
    db.rado().exec("delete from fldzz where dj_bh in (select dj_bh from fldmxz where clgg_bh=:s)",
                   {{"s", Gone}});
    db.rado().exec("delete from fldmxz where clgg_bh=:s", {{"s", Gone}});
    db.rado().exec("delete from clbz where clgg_bh=:s", {{"s", Gone}});
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{"对不起，你选择的材料规格“4米”已经被删除，不能保存！"});
    QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), 0);
    QVERIFY(!toSpec(bill.ADO_mxz_x(), Gone));
    QVERIFY(toSpec(bill.ADO_mxz_x(), 2));
    QCOMPARE(bill.ADO_mxz_x().fieldByName("js")->asInteger(), 4);
    // The save goes through once the line has gone.
    QVERIFY2(bill.save(), qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(db.count("select count(*) from tpdmxz where dj_bh=:b", {{"b", bill.billId()}}), 1);
}

void TestLossBill::lineAppendedBelowTheMaterials_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("typedInto");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::newRow(qPrintable(name + " left untouched")) << b << false;
        QTest::newRow(qPrintable(name + " pieces typed")) << b << true;
    }
}

// Down on the last line gives a line below the contract's materials. Left untouched it is no
// line, and the bill is saved with the lines of the materials; with pieces typed into it, it
// names no specification and is refused by its number, with nothing written.
void TestLossBill::lineAppendedBelowTheMaterials()
{
    LossServer &db = server();
    QFETCH(bool, typedInto);
    const int key = db.leaseOut(typedInto ? "AP-T" : "AP-U");
    ShownMessages boxes;
    LossBill bill(*db.data);
    pick(bill, key, "AP");
    setPieces(bill, 2, 4);
    QCOMPARE(bill.ADO_mxz_x().recordCount(), 2);
    bill.ADO_mxz_x().append();
    if (typedInto)
        bill.ADO_mxz_x().fieldByName("js")->setInteger(3);
    const bool saved = bill.save();
    if (typedInto) {
        QVERIFY(!saved);
        QCOMPARE(boxes.texts,
                 QStringList{"对不起，材料丢赔明细第3行没有材料规格，请正确填写后再保存！"});
        QCOMPARE(db.count("select count(*) from tpdzz where ht_bh=:h", {{"h", key}}), 0);
        return;
    }
    QVERIFY2(saved, qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(db.count("select count(*) from tpdmxz where dj_bh=:b", {{"b", bill.billId()}}), 1);
    QCOMPARE(db.count("select count(*) from tpdmxz where dj_bh=:b and clgg_bh=2",
                      {{"b", bill.billId()}}),
             1);
}

QINTRA_TEST(TestLossBill)
#include "tst_lossbill.moc"
