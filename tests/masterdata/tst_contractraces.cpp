#include "contractfixture.h"
#include "customerfile.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "numberkeys.h"
#include "operatorboxes.h"
#include "statementsave.h"
#include "storagebill.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <atomic>
#include <barrier>
#include <thread>

// Operators who meet on one contract: several save a new contract with the same number, or one
// saves a contract while another deletes it or the customer it names. The database lets them follow
// each other, so a number is stored once and no row of a contract outlives its header.

namespace
{

const QString RepeatedContract = QStringLiteral("合同编号重复，不能保存，请正确填写后再保存！");

// One operator's program on its own connection.
struct ContractOperator {
    Tdata data;
    explicit ContractOperator(const ConnectionOptions &options)
    {
        data.RADO().open(options);
        data.loginState().setAdministrator();
        data.companySettings().load(data.RADO());
    }
};

// The rows of the contract's own tables whose contract is gone.
qint64 orphanRows(RemoteConnection &rado)
{
    qint64 orphans = 0;
    for (const char *table : {"htzl", "zfbz", "fdzfbz", "zxpcbz", "fdzxpcbz", "dev_ice"})
        orphans += fieldvalue::toInteger(
            rado.query(QStringLiteral("select count(*) from %1 t where not exists "
                                      "(select 1 from htkzb h where h.ht_bh=t.ht_bh)")
                           .arg(QLatin1String(table)))
                .rows[0][0]);
    return orphans;
}

} // namespace

class TestContractRaces : public QObject
{
    Q_OBJECT

private slots:
    void sameNumberSavedOnce_data();
    void sameNumberSavedOnce();
    void saveAndDeleteFollowEachOther_data() { addBackendRows(); }
    void saveAndDeleteFollowEachOther();
    void billOfADeletedContractIsNotWritten_data() { addBackendRows(); }
    void billOfADeletedContractIsNotWritten();
    void customerDeleteAndContractSaveFollowEachOther_data();
    void customerDeleteAndContractSaveFollowEachOther();
};

void TestContractRaces::sameNumberSavedOnce_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("operators");
    QTest::addColumn<bool>("older");
    for (TestServer::Backend backend : TestServer::backends())
        for (int operators : {2, 4, 8})
            for (bool older : {false, true})
                QTest::addRow("%s %d %s", qPrintable(TestServer::backendName(backend)), operators,
                              older ? "older company" : "new company")
                    << backend << operators << older;
}

// On PostgreSQL a third connection holds the contract table while the operators save, so every
// one of them has checked the number before any writes it.
void TestContractRaces::sameNumberSavedOnce()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, operators);
    QFETCH(bool, older);
    ContractServer db(backend);
    if (older)
        makeOlderCompany(*db.server, QStringLiteral("htkzb"), QStringLiteral("htbh"));
    OperatorBoxes boxes;
    const bool postgres = backend == TestServer::Backend::Postgres;
    TableHold holder(*db.server, QStringLiteral("htkzb"));
    std::atomic<int> saved = 0;
    std::barrier ready(operators);
    std::vector<std::thread> threads;
    for (int i = 0; i < operators; ++i)
        threads.emplace_back([&] {
            ContractOperator op(db.server->options());
            LeaseContract c(op.data);
            fillValidContract(c);
            setField(c.header(), "htbh", QStringLiteral("HT-RACE-1"));
            ready.arrive_and_wait();
            if (c.save())
                ++saved;
        });
    const bool allWait = !postgres || LockWatch(*db.server).waiting(operators);
    holder.release();
    for (std::thread &t : threads)
        t.join();
    QVERIFY(allWait);

    const qint64 stored = fieldvalue::toInteger(
        db.scalar(QStringLiteral("select count(*) from htkzb where htbh='HT-RACE-1'")));
    qInfo("%d operators saved the contract number %lld times", operators, stored);
    QCOMPARE(stored, 1);
    QCOMPARE(saved.load(), 1);
    QCOMPARE(orphanRows(db.rado()), 0);
    QCOMPARE(boxes.others(), QStringList(operators - 1, RepeatedContract));
}

// A saved contract with its rent row: one operator saves it again while another deletes it. A
// third connection holds its terms row, so the save stops after it took the header and wrote
// over the rent rows, and the delete comes while it waits. Either way round, nothing of the
// contract outlives its header.
void TestContractRaces::saveAndDeleteFollowEachOther()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    OperatorBoxes boxes;
    int id = 0;
    {
        LeaseContract first(*db.data);
        fillValidContract(first);
        QVERIFY(first.save());
        id = first.id();
    }
    const LockWatch watch(*db.server);
    const auto holder = db.server->connect();
    holder->begin();
    holder->exec(QStringLiteral("delete from htzl where ht_bh=:id"), {{"id", id}});
    bool saved = false;
    bool removed = false;
    std::thread save([&] {
        ContractOperator op(db.server->options());
        LeaseContract c(op.data);
        c.load(id);
        c.setEditing(true);
        c.editHeader();
        setField(c.header(), "gcmc", QStringLiteral("改过的工程"));
        saved = c.save();
    });
    const bool saveWaits = watch.waiting(1);
    std::thread remove([&] {
        ContractOperator op(db.server->options());
        LeaseContract c(op.data);
        c.load(id);
        removed = c.remove();
    });
    const bool bothWait = watch.waiting(2);
    releaseHold(*holder);
    save.join();
    remove.join();
    QVERIFY(saveWaits && bothWait);

    const qint64 orphans = orphanRows(db.rado());
    qInfo("save %d, delete %d, orphan rows %lld", int(saved), int(removed), orphans);
    QCOMPARE(orphans, 0);
    QVERIFY(removed);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from htkzb where ht_bh=:id"), {{"id", id}})
                 .toInt(),
             0);
    // The save came first and the delete took what it wrote, or the save heard it was deleted.
    QCOMPARE(boxes.others(),
             saved ? QStringList() : QStringList{documentheader::deletedContract()});
}

