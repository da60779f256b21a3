/*
 * Exercises the equipment contract editor on every test backend, with the clock fixed on
 * contractDay so dates worked out from today come out the same each run. Each test fills a new
 * contract with fillNewEquipmentContract, then saves, edits, breaks, or removes it. It checks the
 * stored rows by counting them with SQL, and checks what the contract said through a
 * VoiceRecorder. savedContract gives a test contracts that are already stored, so several can live
 * in one database and later checks can show that one contract's rows leave another's alone.
 */
#include "clock.h"
#include "equipmentcontract.h"
#include "equipmentfixture.h"
#include "tdata.h"
#include "testregistry.h"

#include <QTest>
#include <functional>

namespace
{

// init fixes the clock on this day, and deleteTakesEverythingOfTheContract dates its extra bill
// and receipt with it too.
const QDate contractDay(2024, 11, 30);

// Writes one field of a data set's current record by name; the change table in
// refusedSavesWriteNothing and the rent edits use it.
void set(DataSet &d, const char *field, const QVariant &value)
{
    d.fieldByName(QLatin1String(field))->setValue(value);
}

// A contract of the crane's device `device`, saved.
std::unique_ptr<EquipmentContract> savedContract(EquipmentData &d, VoiceRecorder &voice,
                                                 int device = 1)
{
    // The contract is built on the heap so a caller can keep several at once after this function
    // returns.
    auto c = std::make_unique<EquipmentContract>(*d.data);
    c->setVoice(voice);
    fillNewEquipmentContract(*c, device);
    // A failed save stops the whole run with qFatal and prints what the voice recorded, because
    // every caller depends on a stored contract with an id.
    if (!c->save())
        qFatal("the contract was not saved: %s", qPrintable(voice.texts().join(' ')));
    return c;
}

} // namespace

