/*
 * Tests the issue bill window (TFormFld) by driving it the way an operator would: typing into its
 * edits, calling its button slots and answering its dialogs through a replaced showModal.
 * ShownMessages records each message box, and IssueServer supplies the backend. Each test checks
 * button states, header and line fields, and the rows that the save actually stored. Because the
 * window is built from *db.data, the server must exist before the window and outlive it.
 */
#include "billpicker.h"
#include "clock.h"
#include "contractpickers.h"
#include "documentsave.h"
#include "grid.h"
#include "issuebillwindow.h"
#include "issuefixture.h"
#include "lookupcombo.h"
#include "overquantitylist.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Types a contract number into the window's edit and leaves it, as an operator would.
void typeContract(TFormFld &w, const QString &number)
{
    w.edt1->setFocus();
    w.edt1->clear();
    QTest::keyClicks(w.edt1, number);
    // QTest::keyClicks never emits editingFinished by itself, so the signal is sent here; the
    // window's handler for leaving the edit is what looks up the contract and fills ht_bh.
    emit w.edt1->editingFinished();
}

// Each pair appends a line and writes the specification id and the piece count into ADO_mx's
// current record. The count goes in through setText, as typed. The last line is not posted here,
// so tests that need it posted call post themselves.
void fillLines(BillFrame &bill, const QList<std::pair<int, const char *>> &lines)
{
    for (const auto &[specification, pieces] : lines) {
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specification);
        bill.ADO_mx().fieldByName("sl")->setText(QString::fromLatin1(pieces));
    }
}

// Collects the column captions in column order, so a dialog's grid header can be compared as one
// list.
QStringList titles(TQLDBGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->Columns().Count(); ++c)
        out << grid->Columns()[c]->TitleCaption();
    return out;
}

// An issue bill window on the screen, on the test company, its messages answered.
struct ShownWindow {
    ShownWindow() : db(TestServer::Backend::Sqlite), w(*db.data)
    {
        // With delete-on-close off, closing never schedules deletion of a window that the struct
        // destroys as its own member.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
    }
    // Members are built in declaration order, so the server and the message capture both exist
    // before w's constructor reads *db.data.
    IssueServer db;
    ShownMessages boxes;
    TFormFld w;
};

} // namespace

// Each slot with a _data companion that calls addBackendRows runs once for every backend row; the
// other tests use Sqlite only.
class TestIssueBillWindow : public QObject
{
    Q_OBJECT

private slots:
    void newBillThroughTheWindow_data() { addBackendRows(); }
    void newBillThroughTheWindow();
    void materialDateShowsWhatIsStored_data() { addBackendRows(); }
    void materialDateShowsWhatIsStored();
    void overIssueListed();
    void cancelledPickerClearsContract();
    void searchLoadsThePickedBill();
    void closeQuestion_data();
    void closeQuestion();
    void materialListKeepsTheArrows();
    void screenshot();
};

