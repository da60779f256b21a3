/*
 * Exercises the application's small popup windows: the progress popup driven by ProgressRun, the
 * wait popup driven by WaitPopup, the first-use guide with its ini-backed setting, the about box
 * and the splash window. The progress and wait tests reach the popup through FormJdt() and
 * FormZt(), which are null before the guard object exists and null again once it leaves scope. The
 * guide setting lives in canshuValue.ini under section FORM, key canshuValue, in whatever
 * directory the test hands in. Each slot stands alone, and the data-driven ones take their rows
 * from the matching _data slot.
 */
#include "about.h"
#include "guide.h"
#include "popups.h"
#include "splash.h"
#include "testregistry.h"
#include "textfiles.h"

#include "inifile.h"
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

class TestMainWindowPopups : public QObject
{
    Q_OBJECT

private slots:
    void progressCancelStopsTheLoop();
    void progressBarStartsOver();
    void progressShowsFraction_data();
    void progressShowsFraction();
    void waitPopup();
    void guideSetting_data();
    void guideSetting();
    void guideWindow();
    void aboutBox();
    void splash();
};

// Clicking the popup's button while the third item runs cancels the run, so only items 0, 1 and 2
// are done; the caller is disabled while the popup exists and enabled again, with the popup gone,
// after the guard's scope ends.
void TestMainWindowPopups::progressCancelStopsTheLoop()
{
    QWidget caller;
    caller.show();
    const int total = 10;
    QList<int> done;
    bool callerEnabledDuringRun = true;
    {
        ProgressRun progress(&caller, ProgressRun::statusText(0, total));
        QVERIFY(FormJdt());
        QCOMPARE(FormJdt()->windowTitle(), QStringLiteral("时度条"));
        QCOMPARE(FormJdt()->Label1->text(), QStringLiteral("当前处理状态：0/10"));
        QVERIFY(!FormJdt()->Cancelled);
        // next(i + 1, total) reports item i as started and returns false once cancelled: after the
        // click at i == 2, the call next(4, 10) ends the loop and leaves the display at its last
        // update, 3/10 and 30 percent.
        for (int i = 0; i < total && progress.next(i + 1, total); ++i) {
            // Accumulated with && so that a single iteration with the caller enabled fails the
            // check below.
            callerEnabledDuringRun = callerEnabledDuringRun && caller.isEnabled();
            done << i;
            if (i == 2)
                QTest::mouseClick(FormJdt()->Button1, Qt::LeftButton);
        }
        QVERIFY(progress.cancelled());
        QCOMPARE(FormJdt()->ProgressBar1->value(), 30);
        QCOMPARE(FormJdt()->Label1->text(), QStringLiteral("当前处理状态：3/10"));
    }
    // The work done before "取消" stays; the next item never started.
    QCOMPARE(done, (QList<int>{0, 1, 2}));
    QVERIFY(!callerEnabledDuringRun);
    QVERIFY(caller.isEnabled());
    QVERIFY(!FormJdt());
}

// The percent is done * 100 / total truncated, so 1 of 3 gives 33; a zero total is expected to
// show 0 and still let next return true.
void TestMainWindowPopups::progressShowsFraction_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("40 of 200") << 40 << 200 << 20;
    QTest::newRow("all") << 7 << 7 << 100;
    QTest::newRow("one of three") << 1 << 3 << 33;
    QTest::newRow("nothing to do") << 0 << 0 << 0;
}

void TestMainWindowPopups::progressShowsFraction()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, percent);
    ProgressRun progress(nullptr, ProgressRun::statusText(0, total));
    QVERIFY(progress.next(done, total));
    QCOMPARE(progress.popup()->ProgressBar1->value(), percent);
    QCOMPARE(progress.popup()->Label1->text(), ProgressRun::statusText(done, total));
}

// Each StepIt adds one on the 0..100 bar; the 101st step wraps the value back to 0 instead of
// staying at the maximum.
void TestMainWindowPopups::progressBarStartsOver()
{
    TFormJdt popup;
    QCOMPARE(popup.ProgressBar1->minimum(), 0);
    QCOMPARE(popup.ProgressBar1->maximum(), 100);
    for (int i = 0; i < 100; ++i)
        popup.StepIt();
    QCOMPARE(popup.ProgressBar1->value(), 100);
    popup.StepIt();
    QCOMPARE(popup.ProgressBar1->value(), 0);
}

