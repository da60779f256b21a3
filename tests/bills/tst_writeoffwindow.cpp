/*
 * Drives the write-off window TFormClzsgl against each database backend that addBackendRows lists.
 * Each test checks what the grids and combo boxes list, what ApplyWriteOff stages, what a save
 * writes, the printed PDF and the undo of a contract's write-offs. WindowSite builds a
 * WriteOffServer, names the logged-in user and creates the window over the server's data. Through
 * answer it replaces the window's runDialog hook, so the TFormPcjgl dialog is never run: each call
 * records the dialog's label, material, price, quantity and amount in shown and returns a fixed
 * answer. The tests keep the window's order: take a contract, tick rows, ApplyWriteOff, then
 * cxButton2Click to save.
 */
#include "clock.h"
#include "datebox.h"
#include "gridprinter.h"
#include "pdftext.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "warehouselookup.h"
#include "writeofffixture.h"
#include "writeoffwindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

struct WindowSite {
    // The login name is written into the server's data before the window is created over that same
    // data object.
    explicit WindowSite(TestServer::Backend backend) : db(backend)
    {
        db.data->loginState().CurUserName = QStringLiteral("张伟");
        window = std::make_unique<TFormClzsgl>(*db.data);
    }
    void leaseOut()
    {
        // Contract 901 is the fixture's lease-out contract; every test except the last two
        // contract switches starts from it.
        window->takeContract(901, QStringLiteral("HT-ZS-901"), QStringLiteral("宁泰建工"),
                             QStringLiteral("折算工地"), QStringLiteral("租出"));
    }
    // Answers the next dialogs with `answer`, keeping what each showed.
    void answer(int answer)
    {
        // The hook captures this, so the site must outlive every ApplyWriteOff that can show the
        // dialog. A later call replaces the earlier hook, and each dialog run appends one row of
        // five texts to shown, in the order the dialogs came.
        window->runDialog = [this, answer](TFormPcjgl &d) {
            shown << QStringList{d.Label1->text(), d.cbbClmc->currentText(), d.edtDj->text(),
                                 d.edtSl->text(), d.edtJe->text()};
            return answer;
        };
    }
    // Returns every entry of the box in order, the two fixed entries at the top included, so a
    // test compares the whole list at once.
    QStringList items(QComboBox *box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    // db is declared before window, so members are destroyed in reverse order: the window, built
    // over *db.data, goes before the data it refers to.
    WriteOffServer db;
    std::unique_ptr<TFormClzsgl> window;
    QList<QStringList> shown;
};

} // namespace

class TestWriteOffWindow : public QObject
{
    Q_OBJECT

private slots:
    void writesOffBothSidesAndUndoes_data() { addBackendRows(); }
    void writesOffBothSidesAndUndoes();
    void feeOnlyKeepsTheRows_data() { addBackendRows(); }
    void feeOnlyKeepsTheRows();
    void storedModeAndSublease_data() { addBackendRows(); }
    void storedModeAndSublease();
    void refusesWithoutContractOrPending_data() { addBackendRows(); }
    void refusesWithoutContractOrPending();
    void screenshot();
};