void TestIssueBillWindow::newBillThroughTheWindow()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    ShownMessages boxes;
    TFormFld w(*db.data);
    // Before a contract is chosen, only save and the buttons checked as enabled or visible are
    // usable.
    QCOMPARE(w.windowTitle(), QStringLiteral("材料发料单"));
    QVERIFY(w.cxButton1->isEnabled());
    QVERIFY(!w.tcxbutton1->isEnabled());
    QVERIFY(!w.SpeedButton9->isEnabled());
    QVERIFY(!w.cxButton7->isEnabled());
    QVERIFY(w.cxButton3->isVisibleTo(&w));

    typeContract(w, QStringLiteral("HT9001"));
    BillFrame &bill = w.bill();
    // Typing the number resolves it to the contract's id in the header's ht_bh field.
    QCOMPARE(bill.ADO_zz().fieldByName("ht_bh")->asInteger(), IssueServer::Contract);
    QCOMPARE(w.edt1->text(), QStringLiteral("HT9001"));
    bill.ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
    fillLines(bill, {{IssueServer::Tube4m, "5"}});
    QTest::keyClicks(w.internalFreightEdit, QStringLiteral("85.5"));
    w.cxButton1Click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    // After a successful save, CurDjBh holds the stored bill number, which must be positive; the
    // window then locks the grid and enables edit and the other saved-bill button.
    const int id = bill.CurDjBh();
    QVERIFY(id > 0);
    QVERIFY(!w.cxButton1->isEnabled());
    QVERIFY(w.tcxbutton1->isEnabled());
    QVERIFY(w.cxButton7->isEnabled());
    QVERIFY(w.QLDBGrid1->ReadOnly());
    QCOMPARE(w.internalFreightEdit->text(), QStringLiteral("85.50")); // an amount, to the fen
    // The footer of column 2 sums the quantities: one line of 5 pieces shows "5".
    QCOMPARE(w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[2]), QStringLiteral("5"));

    // Reopening the bill for editing turns save back on and makes the grid writable again.
    w.tcxbutton1Click();
    QVERIFY(w.cxButton1->isEnabled());
    QVERIFY(!w.QLDBGrid1->ReadOnly());
    // Starting a new bill resets CurDjBh to 0 and empties both the contract and freight edits.
    w.SpeedButton10Click();
    QCOMPARE(bill.CurDjBh(), 0);
    QVERIFY(w.edt1->text().isEmpty());
    QVERIFY(w.internalFreightEdit->text().isEmpty());
}

// The greyed "材料记帐" of a new bill shows the day its save will store, the bill's date; a saved
// bill keeps its own when its date moves afterwards.
void TestIssueBillWindow::materialDateShowsWhatIsStored()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    ShownMessages boxes;
    TFormFld w(*db.data);
    QDateEdit *billDate = w.billDateEdit;
    QVERIFY(!w.materialDate->isEnabled());
    typeContract(w, QStringLiteral("HT9001"));
    BillFrame &bill = w.bill();
    bill.ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
    fillLines(bill, {{IssueServer::Tube4m, "5"}});

    // Three days back keeps the bill date apart from today, so a material date taken from the
    // clock would not match.
    const QDate billDay = Clock::today().addDays(-3);
    billDate->setDate(billDay);
    // The date edit writes straight into the header's rq field.
    QCOMPARE(bill.ADO_zz().fieldByName("rq")->asDate(), billDay);
    QCOMPARE(w.materialDate->date(), billDay);
    w.cxButton1Click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    const int id = bill.CurDjBh();
    // Reads one column of the saved header row in fldzz; the column name is put into the SQL text,
    // and the bill id is bound as a parameter.
    const auto stored = [&db, id](const char *column) {
        return db
            .scalar(
                QStringLiteral("select %1 from fldzz where dj_bh=:id").arg(QLatin1String(column)),
                {{"id", id}})
            .toDate();
    };
    QCOMPARE(stored("clrq"), billDay);
    QCOMPARE(w.materialDate->date(), billDay);

    // The rent accounting date of a saved bill moves alone.
    w.tcxbutton1Click();
    // Moving the date one day forward changes rq on the next save, while clrq and the greyed edit
    // stay on billDay.
    billDate->setDate(billDay.addDays(1));
    QCOMPARE(w.materialDate->date(), billDay);
    w.cxButton1Click();
    QCOMPARE(stored("rq"), billDay.addDays(1));
    QCOMPARE(stored("clrq"), billDay);
    QCOMPARE(w.materialDate->date(), billDay);
}

