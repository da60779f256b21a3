/*
 * Checks how LeaseContract saves: a full contract saved and reloaded must compare equal to what
 * was entered, saved again it must update the same row, empty header values must be written as
 * values, a failing step must leave the database as it was, the edit right must guard saved
 * contracts, and two operators saving at once must leave one whole version. A Snapshot takes the
 * written header columns as display text and the rows of the four price tables in a fixed order;
 * reloaded builds such a snapshot from a fresh load on the given connection, and differences lists
 * what two snapshots disagree on for the failure message. fillFullContract builds on
 * fillValidContract so that every table holds rows.
 */
#include "contractfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QMutex>
#include <QTest>
#include <latch>
#include <thread>

namespace
{

// The columns the register writes, as they come back in its header row.
const QStringList writtenColumns{
    "htbh",  "gcmc",    "gcdz",    "yb",     "lxr",     "lxdh", "lxsj",   "fax",
    "ywfzr", "fwmm",    "email",   "sfzhm",  "gczj",    "df",   "tzzf",   "ywtcf",
    "htlx",  "jsfs",    "znjqsrq", "zdtdfs", "tcfjsfs", "jszq", "khdabh", "db_bh",
    "dq_bh", "sl_clxt", "zlztts",  "qdsj",   "czsj",    "jssj", "qddd",   "scf",
    "xcf",   "clyf",    "yszddw",  "yjbfb",  "znjbfb"};
// Keys the database gives (the rows in memory have their own until reloaded), and the
// column the register never writes.
const QStringList keys{"bh", "ht_bh", "js_dw"};

// The defaulted == compares the header map and then the row lists table by table.
struct Snapshot {
    QVariantMap header;
    QList<QList<QVariantMap>> rows;
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

Snapshot snapshot(LeaseContract &c)
{
    Snapshot s;
    for (const QString &column : writtenColumns)
        s.header.insert(column, c.header().fieldByName(column)->displayText());
    // The order of the tables is fixed: rents, loss prices, dated rents and dated loss prices, so
    // rows.at(3) is the dated charges.
    for (DataSet *d :
         {static_cast<DataSet *>(&c.rents()), static_cast<DataSet *>(&c.lossPrices()),
          static_cast<DataSet *>(&c.datedRents()), static_cast<DataSet *>(&c.datedLossPrices())})
        s.rows << rowsOf(*d, keys);
    return s;
}

// The fields where two versions differ, for the failure message.
QString differences(const Snapshot &a, const Snapshot &b)
{
    QStringList out;
    // Only a's header keys are walked; both snapshots take theirs from writtenColumns, so their
    // keys are the same.
    for (auto it = a.header.cbegin(); it != a.header.cend(); ++it)
        if (b.header.value(it.key()) != it.value())
            out << it.key() + ": " + it.value().toString() + " / " +
                       b.header.value(it.key()).toString();
    // b.rows.value(i) gives an empty list when b has fewer tables, so that table is reported too.
    for (int i = 0; i < a.rows.size(); ++i)
        if (a.rows.at(i) != b.rows.value(i))
            out << QStringLiteral("rows of table %1").arg(i);
    return out.join(u"; ");
}

Snapshot reloaded(Tdata &data, int id)
{
    LeaseContract c(data);
    c.load(id);
    return snapshot(c);
}

// mdsl is ten times the material number, e.g. 30 for material 3; zjjg is set only when a rent text
// is given, and that text must parse, since the result is dereferenced.
void addRent(Query &rows, int material, const char *rent = nullptr)
{
    rows.append();
    setField(rows, "cl_bh", material);
    setField(rows, "mdsl", QVariant::fromValue(Decimal(material * 10)));
    if (rent)
        setField(rows, "zjjg", QVariant::fromValue(*Decimal::parse(QString::fromLatin1(rent))));
    rows.post();
}

// A dated row always gets yzlsl 500 and an empty mdsl.
void addDated(Query &rows, int material, const QDate &from, const QDate &to)
{
    rows.append();
    setField(rows, "cl_bh", material);
    setField(rows, "ksrq", from);
    setField(rows, "jsrq", to);
    setField(rows, "yzlsl", QVariant::fromValue(Decimal(500)));
    setField(rows, "mdsl", QVariant::fromValue(Decimal()));
    rows.post();
}

// A contract with something in every table: two rent rows, their charges with one price
// changed, dated rows of two periods and their charges, and every header field set.
void fillFullContract(LeaseContract &c)
{
    // The edits below work on the rent row left current and on the last loss row that
    // fillValidContract made.
    fillValidContract(c);
    c.rents().edit();
    setField(c.rents(), "mdsl", QVariant::fromValue(*Decimal::parse(u"41.5")));
    c.rents().post();
    addRent(c.rents(), 2, "0.0075");
    c.lossPrices().last();
    c.lossPrices().edit();
    setField(c.lossPrices(), "xljg", QVariant::fromValue(Money::fromUnits(72500)));
    c.lossPrices().post();
    addDated(c.datedRents(), 1, {2025, 3, 1}, {2025, 5, 31});
    addDated(c.datedRents(), 1, {2025, 6, 1}, {2025, 12, 31});
    addDated(c.datedRents(), 3, {2025, 3, 1}, {2025, 3, 1});
    DataSet &h = c.header();
    c.editHeader();
    // fwmm holds both a single and a double quote, which must come back unchanged after the
    // reload.
    const QVariantMap values{{"yb", "210008"},
                             {"lxr", "赵工"},
                             {"lxdh", "025-06330321"},
                             {"lxsj", "10000101090"},
                             {"fax", "025-06330322"},
                             {"ywfzr", "张伟"},
                             {"fwmm", "k'9\"x"},
                             {"email", "zhao@example.cn"},
                             {"sfzhm", "320102198001011234"},
                             {"qddd", "南京"},
                             {"zlztts", 7},
                             {"db_bh", 2},
                             {"zdtdfs", 3},
                             {"jsfs", 1},
                             {"dq_bh", 2}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setField(h, it.key(), it.value());
    setField(h, "gczj", QVariant::fromValue(*Decimal::parse(u"12345678.25")));
    setField(h, "ywtcf", QVariant::fromValue(*Decimal::parse(u"0.0375")));
    setField(h, "yszddw", QVariant::fromValue(*Decimal::parse(u"2.5")));
}

} // namespace

class TestContractSave : public QObject
{
    Q_OBJECT

private slots:
    void savedReloadedAndSavedAgain_data() { addBackendRows(); }
    void savedReloadedAndSavedAgain();
    void emptyValuesAreWrittenAsZero_data() { addBackendRows(); }
    void emptyValuesAreWrittenAsZero();
    void failingStepRollsBackEverything_data() { addBackendRows(); }
    void failingStepRollsBackEverything();
    void editRightGuardsSavedContracts_data() { addBackendRows(); }
    void editRightGuardsSavedContracts();
    void concurrentSavesKeepOneWholeVersion_data() { addBackendRows(); }
    void concurrentSavesKeepOneWholeVersion();
};

void TestContractSave::savedReloadedAndSavedAgain()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    LeaseContract c(*db.data);
    fillFullContract(c);
    const Snapshot entered = snapshot(c);
    QVERIFY(c.save());
    QCOMPARE(boxes.texts, QStringList{"保存成功！"});
    const int id = c.id();
    // The save must have given the contract a database id, checked here as above 2.
    QVERIFY(id > 2);
    const Snapshot back = reloaded(*db.data, id);
    QVERIFY2(back == entered, qPrintable(differences(back, entered)));