void TestWriteOffWindow::writesOffBothSidesAndUndoes()
{
    QFETCH(TestServer::Backend, backend);
    WindowSite site(backend);
    TFormClzsgl &w = *site.window;
    site.leaseOut();
    // Contract 901 gives one row on each side: the fixture's over-returned 钢管 on the left, its
    // still-out 钢管 on the right.
    QCOMPARE(w.dxMem_Zc.recordCount(), 1);
    QCOMPARE(w.dxMem_wh.recordCount(), 1);
    // The two fixed entries come first, then the materials of the left grid, here 钢管 alone.
    QCOMPARE(site.items(w.cbb1), (QStringList{"取消选中", "全部选中", "钢管"}));
    QVERIFY(w.btn1->isEnabled());
    QCOMPARE(w.btn1->text(), QStringLiteral("折算暂存材料"));
    // The number shown before the save is kept: the save writes it into the records, and
    // afterwards the label moves on to a new number (checked below).
    const QString firstNumber = w.lblZsdbh->text();
    QVERIFY(firstNumber.startsWith(u"zs"));
    // The first warehouse is proposed; the operator takes the other one in the box.
    QCOMPARE(w.cbbCk->Text(), QStringLiteral("江宁总仓"));
    // The save queries below look for ck_bh=2, so the warehouse chosen here, not the proposed one,
    // must reach the saved records.
    w.cbbCk->SelectKeyValue(2);
    QCOMPARE(w.cbbCk->Text(), QStringLiteral("浦口分仓"));

    w.selectLeft(1);
    // Toggling the same right row twice leaves it as it was, so only the row given to
    // selectRight(2) is ticked on that side.
    w.ToggleRightCheck(0);
    w.ToggleRightCheck(0);
    w.selectRight(2);
    site.answer(TFormPcjgl::Charge);
    // The dialog's figures come from the fixture. 20 pieces of 4 m make the 80 m held, and 40
    // pieces of 6 m the 240 m out. At 18, the lower-bh price row of the two for 钢管 (not 20), they
    // come to 1,440 and 4,320. The difference, 160 m × 18 = 2,880, is the amount offered.
    w.ApplyWriteOff(true);
    // 80 m held and 240 m still out, both at 18.
    QCOMPARE(site.shown.value(0),
             (QStringList{"暂存的材料价值(1,440.00元) 小于 未还材料价值 (4,320.00元)", "钢管", "18",
                          "160", "2880.00"}));
    // Staging takes the ticked rows out of both grids and uses group 1, so groupNo is left at 2;
    // pending holds one material for each side.
    QVERIFY(w.dxMem_Zc.isEmpty());
    QVERIFY(w.dxMem_wh.isEmpty());
    QCOMPARE(w.groupNo(), 2);
    QCOMPARE(w.pending().materials.size(), 2);

    ShownMessages messages;
    // Nothing is written before this click; the count queries below prove what the save wrote
    // under firstNumber and warehouse 2.
    w.cxButton2Click();
    QCOMPARE(messages.texts, QStringList{"保存成功！"});
    QCOMPARE(site.db.count("select count(*) from clzsgl where ht_bh=901 and zsdbh=:n and ck_bh=2",
                           {{"n", firstNumber}}),
             1);
    QCOMPARE(site.db.count("select count(*) from sldzz where sldbh=:n and ck_bh=2",
                           {{"n", firstNumber}}),
             1);
    // The stored fee equals the dialog's amount, 2,880, because the answer was Charge; number()
    // prints it in general form with no decimals.
    QCOMPARE(WriteOffServer::number(site.db.scalar(
                 "select fy from clzsglFlb,clzsgl where clzsgl.dj_bh=clzsglFlb.dj_bh "
                 "and clzsgl.ht_bh=901")),
             QStringLiteral("2880"));
    QVERIFY(w.lblZsdbh->text() != firstNumber);
    QVERIFY(w.pending().isEmpty());

    // PreparePrint succeeds only while the contract has write-off records, as its refusal after
    // the undo below shows.
    TFormF_print printer(*site.db.data, &w);
    QVERIFY(w.PreparePrint(printer));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("993823.pdf"));
    QVERIFY(printer.ExportPdf(pdf));
    const QString text = pdfText(pdf);
    for (const QString &expected : {QStringLiteral("材料折算单"), QStringLiteral("多收"),
                                    QStringLiteral("丢失"), firstNumber})
        QVERIFY2(text.contains(expected), qPrintable(text));

    // Yes answers the confirmation. The undo then deletes every clzsgl row of contract 901, and
    // both grids list their rows again.
    messages.answer = Messages::Answer::Yes;
    w.cxButton5Click();
    QCOMPARE(messages.shown.last().text, QStringLiteral("你真的要取消该合同以前所有的折算吗？"));
    QCOMPARE(site.db.count("select count(*) from clzsgl where ht_bh=901"), 0);
    QCOMPARE(w.dxMem_Zc.recordCount(), 1);
    QCOMPARE(w.dxMem_wh.recordCount(), 1);
    messages.texts.clear();
    QVERIFY(!w.PreparePrint(printer));
    QCOMPARE(messages.texts, QStringList{"对不起，你本合同没有折算记录！"});
}

