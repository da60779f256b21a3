/*
 * Tests the reward bill (table fkd) and the salary bill (table jfk) on every backend. Each test
 * fixes the clock, fills a bill through its header fields, saves or removes it, and reads the
 * stored rows back with raw SQL as "|"-joined text. The helpers save one bill of either kind and
 * flatten query results. The deletedPicks table drives one parameterized test over both bill
 * kinds: its function pointers build the right bill and return the list its pick comes from. Each
 * class takes its company from the fixture through company(), which names that class's own bill
 * table.
 */
#include "clock.h"
#include "documentheader.h"
#include "field.h"
#include "internalaccounts.h"
#include "labourfixture.h"
#include "rewardbill.h"
#include "salarybill.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <iterator>
#include <memory>

namespace
{

// init fixes the clock at 9:00 on this day, so a new bill's date defaults to it and saved rq and
// fsrq come back as it.
const QDate salaryDay(2026, 4, 20);
// The period handed to every summary and list. The summary tests place bills on its first and last
// day, which are counted, and just outside it on either side, which are not.
const internalaccounts::Period april{QDate(2026, 4, 1), QDate(2026, 4, 30)};

// The names of a list's `column` (`mc` by default), in list order.
QStringList names(Query &list, const char *column = "mc")
{
    QStringList out;
    for (int i = 0; i < list.recordCount(); ++i) {
        // Each record is visited under a RecordScope on list before its column is read.
        DataSet::RecordScope scope(list, i);
        out << list.fieldByName(QLatin1String(column))->asString();
    }
    return out;
}

// A reward or penalty of `amount` for object `object` of role `role`, dated `day`; its key.
int saveReward(ConnectedData &db, int role, int object, const char *amount, const QDate &day)
{
    // fklx is set before fk_id on purpose: changing the role clears the object (see
    // roleChangeClearsTheObjectALoadKeepsIt). A refused save returns 0, so callers can test the
    // key with > 0.
    RewardBill bill(*db.data);
    // The recorder takes every message the bill speaks or asks, so no box is shown during the
    // test.
    VoiceRecorder voice;
    bill.setVoice(voice);
    bill.editHeader();
    bill.header().fieldByName("fklx")->setInteger(role);
    bill.header().fieldByName("fk_id")->setInteger(object);
    bill.header().fieldByName("fkje")->setDecimal(decimal(amount));
    bill.header().fieldByName("rq")->setDate(day);
    return bill.save() ? bill.documentId() : 0;
}

// A salary bill of kind `kind` for person `person` (0 for none); its key.
int saveSalary(ConnectedData &db, int person, int kind, const char *amount, const QDate &day)
{
    SalaryBill bill(*db.data);
    VoiceRecorder voice;
    bill.setVoice(voice);
    bill.editHeader();
    // With person 0, rs_bh is never touched; billWithoutPersonIsSavedWithNone expects it stored as
    // null.
    if (person != 0)
        bill.header().fieldByName("rs_bh")->setInteger(person);
    bill.header().fieldByName("lx")->setInteger(kind);
    bill.header().fieldByName("jh")->setDecimal(decimal(amount));
    bill.header().fieldByName("rq")->setDate(day);
    return bill.save() ? bill.documentId() : 0;
}

// The rows of a statement as texts of the named columns joined by "|".
QStringList rowsOf(ConnectedData &db, const BoundStatement &s, const QStringList &columns)
{
    // The query runs on the connection itself, not through a bill, so it sees exactly what was
    // stored.
    const ResultSet r = db.rado().query(s.sql, s.params);
    QStringList out;
    for (int i = 0; i < r.rows.size(); ++i) {
        QStringList cells;
        for (const QString &c : columns)
            cells << fieldvalue::toText(r.value(i, c));
        // A row with fklx 4, fk_id 2 and an empty name becomes "4|2|", with one cell per requested
        // column in the given order.
        out << cells.join(u'|');
    }
    return out;
}

// A pick another operator deletes before the bill is saved: how the bill is made and picks it.
struct DeletedPick {
    const char *name;
    const char *seed;   // the picked row, made first (keyed past the fixture's own rows)
    const char *find;   // its key
    const char *remove; // another operator's delete, its key as `k`
    const char *table;  // the bills
    const char *column; // naming the pick
    const char *amount;
    int role;          // chosen before the pick; 0 for none
    const char *named; // as its list shows it in `listed`
    const char *listed;
    // The exact text the bill must speak when its save is refused.
    QString (*refusal)();
    // Builds the bill kind that owns the pick; the caller owns the result.
    std::unique_ptr<AccountFrame> (*make)(DataModule &);
    // The bill's query whose `listed` column must show `named` before the delete and must not
    // after the failed save.
    Query &(*list)(AccountFrame &);
};

// There are four reward cases, one per role code 3, 1, 2 and 4, and one salary case with role 0.
// The rsda and yscl seeds take max+1 as their key so they follow the fixture's rows. The driver is
// found by max(cl_bh) because its insert took the highest key.
const DeletedPick deletedPicks[]{
    {"work team", "insert into nblwhtzl(nblwhtbh,cbf,ht_lx) values('NB-DELETED','临时队',2)",
     "select nbht_bh from nblwhtzl where nblwhtbh='NB-DELETED'",
     "delete from nblwhtzl where nbht_bh=:k", "fkd", "fk_id", "fkje", 3, "临时队", "mc",
     [] { return documentheader::deletedTeam(QStringLiteral("装卸修理队“临时队”")); },
     [](DataModule &data) -> std::unique_ptr<AccountFrame> {
         return std::make_unique<RewardBill>(data);
     },
     [](AccountFrame &bill) -> Query & { return static_cast<RewardBill &>(bill).objects(); }},
    {"employee",
     "insert into rsda(rs_bh,rydm,xm) select max(rs_bh)+1,'R-EMPLOYEE','李娜' from rsda",
     "select rs_bh from rsda where rydm='R-EMPLOYEE'", "delete from rsda where rs_bh=:k", "fkd",
     "fk_id", "fkje", 1, "李娜", "mc",
     [] { return documentheader::deletedPick(QStringLiteral("普通职员"), QStringLiteral("李娜")); },
     [](DataModule &data) -> std::unique_ptr<AccountFrame> {
         return std::make_unique<RewardBill>(data);
     },
     [](AccountFrame &bill) -> Query & { return static_cast<RewardBill &>(bill).objects(); }},
    {"driver", "insert into yscl(cl_bh,cz,cph) select max(cl_bh)+1,'钱进','苏A8K517' from yscl",
     "select max(cl_bh) from yscl", "delete from yscl where cl_bh=:k", "fkd", "fk_id", "fkje", 2,
     "苏A8K517", "mc",
     [] {
         return documentheader::deletedPick(QStringLiteral("驾驶员"), QStringLiteral("苏A8K517"));
     },
     [](DataModule &data) -> std::unique_ptr<AccountFrame> {
         return std::make_unique<RewardBill>(data);
     },
     [](AccountFrame &bill) -> Query & { return static_cast<RewardBill &>(bill).objects(); }},
    {"salesperson",
     "insert into rsda(rs_bh,rydm,xm) select max(rs_bh)+1,'R-SALES','周强' from rsda",
     "select rs_bh from rsda where rydm='R-SALES'", "delete from rsda where rs_bh=:k", "fkd",
     "fk_id", "fkje", 4, "周强", "mc",
     [] { return documentheader::deletedPick(QStringLiteral("业务员"), QStringLiteral("周强")); },
     [](DataModule &data) -> std::unique_ptr<AccountFrame> {
         return std::make_unique<RewardBill>(data);
     },
     [](AccountFrame &bill) -> Query & { return static_cast<RewardBill &>(bill).objects(); }},
    {"person", "insert into rsda(rs_bh,rydm,xm) select max(rs_bh)+1,'R-DELETED','临时工' from rsda",
     "select rs_bh from rsda where rydm='R-DELETED'", "delete from rsda where rs_bh=:k", "jfk",
     "rs_bh", "jh", 0, "临时工", "xm",
     [] { return documentheader::deletedPick(QStringLiteral("职员"), QStringLiteral("临时工")); },
     [](DataModule &data) -> std::unique_ptr<AccountFrame> {
         return std::make_unique<SalaryBill>(data);
     },
     [](AccountFrame &bill) -> Query & { return static_cast<SalaryBill &>(bill).staff(); }},
};

} // namespace

