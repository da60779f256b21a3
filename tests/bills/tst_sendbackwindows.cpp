/*
 * Tests the storage-return, sublease-in and sublease-return bill windows against a SendBackServer
 * fixture on SQLite. windowOf picks the window class for each kind, so every data-driven test runs
 * the same steps for each kind. windowsOfTheKinds checks the caption, the visible grid columns and
 * the button states, then types a contract, adds a line and saves. overReturnListed replaces the
 * window's showModal hook to read the over-return list rather than show it. screenshots saves a
 * grab of each window, and the tests compare the message texts that ShownMessages gathers.
 */
#include "grid.h"
#include "overquantitylist.h"
#include "screenshotfolder.h"
#include "sendbackfixture.h"
#include "shownmessages.h"
#include "storagereturnwindow.h"
#include "subleasewindows.h"
#include "testregistry.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The windows of the storage-return, sublease-in and sublease-return bills.

namespace
{

// Keeps only visible columns, in column order, so hidden columns never enter the comparisons; a
// grid with every column hidden gives an empty list.
QStringList visibleTitles(TQLDBGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->Columns().Count(); ++c)
        if (grid->Columns()[c]->Visible())
            out << grid->Columns()[c]->TitleCaption();
    return out;
}

// Any kind other than StorageReturn and SubleaseIn gets TFormZrghd.
std::unique_ptr<BillWindow> windowOf(Tdata &data, BillKind::Id kind)
{
    switch (kind) {
    case BillKind::StorageReturn:
        return std::make_unique<TFormZcthd>(data);
    case BillKind::SubleaseIn:
        return std::make_unique<TFormZrd>(data);
    default:
        return std::make_unique<TFormZrghd>(data);
    }
}

// Types a contract number into the window's edit and leaves it, as an operator would.
void typeContract(BillWindow &w, const QString &number)
{
    // Focus comes first so the key clicks reach the edit, and clear drops any earlier text.
    w.edt1->setFocus();
    w.edt1->clear();
    QTest::keyClicks(w.edt1, number);
    // keyClicks sends no Return and no focus change, so the signal after which the header's ht_bh
    // is checked has to be emitted by hand.
    emit w.edt1->editingFinished();
}

} // namespace

class TestSendBackWindows : public QObject
{
    Q_OBJECT

private slots:
    void windowsOfTheKinds_data();
    void windowsOfTheKinds();
    void overReturnListed_data();
    void overReturnListed();
    void screenshots();
};

void TestSendBackWindows::windowsOfTheKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("newPreview");
    QTest::addColumn<bool>("printButton");
    // The four fee columns come after the common columns, in both sublease rows only.
    const QStringList fees{"丢失", "弯曲校直", "除锈刷漆", "清灰"};
    QTest::newRow("storage return")
        << int(BillKind::StorageReturn) << "暂存退回单"
        << QStringList{"材料名称", "材料规格", "单位", "数量"} << false << false;
    QTest::newRow("sublease in") << int(BillKind::SubleaseIn) << "转租业务-材料入库单"
                                 << QStringList{"材料名称", "材料规格", "数量",
                                                "材料单位", "结算数量", "修理队"} +
                                        fees
                                 << true << true;
    QTest::newRow("sublease return")
        << int(BillKind::SubleaseReturn) << "转租业务-材料出库单"
        << QStringList{"材料名称", "材料规格", "数量", "材料单位", "结算数量", "修理队"} + fees
        << true << true;
}

// Each window: its caption and grid, its commands by state, a contract typed by number and a
// bill saved and shown read-only.
void TestSendBackWindows::windowsOfTheKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, columns);
    QFETCH(bool, newPreview);
    QFETCH(bool, printButton);
    SendBackServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    const std::unique_ptr<BillWindow> w = windowOf(*db.data, BillKind::Id(kind));
    BillFrame &bill = w->bill();
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(visibleTitles(w->QLDBGrid1), columns);
    QCOMPARE(w->cxButton2->isEnabled(), newPreview);
    QCOMPARE(w->cxButton7->isVisibleTo(w.get()), printButton);
    QVERIFY(w->weightEdit->isReadOnly());

    // A contractKind of 0 types HT9002; any other value types HT9003, and the next check expects
    // the matching contract id in the header.
    const bool sublease = bill.kind().contractKind == 0;
    typeContract(*w, sublease ? QStringLiteral("HT9002") : QStringLiteral("HT9003"));
    QCOMPARE(bill.ADO_zz().fieldByName("ht_bh")->asInteger(),
             sublease ? SendBackServer::Sublease : SendBackServer::LeaseOut);
    // The person column is taken from the kind rather than named here.
    bill.ADO_zz().fieldByName(QLatin1String(bill.kind().personColumn))->setString("刘芳");
    bill.addLine();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(SendBackServer::Tube6m);
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("10"));
    // A successful save shows exactly one message, disables saving and turns the grid read-only.
    w->cxButton1Click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QVERIFY(bill.CurDjBh() > 0);
    QVERIFY(!w->cxButton1->isEnabled());
    QVERIFY(w->cxButton2->isEnabled());
    QVERIFY(w->QLDBGrid1->ReadOnly());
    // After the save, the weight edit shows the total worked out for the ten 6 m tubes.
    QCOMPARE(w->weightEdit->text(), QStringLiteral("0.1998"));
}

