#include "billoperators.h"
#include "documentheader.h"
#include "field.h"
#include "fieldvalue.h"
#include "labourcontract.h"
#include "labourfixture.h"
#include "lockwatch.h"
#include "serverfixture.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QMutex>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

namespace
{

// A company of its own for each test: the saves run on connections of their own.
struct LabourServer : ConnectedData {
    explicit LabourServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        AccountsCompany::fill(*this);
    }
    int count(const char *table, int contract)
    {
        return scalar(QStringLiteral("select count(*) from %1 where nbht_bh=:h")
                          .arg(QLatin1String(table)),
                      {{"h", contract}})
            .toInt();
    }
};

struct Connection {
    Tdata data;
    explicit Connection(const ConnectionOptions &options) { data.RADO().open(options); }
};

// One operator on a connection of its own.
struct Operator : Connection {
    VoiceRecorder voice;
    LabourContract contract;
    explicit Operator(const ConnectionOptions &options) : Connection(options), contract(data)
    {
        contract.setVoice(voice);
    }
};

// Marks the contract shown with `tag` and gives it `lines` lines of material 1, priced `price`
// per piece, in place of those it had.
void rewrite(LabourContract &c, const QString &tag, int lines, const char *price)
{
    c.editHeader();
    c.ADO_ZZ().fieldByName("bz")->setString(tag);
    while (!c.ADO_mx().isEmpty()) {
        c.ADO_mx().first();
        c.ADO_mx().deleteRecord();
    }
    for (int i = 0; i < lines; ++i) {
        c.ADO_mx().append();
        c.ADO_mx().fieldByName("cl_bh")->setInteger(1);
        c.ADO_mx().fieldByName("fy_lb")->setInteger(2 + i);
        c.ADO_mx().fieldByName("fybz")->setDecimal(decimal(price));
        c.ADO_mx().post();
    }
}

// A new loading contract with one fee line; answers its id.
int savedContract(ConnectedData &db)
{
    LabourContract c(*db.data);
    VoiceRecorder voice;
    c.setVoice(voice);
    c.editHeader();
    c.ADO_ZZ().fieldByName("cbf")->setString(QStringLiteral("六合装卸队"));
    rewrite(c, QStringLiteral("起"), 1, "1");
    return c.save() ? c.id() : 0;
}

// A saved contract whose row a third connection holds in an open transaction.
struct HeldContract {
    LabourServer db;
    const int id;
    const LockWatch watch;
    const std::unique_ptr<RemoteConnection> holder;

    explicit HeldContract(TestServer::Backend backend)
        : db(backend), id(savedContract(db)), watch(*db.server), holder(db.server->connect())
    {
        holder->begin();
        holder->exec(QStringLiteral("update nblwhtzl set bz=bz where nbht_bh=:h"), {{"h", id}});
    }
};

// The per-piece prices of a contract's lines, in line order.
QStringList prices(ConnectedData &db, int id)
{
    QStringList out;
    const ResultSet r =
        db.rado().query("select fybz from nblwfybz where nbht_bh=:h order by bh", {{"h", id}});
    for (const QVariantList &row : r.rows)
        out << fieldvalue::toDecimal(row[0]).toGeneralString();
    return out;
}

// A bill of the demonstration company naming a team: an issue bill with it as loading team, or
// a return bill with it as a line's repair team; where it is stored and how a refusal calls it.
struct TeamBill {
    BillKind::Id kind;
    bool inLines;
    const char *table;
    const char *column;
    const char *team;
};
const TeamBill loadingTeamBill{BillKind::Issue, false, "fldzz", "zxd", "装卸队"};
const TeamBill repairTeamBill{BillKind::Return, true, "sldmxz", "xld", "修理队"};

} // namespace

