/*
 * Tests the single contract picker (TFormHtDialog) and the multi picker (TFormMultiHtzl) against
 * every backend, sharing one company database per backend that company() seeds once with extra
 * contracts. singleList runs one table-driven row per backend and case: it applies an optional
 * restriction, types into the search edits and compares the listed contract numbers in order. The
 * other slots check the picked fields and result codes, Ctrl, Shift and checkbox selection, the
 * literal matching of the multi picker's search, and that no text is cut in either grid.
 */
#include "companies.h"
#include "contractpickers.h"
#include "grid.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "wholetexts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Beside the demonstration contracts (the sublease HT240302001 from 申泽, the lease-outs
// HT240301001, HT240405001, HT240510001 and HT240601001, two of them to 禾信): contracts the
// pickers must list, order or leave out.
ConnectedData &company(Companies &companies, TestServer::Backend backend)
{
    ConnectedData &db = companies.of(backend, true);
    // The company is shared by every slot and row, so the inserts run only once per backend; later
    // calls find HT250001 and return at once.
    if (db.scalar("select count(*) from htkzb where htbh='HT250001'").toInt() > 0)
        return db;
    struct Contract {
        const char *htbh;
        int khdabh, htlx, sbht;
        QVariant isDelete;
        int zjs;
        bool terms;
        const char *gcmc;
    };
    // Each row feeds one filter: a quote in the site name, a sublease of customer 2, is_delete 1,
    // a null is_delete, zjs 1, sbht 2, and a contract with no htzl row; the expected lists show
    // which of them each picker keeps.
    const QList<Contract> contracts{
        {"HT250001", 2, 1, 1, 0, 0, true, "甲'乙工地"},
        {"HT250002", 2, 0, 1, 0, 0, true, "宏达转租"},
        {"HT250003", 1, 1, 1, 1, 0, true, "已删除"},
        {"HT250004", 1, 1, 1, QVariant(), 0, true, "删除标志为空"},
        {"HT250005", 1, 1, 1, 0, 1, true, "已结算"},
        {"HT250006", 1, 1, 2, 0, 0, true, "塔吊租赁"},
        {"HT250007", 1, 1, 1, 0, 0, false, "没有条款"},
    };
    for (const Contract &c : contracts) {
        // newId of the header insert becomes the ht_bh of its term row, tying the lease period to
        // the contract just added.
        const ExecResult r =
            db.rado().exec("insert into htkzb(htbh,khdabh,htlx,sbht,is_delete,zjs,gcmc,gcdz,lxr) "
                           "values(:htbh,:kh,:htlx,:sbht,:del,:zjs,:gcmc,'工地','联系人')",
                           {{"htbh", c.htbh},
                            {"kh", c.khdabh},
                            {"htlx", c.htlx},
                            {"sbht", c.sbht},
                            {"del", c.isDelete},
                            {"zjs", c.zjs},
                            {"gcmc", QString::fromUtf8(c.gcmc)}});
        // This 2025-05-01 to 2025-08-01 period is what singlePick reads back as the czrq text.
        if (c.terms)
            db.rado().exec(
                "insert into htzl(ht_bh,czsj,jssj) values(:id,:from,:to)",
                {{"id", r.newId}, {"from", QDate(2025, 5, 1)}, {"to", QDate(2025, 8, 1)}});
    }
    return db;
}

// Walks the query from first() to eof(), so it moves the cursor; values come in query order, which
// makes every comparison check the order as well as the contents.
QStringList listed(Query &q, const char *column = "htbh")
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(QLatin1String(column))->asString();
    return out;
}

} // namespace

class TestContractPickers : public QObject
{
    Q_OBJECT
    Companies m_companies;

private slots:
    // Drops the shared companies once all slots have run.
    void cleanupTestCase() { m_companies.clear(); }
    void singleList_data();
    void singleList();
    void singlePick_data() { addBackendRows(); }
    void singlePick();
    void multiSelection_data() { addBackendRows(); }
    void multiSelection();
    void multiSelectionByBox_data() { addBackendRows(); }
    void multiSelectionByBox();
    void textsShowWhole_data() { addBackendRows(); }
    void textsShowWhole();
};