void TestSendBackWindows::overReturnListed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("storage return") << int(BillKind::StorageReturn) << "材料暂存退回数量"
                                    << "材料暂存退回数量大于暂存数量！"
                                    << QStringList{"材料名称", "材料规格", "暂存数量", "已退数量",
                                                   "本次数量", "多退数量", "单位"};
    QTest::newRow("sublease return") << int(BillKind::SubleaseReturn) << "材料租入归还数量"
                                     << "材料租入归还数量大于租入数量！"
                                     << QStringList{"材料名称", "材料规格", "租入数量", "已还数量",
                                                    "本次数量", "多还数量", "单位"};
}

void TestSendBackWindows::overReturnListed()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QStringList, columns);
    SendBackServer db(TestServer::Backend::Sqlite);
    db.setRule(0);
    ShownMessages boxes;
    const std::unique_ptr<BillWindow> w = windowOf(*db.data, BillKind::Id(kind));
    QString shownCaption, shownLabel;
    QStringList shownTitles, shownRow;
    // Any dialog other than the over-quantity list returns 0 untouched; the list is read and then
    // answered with 1.
    w->showModal = [&](QDialog &dialog) {
        auto *list = qobject_cast<TFormClhsdy *>(&dialog);
        if (!list)
            return 0;
        shownCaption = list->windowTitle();
        shownLabel = list->Label1->text();
        shownTitles = visibleTitles(list->QLDBGrid1);
        DataSet &rows = *list->QLDBGrid1->GetDataSet();
        // The scope holds the dataset on record 0 while the first row is read.
        DataSet::RecordScope scope(rows, 0);
        for (const char *f : {"clmc", "clgg", "fl", "ys", "bcs", "cz", "dw"})
            shownRow << rows.fieldByName(QLatin1String(f))->asString();
        return 1;
    };
    // Against 100 in stock and 30 already returned, returning 71 gives 100 - 30 - 71 = -1, which
    // the list shows in its over column.
    SendBackServer::fillNew(w->bill(), {{SendBackServer::Tube6m, "71"}});
    w->cxButton1Click();
    // The save shows no message box, because the list dialog takes its place.
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownLabel, label);
    QCOMPARE(shownTitles, columns);
    QCOMPARE(shownRow, (QStringList{"钢管", "Φ48×3.0×6m", "100", "30", "71", "-1", "根"}));
}

// The three windows as an operator sees them, each with a bill of two lines.
void TestSendBackWindows::screenshots()
{
    const ScreenshotFolder screenshots;
    const QString folder = screenshots.path();
    SendBackServer db(TestServer::Backend::Sqlite);
    for (const BillKind::Id kind :
         {BillKind::StorageReturn, BillKind::SubleaseIn, BillKind::SubleaseReturn}) {
        const std::unique_ptr<BillWindow> w = windowOf(*db.data, kind);
        SendBackServer::fillNew(w->bill(),
                                {{SendBackServer::Tube6m, "20"}, {SendBackServer::Coupler, "40"}});
        // The bill is priced for freight before the grab, so the picture shows that result.
        w->bill().priceFreight();
        w->resize(1100, 660);
        w->show();
        // The test waits for the window to be exposed so that the grab does not catch a window
        // that has not been painted yet.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Naming the file after the kind's windowClass gives each of the three windows its own
        // PNG.
        QVERIFY(w->grab().save(
            QDir(folder).filePath(QStringLiteral("%1.png").arg(w->bill().kind().windowClass))));
    }
}

// Registers the class with the test registry so that its slots run.
QINTRA_TEST(TestSendBackWindows)
#include "tst_sendbackwindows.moc"