// Two operators meet on one labour contract while a third connection holds its row: the
// saves and the delete follow each other when it lets go, and no fee line is left over.
class TestLabourConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void twoSavesFollowEachOther_data() { addBackendRows(); }
    void twoSavesFollowEachOther()
    {
        QFETCH(TestServer::Backend, backend);
        HeldContract held(backend);
        LabourServer &db = held.db;
        const int id = held.id;
        QVERIFY(id > 0);
        const LockWatch &watch = held.watch;
        RemoteConnection &holder = *held.holder;
        std::atomic<int> saved = 0;
        QMutex lock;
        QStringList said;
        const auto resave = [&](const QString &tag, int lines, const char *price) {
            Operator op(db.server->options());
            op.contract.LoadContract(id);
            rewrite(op.contract, tag, lines, price);
            if (op.contract.save())
                ++saved;
            QMutexLocker locker(&lock);
            said << op.voice.texts();
        };
        std::thread a(resave, QStringLiteral("A"), 2, "2");
        const bool aWaits = watch.waiting(1);
        std::thread b(resave, QStringLiteral("B"), 1, "3");
        const bool bothWait = watch.waiting(2);
        holder.rollback();
        a.join();
        b.join();
        QVERIFY(aWaits && bothWait);
        QCOMPARE(said, QStringList());
        QCOMPARE(saved.load(), 2);
        // The later save's lines stand alone.
        const QString later =
            db.scalar("select bz from nblwhtzl where nbht_bh=:h", {{"h", id}}).toString();
        QCOMPARE(prices(db, id), later == u"A" ? (QStringList{"2", "2"}) : (QStringList{"3"}));
    }

    // Whichever goes first, the contract ends deleted with every fee line: a save after the
    // delete writes nothing and says so.
    void deleteDuringASave_data() { addBackendRows(); }
    void deleteDuringASave()
    {
        QFETCH(TestServer::Backend, backend);
        HeldContract held(backend);
        LabourServer &db = held.db;
        const int id = held.id;
        QVERIFY(id > 0);
        const LockWatch &watch = held.watch;
        RemoteConnection &holder = *held.holder;
        // Each operator's connection lives on the thread that uses it: a socket answers only
        // to the thread it was made on.
        std::atomic<bool> saved = false, removed = false;
        QStringList saverSaid, removerSaid;
        std::thread a([&] {
            Operator saver(db.server->options());
            saver.contract.LoadContract(id);
            rewrite(saver.contract, QStringLiteral("改"), 2, "4");
            saved = saver.contract.save();
            saverSaid = saver.voice.texts();
        });
        const bool saveWaits = watch.waiting(1);
        std::thread b([&] {
            Operator remover(db.server->options());
            remover.contract.LoadContract(id);
            removed = remover.contract.remove();
            removerSaid = remover.voice.texts();
        });
        const bool bothWait = watch.waiting(2);
        holder.rollback();
        a.join();
        b.join();
        QVERIFY(saveWaits && bothWait);
        QVERIFY(removed.load());
        QCOMPARE(removerSaid,
                 (QStringList{labourcontract::removeQuestion(), labourcontract::removed()}));
        QCOMPARE(saverSaid,
                 saved.load() ? QStringList() : QStringList{documentheader::deletedContract()});
        QCOMPARE(db.count("nblwhtzl", id), 0);
        QCOMPARE(db.count("nblwfybz", id), 0);
    }

    // A bill naming a team is saved while another operator deletes the team's contract, and a
    // third connection holds the contract's row. Whichever goes first (on PostgreSQL the one
    // that waited first), no bill names a team that is gone, and the other one hears why.
    void billAndTeamDeleteFollowEachOther_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("repairTeam");
        QTest::addColumn<bool>("billFirst");
        for (TestServer::Backend backend : TestServer::backends())
            for (bool repairTeam : {false, true})
                for (bool billFirst : {true, false})
                    QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(backend)),
                                  repairTeam ? "修理队" : "装卸队",
                                  billFirst ? "bill first" : "delete first")
                        << backend << repairTeam << billFirst;
    }
    void billAndTeamDeleteFollowEachOther()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, repairTeam);
        QFETCH(bool, billFirst);
        const TeamBill &b = repairTeam ? repairTeamBill : loadingTeamBill;
        ConnectedData db(backend, true);
        const int team =
            db.rado()
                .exec("insert into nblwhtzl(nblwhtbh,cbf,ht_lx) values('NB9801','测试队',:k)",
                      {{"k", repairTeam ? labourcontract::Repair : labourcontract::Loading}})
                .newId.toInt();
        const LockWatch watch(*db.server);
        const auto holder = db.server->connect();
        holder->begin();
        holder->exec(QStringLiteral("update nblwhtzl set bz=bz where nbht_bh=:h"), {{"h", team}});
        std::atomic<bool> saved = false, removed = false;
        QStringList billSaid, removerSaid;
        const auto saveBill = [&] {
            BillOperator op(db.server->options());
            const std::unique_ptr<BillFrame> bill = frameOf(op.data, b.kind);
            VoiceRecorder voice;
            bill->setVoice(voice);
            startBill(*bill, QStringLiteral("3"));
            nameTeam(*bill, b.inLines, team);
            saved = bill->save();
            billSaid = voice.texts();
        };
        const auto removeTeam = [&] {
            Operator remover(db.server->options());
            remover.contract.LoadContract(team);
            removed = remover.contract.remove();
            removerSaid = remover.voice.texts();
        };
        std::thread first(billFirst ? std::function<void()>(saveBill) : removeTeam);
        const bool firstWaits = watch.waiting(1);
        std::thread second(billFirst ? std::function<void()>(removeTeam) : saveBill);
        const bool bothWait = watch.waiting(2);
        releaseHold(*holder);
        first.join();
        second.join();
        QVERIFY(firstWaits && bothWait);
        qInfo("bill saved %d, team deleted %d", int(saved.load()), int(removed.load()));
        QVERIFY(saved.load() != removed.load());
        if (backend == TestServer::Backend::Postgres)
            QCOMPARE(saved.load(), billFirst);
        QCOMPARE(db.scalar("select count(*) from nblwhtzl where nbht_bh=:h", {{"h", team}}).toInt(),
                 saved.load() ? 1 : 0);
        const qint64 naming = fieldvalue::toInteger(
            db.scalar(QStringLiteral("select count(*) from %1 where %2=:h")
                          .arg(QLatin1String(b.table), QLatin1String(b.column)),
                      {{"h", team}}));
        QCOMPARE(naming, saved.load() ? 1 : 0);
        QCOMPARE(removerSaid.last(),
                 saved.load() ? labourcontract::contractInUse() : labourcontract::removed());
        if (!saved.load())
            QCOMPARE(billSaid.last(), documentheader::deletedTeam(QString::fromUtf8(b.team)));
    }
};

QINTRA_TEST(TestLabourConcurrency)
#include "tst_labourconcurrency.moc"
