#include "contractfixture.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "operatorboxes.h"
#include "receiptvoucher.h"
#include "testregistry.h"

#include <QTest>
#include <functional>
#include <thread>

// An operator has a new receipt or payment of the demonstration company's contract open while
// another operator deletes the contract. The voucher goes with the contract, or its save is
// refused: no voucher outlives its contract.

namespace
{

constexpr int Contract = 1;

// One operator's program on its own connection.
struct VoucherOperator {
    Tdata data;
    explicit VoucherOperator(const ConnectionOptions &options)
    {
        data.RADO().open(options);
        data.loginState().setAdministrator();
        data.companySettings().load(data.RADO());
    }
};

// A new voucher of 888.88 on the contract, money in (1) or out (2), ready to save.
void fillVoucher(ReceiptVoucher &v, int direction)
{
    v.LoadVoucher(0);
    v.setContract({Contract, QStringLiteral("HT001"), QStringLiteral("客户"),
                   QStringLiteral("工地"), QStringLiteral("租出")});
    v.setValue("szfs", direction);
    v.setValue("sffs", 1);
    v.setValue("fy", QStringLiteral("888.88"));
}

bool deleteContract(const ConnectionOptions &options)
{
    VoucherOperator op(options);
    LeaseContract c(op.data);
    c.load(Contract);
    return c.remove();
}

// A third connection holding the contract's row in an open transaction.
std::unique_ptr<RemoteConnection> holdContract(ContractServer &db)
{
    std::unique_ptr<RemoteConnection> holder = db.server->connect();
    holder->begin();
    holder->exec(QStringLiteral("update htkzb set zt=zt where ht_bh=:h"), {{"h", Contract}});
    return holder;
}

// Which of two operators starts first, one saving a voucher again and one deleting its
// contract, while a third connection holds the contract's row.
enum class First { Save, Delete };

// A receipt of 888.88 on the contract, saved: its key, 0 when it was not saved.
int savedVoucher(const ConnectionOptions &options)
{
    VoucherOperator op(options);
    ReceiptVoucher v(op.data);
    fillVoucher(v, 1);
    return v.save() ? v.documentId() : 0;
}

// Voucher `id` opened and changed to 999.99, on contract `contract`, and saved again.
bool saveAgain(const ConnectionOptions &options, int id, int contract)
{
    VoucherOperator op(options);
    ReceiptVoucher v(op.data);
    v.LoadVoucher(id);
    v.beginEditing();
    v.setValue("fy", QStringLiteral("999.99"));
    if (contract != Contract)
        v.setContract({contract, QStringLiteral("HT002"), QStringLiteral("客户"),
                       QStringLiteral("工地"), QStringLiteral("租出")});
    return v.save();
}

qint64 vouchersWithoutContract(ConnectedData &db)
{
    return fieldvalue::toInteger(
        db.scalar(QStringLiteral("select count(*) from jf where not exists (select 1 from htkzb c "
                                 "where c.ht_bh=jf.ht_bh)")));
}

} // namespace

Q_DECLARE_METATYPE(First)

class TestReceiptRaces : public QObject
{
    Q_OBJECT

private slots:
    void voucherOfADeletedContractIsNotWritten_data();
    void voucherOfADeletedContractIsNotWritten();
    void savedVoucherAgainstContractDelete_data();
    void savedVoucherAgainstContractDelete();
    void voucherMovedWhileSavedAgain_data() { addBackendRows(); }
    void voucherMovedWhileSavedAgain();
};

void TestReceiptRaces::voucherOfADeletedContractIsNotWritten_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("atOnce");
    for (TestServer::Backend backend : TestServer::backends())
        for (int direction : {1, 2})
            for (bool atOnce : {false, true})
                QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(backend)),
                              direction == 1 ? "receipt" : "payment",
                              atOnce ? "deleted at once" : "deleted first")
                    << backend << direction << atOnce;
}

// Deleted first: the contract is gone before the voucher is saved. At once: a third connection
// holds the contract's row while the voucher is saved and the contract deleted, so both wait
// for it and then follow each other in either order.
void TestReceiptRaces::voucherOfADeletedContractIsNotWritten()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, direction);
    QFETCH(bool, atOnce);
    ContractServer db(backend);
    OperatorBoxes boxes;
    const ConnectionOptions options = db.server->options();
    bool saved = false;
    bool removed = false;
    if (atOnce) {
        const LockWatch watch(*db.server);
        const auto holder = holdContract(db);
        std::thread save([&] {
            VoucherOperator op(options);
            ReceiptVoucher v(op.data);
            fillVoucher(v, direction);
            saved = v.save();
        });
        const bool saveWaits = watch.waiting(1);
        std::thread remove([&] { removed = deleteContract(options); });
        const bool bothWait = watch.waiting(2);
        releaseHold(*holder);
        save.join();
        remove.join();
        QVERIFY(saveWaits && bothWait);
    } else {
        VoucherOperator op(options);
        ReceiptVoucher v(op.data);
        fillVoucher(v, direction);
        removed = deleteContract(options);
        saved = v.save();
        QVERIFY(!saved);
    }

    const qint64 orphans = vouchersWithoutContract(db);
    qInfo("save %d, delete %d, vouchers without their contract %lld", int(saved), int(removed),
          orphans);
    QVERIFY(removed);
    QCOMPARE(orphans, 0);
    QCOMPARE(
        fieldvalue::toInteger(db.scalar(QStringLiteral("select count(*) from jf where fy=888.88"))),
        0);
    QCOMPARE(boxes.others(),
             saved ? QStringList() : QStringList{documentheader::deletedChosenContract()});
}

