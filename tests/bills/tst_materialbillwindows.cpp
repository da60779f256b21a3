/*
 * Drives the four material bill windows (purchase, sale, transfer and stock count) against a
 * demonstration database and checks what they show, ask and print. The open helper builds the
 * window class for a kind. addKindRows fills a data table with one row per kind, for SQLite alone
 * or for every backend. Each test builds a MaterialBillServer and a ShownMessages before it opens
 * a window, so message boxes end up as texts and can be given a preset answer. Windows are owned
 * by a unique_ptr or live on the stack, so close() must not delete them.
 */
#include "billpicker.h"
#include "billtexts.h"
#include "materialbillfixture.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "tradebillwindow.h"
#include "warehousebillwindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace
{

// Any id other than Purchase, Sale and Transfer falls to the default branch, so StockCount and any
// unknown id both open TFormPcd.
std::unique_ptr<BillWindow> open(Tdata &data, BillKind::Id kind)
{
    std::unique_ptr<BillWindow> w;
    switch (kind) {
    case BillKind::Purchase:
        w = std::make_unique<TFormClGmrkd>(data);
        break;
    case BillKind::Sale:
        w = std::make_unique<TFormClcsd>(data);
        break;
    case BillKind::Transfer:
        w = std::make_unique<TFormDpd>(data);
        break;
    default:
        w = std::make_unique<TFormPcd>(data);
        break;
    }
    // The unique_ptr owns the window, so deleting it on close would leave the pointer dangling.
    // warehouseBillsAskOnTheCloseButtonOnly also reads isVisible after close().
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

// Rows are named "<backend> <kind>". With everyBackend false only SQLite contributes, which gives
// four rows; otherwise there are four rows per backend. The kind is stored as an int because the
// tests fetch an int column and cast it back.
void addKindRows(bool everyBackend)
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    const QList<std::pair<BillKind::Id, const char *>> kinds{{BillKind::Purchase, "purchase"},
                                                             {BillKind::Sale, "sale"},
                                                             {BillKind::Transfer, "transfer"},
                                                             {BillKind::StockCount, "count"}};
    for (TestServer::Backend b : TestServer::backends()) {
        if (!everyBackend && b != TestServer::Backend::Sqlite)
            continue;
        for (const auto &[kind, name] : kinds)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), name) << b << int(kind);
    }
}

} // namespace

class TestMaterialBillWindows : public QObject
{
    Q_OBJECT

private slots:
    void framePartsOfEachKind_data() { addKindRows(false); }
    void framePartsOfEachKind();
    void warehouseBillsAskOnTheCloseButtonOnly_data();
    void warehouseBillsAskOnTheCloseButtonOnly();
    void transferShowsItsDirection();
    void countMethodOfASavedCount();
    void newBillAndThePickersChoices_data();
    void newBillAndThePickersChoices();
    void demoBillsPrinted_data() { addKindRows(true); }
    void demoBillsPrinted();
    void screenshots();
};

void TestMaterialBillWindows::framePartsOfEachKind()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    auto w = open(*db.data, BillKind::Id(kind));
    w->show();
    // Only purchase and sale windows are expected to show edt1 and internalFreightEdit; transfer
    // and count windows hide both.
    const bool trade = kind == BillKind::Purchase || kind == BillKind::Sale;
    QCOMPARE(w->windowTitle(), QString::fromUtf8(billkinds::of(BillKind::Id(kind)).caption));
    QCOMPARE(w->edt1->isVisible(), trade);
    QCOMPARE(w->internalFreightEdit->isVisible(), trade);
    QVERIFY(!w->cxButton5->isVisible()); // no calculator
    QVERIFY(!w->cxButton7->isVisible()); // no print button
    QVERIFY(!w->cxButton2->isEnabled()); // a new bill is saved before it is previewed
    QVERIFY(w->cxButton1->isEnabled());
    // Loading saved bill 1 flips the button states: cxButton2 becomes enabled and cxButton1
    // disabled. The loaded bill must also bring at least one line.
    w->LoadBill(1);
    QVERIFY(w->cxButton2->isEnabled());
    QVERIFY(!w->cxButton1->isEnabled());
    QVERIFY(w->bill().ADO_mx().recordCount() > 0);
    if (trade)
        QCOMPARE(w->edt1->text(), QString()); // the demo's bills have no contract
}

