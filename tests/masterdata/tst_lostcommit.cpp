#include "commitbreak.h"
#include "companies.h"
#include "contractfixture.h"
#include "customerwindow.h"
#include "fieldvalue.h"
#include "newissuebill.h"
#include "recordform.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <thread>

// The connection breaks at a save's commit, once after the server committed it and once before
// the server got it. On reconnecting, the save tells the operator what the server holds: saved,
// with the saved document shown, or not saved, with the input kept for another try, which then
// stores it once; where nobody can tell (the server was killed), that it may not be done.

namespace
{

const QString savedBill = QStringLiteral("保存成功！");
const QString lostSave = QStringLiteral("与应用服务器的连接中断，这次保存没有完成，所做的修改都没有"
                                        "保存。请重新操作。");
const QString mayNotBeDone =
    QStringLiteral("与应用服务器的连接中断，这次操作可能没有完成，请查看后再试。");

TestServer::Backend rowBackend()
{
    QFETCH(TestServer::Backend, backend);
    return backend;
}

bool rowCommitted()
{
    QFETCH(bool, committed);
    return committed;
}

// The demonstration company on the row's backend, and a program whose connection runs through
// the relay, which breaks it after the server committed or before, as the row says.
struct BrokenServer : ConnectedData {
    const bool committed = rowCommitted();
    CommitBreak relay;
    Tdata program;

    BrokenServer()
        : ConnectedData(rowBackend(), true),
          relay(server->options(), committed ? CommitBreak::When::AfterCommitted
                                             : CommitBreak::When::BeforeServerGotIt)
    {
        program.RADO().open(relay.options());
        program.loginState().setAdministrator();
        program.companySettings().load(program.RADO());
    }
    qint64 count(const QString &sql, const SqlParams &params = {})
    {
        return fieldvalue::toInteger(scalar(sql, params));
    }
};

// A new issue bill of 7 pieces of 6 m tube, ready to save on a broken server; the boxes shown.
struct BrokenBill : BrokenServer {
    ShownMessages boxes;
    IssueBill bill{program};
    BrokenBill() { startIssueBill(bill, "7"); }
};

void addWhenRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("committed");
    for (TestServer::Backend b : TestServer::backends())
        for (bool committed : {true, false})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                          committed ? "committed" : "not committed")
                << b << committed;
}

} // namespace

class TestLostCommit : public QObject
{
    Q_OBJECT

private slots:
    void newBill_data() { addWhenRows(); }
    void newBill();
    void changedBill_data() { addWhenRows(); }
    void changedBill();
    void deletedBill_data() { addWhenRows(); }
    void deletedBill();
    void newContract_data() { addWhenRows(); }
    void newContract();
    void newCustomer_data() { addWhenRows(); }
    void newCustomer();
    void serverKilledAtCommit_data() { addBackendRows(); }
    void serverKilledAtCommit();
};

void TestLostCommit::newBill()
{
    BrokenBill db;
    IssueBill &bill = db.bill;
    const QString number = bill.ADO_zz().fieldByName("fldzbh")->asString();
    db.relay.arm();
    const bool saved = bill.save();
    QVERIFY(db.relay.broke());
    const auto stored = [&] {
        return db.count("select count(*) from fldzz where fldzbh=:n", {{"n", number}});
    };
    if (db.committed) {
        QVERIFY(saved);
        QCOMPARE(db.boxes.texts, QStringList{savedBill});
        QCOMPARE(bill.state(), DocumentFrame::State::Saved);
        QCOMPARE(bill.ADO_zz().fieldByName("fldzbh")->asString(), number);
        QCOMPARE(bill.ADO_mx().recordCount(), 1);
        QCOMPARE(stored(), 1);
        return;
    }
    QVERIFY(!saved);
    QCOMPARE(db.boxes.texts, QStringList{QStringLiteral("保存表单失败!\n") + lostSave});
    QCOMPARE(stored(), 0);
    // The input stays, and saving it again stores it once.
    QCOMPARE(bill.state(), DocumentFrame::State::New);
    QCOMPARE(bill.ADO_mx().recordCount(), 1);
    db.boxes.texts.clear();
    QVERIFY(bill.save());
    QCOMPARE(db.boxes.texts, QStringList{savedBill});
    QCOMPARE(stored(), 1);
    QCOMPARE(db.count("select sum(sl) from fldmxz where dj_bh=:id", {{"id", bill.CurDjBh()}}), 7);
}

// A saved bill's header is there either way: the server's word on the lost session tells.
void TestLostCommit::changedBill()
{
    BrokenBill db;
    IssueBill &bill = db.bill;
    QVERIFY(bill.save());
    const int id = bill.CurDjBh();
    bill.beginEditing();
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("9"));
    bill.ADO_mx().post();
    db.boxes.texts.clear();
    db.relay.arm();
    QCOMPARE(bill.save(), db.committed);
    QVERIFY(db.relay.broke());
    QCOMPARE(db.boxes.texts,
             QStringList{db.committed ? savedBill : QStringLiteral("保存表单失败!\n") + lostSave});
    QCOMPARE(bill.state(),
             db.committed ? DocumentFrame::State::Saved : DocumentFrame::State::Editing);
    QCOMPARE(db.count("select sum(sl) from fldmxz where dj_bh=:id", {{"id", id}}),
             db.committed ? 9 : 7);
    QCOMPARE(db.count("select count(*) from fldmxz where dj_bh=:id", {{"id", id}}), 1);
}