void TestContractPickers::singleList_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<int>("value");
    // A typed list fills these edits from the left; a shorter list leaves the later edits empty.
    QTest::addColumn<QStringList>("typed"); // 客户名称, 合同编号, 工程名称, 联系人
    QTest::addColumn<QStringList>("expected");
    struct Case {
        const char *name, *restriction;
        int value;
        QStringList typed, expected;
    };
    const QList<Case> cases{
        {"everything, lease-outs first",
         "",
         0,
         {},
         {"HT240301001", "HT240405001", "HT240510001", "HT240601001", "HT240702001", "HT250001",
          "HT250006", "HT240302001", "HT250002", "HT260062"}},
        {"subleases", "type", 0, {}, {"HT240302001", "HT250002", "HT260062"}},
        {"subleases after a search", "type", 0, {"禾信"}, {"HT250002"}},
        {"lease-outs after a search", "type", 1, {"", "HT25"}, {"HT250001", "HT250006"}},
        {"equipment contracts", "kind", 2, {}, {"HT250006", "HT260062"}},
        {"material contracts after a search", "kind", 1, {"", "", "乙工"}, {"HT250001"}},
        {"a quote matches itself", "", 0, {"", "", "'乙"}, {"HT250001"}},
        {"spaces around the number are trimmed", "", 0, {"", "  250002 "}, {"HT250002"}},
        {"a percent sign matches itself", "", 0, {"", "%"}, {}},
        {"contact", "", 0, {"", "", "", "周启"}, {"HT240302001"}},
    };
    // One row per backend for each case, named after the case.
    for (TestServer::Backend b : TestServer::backends())
        for (const Case &c : cases)
            newBackendRow(b, QString::fromUtf8(c.name))
                << QString::fromLatin1(c.restriction) << c.value << c.typed << c.expected;
}

void TestContractPickers::singleList()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, restriction);
    QFETCH(int, value);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    ConnectedData &db = company(m_companies, backend);
    TFormHtDialog picker(*db.data);
    // An empty restriction opens the picker with no type or kind limit.
    if (restriction == "type")
        picker.OpenForType(value);
    else if (restriction == "kind")
        picker.OpenForKind(value);
    const QList<QLineEdit *> edits{picker.EditKhmc, picker.EditHtbh, picker.EditGcmc,
                                   picker.EditLxr};
    for (int i = 0; i < typed.size(); ++i)
        edits.at(i)->setText(typed.at(i));
    // With nothing typed, no search runs and the initial list is checked.
    if (!typed.isEmpty())
        QTest::keyClick(edits.at(0), Qt::Key_Return); // Enter searches like "查找"
    QCOMPARE(listed(picker.ADO_ht()), expected);
    // OK is enabled exactly when the list has a row.
    QCOMPARE(picker.okButton()->isEnabled(), !expected.isEmpty());
    // A second search with the edits emptied keeps the restriction too.
    for (QLineEdit *edit : edits)
        edit->clear();
    // The search with every edit empty must still honour the restriction: type 1 lists only 租出 and
    // type 0 only 转租; kind 1 only 钢模 and any other kind only 设备.
    picker.btnFind->click();
    for (const QString &kind : listed(picker.ADO_ht(), "htlx"))
        QVERIFY(restriction != "type" || kind == (value == 1 ? "租出" : "转租"));
    for (const QString &kind : listed(picker.ADO_ht(), "type"))
        QVERIFY(restriction != "kind" || kind == (value == 1 ? "钢模" : "设备"));
}

