#include "billfill.h"
#include "billframes.h"
#include "billpicker.h"
#include "issuebillwindow.h"
#include "issuefixture.h"
#include "messages.h"
#include "operatorerror.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QLineEdit>
#include <QTest>

namespace
{

const QString TakenNumber = QStringLiteral("对不起，这个单据编号已经存在，请重新输入！");
// Longer than the server's idle limits of these tests (one second).
constexpr int SlowReadMs = 2500;

// A clerk who reads `text` for longer than the server lets a silent session stand.
void readSlowly(ShownMessages &boxes, const QString &text)
{
    boxes.slowText = text;
    boxes.readingMs = SlowReadMs;
}

// How the server ends the program's session while the operator reads the refusal.
enum class SessionLimit {
    TransactionIdle, // only a transaction left silent is ended
    Idle             // any silent session is ended
};

QVariantMap limitSettings(SessionLimit limit)
{
    return {{QStringLiteral("transaction_idle_timeout_s"), 1},
            {QStringLiteral("idle_timeout_s"), limit == SessionLimit::Idle ? 1 : 3600}};
}

// An issue bill on the test contract with 5 pieces of `specification` (by default 4 m tubes,
// which the contract has room for once), typed into the window as a clerk would.
void typeIssueBill(TFormFld &w, int specification = IssueServer::Tube4m)
{
    w.edt1->setFocus();
    QTest::keyClicks(w.edt1, QStringLiteral("HT9001"));
    emit w.edt1->editingFinished();
    BillFrame &bill = w.bill();
    bill.ADO_zz().fieldByName(QStringLiteral("fhr"))->setString(QStringLiteral("刘芳"));
    bill.addLine();
    bill.ADO_mx().fieldByName(QStringLiteral("clgg_bh"))->setInteger(specification);
    bill.ADO_mx().fieldByName(QStringLiteral("sl"))->setText(QStringLiteral("5"));
    bill.ADO_mx().post();
}

void setNumber(BillFrame &bill, const QString &number)
{
    bill.editHeader();
    bill.ADO_zz().fieldByName(QLatin1String(bill.kind().numberColumn))->setString(number);
}

// A sublease contract, rented in from supplier 3.
constexpr int SubleaseContract = 902;

void addSubleaseContract(RemoteConnection &rado)
{
    rado.exec(QStringLiteral(
        "insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,lxr,htlx,sbht,zjs,is_delete) "
        "values(902,'HT9002',3,'钢管租入','上海市宝山区长江西路1288号','周建华',0,1,0,0)"));
    rado.exec(
        QStringLiteral("insert into htzl(ht_bh,clyf,yszddw,scf,xcf,bz) values(902,40,5,10,12,0)"));
}

QString numberOf(BillFrame &bill)
{
    return bill.ADO_zz().fieldByName(QLatin1String(bill.kind().numberColumn))->asString();
}

} // namespace

Q_DECLARE_METATYPE(SessionLimit)

// The bill windows go on after the server ended the program's session, and never keep a
// transaction open while the operator reads a message.
class TestSessionEnd : public QObject
{
    Q_OBJECT

private slots:
    void refusalReadPastTheIdleLimit_data();
    void refusalReadPastTheIdleLimit();
    void everyBillKindRefusedAndSavedAgain_data();
    void everyBillKindRefusedAndSavedAgain();
    void serverStoppedAndStartedBetweenActions_data() { addBackendRows(); }
    void serverStoppedAndStartedBetweenActions();
};

void TestSessionEnd::refusalReadPastTheIdleLimit_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<SessionLimit>("limit");
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString name = TestServer::backendName(backend);
        QTest::newRow(qPrintable(name + " transaction idle limit"))
            << backend << SessionLimit::TransactionIdle;
        QTest::newRow(qPrintable(name + " idle limit")) << backend << SessionLimit::Idle;
    }
}

// A new issue bill with another bill's number is refused; the clerk reads the refusal past the
// server's limits, searches the bills, then saves with the drawn number.
void TestSessionEnd::refusalReadPastTheIdleLimit()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(SessionLimit, limit);
    IssueServer db(backend, limitSettings(limit));
    const qint64 billsBefore = db.bills();
    ShownMessages boxes;
    readSlowly(boxes, TakenNumber);
    TFormFld w(*db.data);
    typeIssueBill(w);
    BillFrame &bill = w.bill();
    const QString drawn = numberOf(bill);
    setNumber(bill, QStringLiteral("FL0009001"));
    w.cxButton1Click();
    QCOMPARE(boxes.texts, QStringList{TakenNumber});
    QVERIFY(!db.data->RADO().inTransaction());
    QCOMPARE(bill.CurDjBh(), 0);
    QCOMPARE(bill.ADO_mx().recordCount(), 1);

    // "查询": the picker lists the bills on the server and is closed without a pick.
    bool listed = false;
    w.showModal = [&listed](QDialog &dialog) {
        listed = qobject_cast<TFormSelectDjbh *>(&dialog) != nullptr;
        return 0;
    };
    w.SpeedButton3Click();
    QVERIFY(listed);
    QCOMPARE(boxes.texts, QStringList{TakenNumber});

    setNumber(bill, drawn);
    w.cxButton1Click();
    QCOMPARE(boxes.texts, (QStringList{TakenNumber, QStringLiteral("保存成功！")}));
    QVERIFY(bill.CurDjBh() > 0);
    QCOMPARE(db.count(QStringLiteral("fldmxz"), bill.CurDjBh()), 1);
    QCOMPARE(db.bills(), billsBefore + 1);
    QVERIFY2(!db.server->log().contains(QStringLiteral("transaction left open too long")),
             qPrintable(db.server->log()));
}

