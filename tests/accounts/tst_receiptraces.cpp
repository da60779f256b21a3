#include "contractfixture.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "operatorboxes.h"
#include "receiptvoucher.h"
#include "testregistry.h"

#include <QTest>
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

qint64 vouchersWithoutContract(ConnectedData &db)
{
    return fieldvalue::toInteger(
        db.scalar(QStringLiteral("select count(*) from jf where not exists (select 1 from htkzb c "
                                 "where c.ht_bh=jf.ht_bh)")));
}

} // namespace

class TestReceiptRaces : public QObject
{
    Q_OBJECT

private slots:
    void voucherOfADeletedContractIsNotWritten_data();
    void voucherOfADeletedContractIsNotWritten();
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
        const auto holder = db.server->connect();
        holder->begin();
        holder->exec(QStringLiteral("update htkzb set zt=zt where ht_bh=:h"), {{"h", Contract}});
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

QINTRA_TEST(TestReceiptRaces)
#include "tst_receiptraces.moc"