    // "修改" after the first save updates the same contract.
    c.setEditing(true);
    c.editHeader();
    setField(c.header(), "gcmc", QStringLiteral("汇成路综合楼（二期）"));
    c.datedRents().first();
    QVERIFY(c.removeDatedRent(LeaseContract::Removal::CtrlD) == false); // answered Ok, not Yes
    boxes.answer = Messages::Answer::Yes;
    QVERIFY(c.removeDatedRent(LeaseContract::Removal::CtrlD));
    const Snapshot changed = snapshot(c);
    QVERIFY(c.save());
    QCOMPARE(c.id(), id);
    QCOMPARE(
        db.scalar("select count(*) from htkzb where htbh=:n", {{"n", entered.header.value("htbh")}})
            .toInt(),
        1);
    // The reload after the second save equals the snapshot taken just before it.
    QCOMPARE(reloaded(*db.data, id), changed);
    // Removing the first dated 钢管 row took every dated charge of 钢管 (1 and 2) with it,
    // and left the one of 钢模板.
    QStringList left;
    for (const QVariantMap &row : changed.rows.at(3))
        left << row.value("xl_bh").toString();
    QCOMPARE(left, QStringList{"4"});
    // There is still one terms row, so the second save updated the contract rather than inserting
    // another.
    QCOMPARE(db.scalar("select count(*) from htzl where ht_bh=:id", {{"id", id}}).toInt(), 1);
}

void TestContractSave::emptyValuesAreWrittenAsZero()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    // With these header fields cleared, every selected column must still come back valid, i.e. not
    // null.
    for (const char *column : {"gczj", "df", "qdsj", "qddd", "yb", "dq_bh", "scf"})
        setField(c.header(), column, QVariant());
    QVERIFY(c.save());
    const ResultSet r = db.rado().query("select k.gczj,k.df,h.qdsj,h.qddd,k.yb,k.dq_bh,h.scf,k.zjs "
                                        "from htkzb k,htzl h where k.ht_bh=h.ht_bh and "
                                        "k.ht_bh=:id",
                                        {{"id", c.id()}});
    QCOMPARE(r.rows.size(), 1);
    for (const QVariant &v : r.rows.first())
        QVERIFY(v.isValid());
    // An empty date is stored as 1899-12-30, and an empty text as an empty string.
    QCOMPARE(r.value(0, "qdsj").toDate(), QDate(1899, 12, 30));
    QCOMPARE(r.value(0, "qddd").toString(), QString());
    QCOMPARE(r.value(0, "zjs").toInt(), 0);
}