// A new storage bill of the demonstration company's contract is saved while another operator
// deletes the contract. On PostgreSQL a third connection holds the operation log, the last
// thing both write, so the save has written its bill when the delete comes. The bill goes with
// the contract, or the save hears that the contract is gone: no bill outlives its contract.
void TestContractRaces::billOfADeletedContractIsNotWritten()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    OperatorBoxes boxes;
    const bool postgres = backend == TestServer::Backend::Postgres;
    TableHold holder(*db.server, QStringLiteral("oper_log"));
    const LockWatch watch(*db.server);
    bool saved = false;
    bool removed = false;
    std::thread save([&] {
        ContractOperator op(db.server->options());
        StorageBill bill(op.data);
        bill.LoadBill(0);
        bill.editHeader();
        bill.ADO_zz().fieldByName("slr")->setString(QStringLiteral("刘芳"));
        bill.ADO_zz().fieldByName("ck_bh")->setInteger(1);
        bill.setContract(1);
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(1);
        bill.ADO_mx().fieldByName("sl")->setInteger(3);
        bill.ADO_mx().post();
        saved = bill.save();
    });
    const bool saveWaits = !postgres || watch.waiting(1);
    std::thread remove([&] {
        ContractOperator op(db.server->options());
        LeaseContract c(op.data);
        c.load(1);
        removed = c.remove();
    });
    const bool bothWait = !postgres || watch.waiting(2);
    holder.release();
    save.join();
    remove.join();
    QVERIFY(saveWaits && bothWait);

    const qint64 bills = fieldvalue::toInteger(db.scalar(
        QStringLiteral("select count(*) from zcdzz h where not exists (select 1 from htkzb c "
                       "where c.ht_bh=h.ht_bh)")));
    const qint64 lines = fieldvalue::toInteger(db.scalar(
        QStringLiteral("select count(*) from zcdmxz m where not exists (select 1 from zcdzz h "
                       "where h.dj_bh=m.dj_bh)")));
    qInfo("save %d, delete %d, bills without their contract %lld, lines without their bill %lld",
          int(saved), int(removed), bills, lines);
    QVERIFY(removed);
    QCOMPARE(bills, 0);
    QCOMPARE(lines, 0);
    // On SQLite the delete may come first: the save is then told so.
    QCOMPARE(boxes.others(),
             saved ? QStringList()
                   : QStringList{QStringLiteral("对不起，你选择的合同已经被删除，不能保存！")});
}

void TestContractRaces::customerDeleteAndContractSaveFollowEachOther_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("guarantor");
    for (TestServer::Backend backend : TestServer::backends())
        for (bool guarantor : {false, true})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)),
                          guarantor ? "guarantor" : "lessee")
                << backend << guarantor;
}

// A new contract names a customer as lessee or guarantor while another operator deletes the
// customer. On PostgreSQL a third connection holds the contract's terms table, so the save has
// taken its parties and written its header when the delete comes. The delete then waits and
// finds the contract, or comes first and the save hears the customer is gone: no contract ever
// names a deleted customer.
void TestContractRaces::customerDeleteAndContractSaveFollowEachOther()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, guarantor);
    ContractServer db(backend);
    OperatorBoxes boxes;
    const bool postgres = backend == TestServer::Backend::Postgres;
    const int customer =
        db.rado()
            .exec(QStringLiteral("insert into khda(khdm,khqc) values('KH-RACE','待删的客户')"))
            .newId.toInt();
    TableHold holder(*db.server, QStringLiteral("htzl"));
    const LockWatch watch(*db.server);
    bool saved = false;
    bool removed = false;
    std::thread save([&] {
        ContractOperator op(db.server->options());
        LeaseContract c(op.data);
        fillValidContract(c);
        if (guarantor)
            c.setGuarantor(customer);
        else
            c.setLessee(customer);
        saved = c.save();
    });
    const bool saveWaits = !postgres || watch.waiting(1);
    std::thread remove([&] {
        ContractOperator op(db.server->options());
        VoiceRecorder voice;
        StatementSave(op.data).run(
            {.statements = [&] { removed = CustomerFile(op.data.RADO()).removeUnused(customer); },
             .mode = Transaction::Mode::AlwaysBegin},
            voice);
    });
    const bool bothWait = !postgres || watch.waiting(2);
    holder.release();
    save.join();
    remove.join();

    const qint64 orphans = fieldvalue::toInteger(
        db.scalar(QStringLiteral("select count(*) from htkzb h where not exists (select 1 from "
                                 "khda k where k.kh_bh=h.khdabh) or (h.db_bh<>0 and not exists "
                                 "(select 1 from khda k where k.kh_bh=h.db_bh))")));
    qInfo("save %d, delete %d, contracts naming a deleted customer %lld", int(saved), int(removed),
          orphans);
    QVERIFY(saveWaits && bothWait);
    QCOMPARE(orphans, 0);
    QVERIFY(saved != removed);
    QCOMPARE(boxes.others(), saved ? QStringList()
                                   : QStringList{guarantor ? LeaseContract::deletedGuarantor()
                                                           : LeaseContract::deletedLessee()});
}

QINTRA_TEST(TestContractRaces)
#include "tst_contractraces.moc"