class TestRewardBill : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    ConnectedData &company(TestServer::Backend backend)
    {
        // The fixture is asked for a company "without" fkd; the counts in
        // secondSaveUpdatesTheSameRow and deleteAsksNothingAndSaysNothing expect no fkd row
        // besides the test's own.
        return m_companies.without(backend, "fkd");
    }

private slots:
    void init() { Clock::setFixed(QDateTime(salaryDay, QTime(9, 0))); }
    // A null QDateTime is passed to undo the fixed time set by init.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // The kinds must come in the order 1, 2, 3, 4, each with its text and label. roleKind gives
    // nothing for 0 and 5, the values just outside that range.
    void roleKindsInTheirBoxOrder()
    {
        QStringList kinds;
        for (const internalaccounts::RoleKind &k : internalaccounts::roleKinds())
            kinds << QStringLiteral("%1 %2 %3").arg(k.code).arg(k.text, k.label);
        QCOMPARE(kinds, (QStringList{"1 普通职员 姓名", "2 驾驶员 车牌号",
                                     "3 装卸修理队 装卸修理队", "4 业务员 姓名"}));
        QVERIFY(!internalaccounts::roleKind(0));
        QVERIFY(!internalaccounts::roleKind(5));
    }

    void salespersonIsRoleFourOverTheStaff_data() { addBackendRows(); }
    // editHeader alone gives a new reward a non-empty number. Role 4 lists the staff, where one
    // name appears twice. The save writes the name of object 2 into fk_mc, the fixed day into both
    // rq and fsrq, and the logged-in user into kpr.
    void salespersonIsRoleFourOverTheStaff()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        RewardBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.editHeader();
        QVERIFY(!bill.header().fieldByName("fkdbh")->asString().isEmpty());
        bill.header().fieldByName("fklx")->setInteger(4);
        QCOMPARE(names(bill.objects()), (QStringList{"刘芳", "张伟", "张伟"}));
        bill.header().fieldByName("fk_id")->setInteger(2);
        bill.header().fieldByName("fkje")->setDecimal(decimal("-50"));
        QVERIFY(bill.save());
        QCOMPARE(voice.texts(), QStringList{"保存成功！"});
        QCOMPARE(
            rowsOf(db,
                   {"select fklx,fk_id,fk_mc,rq,fsrq,kpr from fkd where dj_bh=:k",
                    {{"k", bill.documentId()}}},
                   {"fklx", "fk_id", "fk_mc", "rq", "fsrq", "kpr"}),
            QStringList{"4|2|刘芳|2026-04-20|2026-04-20|" + db.data->loginState().CurUserName});
    }

    void roleChangeClearsTheObjectALoadKeepsIt_data() { addBackendRows(); }
    // Loading a saved role-2 bill keeps fk_id 1 and resolves both its name and its role text.
    void roleChangeClearsTheObjectALoadKeepsIt()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        const int key = saveReward(db, 2, 1, "100", salaryDay);
        RewardBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.LoadBill(key);
        QCOMPARE(bill.header().fieldByName("fk_id")->asInteger(), 1);
        QCOMPARE(bill.objectName(), QStringLiteral("苏A3D286"));
        QCOMPARE(bill.roleText(), QStringLiteral("驾驶员"));

        bill.editHeader();
        bill.header().fieldByName("fklx")->setInteger(1);
        // Switching the role while editing resets the object to 0.
        QCOMPARE(bill.header().fieldByName("fk_id")->asInteger(), 0);
        QCOMPARE(names(bill.objects()), (QStringList{"刘芳", "张伟", "张伟"}));
        // A value outside the four kinds changes nothing.
        bill.header().fieldByName("fk_id")->setInteger(3);
        // A role of 7 is not one of the four kinds, so fk_id keeps the 3 just set.
        bill.header().fieldByName("fklx")->setInteger(7);
        QCOMPARE(bill.header().fieldByName("fk_id")->asInteger(), 3);
        // Going back to role 1 after the ignored 7 still clears fk_id 3, so the saved row reads
        // "1|0|" with an empty name.
        bill.header().fieldByName("fklx")->setInteger(1);
        QVERIFY(bill.save());
        QCOMPARE(rowsOf(db, {"select fklx,fk_id,fk_mc from fkd where dj_bh=:k", {{"k", key}}},
                        {"fklx", "fk_id", "fk_mc"}),
                 QStringList{"1|0|"});
    }

    void secondSaveUpdatesTheSameRow_data() { addBackendRows(); }
    // A saved bill edited again keeps its documentId, and the second save overwrites its row: one
    // row remains, holding 35.5 rather than 20.
    void secondSaveUpdatesTheSameRow()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        RewardBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.editHeader();
        bill.header().fieldByName("fkje")->setDecimal(decimal("20"));
        QVERIFY(bill.save());
        const int key = bill.documentId();
        bill.editHeader();
        bill.header().fieldByName("fkje")->setDecimal(decimal("35.5"));
        QVERIFY(bill.save());
        QCOMPARE(bill.documentId(), key);
        // Without role or object the bill is saved with 0 for both.
        QCOMPARE(rowsOf(db, {"select fkje,fklx,fk_id,rs_bh from fkd", {}},
                        {"fkje", "fklx", "fk_id", "rs_bh"}),
                 QStringList{"35.5|0|0|0"});
    }

    // What a bill picks (a reward's work team, a salary bill's person) is deleted by another
    // operator before the save: the save is refused naming it, with nothing written; the pick
    // leaves the window (its list read again, the bill naming none). A reward of the first
    // employee is saved all the same: only the row the role names is taken.
    void aDeletedPickLeavesTheBill_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        // One data row for each backend and each deletedPicks entry, named "backend/case",
        // carrying the entry's index.
        for (TestServer::Backend b : TestServer::backends())
            for (int k = 0; k < int(std::size(deletedPicks)); ++k)
                QTest::addRow("%s/%s", qPrintable(TestServer::backendName(b)), deletedPicks[k].name)
                    << b << k;
    }
    void aDeletedPickLeavesTheBill()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        const DeletedPick &pick = deletedPicks[kind];
        ConnectedData &db = company(backend);
        // The seed goes in before the bill exists, so the bill's pick list reads it.
        db.rado().exec(QString::fromUtf8(pick.seed));
        const int picked = db.scalar(QLatin1String(pick.find)).toInt();
        const std::unique_ptr<AccountFrame> bill = pick.make(*db.data);
        VoiceRecorder voice;
        bill->setVoice(voice);
        bill->editHeader();
        if (pick.role != 0)
            bill->header().fieldByName("fklx")->setInteger(pick.role);
        bill->header().fieldByName(QLatin1String(pick.column))->setInteger(picked);
        bill->header().fieldByName(QLatin1String(pick.amount))->setDecimal(decimal("20"));
        QVERIFY(names(pick.list(*bill), pick.listed).contains(QString::fromUtf8(pick.named)));
        // A separate connection to the server plays the other operator. The bill's own data module
        // still holds the row in its list until the save checks it.
        db.server->connect()->exec(QLatin1String(pick.remove), {{"k", picked}});
        // The save is refused, and its one spoken message must be the case's refusal text.
        QVERIFY(!bill->save());
        QCOMPARE(voice.texts(), QStringList{pick.refusal()});
        // No bill row refers to the deleted key, so the refused save wrote nothing.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1 where %2=:k")
                               .arg(QLatin1String(pick.table), QLatin1String(pick.column)),
                           {{"k", picked}})
                     .toInt(),
                 0);
        // After the refusal the header names no pick, and the re-read list no longer shows it.
        QCOMPARE(bill->header().fieldByName(QLatin1String(pick.column))->asInteger(), 0);
        QVERIFY(!names(pick.list(*bill), pick.listed).contains(QString::fromUtf8(pick.named)));
        // For reward cases, a reward for role 1, object 1 still saves. The refusal concerns only
        // the deleted row, not the bill kind.
        if (pick.role != 0)
            QVERIFY(saveReward(db, 1, 1, "20", salaryDay) > 0);
    }

    void deleteAsksNothingAndSaysNothing_data() { addBackendRows(); }
    // Removing a reward asks no question and says nothing. The row is gone and documentId drops
    // back to 0.
    void deleteAsksNothingAndSaysNothing()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        RewardBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.LoadBill(saveReward(db, 1, 1, "10", salaryDay));
        QVERIFY(bill.remove());
        QVERIFY(voice.said.isEmpty());
        QCOMPARE(db.scalar("select count(*) from fkd").toInt(), 0);
        QCOMPARE(bill.documentId(), 0);
    }

    // −50 and +80 for one salesperson: 30 in two bills; the namesake of role 1 stays apart,
    // a bill of another month is not counted.
    void summaryAddsPerNameAndRole_data() { addBackendRows(); }
    // Role 4, object 1 gives −50 + 80 = 30 in 2 bills. Role 1, objects 3 and 1 share a name and
    // make one row: 15 + 5 = 20 in 2 bills. The 1000 lies outside the period. The role-1 row comes
    // first. rewardList(1, 4, …) returns only object 1's role-4 bills, newest first.
    void summaryAddsPerNameAndRole()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        saveReward(db, 4, 1, "-50", QDate(2026, 4, 1));
        saveReward(db, 4, 1, "80", QDate(2026, 4, 30));
        saveReward(db, 1, 3, "15", QDate(2026, 4, 10));
        saveReward(db, 1, 1, "5", QDate(2026, 4, 11));
        saveReward(db, 4, 1, "1000", QDate(2026, 5, 1));
        QCOMPARE(rowsOf(db, internalaccounts::rewardSummary(april), {"fk_mc", "lx", "fk", "bs"}),
                 (QStringList{"张伟|普通职员|20|2", "张伟|业务员|30|2"}));
        QCOMPARE(rowsOf(db, internalaccounts::rewardList(1, 4, april), {"rq", "fkje"}),
                 (QStringList{"2026-04-30|80", "2026-04-01|-50"}));
    }
};

