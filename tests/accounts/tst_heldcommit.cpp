#include "adminprogram.h"
#include "besidedocuments.h"
#include "commitbreak.h"
#include "devicemodels.h"
#include "fieldvalue.h"
#include "heldcommits.h"
#include "lockwatch.h"
#include "lossbill.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

// A lost commit answer where a test of every window of a kind cannot show it: a new model's key
// after its commit never reached the server while another operator saved one, and a loss bill
// saved again after a lost answer while another operator saves it too.

namespace
{

const QString lostSave = QStringLiteral("与应用服务器的连接中断，这次保存没有完成，所做的修改都没有"
                                        "保存。请重新操作。");

// A rules object or window of a kind's own, made before the kind that works on it.
template <class Rules> struct Own {
    template <class... Args> explicit Own(Args &&...args) : rules(std::forward<Args>(args)...) {}
    Rules rules;
};

class OwnModel : private Own<DeviceModelEditor>, public NewModel
{
public:
    explicit OwnModel(Tdata &data) : Own(data), NewModel(rules) {}
};

} // namespace

class TestHeldCommitBeside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_holds = std::make_unique<CommitHolds>();
        QVERIFY(m_holds->isValid());
    }
    void cleanupTestCase() { m_holds.reset(); }
    void modelKeyKeptOnlyAfterCommit_data() { addBackendRows(); }
    void modelKeyKeptOnlyAfterCommit();
    void lossSavedTwiceAtOnce_data() { addBackendRows(); }
    void lossSavedTwiceAtOnce();

private:
    std::unique_ptr<CommitHolds> m_holds;
};

// The commit of a new model never reaches the server; meanwhile another operator saves a
// model, which may get the key the rolled-back insert had. Saved again, the editor stores its
// model as a new one and leaves the other operator's as it is.
void TestHeldCommitBeside::modelKeyKeptOnlyAfterCommit()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, true);
    const auto rado = server.connect();
    CommitBreak relay(server.options(), CommitBreak::When::BeforeServerGotIt);
    ShownMessages boxes;
    Program program(relay.options());
    OwnModel mine(program);
    const qint64 before = lastKey(*rado, mine);
    relay.arm();
    QVERIFY(!mine.save());
    QVERIFY(relay.broke());
    const QStringList firstAnswer = boxes.texts;
    {
        Program other(server.options());
        OwnModel theirs(other);
        theirs.change();
        QVERIFY(theirs.save());
    }
    const QString theirs = mine.stored(*rado, before);
    boxes.texts.clear();
    const bool savedAgain = mine.save();
    const QString stored = mine.stored(*rado, before);
    qInfo("told %s; another operator's model %s; saved again: told %s, stored %s",
          qPrintable(firstAnswer.join(u'|')), qPrintable(theirs),
          qPrintable(boxes.texts.join(u'|')), qPrintable(stored));
    QCOMPARE(firstAnswer, QStringList{QStringLiteral("保存失败！\n") + lostSave});
    QVERIFY(savedAgain);
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(stored, theirs + u'|' + mine.shown());
}

// A loss bill's answer is lost while its commit is held; its operator corrects it to 9 pieces
// and saves while another operator, who opened the stored bill, corrects it to 8 and saves, a
// third connection holding the contract's row meanwhile. The saves follow each other: the
// bill keeps one receipt, of the pieces it holds.
void TestHeldCommitBeside::lossSavedTwiceAtOnce()
{
    QFETCH(TestServer::Backend, backend);
    constexpr int contract = 963;
    HoldingSite &site = m_holds->site(backend);
    TestServer &server = *site.server;
    RemoteConnection *rado = site.counter.get();
    const LockWatch watch(server);
    contractWithTubesOut(*rado, contract, 10);
    const qint64 before =
        fieldvalue::toInteger(rado->query("select coalesce(max(dj_bh),0) from tpdzz").rows[0][0]);
    const ConnectionOptions options = server.options();
    std::atomic<int> step = 0;
    struct Outcome {
        bool firstSaved = false, saved = false;
        QStringList said;
    } mine, theirs;
    const auto setPieces = [](LossBill &bill, qint64 pieces) {
        bill.beginEditing();
        bill.ADO_mxz_x().locate("clgg_bh", QVariantList{1});
        bill.ADO_mxz_x().edit();
        bill.ADO_mxz_x().fieldByName("js")->setInteger(pieces);
        bill.ADO_mxz_x().post();
    };
    const auto waitFor = [&](int reached) {
        while (step < reached)
            QThread::msleep(5);
    };
    std::thread first([&] {
        Program program(options);
        VoiceRecorder voice;
        LossBill bill(program);
        bill.setVoice(voice);
        bill.LoadBill(0);
        bill.setContract(contract, QStringLiteral("HT-迟到%1").arg(contract),
                         QStringLiteral("客户"), QStringLiteral("迟到工地"));
        setPieces(bill, 10);
        m_holds->holdNextCommit();
        mine.firstSaved = bill.save();
        step = 1;
        waitFor(3);
        setPieces(bill, 9);
        mine.saved = bill.save();
        mine.said = voice.texts();
    });
    waitFor(1);
    QVERIFY(m_holds->letGo());
    const qint64 id =
        fieldvalue::toInteger(rado->query("select coalesce(max(dj_bh),0) from tpdzz").rows[0][0]);
    std::thread second([&] {
        Program program(options);
        VoiceRecorder voice;
        LossBill bill(program);
        bill.setVoice(voice);
        bill.LoadBill(int(id));
        setPieces(bill, 8);
        step = 2;
        waitFor(3);
        theirs.saved = bill.save();
        theirs.said = voice.texts();
    });
    waitFor(2);
    rado->begin();
    rado->exec("update htkzb set zt=zt where ht_bh=:h", {{"h", contract}});
    step = 3;
    const bool bothWait = watch.waiting(2);
    releaseHold(*rado);
    first.join();
    second.join();
    const ResultSet r =
        rado->query("select (select coalesce(sum(js),0) from tpdmxz where dj_bh=:b),"
                    "(select count(*) from sldzz where ht_bh=:h and dj_lx=1),"
                    "(select coalesce(sum(sl),0) from sldmxz where dj_bh in "
                    "(select dj_bh from sldzz where ht_bh=:k and dj_lx=1)),"
                    "(select count(*) from tpdzz where dj_bh>:c)",
                    {{"b", id}, {"h", contract}, {"k", contract}, {"c", before}});
    const QString stored = QStringLiteral("%1|%2/%3 in %4 bills")
                               .arg(general(r.rows[0][0]), general(r.rows[0][1]),
                                    general(r.rows[0][2]), general(r.rows[0][3]));
    qInfo("first told %s, then %s; the other operator told %s; stored %s",
          mine.firstSaved ? "saved" : "not saved", qPrintable(mine.said.join(u'|')),
          qPrintable(theirs.said.join(u'|')), qPrintable(stored));
    QVERIFY(!mine.firstSaved);
    QVERIFY(mine.saved);
    QVERIFY(theirs.saved);
    const QString pieces = general(r.rows[0][0]);
    QVERIFY2(pieces == u"8" || pieces == u"9", qPrintable(stored));
    QCOMPARE(stored, QStringLiteral("%1|1/%1 in 1 bills").arg(pieces));
    QVERIFY(bothWait);
}

QINTRA_TEST(TestHeldCommitBeside)
#include "tst_heldcommit.moc"