class TestEquipmentContract : public QObject
{
    Q_OBJECT

private slots:
    // A fixed clock makes the derived end date predictable: 2024-11-30 plus three months has no
    // February 30, so it becomes 2025-02-28. cleanup clears the clock so later tests read real
    // time.
    void init() { Clock::setFixed(QDateTime(contractDay, QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void saveAfterAPickWritesFourTables_data() { addBackendRows(); }
    void saveAfterAPickWritesFourTables()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        VoiceRecorder voice;
        EquipmentContract c(*d.data);
        c.setVoice(voice);
        fillNewEquipmentContract(c);
        // Three calendar months on, the day clipped to February's end.
        QCOMPARE(c.header().fieldByName("jssj")->asDate(), QDate(2025, 2, 28));
        QCOMPARE(c.header().fieldByName("jszq")->asInteger(), 1);
        QCOMPARE(c.rents().fieldByName("F_clmc")->asString(), QStringLiteral("塔式起重机"));
        QCOMPARE(c.deviceTerms().fieldByName("device_no")->asString(),
                 QStringLiteral("HT-QTZ63-01"));
        QVERIFY(c.save());
        // A good save says only the success text, so any warning raised while filling would show
        // here as an extra entry.
        QCOMPARE(voice.texts(), QStringList{"保存成功！"});
        const int id = c.id();
        QVERIFY(id > 0);
        // Each count checks one table and needs exactly one matching row, so a doubled insert
        // fails. The zfbz row must take zjjg and jz from clmc and js_dw from cl_sb for cl_bh 4,
        // and the dev_ice row must take tczf from cl_sb's jcf.
        QCOMPARE(d.count("select count(*) from htkzb where ht_bh=:h and sbht=2 and dq_bh=0 and "
                         "jszq=1 and khdabh=1",
                         {{"h", id}}),
                 1);
        QCOMPARE(d.count("select count(*) from htzl where ht_bh=:h and scf=0 and xcf=0 and "
                         "clyf=0 and czfhts=1 and chuzfhts=1 and dbfhts=1",
                         {{"h", id}}),
                 1);
        QCOMPARE(d.count("select count(*) from zfbz z, clmc m, cl_sb s where z.ht_bh=:h and "
                         "z.cl_bh=4 and m.cl_bh=4 and s.cl_bh=4 and z.zjjg=m.rzj and "
                         "z.jz=m.cljz and z.js_dw=s.js_dw and z.yzlsl=1",
                         {{"h", id}}),
                 1);
        QCOMPARE(d.count("select count(*) from dev_ice v, cl_sb s where v.ht_bh=:h and "
                         "v.device_bh=1 and v.device_clgg_bh=4 and s.cl_bh=4 and v.tczf=s.jcf "
                         "and v.fkfs=2 and v.rs=2",
                         {{"h", id}}),
                 1);
    }

    // A saved contract changed: its rent row is replaced, its device terms change in place,
    // another contract's terms stay; a new pick keeps the agreed rent.
    void changeKeepsOtherContracts_data() { addBackendRows(); }
    void changeKeepsOtherContracts()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        VoiceRecorder voice;
        // A second device with model 4 gets its own stored contract, whose dev_ice rows must stay
        // as they are.
        const int second = d.addDevice(4, "HT-QTZ63-02");
        const auto other = savedContract(d, voice, second);
        // Reads the other contract's dev_ice rows from the database on each call, so the before
        // and after lists come from real queries.
        const auto otherTerms = [&] {
            return d.rado()
                .query("select id,device_bh,tczf,yj,gz from dev_ice where ht_bh=:h",
                       {{"h", other->id()}})
                .rows;
        };
        const auto before = otherTerms();
        const auto saved = savedContract(d, voice);
        EquipmentContract &c = *saved;
        // Keys saved before editing. Afterwards the old zfbz key must be gone, because the rent
        // row is replaced, while the dev_ice id must remain with the new device, because the terms
        // change in place.
        const qint64 oldRent =
            d.scalar("select bh from zfbz where ht_bh=:h", {{"h", c.id()}}).toLongLong();
        const qint64 termsId =
            d.scalar("select id from dev_ice where ht_bh=:h", {{"h", c.id()}}).toLongLong();
        // The rent fields are set only on the reloaded contract, in editing mode and after
        // editRent.
        c.load(c.id());
        c.setEditing(true);
        c.editRent();
        set(c.rents(), "zjjg", "612.5");
        set(c.rents(), "jz", "350000");
        c.pickDevice(4, second); // a saved contract: the agreed rent stays
        QCOMPARE(c.rents().fieldByName("zjjg")->asDecimal().rounded(2).toString(),
                 QStringLiteral("612.50"));
        QVERIFY(c.save());
        QCOMPARE(d.count("select count(*) from zfbz where ht_bh=:h", {{"h", c.id()}}), 1);
        QCOMPARE(d.count("select count(*) from zfbz where bh=:b", {{"b", oldRent}}), 0);
        QCOMPARE(d.count("select count(*) from zfbz where ht_bh=:h and zjjg=612.5 and jz=350000",
                         {{"h", c.id()}}),
                 1);
        QCOMPARE(d.count("select count(*) from dev_ice where ht_bh=:h and id=:i and device_bh=:d",
                         {{"h", c.id()}, {"i", termsId}, {"d", second}}),
                 1);
        // Comparing whole rows catches a change to any of id, device_bh, tczf, yj or gz.
        QCOMPARE(otherTerms(), before);
    }

    // Crosses every backend with every refusal case. Each row names the change to make and the
    // single message the save must give.
    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        const QList<std::pair<const char *, const char *>> cases{
            {"cycle 0", "结算周期不能小于等于0！"},
            {"lessee cancelled", "对不起，请你选择承租单位！"},
            {"no device", "你没有选择设备，本合同无法保存，请正确填写后再保存！"},
            {"no device terms", "你没有输入设备信息，本合同无法保存，请正确填写后再保存！"},
            {"duplicate number", "合同编号重复，不能保存，请正确填写后再保存！"},
            {"no project", "对不起，你没有输入工程名称！"},
            {"negative rent", "对不起，租费不能小于0！"},
            {"negative entry fee", "对不起，进退场费不能小于0！"},
            {"negative deposit", "对不起，设备押金不能小于0！"},
            {"negative wages", "对不起，人员工资不能小于0！"}};
        for (TestServer::Backend b : TestServer::backends())
            for (const auto &[change, message] : cases)
                QTest::newRow(qPrintable(TestServer::backendName(b) + ": " + change))
                    << b << QString::fromLatin1(change) << QString::fromUtf8(message);
    }
    void refusedSavesWriteNothing()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, change);
        QFETCH(QString, message);
        EquipmentData d(backend);
        VoiceRecorder voice;
        EquipmentContract c(*d.data);
        c.setVoice(voice);
        // Maps each case name to the edit that breaks an otherwise valid contract. changes.at
        // throws for a name the map lacks, so this map and the case list in the data function must
        // hold the same names.
        const std::map<QString, std::function<void()>> changes{
            {"cycle 0", [&] { set(c.header(), "jszq", 0); }},
            {"lessee cancelled", [&] { c.setLessee(0); }},
            {"no device", [&] { set(c.deviceTerms(), "device_bh", 0); }},
            {"no device terms", [&] { c.deviceTerms().cancel(); }},
            {"duplicate number", [&] { set(c.header(), "htbh", "HT240301001"); }},
            {"no project", [&] { set(c.header(), "gcmc", " "); }},
            {"negative rent", [&] { set(c.rents(), "zjjg", "-300"); }},
            {"negative entry fee", [&] { set(c.deviceTerms(), "tczf", "-1"); }},
            {"negative deposit", [&] { set(c.deviceTerms(), "yj", "-20000"); }},
            {"negative wages", [&] { set(c.deviceTerms(), "gz", "-0.01"); }}};
        // Filling comes first and one thing is broken after it, so each refusal is caused by its
        // own change alone.
        fillNewEquipmentContract(c);
        changes.at(change)();
        // The counts are taken after filling and before the save, to show that a refused save adds
        // no htkzb or dev_ice row.
        const qint64 contracts = d.count("select count(*) from htkzb");
        const qint64 terms = d.count("select count(*) from dev_ice");
        QVERIFY(!c.save());
        QCOMPARE(voice.texts(), QStringList{message});
        QVERIFY(!c.isSaved());
        QCOMPARE(d.count("select count(*) from htkzb"), contracts);
        QCOMPARE(d.count("select count(*) from dev_ice"), terms);
        // When jszq is set to 0, the refused save also leaves jszq reading 1 afterwards.
        if (change == "cycle 0")
            QCOMPARE(c.header().fieldByName("jszq")->asInteger(), 1);
    }

    void savedContractNeedsTheRight_data() { addBackendRows(); }
    void savedContractNeedsTheRight()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        VoiceRecorder voice;
        const auto saved = savedContract(d, voice);
        EquipmentContract &c = *saved;
        // Clears the success message from the setup save, so only the two refusals are compared.
        voice.said.clear();
        // User 7 with ContractEditRight 0 must be refused both the change and the remove of a
        // saved contract.
        d.data->loginState().CurUserId = 7;
        d.data->companySettings().ContractEditRight = 0;
        c.load(c.id());
        c.editRent();
        set(c.rents(), "zjjg", "1");
        QVERIFY(!c.save());
        QVERIFY(!c.remove());
        QCOMPARE(voice.texts(),
                 (QStringList{"对不起，你没有权限修改合同！", "对不起，你没有权限删除合同！"}));
        // The rent of 1 must not reach the database.
        QCOMPARE(d.count("select count(*) from zfbz where ht_bh=:h and zjjg=1", {{"h", c.id()}}),
                 0);
        // Puts user 0 back on the data object for the rest of the test.
        d.data->loginState().CurUserId = 0;
    }

    // The delete takes the contract's bills, receipts, terms and device terms, and nothing of
    // another contract.
    void deleteTakesEverythingOfTheContract_data() { addBackendRows(); }
    void deleteTakesEverythingOfTheContract()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        VoiceRecorder voice;
        // Two stored contracts; the first must keep its rows after the second is removed.
        const auto other = savedContract(d, voice);
        const auto saved = savedContract(d, voice);
        EquipmentContract &c = *saved;
        const int id = c.id();
        // Adds a fldzz bill with one fldmxz line and a jf receipt tied to the contract, so the
        // delete must also clear rows that the contract's own save never wrote.
        d.rado().exec("insert into fldzz(fldzbh,rq,ck_bh,ht_bh,kpr) values('FL-T',:r,1,:h,'张伟')",
                      {{"r", contractDay}, {"h", id}});
        const qint64 bill = d.scalar("select dj_bh from fldzz where fldzbh='FL-T'").toLongLong();
        d.rado().exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(:b,10,1)", {{"b", bill}});
        d.rado().exec("insert into jf(bzh,ht_bh,jfrq,fy,szfs) values('JF-T',:h,:r,100,1)",
                      {{"h", id}, {"r", contractDay}});
        const qint64 before = d.count("select count(*) from htkzb");
        voice.said.clear();
        QVERIFY(c.remove());
        // The question about deleting the contract's bills comes before the success message.
        QCOMPARE(voice.texts(), (QStringList{"你真的要删除当前这份合同吗？如果删除当前合同，本合"
                                             "同的所有单据将一起删除",
                                             "删除合同成功！"}));
        for (const char *table : {"htkzb", "htzl", "zfbz", "dev_ice", "fldzz", "jf"})
            QCOMPARE(d.count(QStringLiteral("select count(*) from %1 where ht_bh=:h")
                                 .arg(QLatin1String(table)),
                             {{"h", id}}),
                     0);
        // fldmxz rows have no ht_bh, so they are checked through the bill's dj_bh.
        QCOMPARE(d.count("select count(*) from fldmxz where dj_bh=:b", {{"b", bill}}), 0);
        // Exactly one header row goes away.
        QCOMPARE(d.count("select count(*) from htkzb"), before - 1);
        // fldzz and jf are left out here because only the removed contract was given rows in them.
        for (const char *table : {"htkzb", "htzl", "zfbz", "dev_ice"})
            QCOMPARE(d.count(QStringLiteral("select count(*) from %1 where ht_bh=:h")
                                 .arg(QLatin1String(table)),
                             {{"h", other->id()}}),
                     1);
    }
};

// Registers the class with the test registry; the moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QINTRA_TEST(TestEquipmentContract)
#include "tst_equipmentcontract.moc"