void TestContractSave::failingStepRollsBackEverything()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    LeaseContract saved(*db.data);
    fillFullContract(saved);
    QVERIFY(saved.save());
    const Snapshot before = reloaded(*db.data, saved.id());

    LeaseContract fresh(*db.data);
    fillFullContract(fresh);
    // The last step writes the dated charges: without their table it fails after
    // everything else was written.
    const auto hideDatedCharges = [&](bool hide) {
        db.rado().exec(hide ? "alter table fdzxpcbz rename to fdzxpcbz_away"
                            : "alter table fdzxpcbz_away rename to fdzxpcbz");
    };
    // From here the save's last step fails for both the update and the insert below.
    hideDatedCharges(true);
    boxes.texts.clear();
    // The update of the saved contract changes yzlsl of its first rent row and must fail with one
    // message and keep its id.
    saved.setEditing(true);
    saved.rents().first();
    saved.rents().edit();
    setField(saved.rents(), "yzlsl", QVariant::fromValue(Decimal(3)));
    saved.rents().post();
    const int id = saved.id();
    QVERIFY(!saved.save());
    QCOMPARE(boxes.texts.size(), 1); // the database's message, once
    QCOMPARE(saved.id(), id);

    const QString htbh = fresh.header().fieldByName("htbh")->asString();
    const int contracts = db.scalar("select count(*) from htkzb").toInt();
    // The failed insert must leave the contract count unchanged, no contract with its number, and
    // no terms or rent rows without a header.
    QVERIFY(!fresh.save());
    QCOMPARE(fresh.id(), 0); // still new: the next save inserts it again
    QCOMPARE(db.scalar("select count(*) from htkzb").toInt(), contracts);
    QCOMPARE(db.scalar("select count(*) from htkzb where htbh=:n", {{"n", htbh}}).toInt(), 0);
    QCOMPARE(
        db.scalar("select count(*) from htzl where ht_bh not in (select ht_bh from htkzb)").toInt(),
        0);
    QCOMPARE(
        db.scalar("select count(*) from zfbz where ht_bh not in (select ht_bh from htkzb)").toInt(),
        0);
    hideDatedCharges(false);
    // With the table back, the stored contract equals its state before the failed update.
    QCOMPARE(reloaded(*db.data, id), before);
    QVERIFY(fresh.save());
    // The retried insert succeeds with a new id above the first contract's.
    QVERIFY(fresh.id() > id);
}

