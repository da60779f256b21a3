/*
 * Tests the upgrade window against a temporary program folder and a fake update server on this
 * machine. Each ShownForm builds the site first, then a server serving the site's new program and
 * signed manifest, then the window set up for that server's port. The tests check the idle
 * window's look and text, a full upgrade, a stop in the middle of a slow transfer, and a stop
 * before anything starts. Message box texts are read back from ShownMessages.
 */
#include "fakeupdateserver.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "tform1.h"
#include "updatesite.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// The window shown over a site and its update server, with its boxes answered.
struct ShownForm {
    // Declaration order is initialisation order: the server needs the site's program and manifest,
    // and the form needs the server's port.
    UpdateSite site;
    FakeUpdateServer server;
    TForm1 form;
    ShownMessages shown;

    explicit ShownForm(FakeUpdateServer::Fault fault = FakeUpdateServer::Fault::None,
                       int newSize = 80000)
        : site(newSize), server(site.newProgram, site.manifest(), fault),
          form(site.settings(server.port()))
    {
        form.show();
    }
};

} // namespace

class TestUpgradeWindow : public QObject
{
    Q_OBJECT

private slots:
    void waitsForTheOperator();
    void upgradeClicked();
    void stopClickedDuringTheTransfer();
    void stopClickedBeforeClosesAtOnce();
};

void TestUpgradeWindow::waitsForTheOperator()
{
    UpdateSite site;
    // No server is started, and nothing is clicked, so the window never connects.
    TForm1 form(site.settings(1));
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Qintra建筑租赁管理（网络版）系统自动升级"));
    QCOMPARE(form.size(), QSize(450, 285));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.groupBox->title(), QStringLiteral("升级信息"));
    QCOMPARE(
        form.Memo1->toPlainText().split(u'\n'),
        (QStringList{"欢迎使用Qintra建筑租赁管理系统（网络版）", "本系统为《网络版自动升级系统》",
                     "点击“升级”，将更新至网络版的最新版本。"}));
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("升级"));
    QCOMPARE(form.BitBtn2->text(), QStringLiteral("停止"));
    QCOMPARE(form.g->minimum(), 0);
    QCOMPARE(form.g->maximum(), 100);
    QVERIFY(!form.picture->pixmap().isNull());
}

void TestUpgradeWindow::upgradeClicked()
{
    ShownForm f;
    TForm1 &form = f.form;
    // The checks follow the click directly, so the whole upgrade finishes before mouseClick
    // returns.
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.shown.texts,
             QStringList{QStringLiteral("Qintra建筑租赁管理系统（网络版）升级成功,请重新启动!")});
    QCOMPARE(form.Memo1->toPlainText().split(u'\n'),
             (QStringList{"开始更新......", "开始下载主程序;", "试启动新主程序;",
                          "新主程序试启动正常;", "更新主程序完成!!"}));
    QCOMPARE(form.g->value(), 100);
    QVERIFY(!form.BitBtn1->isEnabled());
    QVERIFY(!form.isVisible());
    QCOMPARE(UpdateSite::readFile(f.site.program()), f.site.newProgram);
}

void TestUpgradeWindow::stopClickedDuringTheTransfer()
{
    // At about 10 ms a slice, the transfer takes roughly 800 ms, so a stop at 100 ms lands partway
    // through.
    ShownForm f(FakeUpdateServer::Fault::Trickle, 80000); // about 80 slices of 10 ms
    TForm1 &form = f.form;
    // This timer fires while the upgrade click is still being handled.
    QTimer::singleShot(100, form.BitBtn2, [&] { QTest::mouseClick(form.BitBtn2, Qt::LeftButton); });
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.shown.texts, QStringList{QStringLiteral("升级失败!")});
    // A value strictly between 0 and 100 shows the stop came mid-transfer.
    QVERIFY(form.g->value() > 0 && form.g->value() < 100);
    QVERIFY(!form.isVisible());
    QCOMPARE(UpdateSite::readFile(f.site.program()), f.site.oldProgram);
    QVERIFY(!QFile::exists(f.site.temp()));
}

void TestUpgradeWindow::stopClickedBeforeClosesAtOnce()
{
    ShownForm f;
    QTest::mouseClick(f.form.BitBtn2, Qt::LeftButton);
    QVERIFY(!f.form.isVisible());
    QVERIFY(f.shown.texts.isEmpty());
    // An empty request list shows the stop sent nothing to the server.
    QVERIFY(f.server.requests().isEmpty());
}

QINTRA_TEST(TestUpgradeWindow)
#include "tst_upgradewindow.moc"