void TestSessionEnd::everyBillKindRefusedAndSavedAgain_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("contract");
    QTest::addColumn<int>("stockedBy"); // the kind of a bill saved first, or -1
    const struct {
        BillKind::Id kind;
        int contract;
        int stockedBy;
    } kinds[] = {
        {BillKind::Issue, 1, -1},
        {BillKind::Return, 1, -1},
        {BillKind::Storage, 1, -1},
        {BillKind::StorageReturn, 1, BillKind::Storage},
        {BillKind::SubleaseIn, SubleaseContract, -1},
        {BillKind::SubleaseReturn, SubleaseContract, BillKind::SubleaseIn},
        {BillKind::Purchase, 1, -1},
        {BillKind::Sale, 1, -1},
        {BillKind::Transfer, 1, -1},
        {BillKind::StockCount, 1, -1},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &k : kinds)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)),
                          billkinds::of(k.kind).caption)
                << backend << int(k.kind) << k.contract << k.stockedBy;
}

// A bill of each kind refused for another bill's number, the refusal read for longer than the
// server lets a transaction stand silent, saves at the next try with its own number.
void TestSessionEnd::everyBillKindRefusedAndSavedAgain()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, contract);
    QFETCH(int, stockedBy);
    TestServer server(backend, TestServer::Setup{true, limitSettings(SessionLimit::TransactionIdle),
                                                 false, false});
    Tdata data;
    data.RADO().open(server.options());
    data.loginState().setAdministrator();
    // Set up by the test's own hands, not by the program's connection.
    addSubleaseContract(*server.connect());
    ShownMessages boxes;
    readSlowly(boxes, TakenNumber);
    if (stockedBy >= 0) {
        const std::unique_ptr<BillFrame> stocking = frameOf(data, BillKind::Id(stockedBy));
        startBill(*stocking, QStringLiteral("20"), contract);
        QVERIFY2(stocking->save(), qPrintable(boxes.texts.join(u'\n')));
    }
    const std::unique_ptr<BillFrame> bill = frameOf(data, BillKind::Id(kind));
    startBill(*bill, QStringLiteral("5"), contract);
    QVERIFY2(bill->save(), qPrintable(boxes.texts.join(u'\n')));
    const QString taken = numberOf(*bill);

    startBill(*bill, QStringLiteral("6"), contract);
    const QString drawn = numberOf(*bill);
    setNumber(*bill, taken);
    boxes.texts.clear();
    QVERIFY(!bill->save());
    QCOMPARE(boxes.texts, QStringList{TakenNumber});
    QVERIFY(!data.RADO().inTransaction());

    setNumber(*bill, drawn);
    boxes.texts.clear();
    QVERIFY2(bill->save(), qPrintable(boxes.texts.join(u'\n')));
    QVERIFY(!server.log().contains(QStringLiteral("transaction left open too long")));
}

// The server stops while an issue bill is typed: the save is told, once and in Chinese, that it
// reached no server, with the bill kept on the screen; a try while it is still away is told so
// again, and once it is back the same save goes through on a new session.
void TestSessionEnd::serverStoppedAndStartedBetweenActions()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    const qint64 billsBefore = db.bills();
    ShownMessages boxes;
    TFormFld w(*db.data);
    typeIssueBill(w);
    BillFrame &bill = w.bill();
    db.server->stop();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        w.cxButton1Click();
        QCOMPARE(boxes.texts.size(), attempt);
        const QString told = boxes.texts.last();
        QVERIFY2(isChineseText(told) && told.contains(QStringLiteral("无法连接应用服务器")) &&
                     !told.contains(QStringLiteral("保存没有完成")),
                 qPrintable(told));
        QCOMPARE(bill.CurDjBh(), 0);
        QCOMPARE(bill.ADO_mx().recordCount(), 1);
        QCOMPARE(w.edt1->text(), QStringLiteral("HT9001"));
    }
    db.server->restart();
    boxes.texts.clear();
    w.cxButton1Click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(db.count(QStringLiteral("fldmxz"), bill.CurDjBh()), 1);
    // Made by the operator logged in before the server went away.
    QCOMPARE(db.scalar("select kpr from fldzz where dj_bh=:id", {{"id", bill.CurDjBh()}})
                 .toString()
                 .trimmed(),
             db.data->loginState().CurUserName);

    // Restarted between two actions: the next one simply runs on a new session.
    db.server->restart();
    boxes.texts.clear();
    w.SpeedButton10Click();
    typeIssueBill(w, IssueServer::Coupler);
    w.cxButton1Click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(db.bills(), billsBefore + 2);
}

QINTRA_TEST(TestSessionEnd)
#include "tst_sessionend.moc"