void TestContractSave::editRightGuardsSavedContracts()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    // An operator, not an administrator, with ContractEditRight 0.
    db.data->loginState().setOperator(3, "李明", -1, QString(), QString(), QString());
    db.data->companySettings().ContractEditRight = 0;
    LeaseContract c(*db.data);
    fillValidContract(c);
    QVERIFY(c.save()); // a new contract may always be entered
    // After the first save this is an edit of a saved contract, so both save and remove are
    // refused, with their messages in that order.
    c.editHeader();
    setField(c.header(), "gcmc", QStringLiteral("改名"));
    boxes.texts.clear();
    QVERIFY(!c.save());
    QVERIFY(!c.remove());
    QCOMPARE(boxes.texts,
             QStringList({"对不起，你没有权限修改合同！", "对不起，你没有权限删除合同！"}));
    // With the right set to 1, the same edit saves and the new name is stored.
    db.data->companySettings().ContractEditRight = 1;
    QVERIFY(c.save());
    QCOMPARE(db.scalar("select gcmc from htkzb where ht_bh=:id", {{"id", c.id()}}).toString(),
             QStringLiteral("改名"));
}

void TestContractSave::concurrentSavesKeepOneWholeVersion()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    LeaseContract first(*db.data);
    fillFullContract(first);
    QVERIFY(first.save());
    const int id = first.id();

    // Two operators, each on a connection of their own, save their version of the contract
    // at the same moment, again and again.
    QMutex lock;
    // Both threads may show messages; the interceptor answers Yes, and the mutex keeps its calls
    // one at a time.
    Messages::setInterceptor([&](const Messages::Shown &) {
        QMutexLocker locker(&lock);
        return Messages::Answer::Yes;
    });
    // Each version uses its own Tdata and connection: version 1 keeps materials 1 and 3, version 2
    // material 2, and the dated row runs from 2026-01-v to 2026-02-v, so the two versions differ
    // in every table.
    const auto operatorVersion = [&](int version, std::latch &start, Snapshot &result, bool &ok) {
        Tdata data;
        data.RADO().open(db.server->options());
        data.companySettings().load(data.RADO());
        LeaseContract c(data);
        c.load(id);
        c.setEditing(true);
        c.editHeader();
        setField(c.header(), "gcmc", QStringLiteral("第%1版").arg(version));
        // Every rent and dated row is removed first; the Yes answers let each removal go through.
        while (!c.rents().isEmpty())
            c.removeRent(LeaseContract::Removal::Navigator);
        while (!c.datedRents().isEmpty())
            c.removeDatedRent(LeaseContract::Removal::Navigator);
        for (int material = version; material <= 3; material += 2)
            addRent(c.rents(), material);
        addDated(c.datedRents(), 2, {2026, 1, version}, {2026, 2, version});
        result = snapshot(c);
        // The snapshot is taken before the latch, and both threads wait there so the two saves
        // start together.
        start.arrive_and_wait();
        ok = c.save();
    };
    for (int round = 0; round < 4; ++round) {
        std::latch start(2);
        Snapshot versions[2];
        bool saved[2] = {false, false};
        std::thread one(operatorVersion, 1, std::ref(start), std::ref(versions[0]),
                        std::ref(saved[0]));
        std::thread two(operatorVersion, 2, std::ref(start), std::ref(versions[1]),
                        std::ref(saved[1]));
        one.join();
        two.join();
        // Both saves must succeed, and the reloaded contract must equal one version as a whole,
        // never a mix of the two.
        QVERIFY(saved[0] && saved[1]);
        const Snapshot now = reloaded(*db.data, id);
        QVERIFY2(now == versions[0] || now == versions[1],
                 qPrintable(differences(now, versions[0]) + " | " + differences(now, versions[1])));
    }
    // The interceptor is cleared so that later tests see messages as usual.
    Messages::setInterceptor({});
}

QINTRA_TEST(TestContractSave)
#include "tst_contractsave.moc"
