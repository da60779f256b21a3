#include "field.h"
#include "fieldvalue.h"
#include "issuebill.h"
#include "lockwatch.h"
#include "lossbill.h"
#include "returnbill.h"
#include "serverfixture.h"
#include "subleasebill.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

// Operators who save bills of one contract at the same moment, each asking for all that the
// contract has left: the checks of their saves follow each other, so one save takes it and
// every other is refused with its kind's over-quantity list.

namespace
{

constexpr int RaceLeaseOut = 951; // 10 pieces of 6 m tube issued, 120 m agreed
constexpr int RaceSublease = 952; // 10 pieces of 6 m tube brought in from the supplier
constexpr int RaceTube = 1;       // the 6 m tube's specification
constexpr int RacePieces = 10;

enum class RaceKind { Issue, Return, SubleaseReturn, Loss };

struct RaceServer : ConnectedData {
    explicit RaceServer(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        const QDate day(2024, 6, 1);
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,lxr,htlx,sbht,zjs,is_delete) "
                    "values(951,'HT9051',1,'竞赛工程','南京市竞赛路1号','测试人',1,1,0,0),"
                    "(952,'HT9052',3,'竞赛租入','上海市竞赛路2号','周建华',0,1,0,0)");
        rado().exec("insert into htzl(ht_bh,clyf,yszddw,scf,xcf,bz) values(951,40,5,10,12,0),"
                    "(952,40,5,10,12,0)");
        rado().exec("insert into zfbz(ht_bh,cl_bh,yzlsl,mdsl,jz) values(951,1,120,0,12.5),"
                    "(952,1,1000,0,12.5)");
        rado().exec("insert into fldzz(dj_bh,fldzbh,rq,clrq,kpr,fhr,ck_bh,ht_bh,dj_lx) values"
                    "(9501,'FL0009501',:d,:d,'张伟','刘芳',1,951,0)",
                    {{"d", day}});
        rado().exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(9501,1,10)");
        rado().exec("insert into zrdzz(dj_bh,zrdbh,rq,kpr,slr,ck_bh,ht_bh,dj_lx) values"
                    "(9502,'ZR0009502',:d,'张伟','刘芳',1,952,0)",
                    {{"d", day}});
        rado().exec("insert into zrdmxz(dj_bh,bh,clgg_bh,sl,xld) values(9502,0,1,10,0)");
    }

    // The pieces the kind's saved bills moved on the race's contract, beyond the fixture's own.
    qint64 movedBy(RaceKind kind)
    {
        static const char *const sums[] = {
            "select sum(sl) from fldmxz m,fldzz h where m.dj_bh=h.dj_bh and h.ht_bh=951 "
            "and h.dj_bh<>9501",
            "select sum(sl) from sldmxz m,sldzz h where m.dj_bh=h.dj_bh and h.ht_bh=951",
            "select sum(sl) from zrghdmxz m,zrghdzz h where m.dj_bh=h.dj_bh and h.ht_bh=952",
            "select sum(js) from tpdmxz m,tpdzz h where m.dj_bh=h.dj_bh and h.ht_bh=951"};
        return fieldvalue::toInteger(scalar(QLatin1String(sums[int(kind)])));
    }
};

// One operator on a connection of their own, with a bill of the kind ready to save: all the
// pieces the contract has left for it.
class RaceOperator
{
public:
    RaceOperator(const ConnectionOptions &options, RaceKind kind) : m_kind(kind)
    {
        m_data.RADO().open(options);
        m_data.loginState().setAdministrator();
        if (kind == RaceKind::Loss)
            prepareLoss();
        else
            prepareBill();
    }

    // Whether the save was committed; the over-quantity rows a refused one listed, and what
    // else the operator was told.
    struct Outcome {
        bool saved = false;
        QStringList listed, said;
    };
    Outcome save()
    {
        const bool saved = m_loss ? m_loss->save() : m_bill->save();
        return {saved, m_listed, m_voice.texts()};
    }

private:
    void prepareBill()
    {
        if (m_kind == RaceKind::Issue)
            m_bill = std::make_unique<IssueBill>(m_data);
        else if (m_kind == RaceKind::Return)
            m_bill = std::make_unique<ReturnBill>(m_data);
        else
            m_bill = std::make_unique<SubleaseBill>(m_data, BillKind::SubleaseReturn);
        m_bill->setVoice(m_voice);
        m_bill->showOverQuantity = [this](DataSet &check) { m_listed = overRows(check); };
        m_bill->LoadBill(0);
        m_bill->editHeader();
        m_bill->ADO_zz()
            .fieldByName(QLatin1String(m_bill->kind().personColumn))
            ->setString(QStringLiteral("刘芳"));
        m_bill->ADO_zz().fieldByName("ck_bh")->setInteger(1);
        m_bill->setContract(m_kind == RaceKind::SubleaseReturn ? RaceSublease : RaceLeaseOut);
        m_bill->addLine();
        m_bill->ADO_mx().fieldByName("clgg_bh")->setInteger(RaceTube);
        m_bill->ADO_mx().fieldByName("sl")->setInteger(RacePieces);
        m_bill->ADO_mx().post();
    }