void TestWriteOffWindow::feeOnlyKeepsTheRows()
{
    QFETCH(TestServer::Backend, backend);
    WindowSite site(backend);
    TFormClzsgl &w = *site.window;
    site.leaseOut();
    // Only the right row is ticked. ApplyWriteOff(false) stages a fee without moving any rows, so
    // dxMem_wh keeps its row afterwards.
    w.selectRight(1);
    // Every call advances the group number, a Cancel included: three calls take groupNo from 1 to
    // 4. Only the Charge call, the third, leaves a fee, with group 3.
    for (int answer : {TFormPcjgl::NoCharge, TFormPcjgl::Cancel, TFormPcjgl::Charge}) {
        site.answer(answer);
        w.ApplyWriteOff(false);
    }
    QCOMPARE(w.groupNo(), 4);
    QCOMPARE(w.pending().fees.size(), 1);
    QCOMPARE(w.pending().fees.first().group, 3);
    QVERIFY(w.pending().materials.isEmpty());
    QCOMPARE(w.dxMem_wh.recordCount(), 1);
    // Cancelled, the moving command records nothing either.
    site.answer(TFormPcjgl::Cancel);
    w.ApplyWriteOff(true);
    QCOMPARE(w.dxMem_wh.recordCount(), 1);
    QVERIFY(w.pending().materials.isEmpty());
}

void TestWriteOffWindow::storedModeAndSublease()
{
    QFETCH(TestServer::Backend, backend);
    WindowSite site(backend);
    TFormClzsgl &w = *site.window;
    site.leaseOut();
    w.selectLeft(1);
    site.answer(TFormPcjgl::NoCharge);
    // With the left row ticked and answered NoCharge, one material is staged before the mode is
    // switched.
    w.ApplyWriteOff(true);
    QCOMPARE(w.pending().materials.size(), 1);

    // Switching the mode discards what is pending.
    w.btn1Click();
    QCOMPARE(w.leftMode(), LeftMode::Stored);
    QVERIFY(w.pending().isEmpty());
    QCOMPARE(w.btn1->text(), QStringLiteral("折算多收材料"));
    QCOMPARE(w.dxMem_Zc.recordCount(), 1);
    // In stored mode the left box lists 扣件 in place of 钢管.
    QCOMPARE(site.items(w.cbb1), (QStringList{"取消选中", "全部选中", "扣件"}));
    w.selectLeft(2);
    // The hook set with NoCharge above is still in place, so this group is answered the same way.
    w.ApplyWriteOff(true);
    ShownMessages messages;
    w.cxButton2Click();
    QCOMPARE(messages.texts, QStringList{"保存成功！"});
    // The stored-mode save writes one zcthdzz bill of dj_lx 2 for the contract, and the window is
    // back in OverReturned mode after it.
    QCOMPARE(site.db.count("select count(*) from zcthdzz where dj_lx=2 and ht_bh=901"), 1);
    QCOMPARE(w.leftMode(), LeftMode::OverReturned);

    // Contract 902 is a 转租 contract. The mode button is disabled with its caption unchanged, and
    // the right box lists 钢管.
    w.takeContract(902, QStringLiteral("HT-ZS-902"), QStringLiteral("申力租赁"),
                   QStringLiteral("折算租入"), QStringLiteral("转租"));
    QVERIFY(!w.btn1->isEnabled());
    QCOMPARE(w.btn1->text(), QStringLiteral("折算多收材料"));
    QCOMPARE(site.items(w.cbb2), (QStringList{"取消选中", "全部选中", "钢管"}));
}

