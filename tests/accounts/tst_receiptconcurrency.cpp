/*
 * Tests what a receipt voucher's save does when another connection gets in its way. In the first
 * test a third connection holds the voucher's row in an open transaction; the save, on its own
 * connection in another thread, must wait and then succeed. In the second test the voucher is
 * deleted after it was loaded; the save must fail with the deleted-document message and write
 * nothing.
 */
#include "documentheader.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "receiptfixture.h"
#include "receiptvoucher.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace
{

// An administrator changing the amount of a saved voucher on a connection of its own.
bool resave(const ConnectionOptions &options, int id, const char *amount, QStringList *said)
{
    // A fresh Tdata gives the save its own connection, separate from the test's, so it can block
    // on the held row.
    Tdata data;
    data.RADO().open(options);
    data.loginState().setAdministrator();
    VoiceRecorder voice;
    ReceiptVoucher voucher(data);
    voucher.setVoice(voice);
    voucher.LoadVoucher(id);
    voucher.beginEditing();
    voucher.setValue("fy", QString::fromLatin1(amount));
    const bool saved = voucher.save();
    *said = voice.texts();
    return saved;
}

} // namespace

class TestReceiptConcurrency : public QObject
{
    Q_OBJECT

private slots:
    // A third connection holds the voucher's row: the save waits for it, then writes.
    void saveWaitsForAHeldRow_data() { addBackendRows(); }
    void saveWaitsForAHeldRow()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        const int id = db.receipt(ReceiptServer::Leased, QDate(2024, 3, 1), 1, 1, "100");
        const LockWatch watch(*db.server);
        const auto holder = db.server->connect();
        // The update inside an open transaction keeps the row locked until the rollback.
        holder->begin();
        holder->exec(QStringLiteral("update jf set bz='占用' where jf_bh=:id"), {{"id", id}});
        std::atomic<bool> saved = false;
        QStringList said;
        std::thread op([&] { saved = resave(db.server->options(), id, "250", &said); });
        // The save must be seen waiting on a lock before the rollback, and must not have finished
        // yet.
        const bool waited = watch.waiting(1);
        const bool early = saved.load();
        // The rollback releases the row and undoes its remark change, letting the save write 250.
        holder->rollback();
        op.join();
        QVERIFY(waited && !early);
        QVERIFY(saved.load());
        QCOMPARE(said, QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(fieldvalue::toDecimal(db.scalar("select fy from jf where jf_bh=:k", {{"k", id}}))
                     .toGeneralString(),
                 QStringLiteral("250"));
    }

    // A voucher deleted by another operator is not written again by a save of the old copy.
    void deletedMeanwhileIsNotWritten_data() { addBackendRows(); }
    void deletedMeanwhileIsNotWritten()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        const int id = db.receipt(ReceiptServer::Leased, QDate(2024, 3, 1), 1, 1, "100");
        db.data->loginState().setAdministrator();
        VoiceRecorder voice;
        ReceiptVoucher voucher(*db.data);
        voucher.setVoice(voice);
        voucher.LoadVoucher(id);
        // The delete runs on another connection after the voucher was loaded, so the voucher still
        // holds the old copy.
        db.server->connect()->exec(QStringLiteral("delete from jf where jf_bh=:id"), {{"id", id}});
        voucher.beginEditing();
        voucher.setValue("fy", QStringLiteral("300"));
        QVERIFY(!voucher.save());
        QCOMPARE(voice.texts(), QStringList{documentheader::deletedDocument()});
        QCOMPARE(db.receipts(), 0);
        // The refused save leaves the voucher's key unchanged.
        QCOMPARE(voucher.documentId(), id);
    }
};

QINTRA_TEST(TestReceiptConcurrency)
#include "tst_receiptconcurrency.moc"