void TestIssueBillWindow::overIssueListed()
{
    IssueServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    TFormFld w(*db.data);
    QStringList shownTitles, shownRows;
    QString caption, label;
    // Only the over-quantity list is inspected; it records the caption, label, grid titles and
    // each row as "name|unit" and returns 1, while any other dialog returns 0.
    w.showModal = [&](QDialog &dialog) {
        auto *list = qobject_cast<TFormClhsdy *>(&dialog);
        if (!list)
            return 0;
        caption = list->windowTitle();
        label = list->Label1->text();
        shownTitles = titles(list->QLDBGrid1);
        DataSet &rows = *list->QLDBGrid1->GetDataSet();
        for (int i = 0; i < rows.recordCount(); ++i) {
            // RecordScope moves the grid's data set to row i for the reads below.
            DataSet::RecordScope scope(rows, i);
            shownRows << rows.fieldByName("clmc")->asString() + u'|' +
                             rows.fieldByName("jsdw")->asString();
        }
        return 1;
    };
    typeContract(w, QStringLiteral("HT9001"));
    w.bill().ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
    fillLines(w.bill(), {{IssueServer::Tube3m, "10"}});
    // The bill count taken before saving proves afterwards that the refused save stored nothing.
    const qint64 bills = db.bills();
    w.cxButton1Click();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(caption, QStringLiteral("材料发出数量"));
    QCOMPARE(label, QStringLiteral("材料发出数量大于合同签订数量!"));
    QCOMPARE(shownTitles,
             (QStringList{"材料名称", "合同数量", "已发数量", "本次数量", "多发数量", "单位"}));
    QCOMPARE(shownRows, QStringList{QStringLiteral("钢管|米")});
    // A refused save shows no message box, leaves ADO_CL inactive and keeps save enabled, so the
    // operator can correct the lines.
    QVERIFY(!w.bill().ADO_CL().active());
    QCOMPARE(db.bills(), bills);
    QVERIFY(w.cxButton1->isEnabled());
}

void TestIssueBillWindow::cancelledPickerClearsContract()
{
    IssueServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    TFormFld w(*db.data);
    typeContract(w, QStringLiteral("HT9001"));
    w.bill().ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
    fillLines(w.bill(), {{IssueServer::Tube4m, "1"}});
    // A picker that returns NotPicked makes btn1Click clear both the contract edit and ht_bh.
    w.showModal = [](QDialog &) { return PickerDialog::NotPicked; };
    w.btn1Click();
    QVERIFY(w.edt1->text().isEmpty());
    QCOMPARE(w.bill().ADO_zz().fieldByName("ht_bh")->asInteger(), 0);
    // Saving without a contract shows a single message and stores nothing, so CurDjBh stays 0.
    w.cxButton1Click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("对不起，你没有选择合同，发料单必须选择合同!\n"
                                                     "请选择正确的合同后再保存!")});
    QCOMPARE(w.bill().CurDjBh(), 0);
}

void TestIssueBillWindow::searchLoadsThePickedBill()
{
    IssueServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    TFormFld w(*db.data);
    // The picker lambda chooses date option 3 and operator option 1 so the search covers
    // OtherBill, then locates that bill and picks it; the dialog's own result is returned.
    w.showModal = [](QDialog &dialog) {
        auto *picker = qobject_cast<TFormSelectDjbh *>(&dialog);
        if (!picker)
            return 0;
        picker->rgDate->button(3)->click(); // "全部"
        picker->rgOperator->button(1)->click();
        picker->LocateBill(IssueServer::OtherBill);
        picker->Pick();
        return picker->result();
    };
    w.SpeedButton3Click();
    // The picked bill loads with its contract number and its one line, and save stays disabled as
    // for any saved bill.
    QCOMPARE(w.bill().CurDjBh(), IssueServer::OtherBill);
    QCOMPARE(w.edt1->text(), QStringLiteral("HT9001"));
    QCOMPARE(w.bill().ADO_mx().recordCount(), 1);
    QVERIFY(!w.cxButton1->isEnabled());
}

void TestIssueBillWindow::closeQuestion_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("asked");
    QTest::newRow("administrator") << true << true;
    QTest::newRow("operator without the right") << false << false;
}