void TestWriteOffWindow::refusesWithoutContractOrPending()
{
    QFETCH(TestServer::Backend, backend);
    WindowSite site(backend);
    TFormClzsgl &w = *site.window;
    // Before a contract is picked the box proposes the day a write-off starts with.
    QCOMPARE(datebox::day(w.edtRq), Clock::today());
    QVERIFY(!w.cxButton2->isEnabled());
    ShownMessages messages;
    // Contract 0 with empty texts stands for none taken. Together with the save that follows, two
    // identical refusals reach the recorder, both with the error icon, and document().refusal()
    // keeps the text.
    w.takeContract(0, {}, {}, {}, {});
    w.cxButton2Click();
    QCOMPARE(messages.texts,
             (QStringList{"对不起，你没有输入合同编号！", "对不起，你没有输入合同编号！"}));
    QCOMPARE(messages.shown.first().icon, Messages::Icon::Error);
    QCOMPARE(messages.shown.last().icon, Messages::Icon::Error);
    QCOMPARE(w.document().refusal().message, QStringLiteral("对不起，你没有输入合同编号！"));

    messages.texts.clear();
    // With a contract taken but nothing staged the save is refused as well, and no clzsgl row
    // appears.
    site.leaseOut();
    w.cxButton2Click();
    QCOMPARE(messages.texts, QStringList{"客户没有折算过，不需要保存！"});
    QCOMPARE(w.document().refusal().message, QStringLiteral("客户没有折算过，不需要保存！"));
    QCOMPARE(site.db.count("select count(*) from clzsgl where ht_bh=901"), 0);
    // Nothing ticked: no dialog, nothing recorded.
    site.answer(TFormPcjgl::Charge);
    w.ApplyWriteOff(true);
    QVERIFY(site.shown.isEmpty());
    // An ApplyWriteOff with nothing ticked leaves the group number where it was.
    QCOMPARE(w.groupNo(), 1);

    // A group recorded with no warehouse in the box (as after a refusal for a warehouse deleted
    // meanwhile): refused, the box given the focus, nothing written.
    messages.texts.clear();
    // One right row is staged as group 2, so a save would have something to write.
    w.selectRight(1);
    w.ApplyWriteOff(true);
    QCOMPARE(w.groupNo(), 2);
    // An empty QVariant leaves the box with no warehouse key.
    w.cbbCk->SetKeyValue(QVariant());
    // Counts the rows of five tables a save writes into, so comparing before with after catches
    // any row written before the refusal.
    const auto stored = [&] {
        QList<int> rows;
        for (const char *table : {"clzsgl", "clzsglFlb", "sldzz", "fldzz", "zcthdzz"})
            rows << site.db.count(
                QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        return rows;
    };
    const QList<int> before = stored();
    w.cxButton2Click();
    const QString noWarehouse =
        QStringLiteral("对不起，你没有选择仓库，所有的单据都必须填写仓库！\n"
                       "请选择正确的仓库后再保存!");
    QCOMPARE(messages.texts, QStringList{noWarehouse});
    QCOMPARE(w.document().refusal().message, noWarehouse);
    // The focus may sit on cbbCk itself or on a widget inside it.
    QVERIFY(w.focusWidget() == w.cbbCk || w.cbbCk->isAncestorOf(w.focusWidget()));
    QCOMPARE(stored(), before);
}

// Both grids with a ticked row, the warehouse box and the fee dialog, for a look by eye:
// QINTRA_SCREENSHOTS names the folder.
void TestWriteOffWindow::screenshot()
{
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    // Runs on the Sqlite backend only, with no data rows.
    WindowSite site(TestServer::Backend::Sqlite);
    TFormClzsgl &w = *site.window;
    w.resize(1100, 560);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    site.leaseOut();
    w.selectLeft(1);
    w.selectRight(1);
    bool grabbed = false;
    // The hook shows the dialog so it can be grabbed beside the window, then answers Cancel so
    // nothing is staged.
    w.runDialog = [&](TFormPcjgl &dialog) {
        dialog.show();
        QTest::qWait(100);
        // && short-circuits: the dialog is grabbed only if the window's picture was saved, and
        // grabbed is true only when both files were written.
        grabbed = w.grab().save(dir + QStringLiteral("/writeoff.png")) &&
                  dialog.grab().save(dir + QStringLiteral("/writeoff-dialog.png"));
        return int(TFormPcjgl::Cancel);
    };
    w.ApplyWriteOff(true);
    // grabbed also proves the dialog was run at all, since it stays false otherwise.
    QVERIFY(grabbed);
}

// Registers the test class with the project's test runner.
QINTRA_TEST(TestWriteOffWindow)

#include "tst_writeoffwindow.moc"
