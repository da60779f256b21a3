/*
 * Tests ReceiptVoucher on each test backend. It covers numbering on first entry, saving and
 * re-saving, required-field refusals, rollback when a statement fails, saving inside an already
 * open transaction, removal with confirmation, edit rights by login and BillEditRight, loading
 * after a contract row is deleted, and the report variables. Most tests build a ReceiptServer for
 * the fetched backend and a Voucher helper that logs in as the voucherMaker and opens an empty
 * voucher. They then drive the voucher and compare what the recorder was told with what the jf
 * table holds. init() fixes the Clock to voucherDay before each test and cleanup() releases it, so
 * date defaults are predictable.
 */
#include "clock.h"
#include "field.h"
#include "fieldvalue.h"
#include "receiptfixture.h"
#include "receiptvoucher.h"
#include "report.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>

namespace
{

// init() fixes the Clock to the start of this day, so a new voucher's jfrq default compares equal
// to it.
const QDate voucherDay(2024, 2, 29);
// The operator name logInAs gives the voucherMaker; tests check that the stored kpr keeps it even
// after another login saves.
const QString voucherMaker = QStringLiteral("王磊");

// Compares amounts as decimal text such as 1000 or 1200.5, not as raw QVariants read from a
// column.
QString amountText(const QVariant &value)
{
    return fieldvalue::toDecimal(value).toGeneralString();
}

// Only "admin" becomes administrator. "voucherMaker" logs in as operator 5 under voucherMaker's
// name, and any other word as operator 6 under a second name. So "other" in
// editRightAndCloseQuestion is an operator who did not make the voucher.
void logInAs(Tdata &data, const QString &who)
{
    if (who == u"admin")
        data.loginState().setAdministrator();
    else
        data.loginState().setOperator(who == u"voucherMaker" ? 5 : 6,
                                      who == u"voucherMaker" ? voucherMaker
                                                             : QStringLiteral("杨静"),
                                      -1, QString(), QString(), QString());
}

// A voucher on a recorder, its operator the voucherMaker.
// Keeps, beside each word, whether the voucher was still shown when it was said.
struct ShownWhenTold : VoiceRecorder {
    // Set by Voucher's constructor before setVoice. say() dereferences it, so nothing may be said
    // before it is set.
    const ReceiptVoucher *voucher = nullptr;
    // One documentId per said text, in the same order; 0 is the id of an empty voucher, as after
    // LoadVoucher(0).
    QList<int> shownIds;

protected:
    // Records the text through the base class first, then the shown id, so said and shownIds grow
    // together; removeDeletesTheSavedVoucher clears both at once to keep them aligned.
    void say(const QString &text, Tone tone) override
    {
        VoiceRecorder::say(text, tone);
        shownIds << voucher->documentId();
    }
};

struct Voucher {
    // Declared before voucher, so it is built first and destroyed after the voucher that speaks to
    // it.
    ShownWhenTold voice;
    ReceiptVoucher voucher;
    // Logging in comes before LoadVoucher(0), so the new voucher's kpr default is the
    // voucherMaker. The recorder is wired before the load, so anything said during it is kept.
    explicit Voucher(Tdata &data) : voucher(data)
    {
        logInAs(data, QStringLiteral("voucherMaker"));
        voice.voucher = &voucher;
        voucher.setVoice(voice);
        voucher.LoadVoucher(0);
    }
    // Every required field of a rent receipt on the leased contract.
    void fill(const char *amount = "1000")
    {
        // Sets three of the six required columns: ht_bh through the contract, plus sffs and fy.
        // jfrq, szfs and fy_lx come from the defaults a new row takes, which
        // numberDrawnOnFirstEntry checks.
        voucher.setContract({ReceiptServer::Leased, QStringLiteral("HT001"),
                             QStringLiteral("鼓楼建设"), QStringLiteral("江北工地"),
                             QStringLiteral("租出")});
        voucher.setValue("sffs", ReceiptServer::Transfer);
        voucher.setValue("fy", QString::fromLatin1(amount));
    }
};

// Saves a voucher whose statement after the insert fails: nothing may stay.
class FailingVoucher : public AccountFrame
{
public:
    // Uses the receipt voucher's document description with only writeDetails replaced.
    explicit FailingVoucher(Tdata &data) : AccountFrame(data, ReceiptVoucher::document()) {}

private:
    // Gets the id of the header row just inserted. The update gives that row a non-numeric fy, and
    // the test expects the following statement to make save() fail. failingStatementLeavesNothing
    // then finds no receipt, so the insert and both statements must be undone together.
    void writeDetails(int id) override
    {
        m_data.RADO().exec(
            QStringLiteral("update jf set fy=:f where jf_bh=:k"),
            {{QStringLiteral("f"), QStringLiteral("not a number")}, {QStringLiteral("k"), id}});
        m_data.RADO().exec(QStringLiteral("insert into no_such_table(a) values(1)"));
    }
};

} // namespace