void TestIssueBillWindow::closeQuestion()
{
    QFETCH(bool, administrator);
    QFETCH(bool, asked);
    IssueServer db(TestServer::Backend::Sqlite);
    // Logs in operator 5 in place of the administrator, which changes whether closing asks first.
    if (!administrator)
        db.data->loginState().setOperator(5, QStringLiteral("王磊"), -1, QString(), QString(),
                                          QString());
    ShownMessages boxes;
    // Answering No to the question keeps the window open, so close() returns false.
    boxes.answer = Messages::Answer::No;
    auto *w = new TFormFld(*db.data);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // Changing bz while the header is in edit mode gives the window unsaved data to ask about.
    w->bill().editHeader();
    w->bill().ADO_zz().fieldByName("bz")->setString(QStringLiteral("改动"));
    // When the question is asked, close() fails; in the operator row the window closes without
    // asking.
    QCOMPARE(w->close(), !asked);
    QCOMPARE(boxes.texts.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(boxes.texts[0], QStringLiteral("数据已改变，是否不保存直接退出？"));
    delete w;
}

// The material name is edited in a lookup box over the material list; while its list is open
// the arrows move in the list (and not between columns or lines), after it closes in the grid.
void TestIssueBillWindow::materialListKeepsTheArrows()
{
    ShownWindow shown;
    TFormFld &w = shown.w;
    // Focus and the drop-down list only work on an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fillLines(w.bill(), {{IssueServer::Tube4m, "5"}, {IssueServer::Coupler, "8"}});
    DataSet &lines = w.bill().ADO_mx();
    lines.post();
    lines.first();
    TQLDBGrid *grid = w.QLDBGrid1;
    grid->setFocus();
    grid->SetSelectedIndex(0);
    // Showing the editor on column 0 puts materialBox in place, and focus reaches it
    // asynchronously, hence QTRY.
    grid->ShowEditor();
    QCOMPARE(grid->ShownCustomControl(), static_cast<QWidget *>(w.materialBox));
    QCOMPARE(w.materialBox->Text(), QStringLiteral("钢管"));
    QTRY_VERIFY(w.materialBox->isAncestorOf(QApplication::focusWidget()));
    w.materialBox->DropDown();
    QVERIFY(w.materialBox->ListVisible());
    // While the list is open, the grid's arrow-key option is cleared.
    QVERIFY(!grid->OptionsEx().testFlag(dgControlArrowKeys));
    DataSet &materials = w.bill().ADO_Clgg();
    const int listed = materials.recNo();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Down steps the material list one record while the line and the grid column stay put.
    QCOMPARE(materials.recNo(), listed + 1);
    QCOMPARE(lines.recNo(), 0);
    QCOMPARE(grid->SelectedIndex(), 0);
    // After CloseUp(false) the arrow option is back, and the line keeps Tube4m even though the
    // list had moved.
    w.materialBox->CloseUp(false);
    QVERIFY(grid->OptionsEx().testFlag(dgControlArrowKeys));
    QCOMPARE(lines.fieldByName("clgg_bh")->asInteger(), IssueServer::Tube4m);
    // With the list closed, Down now moves to the second line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(lines.recNo(), 1);
}

// A picture of a bill with lines, footer totals and the over-quantity list, for a look by eye:
// QINTRA_SCREENSHOTS names the folder.
void TestIssueBillWindow::screenshot()
{
    // ScreenshotFolder supplies the target directory used for both pictures.
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    ShownWindow shown;
    TFormFld &w = shown.w;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeContract(w, QStringLiteral("HT9001"));
    w.bill().ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
    w.bill().ADO_zz().fieldByName("Cph")->setString(QStringLiteral("苏A3F629"));
    fillLines(w.bill(), {{IssueServer::Tube3m, "10"},
                         {IssueServer::Tube4m, "2"},
                         {IssueServer::Coupler, "120"},
                         {5, "40"}});
    w.bill().ADO_mx().post();
    w.cxButton4Click();
    bool grabbed = false;
    // The dialog is shown and given 100 ms to paint before the window and the dialog are saved as
    // two PNG files; grabbed is true only if both saves succeed.
    w.showModal = [&](QDialog &dialog) {
        dialog.show();
        QTest::qWait(100);
        grabbed = w.grab().save(QDir(dir).filePath("issue-bill.png")) &&
                  dialog.grab().save(QDir(dir).filePath("issue-bill-overissue.png"));
        return 1;
    };
    // Ten pieces of Tube3m bring up the over-quantity list, as in overIssueListed, and that list
    // is the dialog pictured.
    w.cxButton1Click();
    QVERIFY(grabbed);
}

QINTRA_TEST(TestIssueBillWindow)
#include "tst_issuebillwindow.moc"
