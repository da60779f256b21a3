#include "clock.h"
#include "contractchoice.h"
#include "displayformat.h"
#include "grid.h"
#include "menuregistry.h"
#include "pdfreport.h"
#include "pdftext.h"
#include "rentcases.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "statementregistration.h"
#include "storagestatement.h"
#include "testregistry.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{

const QString kStorageClass = QStringLiteral("TFromZczfQD");

// Caption of the label before a field in the window's forms.
QString labelBefore(QWidget *field)
{
    for (QLabel *label : field->window()->findChildren<QLabel *>())
        if (label->buddy() == field)
            return label->text();
    return {};
}

} // namespace

// The storage rent statement window on the statement window frame: its captions and default
// month, its rows and footer from the statement, the sublease message, the printout.
class TestStorageWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerStatementWindows(); }
    void cleanup() { Clock::setFixed({}); }

    void window_data() { addBackendRows(); }
    void window();
    void subleaseThenLease_data() { addBackendRows(); }
    void subleaseThenLease();
    void printed_data() { addBackendRows(); }
    void printed();
    void screenshot();
};

// Opened by its command, with its own captions and the current month; "统计" fills the table
// with the statement's rows and the footer with the sum of the slices.
void TestStorageWindow::window()
{
    QFETCH(TestServer::Backend, backend);
    Clock::setFixed(QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
    StatementFixture f(backend);
    f.addStorage();
    ShownMessages messages;
    QVERIFY(WindowRegistry::has(kStorageClass));
    WindowRequest request;
    request.data = f.db.data.get();
    std::unique_ptr<QWidget> made(WindowRegistry::create(kStorageClass, request));
    auto *w = qobject_cast<StatementWindow *>(made.get());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("暂存租费结算单"));
    QCOMPARE(w->RunButton->text(), QStringLiteral("统计"));
    QCOMPARE(labelBefore(w->cxDateEdit1), QStringLiteral("开始日期"));
    QCOMPARE(labelBefore(w->cxDateEdit2), QStringLiteral("结束日期"));
    QCOMPARE(w->cxDateEdit1->date(), QDate(2024, 2, 1));
    QCOMPARE(w->cxDateEdit2->date(), QDate(2024, 2, 29)); // a leap year's February
    QStringList columns;
    for (int i = 0; i < w->Grid->Columns().Count(); ++i)
        columns << w->Grid->Columns()[i]->TitleCaption();
    QCOMPARE(columns.join(u'|'),
             QStringLiteral("开始时间|结束时间|材料名称|数量|租费标准|天数|租费"));

    choose(*w, f.lease.ht_bh);
    w->Run();
    QCOMPARE(messages.texts, QStringList());
    // Rule 0: 48 m from the 6th to the 19th (14 days), 72 m from the 6th to the end (26 days);
    // × 0.01: 6.72 and 18.72. Then the empty row, "小计" and the tubes' total.
    QStringList shown;
    for (int i = 0; i < w->MemZfd().recordCount(); ++i) {
        DataSet::RecordScope scope(w->MemZfd(), i);
        QStringList cells;
        for (const char *field : {"clmc", "sl", "ts", "fy"})
            cells << w->MemZfd().fieldByName(QString::fromLatin1(field))->displayText();
        cells.removeAll(QString());
        shown << cells.join(u' ');
    }
    QCOMPARE(shown,
             (QStringList{QStringLiteral("钢管 48 14 6.72"), QStringLiteral("钢管 72 26 18.72"),
                          QString(), QStringLiteral("小计"), QStringLiteral("钢管租费 25.44")}));
    TQLColumn *rent = w->Grid->Columns()[6];
    QCOMPARE(w->Grid->GetFooterText(0, rent), QStringLiteral("25.44"));
}

// A sublease gives its message and an empty table; the next calculation shows in the grid.
void TestStorageWindow::subleaseThenLease()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    f.addStorage();
    const rentscenario::Ids sublease = rentscenario::sublease(f.company, QStringLiteral("ZR-1"));
    ShownMessages messages;
    auto w = f.window(kStorageClass);
    choose(*w, sublease.ht_bh);
    w->Run();
    QCOMPARE(messages.texts, QStringList{QStringLiteral("租入合同，没有暂存材料")});
    QCOMPARE(w->MemZfd().recordCount(), 0);
    QVERIFY(!w->MemZfd().controlsDisabled());
    choose(*w, f.lease.ht_bh);
    w->Run();
    QCOMPARE(w->MemZfd().recordCount(), 5);
    QCOMPARE(w->Grid->GetFooterText(0, w->Grid->Columns()[6]), QStringLiteral("25.44"));
}

// The printout of template 808801: the contract, the period of the calculation (not the date
// boxes changed since), the slices and their total.
void TestStorageWindow::printed()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    f.addStorage();
    f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    auto w = f.window(kStorageClass);
    choose(*w, f.lease.ht_bh);
    w->Run();
    w->cxDateEdit1->setDate(QDate(2023, 1, 1));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("storage.pdf");
    PdfReport report(f.db.data->reports(), pdf);
    w->statementRun().preview(report);
    QCOMPARE(report.number, 808801);
    QVERIFY2(report.exported, qPrintable(report.error));
    const QString text = pdfText(pdf);
    for (const char *shown :
         {"暂存租费结算单", "HT2024-031", "杭州宏达建筑有限公司", "2024年3月1日 至 2024年3月31日",
          "钢管租费", "6.72", "18.72", "25.44", "贰拾伍元肆角肆分"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), qPrintable(shown + (u'\n' + text)));
}

// The window on the demonstration company's contract 4 over September and October 2024.
void TestStorageWindow::screenshot()
{
    const ScreenshotFolder folder;
    ConnectedData db(TestServer::Backend::Sqlite, true);
    ShownMessages messages;
    StatementWindow w(*db.data, *statementWindow(kStorageClass));
    w.resize(900, 520);
    w.show();
    w.Contract->take({4, QStringLiteral("HT240510001"), QStringLiteral("南京宁泰建工集团有限公司"),
                      QStringLiteral("河西金融城二期"), QStringLiteral("租出")});
    w.cxDateEdit1->setDate(QDate(2024, 9, 1));
    w.cxDateEdit2->setDate(QDate(2024, 10, 31));
    w.Run();
    QVERIFY(w.MemZfd().recordCount() > 2);
    QTest::qWait(100);
    QVERIFY(w.grab().save(folder.path() + QStringLiteral("/TFromZczfQD.png")));
    QCOMPARE(messages.texts, QStringList());
}

QINTRA_TEST(TestStorageWindow)
#include "tst_storagewindow.moc"