    // Each kind's list names the material and what is left after the bill (negative: over), the
    // issue bill's in settlement units, the others' in pieces.
    QStringList overRows(DataSet &check) const
    {
        const char *left = m_kind == RaceKind::Issue ? "bz" : "cz";
        QStringList rows;
        for (int i = 0; i < check.recordCount(); ++i) {
            DataSet::RecordScope row(check, i);
            rows << check.fieldByName("clmc")->asString() + u'|' +
                        fieldvalue::toDecimal(check.fieldByName(QLatin1String(left))->value())
                            .normalized()
                            .toString();
        }
        return rows;
    }

    void prepareLoss()
    {
        m_loss = std::make_unique<LossBill>(m_data);
        m_loss->setVoice(m_voice);
        m_loss->showOverQuantity = [this](DataSet &lines) {
            for (int i = 0; i < lines.recordCount(); ++i) {
                DataSet::RecordScope row(lines, i);
                m_listed << QStringLiteral("%1|%2|%3")
                                .arg(lines.fieldByName("clgg")->asString())
                                .arg(lines.fieldByName("js")->asInteger())
                                .arg(
                                    lines.fieldByName("zcjs")->asDecimal().normalized().toString());
            }
        };
        m_loss->LoadBill(0);
        m_loss->setContract(RaceLeaseOut, QStringLiteral("HT9051"), QStringLiteral("客户"),
                            QStringLiteral("竞赛工程"));
        DataSet &lines = m_loss->ADO_mxz_x();
        if (!lines.locate("clgg_bh", QVariantList{RaceTube}))
            return; // nothing out: the save says so, and the test fails on it
        lines.edit();
        lines.fieldByName("js")->setInteger(RacePieces);
        lines.post();
    }

    RaceKind m_kind;
    Tdata m_data;
    VoiceRecorder m_voice;
    std::unique_ptr<BillFrame> m_bill;
    std::unique_ptr<LossBill> m_loss;
    QStringList m_listed;
};

} // namespace

class TestQuantityRaces : public QObject
{
    Q_OBJECT

private slots:
    void oneSaveTakesWhatIsLeft_data();
    void oneSaveTakesWhatIsLeft();
};

void TestQuantityRaces::oneSaveTakesWhatIsLeft_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("clients");
    static const char *const names[] = {"issue", "return", "sublease return", "loss"};
    for (TestServer::Backend backend : TestServer::backends())
        for (int kind = 0; kind < 4; ++kind)
            for (int clients : {4, 8}) {
                // SQLite's writers take turns in the server: one run of each kind shows it.
                if (backend == TestServer::Backend::Sqlite && clients > 4)
                    continue;
                QTest::addRow("%s %s %d", qPrintable(TestServer::backendName(backend)), names[kind],
                              clients)
                    << backend << kind << clients;
            }
}

// A third connection holds the contract's row while every operator saves; when it lets go, the
// saves race.
void TestQuantityRaces::oneSaveTakesWhatIsLeft()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, clients);
    const RaceKind race = RaceKind(kind);
    RaceServer db(backend);
    const LockWatch watch(*db.server);
    const auto holder = db.server->connect();
    holder->begin();
    holder->exec("update htkzb set zt=zt where ht_bh=:h",
                 {{"h", race == RaceKind::SubleaseReturn ? RaceSublease : RaceLeaseOut}});
    // Each operator's connection lives on its own thread; they press "保存" together.
    std::vector<RaceOperator::Outcome> outcomes{std::size_t(clients)};
    std::vector<std::thread> threads;
    const ConnectionOptions options = db.server->options();
    std::atomic<int> ready = 0;
    for (RaceOperator::Outcome &outcome : outcomes)
        threads.emplace_back([&, race] {
            RaceOperator op(options, race);
            ++ready;
            while (ready < clients)
                QThread::msleep(1);
            outcome = op.save();
        });
    const bool allWait = watch.waiting(clients);
    holder->rollback();
    for (std::thread &t : threads)
        t.join();
    int saved = 0;
    for (const RaceOperator::Outcome &outcome : outcomes)
        saved += outcome.saved ? 1 : 0;

    const qint64 moved = db.movedBy(race);
    const qint64 over = std::max<qint64>(0, moved - RacePieces);
    qInfo("%d saved, %lld pieces moved of %d, %lld over", saved, moved, RacePieces, over);
    QCOMPARE(over, 0);
    QCOMPARE(saved, 1);
    QCOMPARE(moved, RacePieces);
    // The refused operators each saw the list of what was over, and no other word.
    static const char *const refusal[] = {"钢管|-60", "钢管|-10", "钢管|-10", "Φ48×3.0×6m|10|0"};
    int refused = 0;
    for (const RaceOperator::Outcome &outcome : outcomes) {
        if (outcome.listed.isEmpty())
            continue;
        ++refused;
        QCOMPARE(outcome.listed, QStringList{QString::fromUtf8(refusal[kind])});
        QCOMPARE(outcome.said, QStringList());
    }
    QCOMPARE(refused, clients - 1);
    QVERIFY(allWait);
}

QINTRA_TEST(TestQuantityRaces)
#include "tst_quantityraces.moc"