void TestContractPickers::singlePick()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData &db = company(m_companies, backend);
    TFormHtDialog picker(*db.data);
    picker.EditHtbh->setText("HT250001");
    picker.FindClick();
    picker.okButton()->click();
    // A pick through OK yields result 6 and fills the public fields from the chosen row.
    QCOMPARE(picker.result(), 6);
    QCOMPARE(picker.Htbh, QStringLiteral("HT250001"));
    QCOMPARE(picker.Khqc, QStringLiteral("江苏禾信建筑劳务有限公司"));
    // KhBh is the khdabh stored for HT250001.
    QCOMPARE(picker.KhBh, 2);
    QCOMPARE(picker.Gcmc, QStringLiteral("甲'乙工地"));
    QCOMPARE(picker.Htlx, QStringLiteral("租出"));
    QCOMPARE(picker.SlClxt, 0);
    // czrq joins the term's start and end dates with " - ".
    QCOMPARE(picker.ADO_ht().fieldByName("czrq")->asString(),
             QStringLiteral("2025-05-01 - 2025-08-01"));
    const int picked = picker.HtBh;
    QVERIFY(picked > 2);

    // "确认" on an empty list: nothing picked, only the id is reset.
    picker.EditHtbh->setText("没有这个合同");
    picker.FindClick();
    QVERIFY(!picker.okButton()->isEnabled());
    // Pick is called directly because the disabled OK button cannot be clicked; Htbh keeps the
    // earlier pick while HtBh falls to 0.
    picker.Pick();
    QCOMPARE(picker.result(), 7);
    QCOMPARE(picker.HtBh, 0);
    QCOMPARE(picker.Htbh, QStringLiteral("HT250001"));
}

void TestContractPickers::multiSelection()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData &db = company(m_companies, backend);
    // The stale entry shows that OK replaces the caller's list rather than appending to it.
    QStringList selected{"left over"};
    TFormMultiHtzl picker(*db.data, selected);
    // Lease-outs first; a null deleted flag is not a deletion; deleted and settled are out.
    QCOMPARE(
        listed(picker.Query1()),
        QStringList({"HT240301001", "HT240405001", "HT240510001", "HT240601001", "HT240702001",
                     "HT250001", "HT250004", "HT250006", "HT240302001", "HT250002", "HT260062"}));
    // The multi picker labels lease-outs 出租, not 租出 as the single picker does.
    QCOMPARE(listed(picker.Query1(), "htlx").first(), QStringLiteral("出租"));

    // Against the list above: row 7 is HT250006, 0 is HT240301001, 9 is HT250002 and 5 is
    // HT250001, which the repeat click drops again; the result keeps click order.
    picker.chooseRow(7, Qt::ControlModifier);
    picker.chooseRow(0, Qt::ControlModifier);
    picker.chooseRow(9, Qt::ControlModifier);
    picker.chooseRow(5, Qt::ControlModifier);
    picker.chooseRow(5, Qt::ControlModifier); // a second Ctrl+click takes it back
    picker.okButton()->click();
    QCOMPARE(picker.result(), 6);
    QCOMPARE(selected, QStringList({"HT250006", "HT240301001", "HT250002"}));

    // A plain click on row 5 replaces the choice, and Shift on row 7 extends it over rows 5 to 7,
    // giving HT250001, HT250004, HT250006.
    picker.chooseRow(5, Qt::NoModifier);
    picker.chooseRow(7, Qt::ShiftModifier);
    picker.okButton()->click();
    QCOMPARE(selected, QStringList({"HT250001", "HT250004", "HT250006"}));

    // The close box leaves the list; "取消" empties it.
    picker.reject();
    // Closing keeps the three numbers from the last OK.
    QCOMPARE(picker.result(), int(TFormMultiHtzl::Closed));
    QCOMPARE(selected.size(), 3);
    picker.cancelButton()->click();
    QCOMPARE(picker.result(), 7);
    QVERIFY(selected.isEmpty());

    // The search keeps the typed spaces and matches a quote or a percent sign literally.
    picker.EditHtbh->setText("HT2500");
    picker.btnFind->click();
    // HT2500 matches HT250001, 250002, 250004 and 250006, the seeded contracts this picker lists.
    QCOMPARE(listed(picker.Query1()).size(), 4);
    // A leading space is kept, so nothing matches, unlike the single picker, which trims.
    picker.EditHtbh->setText(" HT2500");
    picker.btnFind->click();
    QVERIFY(listed(picker.Query1()).isEmpty());
    picker.EditHtbh->clear();
    picker.EditKhqc->setText("禾信'");
    picker.btnFind->click();
    QVERIFY(listed(picker.Query1()).isEmpty());
    // 禾信 is customer 2, so the demonstration lease-outs to it and HT250001 and HT250002 are
    // listed.
    picker.EditKhqc->setText("禾信");
    picker.btnFind->click();
    QCOMPARE(listed(picker.Query1()),
             QStringList({"HT240405001", "HT240601001", "HT240702001", "HT250001", "HT250002"}));
    // Choosing all returns the numbers in list order.
    picker.chooseAll();
    picker.okButton()->click();
    QCOMPARE(selected,
             QStringList({"HT240405001", "HT240601001", "HT240702001", "HT250001", "HT250002"}));
}