// On a transfer or count bill, only cxButton6 asks before closing and the window's close box does
// not. The purchase row checks that this bill still asks through the close box.
void TestMaterialBillWindows::warehouseBillsAskOnTheCloseButtonOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("asked");
    QTest::newRow("transfer close box") << int(BillKind::Transfer) << false << false;
    QTest::newRow("transfer close button") << int(BillKind::Transfer) << true << true;
    QTest::newRow("count close box") << int(BillKind::StockCount) << false << false;
    QTest::newRow("count close button") << int(BillKind::StockCount) << true << true;
    QTest::newRow("purchase close box") << int(BillKind::Purchase) << false << true;
}

void TestMaterialBillWindows::warehouseBillsAskOnTheCloseButtonOnly()
{
    QFETCH(int, kind);
    QFETCH(bool, button);
    QFETCH(bool, asked);
    MaterialBillServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    // Answering No keeps the window open. So rows that ask expect one message and a visible
    // window, and the rest expect no message and a closed window.
    boxes.answer = Messages::Answer::No;
    auto w = open(*db.data, BillKind::Id(kind));
    w->show();
    // The header is put into edit and its bz field changed, so closing meets a modified bill.
    w->bill().editHeader();
    w->bill().ADO_zz().fieldByName("bz")->setString(QStringLiteral("改过"));
    if (button)
        w->cxButton6->click();
    else
        w->close();
    QCOMPARE(boxes.texts.size(), asked ? 1 : 0);
    QCOMPARE(w->isVisible(), asked);
}

void TestMaterialBillWindows::transferShowsItsDirection()
{
    MaterialBillServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    TFormDpd w(*db.data);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    // A new transfer shows the destination, and its direct-transfer box is checked and locked.
    // Demo bill 2 loads with the destination hidden and with the caption and transfer type
    // switched to the other direction's texts.
    QVERIFY(w.destination->isVisible());
    QVERIFY(w.directTransfer->isChecked());
    QVERIFY(!w.directTransfer->isEnabled());
    QCOMPARE(w.warehouseCaption->text(), QStringLiteral("出库仓库"));
    QCOMPARE(w.transferType->currentText(), QStringLiteral("出库"));
    QVERIFY(!w.bill().drawnNumber().isEmpty()); // numbered from the start
    w.LoadBill(2);
    QVERIFY(!w.destination->isVisible());
    QCOMPARE(w.warehouseCaption->text(), QStringLiteral("入库仓库"));
    QCOMPARE(w.transferType->currentText(), QStringLiteral("入库"));
}

void TestMaterialBillWindows::countMethodOfASavedCount()
{
    MaterialBillServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    // Saved count 1 is given pc_fs=2 before the window opens, so loading it must show whole
    // checked and locked. A new count starts on differences with the choice free.
    db.rado().exec("update pcdzz set pc_fs=2 where dj_bh=1");
    TFormPcd w(*db.data);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QVERIFY(w.whole->isEnabled());
    QVERIFY(w.differences->isChecked());
    w.LoadBill(1);
    QVERIFY(!w.whole->isEnabled());
    QVERIFY(w.whole->isChecked());
    // A new count takes no person from a bound operator and starts on the first warehouse.
    w.SpeedButton10Click();
    QVERIFY(w.differences->isChecked());
    // Clicking whole on the fresh count is refused with the expected message and leaves
    // differences checked.
    w.whole->click();
    QCOMPARE(boxes.texts.last(),
             QStringLiteral("对不起，你没有选择仓库，请选择仓库后，重新选择盘点方式！"));
    QVERIFY(w.differences->isChecked());
}

void TestMaterialBillWindows::newBillAndThePickersChoices_data()
{
    // Sale must open the second picker on the same choices as the first, since a new bill resets
    // them. Purchase must open it on the choices the first picker ended on.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("forgets");
    QTest::newRow("sale starts again on today's own bills") << int(BillKind::Sale) << true;
    QTest::newRow("purchase keeps the choices") << int(BillKind::Purchase) << false;
}