// The wait popup exists only while the WaitPopup guard lives, and it is checked to be shown,
// animating, fixed in size and kept on top.
void TestMainWindowPopups::waitPopup()
{
    QWidget caller;
    QVERIFY(!FormZt());
    {
        WaitPopup wait(&caller);
        QVERIFY(FormZt());
        QVERIFY(FormZt()->isVisible());
        QVERIFY(FormZt()->ani1->isRunning());
        QCOMPARE(FormZt()->Label1->text(), QStringLiteral("系统正在处理，请稍候......"));
        QCOMPARE(FormZt()->size(), QSize(335, 94));
        QVERIFY(FormZt()->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    QVERIFY(!FormZt());
}

// A null file means no ini is written at all; shows is whether the guide opens by itself, and
// afterwards is the key's value read back after construction. Only "0" suppresses the guide, a
// non-number such as "yes" still shows it, and a missing key stays empty.
void TestMainWindowPopups::guideSetting_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<bool>("shows");
    QTest::addColumn<QString>("afterwards");
    QTest::newRow("missing: created with 1") << QByteArray() << true << "1";
    QTest::newRow("1") << QByteArray("[FORM]\r\ncanshuValue=1\r\n") << true << "1";
    QTest::newRow("0") << QByteArray("[FORM]\r\ncanshuValue=0\r\n") << false << "0";
    QTest::newRow("not a number") << QByteArray("[FORM]\r\ncanshuValue=yes\r\n") << true << "yes";
    QTest::newRow("no key") << QByteArray("[FORM]\r\n") << true << "";
}

void TestMainWindowPopups::guideSetting()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, shows);
    QFETCH(QString, afterwards);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("canshuValue.ini");
    if (!file.isNull())
        textfiles::write(path, file);
    // Constructing the setting is what creates a missing file with the value 1, as the first data
    // row checks.
    const FirstUseGuideSetting setting(dir.path());
    QCOMPARE(setting.showByItself(), shows);
    QCOMPARE(IniFile(path).readString(u"FORM", u"canshuValue"), afterwards);
}

// The guide opens visible on construction; closing it with the check box left checked must keep
// the stored setting at "show".
void TestMainWindowPopups::guideWindow()
{
    QTemporaryDir dir;
    Tczxd guide(dir.path(), nullptr);
    QVERIFY(guide.isVisible());
    QCOMPARE(guide.windowTitle(), QStringLiteral("第一次使用"));
    QCOMPARE(guide.size(), QSize(464, 320));
    // The text fits its box: no line wraps, nothing scrolls.
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    QTextDocument *text = guide.Memo1->document();
    QCOMPARE(text->blockCount(), Tczxd::guideLines().size());
    // One layout line per block means no paragraph wrapped inside the memo's width.
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.layout()->lineCount(), 1);
    QCOMPARE(guide.Memo1->verticalScrollBar()->maximum(), 0);
    QVERIFY(!(guide.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(guide.windowFlags() & Qt::WindowStaysOnTopHint);
    const QStringList lines = guide.Memo1->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 16);
    // A closing bracket ends the line it closes, never stands alone.
    QVERIFY(!lines.contains(QStringLiteral("）")));
    QCOMPARE(lines.first(), QStringLiteral("             Qintra建筑租赁管理系统（使用指南）"));
    QCOMPARE(lines.last(), QStringLiteral("谢您使用本软件！愿贵公司的业绩蒸蒸日上！"));
    QVERIFY(guide.Memo1->isReadOnly());
    QCOMPARE(guide.CheckBox1->text(), QStringLiteral("是否每次系统运行时都显示此页面"));
    QVERIFY(guide.CheckBox1->isChecked());
    QCOMPARE(guide.Button1->text(), QStringLiteral("关    闭"));
    guide.Button1->click();
    QVERIFY(!guide.isVisible());
    // A fresh setting object re-reads the file, so this checks what the close button wrote to
    // disk.
    QVERIFY(FirstUseGuideSetting(dir.path()).showByItself());
}

// The confirm button accepts the dialog, which sets the result and hides it.
void TestMainWindowPopups::aboutBox()
{
    TFormabout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(about.size(), QSize(436, 275));
    QCOMPARE(about.Label1->text(), QStringLiteral("版本信息："));
    QCOMPARE(about.Label2->text(), QStringLiteral("v2012.06   (最后一次更新时间：2012年4月10日)"));
    QCOMPARE(about.Button1->text(), QStringLiteral("确认"));
    about.show();
    about.Button1->click();
    QCOMPARE(about.result(), int(QDialog::Accepted));
    QVERIFY(!about.isVisible());
}

// showAndPaint makes the splash visible at once; the image fills the whole frameless window at the
// same size.
void TestMainWindowPopups::splash()
{
    Tlogon splash;
    splash.showAndPaint();
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.size(), QSize(507, 317));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.Image1->pixmap().size(), QSize(507, 317));
    QCOMPARE(splash.Panel1->text(), QStringLiteral("Qintra软件"));
}

QINTRA_TEST(TestMainWindowPopups)
#include "tst_mainwindow_popups.moc"