// The box of "序号" is ticked on the chosen rows only; a click on a row's box adds or removes
// that row alone, as a Ctrl click does, whatever keys are held.
void TestContractPickers::multiSelectionByBox()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData &db = company(m_companies, backend);
    QStringList selected;
    TFormMultiHtzl picker(*db.data, selected);
    // The grid must be shown and exposed before visualRect gives real cell positions for the mouse
    // clicks.
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    TQLDBGrid &grid = *picker.grid();
    QCOMPARE(grid.Columns()[0]->FieldName(), QStringLiteral("chec"));
    QCOMPARE(grid.Columns()[0]->ControlType(), ctCheckBox);
    // Clicks the centre of the checkbox cell in column 0 with no key held.
    auto clickBox = [&grid](int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    // Visits each record through a RecordScope and collects the rows whose chec field reads "1".
    auto ticked = [&picker] {
        QList<int> rows;
        for (int row = 0; row < picker.Query1().recordCount(); ++row) {
            DataSet::RecordScope scope(picker.Query1(), row);
            if (picker.Query1().fieldByName(QStringLiteral("chec"))->asString() ==
                QStringLiteral("1"))
                rows << row;
        }
        return rows;
    };
    QCOMPARE(ticked(), QList<int>());
    clickBox(5);
    clickBox(1);
    clickBox(3);
    clickBox(5); // a second click takes it back
    // Row 5 was clicked twice, so only rows 1 and 3 stay ticked.
    QCOMPARE(ticked(), QList<int>({1, 3}));
    // A click on another column still chooses that row alone.
    const QRect number = grid.visualRect(grid.model()->index(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, number.center());
    // A click in column 1 of row 2 replaces the choice with row 2 alone.
    QCOMPARE(ticked(), QList<int>({2}));
    // Adds row 0 to row 2, so OK returns HT240510001 and then HT240301001, in click order.
    clickBox(0);
    // Saved where QINTRA_SCREENSHOTS says for a look by eye.
    const ScreenshotFolder folder;
    QVERIFY(picker.grab().save(folder.path() + QStringLiteral("/TFormMultiHtzl.png")));
    picker.okButton()->click();
    QCOMPARE(selected, QStringList({"HT240510001", "HT240301001"}));
}

// Both pickers show every number, customer, lease period and caption whole.
void TestContractPickers::textsShowWhole()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData &db = company(m_companies, backend);
    QStringList selected;
    TFormHtDialog single(*db.data);
    TFormMultiHtzl multi(*db.data, selected);
    // Both dialogs share the PickerDialog interface, so one loop covers show, Reload and grid.
    for (PickerDialog *picker : std::initializer_list<PickerDialog *>{&single, &multi}) {
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        picker->Reload();
        // Lets the grid lay out the reloaded rows before the texts are measured.
        QCoreApplication::processEvents();
        // More than five rows makes sure the check sees real data, not an empty grid.
        QVERIFY(picker->grid()->model()->rowCount() > 5);
        // The check passes only when firstCutText returns an empty string for this grid.
        QCOMPARE(firstCutText(*picker->grid()), QString());
    }
}

QINTRA_TEST(TestContractPickers)
#include "tst_contractpickers.moc"