class TestReceiptVoucher : public QObject
{
    Q_OBJECT

private slots:
    // Fixed per test, because numbering and the jfrq default read the Clock; an empty value in
    // cleanup() releases it.
    void init() { Clock::setFixed(voucherDay.startOfDay()); }
    void cleanup() { Clock::setFixed({}); }

    // Adds one row per backend, fetched as `backend`.
    void numberDrawnOnFirstEntry_data() { addBackendRows(); }
    void numberDrawnOnFirstEntry()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        Voucher v(*db.data);
        // A freshly loaded voucher has neither a number nor a header row until something is
        // entered.
        QVERIFY(v.voucher.drawnNumber().isEmpty());
        QVERIFY(!v.voucher.hasHeaderRow());
        // Setting any value is what starts the row and draws the number.
        v.voucher.setValue("bz", QStringLiteral("首付"));
        const QString first = v.voucher.drawnNumber();
        QVERIFY(first.startsWith(QStringLiteral("JF")));
        // The new row starts with the voucher's defaults.
        QCOMPARE(v.voucher.value("bzh").toString(), first);
        QCOMPARE(v.voucher.value("jfrq").toDate(), voucherDay);
        QCOMPARE(v.voucher.value("kpr").toString(), voucherMaker);
        QCOMPARE(v.voucher.value("fy_lx").toInt(), 1);
        QCOMPARE(v.voucher.value("szfs").toInt(), 1);
        // Reloading an empty voucher drops the drawn number; the next entry draws a new one that
        // differs from the first.
        v.voucher.LoadVoucher(0);
        QVERIFY(v.voucher.drawnNumber().isEmpty());
        v.voucher.setValue("bz", QStringLiteral("二付"));
        QVERIFY(!v.voucher.drawnNumber().isEmpty());
        QVERIFY(v.voucher.drawnNumber() != first);
    }

    void secondSaveUpdatesTheSameRow_data() { addBackendRows(); }
    void secondSaveUpdatesTheSameRow()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        Voucher v(*db.data);
        v.fill();
        // szfs 2 is the money-out direction; the stored fy stays positive, as the next check
        // shows.
        v.voucher.setValue("szfs", 2);
        QVERIFY(v.voucher.save());
        QCOMPARE(v.voice.texts(), QStringList{QStringLiteral("保存成功！")});
        const int id = v.voucher.documentId();
        QVERIFY(id > 0);
        // Money out keeps the amount as entered: the direction carries the sign.
        QCOMPARE(amountText(db.scalar("select fy from jf where jf_bh=:k", {{"k", id}})),
                 QStringLiteral("1000"));
        QCOMPARE(db.scalar("select szfs from jf where jf_bh=:k", {{"k", id}}).toInt(), 2);
        QCOMPARE(v.voucher.state(), DocumentFrame::State::Saved);
        // Once saved, the save command is off until beginEditing.
        QVERIFY(!v.voucher.commands().save);

        // The administrator changes it: one row still, the voucherMaker kept.
        logInAs(*db.data, QStringLiteral("admin"));
        // Needed because the Saved state disables save, as checked just above.
        v.voucher.beginEditing();
        v.voucher.setValue("fy", QStringLiteral("1200.5"));
        QVERIFY(v.voucher.save());
        // Same id and still one receipt, so the second save updated the row instead of inserting
        // one.
        QCOMPARE(v.voucher.documentId(), id);
        QCOMPARE(db.receipts(), 1);
        QCOMPARE(amountText(db.scalar("select fy from jf where jf_bh=:k", {{"k", id}})),
                 QStringLiteral("1200.5"));
        QCOMPARE(db.scalar("select kpr from jf where jf_bh=:k", {{"k", id}}).toString(),
                 voucherMaker);
    }

    // One row per backend and required column, each with the message expected when that column is
    // emptied, named e.g. "<backend> fy".
    void requiredFieldStopsBeforeWriting_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        for (TestServer::Backend b : TestServer::backends()) {
            const char *name = qPrintable(TestServer::backendName(b));
            const struct {
                const char *column, *message;
            } cases[] = {{"ht_bh", "合同编号不能为空！"}, {"jfrq", "缴费日期不能为空！"},
                         {"szfs", "收支类别不能为空！"},  {"fy_lx", "费用类别不能为空！"},
                         {"sffs", "收费方式不能为空！"},  {"fy", "金额不能为空！"}};
            for (const auto &c : cases)
                QTest::addRow("%s %s", name, c.column)
                    << b << QString::fromLatin1(c.column) << QString::fromUtf8(c.message);
        }
    }
    void requiredFieldStopsBeforeWriting()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        ReceiptServer db(backend);
        Voucher v(*db.data);
        v.fill();
        // An invalid QVariant empties the one column named in this row.
        v.voucher.setValue(qPrintable(emptied), QVariant());
        // The refusal comes before any write: no id, no row, and no transaction left open.
        QVERIFY(!v.voucher.save());
        QCOMPARE(v.voice.texts(), QStringList{message});
        QCOMPARE(v.voucher.refusal().column, emptied);
        QCOMPARE(v.voucher.refusal().message, message);
        QCOMPARE(v.voucher.documentId(), 0);
        QCOMPARE(db.receipts(), 0);
        QVERIFY(!db.data->RADO().inTransaction());
        // Put right, the voucher is written once.
        v.fill();
        // fill() does not set these three, so a row that emptied one of them would still be
        // refused without restoring them here.
        v.voucher.setValue("jfrq", voucherDay);
        v.voucher.setValue("szfs", 1);
        v.voucher.setValue("fy_lx", 1);
        QVERIFY(v.voucher.save());
        QCOMPARE(db.receipts(), 1);
    }

    void cancelledPickClearsTheContract_data() { addBackendRows(); }
    void cancelledPickClearsTheContract()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        Voucher v(*db.data);
        v.fill();
        // An empty contract clears both the shown htbh and the ht_bh value (to 0), and save() then
        // refuses with the ht_bh message from the required-field table.
        v.voucher.setContract({});
        QCOMPARE(v.voucher.contract().htbh, QString());
        QCOMPARE(v.voucher.value("ht_bh").toInt(), 0);
        QVERIFY(!v.voucher.save());
        QCOMPARE(v.voice.texts(), QStringList{QStringLiteral("合同编号不能为空！")});
    }

    void failingStatementLeavesNothing_data() { addBackendRows(); }
    void failingStatementLeavesNothing()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        // No Voucher helper here, so the login has to happen before the load for the kpr default
        // to be the voucherMaker.
        logInAs(*db.data, QStringLiteral("voucherMaker"));
        VoiceRecorder voice;
        FailingVoucher voucher(*db.data);
        voucher.setVoice(voice);
        // FailingVoucher is a plain AccountFrame, so Load(0) opens the empty entry.
        voucher.Load(0);
        // ht_bh is set directly to the Leased key instead of through setContract. jfrq, szfs and
        // fy_lx still come from the new row's defaults.
        voucher.setValue("ht_bh", ReceiptServer::Leased);
        voucher.setValue("sffs", 1);
        voucher.setValue("fy", QStringLiteral("300"));
        voucher.setValue("bz", QStringLiteral("留下"));
        QVERIFY(!voucher.save());
        // The database's reason is told after the rollback; the entry stays for another try.
        QCOMPARE(voice.said.size(), 1);
        QVERIFY(!voice.said.first().text.isEmpty());
        QCOMPARE(db.receipts(), 0);
        QVERIFY(!db.data->RADO().inTransaction());
        QCOMPARE(voucher.documentId(), 0);
        // The typed values and the New state survive the failed save, so the same entry can be
        // saved again.
        QCOMPARE(voucher.value("bz").toString(), QStringLiteral("留下"));
        QCOMPARE(voucher.state(), DocumentFrame::State::New);
    }

    void openTransactionIsJoined_data() { addBackendRows(); }
    void openTransactionIsJoined()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        Voucher v(*db.data);
        v.fill();
        // The caller opens a transaction before save(). Afterwards none is open and the receipt
        // exists, so save() committed the writes within that transaction.
        db.data->RADO().begin();
        QVERIFY(v.voucher.save());
        QVERIFY(!db.data->RADO().inTransaction());
        QCOMPARE(db.receipts(), 1);
    }

    void removeOfANewVoucherDeletesNothing_data() { addBackendRows(); }
    void removeOfANewVoucherDeletesNothing()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        // A saved receipt that must still be there after removing an unsaved voucher.
        db.receipt(ReceiptServer::Leased, voucherDay, 1, 1, "500");
        Voucher v(*db.data);
        v.voucher.setValue("bz", QStringLiteral("草稿"));
        // Setting bz started a header row. remove() still asks, then drops that row without
        // touching the database, leaving an empty voucher with id 0.
        QVERIFY(v.voucher.remove());
        QCOMPARE(v.voice.texts(), QStringList{QStringLiteral("你真的要做删除操作吗？")});
        QCOMPARE(db.receipts(), 1);
        QCOMPARE(v.voucher.documentId(), 0);
        QVERIFY(!v.voucher.hasHeaderRow());
    }

    void removeDeletesTheSavedVoucher_data() { addBackendRows(); }
    void removeDeletesTheSavedVoucher()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        // The last argument records the voucherMaker as kpr, so the logged-in maker owns this
        // receipt.
        const int id = db.receipt(ReceiptServer::Leased, voucherDay, 1, 1, "500", voucherMaker);
        Voucher v(*db.data);
        // With BillEditRight 1 the maker may change and remove their own voucher (see the
        // editRightAndCloseQuestion table).
        db.data->companySettings().BillEditRight = 1;
        v.voucher.LoadVoucher(id);
        // A declined confirmation makes remove() return false and leaves the row.
        v.voice.answer = false;
        QVERIFY(!v.voucher.remove());
        QCOMPARE(db.receipts(), 1);
        v.voice.answer = true;
        // Both lists are cleared together so that constLast() below pairs with the last said text.
        v.voice.said.clear();
        v.voice.shownIds.clear();
        QVERIFY(v.voucher.remove());
        QCOMPARE(v.voice.texts(), (QStringList{QStringLiteral("你真的要做删除操作吗？"),
                                               QStringLiteral("删除表单成功！")}));
        // The window is cleared first; the word comes over the empty voucher.
        QCOMPARE(v.voice.shownIds.constLast(), 0);
        QCOMPARE(db.receipts(), 0);
        QCOMPARE(v.voucher.documentId(), 0);
    }

    // Who may change a saved voucher, and who is asked before a change is dropped.
    void editRightAndCloseQuestion_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("djgx");
        QTest::addColumn<bool>("mayChange");
        QTest::addColumn<bool>("asksOnNew");
        for (TestServer::Backend b : TestServer::backends()) {
            const char *name = qPrintable(TestServer::backendName(b));
            // Expected results: admin may always change and is always asked. voucherMaker may
            // change and is asked only when djgx is 1. other may never change but is still asked
            // on a new voucher when djgx is 1.
            for (int djgx : {0, 1}) {
                QTest::addRow("%s admin djgx %d", name, djgx)
                    << b << "admin" << djgx << true << true;
                QTest::addRow("%s voucherMaker djgx %d", name, djgx)
                    << b << "voucherMaker" << djgx << (djgx == 1) << (djgx == 1);
                QTest::addRow("%s other djgx %d", name, djgx)
                    << b << "other" << djgx << false << (djgx == 1);
            }
        }
    }
    void editRightAndCloseQuestion()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, who);
        QFETCH(int, djgx);
        QFETCH(bool, mayChange);
        QFETCH(bool, asksOnNew);
        ReceiptServer db(backend);
        // A receipt whose kpr is the voucherMaker, checked against each login.
        const int id = db.receipt(ReceiptServer::Leased, voucherDay, 1, 1, "500", voucherMaker);
        Voucher v(*db.data);
        // Set after the Voucher helper logged in as voucherMaker, then the login switches to the
        // row's user.
        db.data->companySettings().BillEditRight = djgx;
        logInAs(*db.data, who);

        // A new voucher: anyone enters and saves it.
        v.voucher.LoadVoucher(0);
        // Anyone may fill and save a new voucher, but there is nothing to preview yet.
        QVERIFY(v.voucher.commands().fields && v.voucher.commands().save);
        QVERIFY(!v.voucher.commands().preview);
        v.voucher.setValue("bz", QStringLiteral("草稿"));
        QCOMPARE(v.voucher.asksBeforeClosing(), asksOnNew);

        // A saved voucher opens read-only with preview on. Modify and remove follow the right, and
        // with nothing changed no question is asked on closing.
        v.voucher.LoadVoucher(id);
        const AccountFrame::Commands shown = v.voucher.commands();
        QVERIFY(!shown.fields && !shown.save && shown.preview);
        QCOMPARE(shown.modify, mayChange);
        QCOMPARE(shown.remove, mayChange);
        QVERIFY(!v.voucher.asksBeforeClosing());
        v.voucher.beginEditing();
        QCOMPARE(v.voucher.commands().fields, mayChange);
        if (mayChange) {
            v.voucher.setValue("bz", QStringLiteral("改过"));
            QVERIFY(v.voucher.asksBeforeClosing());
        }
        // Refused at the save and the delete too, whatever the window enables.
        v.voice.said.clear();
        // For a user without the right, the refusal is the only thing said.
        QCOMPARE(v.voucher.save(), mayChange);
        if (!mayChange)
            QCOMPARE(v.voice.texts(),
                     QStringList{QStringLiteral("对不起，你没有权限修改这张单据！")});
        QCOMPARE(v.voucher.remove(), mayChange);
        // A permitted remove deletes the one receipt; a refused one leaves it.
        QCOMPARE(db.receipts(), mayChange ? 0 : 1);
    }

    void deletedContractLoadsWithoutTexts_data() { addBackendRows(); }
    void deletedContractLoadsWithoutTexts()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        // Two receipts on different contracts; only the Leased contract's row is deleted below.
        const int kept = db.receipt(ReceiptServer::Subleased, voucherDay, 1, 2, "800");
        const int orphan = db.receipt(ReceiptServer::Leased, voucherDay, 1, 1, "500");
        Voucher v(*db.data);
        v.voucher.LoadVoucher(kept);
        QCOMPARE(v.voucher.contract().htbh, QStringLiteral("HT002"));
        QCOMPARE(v.voucher.contract().khqc, QStringLiteral("O'Brien工贸"));
        QCOMPARE(v.voucher.contract().kind, QStringLiteral("转租"));
        db.rado().exec("delete from htkzb where ht_bh=1");
        // Loading a receipt whose contract row is gone still works: the contract texts come back
        // empty while the stored amount is read.
        v.voucher.LoadVoucher(orphan);
        QCOMPARE(v.voucher.contract().htbh, QString());
        QCOMPARE(v.voucher.contract().gcmc, QString());
        QCOMPARE(amountText(v.voucher.value("fy")), QStringLiteral("500"));
    }

    void printedVariablesFollowTheVoucher_data() { addBackendRows(); }
    void printedVariablesFollowTheVoucher()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        const int id = db.receipt(ReceiptServer::Leased, voucherDay, 1, 10, "260");
        Voucher v(*db.data);
        v.voucher.LoadVoucher(id);
        // handReport fills ACReport's variables from the loaded voucher; the checks read them back
        // by name.
        v.voucher.handReport();
        Report &report = db.data->ACReport();
        QCOMPARE(report.data().variable(QStringLiteral("费用类别")).toString(),
                 QStringLiteral("进出场费"));
        QCOMPARE(report.data().variable(QStringLiteral("合同编号")).toString(),
                 QStringLiteral("HT001"));
        QCOMPARE(report.data().variable(QStringLiteral("合同类型")).toString(),
                 QStringLiteral("租出"));
        QCOMPARE(report.data().variable(QStringLiteral("单位名称")).toString(),
                 QStringLiteral("鼓楼建设"));
    }
};

QINTRA_TEST(TestReceiptVoucher)
#include "tst_receiptvoucher.moc"