void TestLostCommit::deletedBill()
{
    BrokenBill db;
    IssueBill &bill = db.bill;
    db.boxes.answer = Messages::Answer::Yes;
    QVERIFY(bill.save());
    const int id = bill.CurDjBh();
    db.boxes.texts.clear();
    db.relay.arm();
    QCOMPARE(bill.remove(), db.committed);
    QVERIFY(db.relay.broke());
    // A delete rolled back says so with its reason, as a save does.
    QCOMPARE(db.boxes.texts.mid(1),
             QStringList{db.committed ? QStringLiteral("删除表单成功!")
                                      : QStringLiteral("删除表单失败!\n") + lostSave});
    QCOMPARE(bill.CurDjBh(), db.committed ? 0 : id);
    QCOMPARE(db.count("select count(*) from fldzz where dj_bh=:id", {{"id", id}}),
             db.committed ? 0 : 1);
}

void TestLostCommit::newContract()
{
    BrokenServer db;
    const bool committed = db.committed;
    ShownMessages boxes;
    LeaseContract contract(db.program);
    fillValidContract(contract);
    setField(contract.header(), "htbh", QStringLiteral("HT-断线"));
    db.relay.arm();
    QCOMPARE(contract.save(), committed);
    QVERIFY(db.relay.broke());
    const auto stored = [&] {
        return db.count("select count(*) from htkzb where htbh=:n", {{"n", "HT-断线"}});
    };
    if (committed) {
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        QVERIFY(contract.id() != 0);
        QCOMPARE(stored(), 1);
        QCOMPARE(db.count("select count(*) from zfbz where ht_bh=:h", {{"h", contract.id()}}), 1);
        return;
    }
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存合同失败！\n") + lostSave});
    QCOMPARE(contract.id(), 0);
    QCOMPARE(stored(), 0);
    boxes.texts.clear();
    QVERIFY(contract.save());
    QCOMPARE(stored(), 1);
}

void TestLostCommit::newCustomer()
{
    BrokenServer db;
    const bool committed = db.committed;
    ShownMessages boxes;
    TFormkhgl window(db.program);
    window.LoadCustomer(0);
    auto *name = qobject_cast<QLineEdit *>(window.form()->editor(QStringLiteral("khqc")));
    QVERIFY(name);
    typeText(name, QStringLiteral("断线建设"));
    const auto stored = [&] {
        return db.count("select count(*) from khda where khqc=:n", {{"n", "断线建设"}});
    };
    db.relay.arm();
    QCOMPARE(window.SaveClick(), committed);
    QVERIFY(db.relay.broke());
    QCOMPARE(stored(), committed ? 1 : 0);
    if (committed) {
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        return;
    }
    // Its window says nothing of a failed save; the input stays for another try.
    QCOMPARE(name->text(), QStringLiteral("断线建设"));
    QVERIFY(window.SaveClick());
    QCOMPARE(stored(), 1);
}

// The server is killed once a new bill's commit reached it, sooner or later after it, and
// started again: whatever the server kept, the operator is told it, and a bill told lost is
// saved again and stored once.
void TestLostCommit::serverKilledAtCommit()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, true);
    constexpr int runs = 8;
    int kept = 0, toldSaved = 0, toldLost = 0, toldToLook = 0, untrue = 0, twice = 0;
    for (int run = 0; run < runs; ++run) {
        CommitBreak relay(server.options(), CommitBreak::When::AfterCommitted);
        const qint64 pid = server.processId();
        relay.afterCommitSent = [pid, run] {
            QThread::usleep(unsigned(run % 4) * 700); // the later, the likelier committed
            ::kill(pid_t(pid), SIGKILL);
        };
        QString number;
        QStringList said;
        bool saved = false;
        std::atomic<bool> restarted = false;
        std::thread operatorAtWork([&] {
            Tdata data;
            data.RADO().open(relay.options());
            data.loginState().setAdministrator();
            VoiceRecorder voice;
            IssueBill bill(data);
            bill.setVoice(voice);
            startIssueBill(bill, "7");
            number = bill.ADO_zz().fieldByName("fldzbh")->asString();
            relay.arm();
            saved = bill.save();
            said = voice.texts();
            while (!restarted)
                QThread::msleep(10);
            if (said == QStringList{QStringLiteral("保存表单失败!\n") + lostSave})
                bill.save(); // the operator enters it again
        });
        QVERIFY(QTest::qWaitFor([&] { return relay.broke(); }, 30000));
        server.kill();
        server.restart(); // on the port the program knows
        restarted = true;
        operatorAtWork.join();
        const bool toldLostNow = !saved && !said.contains(mayNotBeDone);
        const auto rado = server.connect();
        const qint64 bills = fieldvalue::toInteger(
            rado->query("select count(*) from fldzz where fldzbh=:n", {{"n", number}}).rows[0][0]);
        // A bill told lost was entered again.
        const bool committed = toldLostNow ? bills == 2 : bills == 1;
        kept += committed ? 1 : 0;
        toldSaved += saved ? 1 : 0;
        toldLost += toldLostNow ? 1 : 0;
        toldToLook += said.contains(mayNotBeDone) ? 1 : 0;
        untrue += (saved && !committed) || (toldLostNow && committed) ? 1 : 0;
        twice += bills > 1 ? 1 : 0;
    }
    qInfo("%d kills after a commit went out: %d commits kept; told saved %d, not saved %d, to "
          "look %d; %d untrue answers, %d bills stored twice",
          runs, kept, toldSaved, toldLost, toldToLook, untrue, twice);
    QCOMPARE(untrue, 0);
    QCOMPARE(twice, 0);
}

QINTRA_TEST(TestLostCommit)
#include "tst_lostcommit.moc"