void TestMaterialBillWindows::newBillAndThePickersChoices()
{
    QFETCH(int, kind);
    QFETCH(bool, forgets);
    MaterialBillServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    auto w = open(*db.data, BillKind::Id(kind));
    QList<std::pair<int, int>> shown; // the operator and date choices each "查询" opened on
    // Replaces the modal run so that no dialog blocks. For each bill picker it records the checked
    // operator and date ids it opened with, then clicks button 1 and button 3. Dialogs that are
    // not pickers just return 0 unseen.
    w->showModal = [&shown](QDialog &dialog) {
        auto *picker = qobject_cast<BillPickerBase *>(&dialog);
        if (!picker)
            return 0;
        shown << std::pair{picker->rgOperator->checkedId(), picker->rgDate->checkedId()};
        picker->rgOperator->button(1)->click(); // "全部"
        picker->rgDate->button(3)->click();     // "全部"
        return 0;
    };
    // The order is picker, new bill, picker. With forgets the second pair equals the first;
    // otherwise it is (1, 3), the ids clicked in the first picker.
    w->SpeedButton3Click();
    w->SpeedButton10Click();
    w->SpeedButton3Click();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1) == shown.at(0), forgets);
    QCOMPARE(shown.at(1) == std::pair(1, 3), !forgets);
}

void TestMaterialBillWindows::demoBillsPrinted()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    auto w = open(*db.data, BillKind::Id(kind));
    w->LoadBill(1);
    w->bill().handReport();
    QString error;
    // printedText renders the kind's report template over the loaded bill and reports failure
    // through error, which must stay empty.
    const QString text = printedText(*db.data, w->bill().kind().reportTemplate, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Fragments that each kind's printed bill 1 must contain, among them figures with grouping and
    // two places. Each is looked for as a substring, so order and layout are not checked.
    const QMap<int, QStringList> expected{
        {BillKind::Purchase,
         {"材料购买单", "上海申泽钢管租赁有限公司", "GM240301001", "江宁总仓", "Φ48×3.0×6m", "19.5",
          "117,000.00", "17,400.00", "134,400.00", "壹拾叁万肆仟肆佰元整", "23.73",
          "收料员：刘芳"}},
        {BillKind::Sale,
         {"材料出售单", "江苏华屹建设工程有限公司", "CS240615001", "旋转扣件", "850.00",
          "发料员：刘芳"}},
        {BillKind::Transfer,
         {"材料调拨单", "TB240501001", "江宁总仓", "Φ48×3.0×6m", "【直接出库到】浦口分仓",
          "管料员：刘芳"}},
        {BillKind::StockCount,
         {"材料盘盈盘亏单", "PD240630001", "浦口分仓", "Φ48×3.0×6m", "98", "-2", "盘点人：王磊"}}};
    // A missing fragment fails with the fragment followed by the whole printed text.
    for (const QString &e : expected[kind])
        QVERIFY2(text.contains(e), qPrintable(e + u'\n' + text));
}

// Pictures of the four windows with a bill each, for a look by eye: QINTRA_SCREENSHOTS names
// the folder.
void TestMaterialBillWindows::screenshots()
{
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    MaterialBillServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    const QList<std::pair<BillKind::Id, const char *>> kinds{{BillKind::Purchase, "purchase"},
                                                             {BillKind::Sale, "sale"},
                                                             {BillKind::Transfer, "transfer"},
                                                             {BillKind::StockCount, "count"}};
    for (const auto &[kind, name] : kinds) {
        auto w = open(*db.data, kind);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The transfer window is captured as a new bill with one added Tube6m line of quantity 40;
        // the other three load saved bill 1.
        if (kind == BillKind::Transfer) {
            MaterialBillServer::addLine(w->bill(), MaterialBillServer::Tube6m, "40");
        } else {
            w->LoadBill(1);
        }
        // The short wait lets pending paint and layout events run before grab().
        QTest::qWait(100);
        // Each picture is named after its kind, e.g. count.png, inside the screenshot folder.
        QVERIFY(w->grab().save(QDir(dir).filePath(QStringLiteral("%1.png").arg(name))));
    }
}

QINTRA_TEST(TestMaterialBillWindows)
#include "tst_materialbillwindows.moc"