void TestReceiptRaces::savedVoucherAgainstContractDelete_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<First>("first");
    QTest::addColumn<int>("contract");
    for (TestServer::Backend backend : TestServer::backends())
        for (First first : {First::Save, First::Delete})
            for (int contract : {Contract, 2})
                QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(backend)),
                              first == First::Save ? "saved first" : "deleted first",
                              contract == Contract ? "same contract" : "moved to another")
                    << backend << first << contract;
}

// A saved voucher of the contract is changed and saved again (on the same contract, or moved
// to another) while another operator deletes the contract. A third connection holds the
// contract's row until both wait, so they run in the order they started. The save takes the
// contracts before the voucher, as the delete does: neither waits for the other in a circle,
// the delete always goes through, and the save is either stored on a contract that is there or
// refused with nothing written.
void TestReceiptRaces::savedVoucherAgainstContractDelete()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(First, first);
    QFETCH(int, contract);
    ContractServer db(backend);
    OperatorBoxes boxes;
    const ConnectionOptions options = db.server->options();
    const int id = savedVoucher(options);
    QVERIFY(id != 0);
    bool saved = false;
    bool removed = false;
    const LockWatch watch(*db.server);
    const auto holder = holdContract(db);
    const auto save = [&] { saved = saveAgain(options, id, contract); };
    const auto remove = [&] { removed = deleteContract(options); };
    std::thread firstOne(first == First::Save ? std::function<void()>(save) : remove);
    const bool firstWaits = watch.waiting(1);
    std::thread secondOne(first == First::Save ? std::function<void()>(remove) : save);
    const bool bothWait = watch.waiting(2);
    releaseHold(*holder);
    firstOne.join();
    secondOne.join();

    const ResultSet row =
        db.rado().query(QStringLiteral("select ht_bh,fy from jf where jf_bh=:k"), {{"k", id}});
    const QString stored = row.rows.isEmpty() ? QString()
                                              : fieldvalue::toText(row.rows[0][0]) + u'/' +
                                                    fieldvalue::toText(row.rows[0][1]);
    qInfo("saved %d, deleted %d, told %s, stored %s", int(saved), int(removed),
          qPrintable(boxes.others().join(u'|')), qPrintable(stored));
    QVERIFY(firstWaits && bothWait);
    QVERIFY(removed);
    QCOMPARE(vouchersWithoutContract(db), 0);
    // Saved first, it is stored on the contract it names: deleted with the same contract
    // after it, kept on the other one. Deleted first, the contract took the voucher along.
    QCOMPARE(saved, first == First::Save);
    QCOMPARE(stored, saved && contract != Contract ? QStringLiteral("2/999.99") : QString());
    QCOMPARE(boxes.others(), saved ? QStringList()
                             : contract == Contract
                                 ? QStringList{documentheader::deletedChosenContract()}
                                 : QStringList{documentheader::deletedDocument()});
}

// A saved voucher of the contract is changed and saved again while another save, on a third
// connection, holds the voucher's row and moves it to another contract: the save read the
// voucher's contract before that save committed and took the contract that no longer is the
// voucher's. It notices once it has the voucher's row, starts again from reading it, and
// stores the window's voucher on the contract the window names.
void TestReceiptRaces::voucherMovedWhileSavedAgain()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    OperatorBoxes boxes;
    const ConnectionOptions options = db.server->options();
    const int id = savedVoucher(options);
    QVERIFY(id != 0);
    const LockWatch watch(*db.server);
    const auto mover = db.server->connect();
    mover->begin();
    mover->exec(QStringLiteral("update jf set ht_bh=2 where jf_bh=:k"), {{"k", id}});
    bool saved = false;
    std::thread save([&] { saved = saveAgain(options, id, Contract); });
    const bool saveWaits = watch.waiting(1);
    mover->commit();
    save.join();
    const ResultSet row =
        db.rado().query(QStringLiteral("select ht_bh,fy from jf where jf_bh=:k"), {{"k", id}});
    QVERIFY(saveWaits);
    QVERIFY(saved);
    QCOMPARE(boxes.others(), QStringList());
    QCOMPARE(row.rows.size(), 1);
    QCOMPARE(fieldvalue::toInteger(row.rows[0][0]), Contract);
    QCOMPARE(fieldvalue::toText(row.rows[0][1]), QStringLiteral("999.99"));
}

QINTRA_TEST(TestReceiptRaces)
#include "tst_receiptraces.moc"