class TestSalaryBill : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    ConnectedData &company(TestServer::Backend backend)
    {
        // Here the fixture is asked for a company without jfk, so the delete test's final count
        // covers only the bill saved in it.
        return m_companies.without(backend, "jfk");
    }

private slots:
    void init() { Clock::setFixed(QDateTime(salaryDay, QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void newBillIsALoan_data() { addBackendRows(); }
    // editHeader gives a new salary bill the loan kind, a number starting with "JF", and the fixed
    // clock's day as its date.
    void newBillIsALoan()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        SalaryBill bill(*db.data);
        bill.editHeader();
        QCOMPARE(bill.kindText(), QStringLiteral("借款"));
        QVERIFY(bill.header().fieldByName("djbh")->asString().startsWith("JF"));
        QCOMPARE(bill.header().fieldByName("rq")->asDate(), salaryDay);
    }

    void billWithoutPersonIsSavedWithNone_data() { addBackendRows(); }
    // The person-less bill is the only jfk row, so an empty summary shows that bills with a null
    // rs_bh are left out.
    void billWithoutPersonIsSavedWithNone()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        const int key = saveSalary(db, 0, 1, "100", salaryDay);
        QVERIFY(key > 0);
        QCOMPARE(
            db.scalar("select count(*) from jfk where dj_bh=:k and rs_bh is null", {{"k", key}})
                .toInt(),
            1);
        // Such a bill belongs to nobody's list or summary.
        QVERIFY(db.rado()
                    .query(internalaccounts::salarySummary(april).sql,
                           internalaccounts::salarySummary(april).params)
                    .rows.isEmpty());
    }

    void deleteAsksAndSaysNothingAfter_data() { addBackendRows(); }
    // Every salary delete asks first. Answering no makes remove fail and keeps the row. Answering
    // yes removes it. The question is asked twice and nothing else is said.
    void deleteAsksAndSaysNothingAfter()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        SalaryBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.LoadBill(saveSalary(db, 1, 2, "100", salaryDay));
        voice.answer = false;
        QVERIFY(!bill.remove());
        voice.answer = true;
        QVERIFY(bill.remove());
        QCOMPARE(voice.texts(), (QStringList{"你真的要做删除操作吗？", "你真的要做删除操作吗？"}));
        QCOMPARE(db.scalar("select count(*) from jfk").toInt(), 0);
    }

    // 3000 paid, 500 lent and 200 repaid leave 2700; the namesake joins the row of the name;
    // the list of one person adds every kind without sign.
    void summaryBalancesPerName_data() { addBackendRows(); }
    // Kinds 1, 2 and 3 are paid, lent and repaid; the balance is paid − lent + repaid. Person 2
    // gives 3000 − 500 + 200 = 2700. Persons 1 and 3 share a name: 0 − 100 + 40 = −60. The 9999 is
    // outside the period, and person 99, missing from rsda, appears nowhere.
    void summaryBalancesPerName()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        saveSalary(db, 2, 1, "3000", QDate(2026, 4, 1));
        saveSalary(db, 2, 2, "500", QDate(2026, 4, 15));
        saveSalary(db, 2, 3, "200", QDate(2026, 4, 30));
        saveSalary(db, 1, 2, "100", QDate(2026, 4, 2));
        saveSalary(db, 3, 3, "40", QDate(2026, 4, 3));
        saveSalary(db, 2, 1, "9999", QDate(2026, 3, 31));
        saveSalary(db, 99, 1, "700", QDate(2026, 4, 5)); // no longer on the staff
        QCOMPARE(rowsOf(db, internalaccounts::salarySummary(april), {"xm", "fk", "jk", "hk", "jy"}),
                 (QStringList{"刘芳|3000|500|200|2700", "张伟|0|100|40|-60"}));
        const QStringList list =
            rowsOf(db, internalaccounts::salaryList(2, april), {"rq", "lx", "jh"});
        // The list is sorted newest first, with the kind as text and each amount unsigned.
        QCOMPARE(list, (QStringList{"2026-04-30|还款|200", "2026-04-15|借款|500",
                                    "2026-04-01|发工资|3000"}));
        // A person missing from the staff gets an empty list even though a bill of theirs falls
        // within the period.
        QVERIFY(rowsOf(db, internalaccounts::salaryList(99, april), {"jh"}).isEmpty());
    }
};

QINTRA_TEST(TestRewardBill)
QINTRA_TEST(TestSalaryBill)
#include "tst_rewardsalary.moc"
