/*
 * Tests the navigation chart window TFormDht against the rights of a logged-in operator. It covers
 * the flags NavChartRights computes from grants, the chart pictures, images that open windows
 * directly, pop-up menus, and how administration windows register with the main menu. Windows adds
 * one WindowRegistry factory per class for its lifetime and records the owner each request names,
 * so a click can be checked through WindowRegistry::current. ChartFixture builds the database, a
 * Tmain over a temporary folder and an operator row with grants, then applies them. ShownMessages
 * gathers the texts of shown messages for the tests to compare.
 */
#include "menuregistry.h"
#include "messages.h"
#include "navchart.h"
#include "operatordialog.h"
#include "popups.h"
#include "rightsregistration.h"
#include "rightswindow.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "settingsdialog.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "textfiles.h"
#include "tmain.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Stand-ins for the work windows the chart opens, as their subsystems would register them.
struct Windows {
    // The classes this object registered, removed again by its destructor.
    QStringList classes;
    // The owner named by the last request for each class, so a test can see which widget asked for
    // the window.
    QHash<QString, QWidget *> owners;
    explicit Windows(const QStringList &list) : classes(list)
    {
        for (const QString &c : classes)
            WindowRegistry::add(c, [this, c](const WindowRequest &r) {
                owners.insert(c, r.owner);
                return new QWidget;
            });
    }
    ~Windows()
    {
        for (const QString &c : classes)
            WindowRegistry::remove(c);
    }
};

// A main window whose login state is an operator with the given grants.
struct ChartFixture {
    ConnectedData db;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;

    // demo is passed straight to ConnectedData; grants are (x, y) menu positions stored for the
    // new operator.
    ChartFixture(TestServer::Backend backend, const QList<QPoint> &grants, bool demo = false)
        : db(backend, demo)
    {
        // canshuValue.ini is written with canshuValue=0 before Tmain is built over the same
        // folder.
        textfiles::write(QDir(folder.path()).filePath("canshuValue.ini"),
                         "[FORM]\r\ncanshuValue=0\r\n");
        main = std::make_unique<Tmain>(*db.data, folder.path());
        // The new operator's row number bh keys both its user_grant rows and the login state set
        // below.
        const int bh =
            db.rado().exec("insert into password(name,pass) values('op','')").newId.toInt();
        for (const QPoint &g : grants)
            db.rado().exec("insert into user_grant(user_no,x,y) values(:u,:x,:y)",
                           {{"u", bh}, {"x", g.x()}, {"y", g.y()}});
        db.data->loginState().setOperator(bh, "op", -1, QString(), QString(), QString());
        // All menu rights are switched off first, so after ApplyUserGrants only the listed grants
        // enable commands.
        main->SetAllMenuRights(false);
        main->ApplyUserGrants();
    }
};

} // namespace

class TestNavChart : public QObject
{
    Q_OBJECT

private slots:
    void flags_data();
    void flags();
    void pictures();
    void directImages_data() { addBackendRows(); }
    void directImages();
    void popupsOfferHiddenCommands_data() { addBackendRows(); }
    void popupsOfferHiddenCommands();
    void registeredWithTheMenu();
    void screenshots();
};

void TestNavChart::flags_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QList<QPoint>>("grants");
    // Each expected string has one character per flag in the order of the trailing note; the
    // administrator row gets all five with no grants.
    QTest::addColumn<QString>("expected"); // khgl, htgl, jf, nbjf, bb
    QTest::newRow("administrator") << true << QList<QPoint>{} << "11111";
    QTest::newRow("nothing") << false << QList<QPoint>{} << "00000";
    QTest::newRow("contracts only") << false << QList<QPoint>{{1, 1}} << "01000";
    QTest::newRow("penalty list") << false << QList<QPoint>{{7, 4}} << "00010";
    // Grant {7, 3} sets nothing while {7, 4} sets nbjf: that flag follows position 7.4, not the
    // window at 7.3.
    QTest::newRow("penalty window") << false << QList<QPoint>{{7, 3}} << "00000";
    QTest::newRow("all five") << false << QList<QPoint>{{5, 12}, {6, 0}, {1, 0}, {7, 4}, {1, 1}}
                              << "11111";
    // Grants to a whole menu, such as {1, -1}, or to other items set no flag.
    QTest::newRow("menus alone") << false << QList<QPoint>{{1, -1}, {6, 1}, {5, 11}} << "00000";
}

// Each QPoint becomes a MenuGrant, and the returned flags are rendered as a 0/1 string, so a
// failing row shows a readable pattern.
void TestNavChart::flags()
{
    QFETCH(bool, administrator);
    QFETCH(QList<QPoint>, grants);
    QFETCH(QString, expected);
    QList<MenuGrant> rows;
    for (const QPoint &g : grants)
        rows.append({g.x(), g.y()});
    QString flags;
    for (bool flag : NavChartRights::flags(administrator, rows))
        flags += flag ? u'1' : u'0';
    QCOMPARE(flags, expected);
}

// Each name must exist as a _1 and a _2 picture of equal size that differ. The raw bytes of every
// _1 image go into a set, and a set size equal to the name count shows that no two normal pictures
// are identical.
void TestNavChart::pictures()
{
    const QStringList names{"khgl",   "htgl",  "djgl", "js",   "jf",   "nbjf", "bb",
                            "nblwht", "nbzgl", "ccdb", "ckgl", "tsyw", "zcgl"};
    QSet<QByteArray> distinct;
    for (const QString &n : names) {
        const QImage normal = NavPictures::picture(n + "_1").toImage();
        const QImage hot = NavPictures::picture(n + "_2").toImage();
        QVERIFY2(!normal.isNull() && !hot.isNull(), qPrintable(n));
        QCOMPARE(normal.size(), hot.size());
        QVERIFY2(normal != hot, qPrintable(n));
        distinct.insert(
            QByteArray(reinterpret_cast<const char *>(normal.constBits()), normal.sizeInBytes()));
    }
    QCOMPARE(distinct.size(), names.size());
    for (const char *arrow :
         {"rightpointer", "leftpointer", "uppointer", "downpointer", "threepointer"})
        QVERIFY(!NavPictures::picture(arrow).isNull());
    // An unknown suffix such as _3, or an unknown name, gives a null picture.
    QVERIFY(NavPictures::picture("khgl_3").isNull());
    QVERIFY(NavPictures::picture("nothing").isNull());
}

void TestNavChart::directImages()
{
    QFETCH(TestServer::Backend, backend);
    // The operator holds grants 1.1 and 7.4, and only three window classes are registered for the
    // clicks.
    ChartFixture f(backend, {{1, 1}, {7, 4}});
    Windows windows({"TFormkhgl", "TFormhtList", "TFormNbygjfgl"});
    ShownMessages boxes;
    auto *chart = new TFormDht(*f.db.data, f.main.get());
    // rightFlag follows the grants: imghtgl comes from 1.1 and img12 from 7.4, while imgkhgl and
    // img4 get 0.
    QCOMPARE(chart->rightFlag("imghtgl"), 1);
    QCOMPARE(chart->rightFlag("imgkhgl"), 0);
    QCOMPARE(chart->rightFlag("img12"), 1);
    QCOMPARE(chart->rightFlag("img4"), 0);
    // Images whose window is not built are shown disabled and open nothing.
    QVERIFY(chart->image("imghtgl")->isEnabled());
    QVERIFY(!chart->image("img14")->isEnabled());
    chart->clickImage("img14");
    QVERIFY(boxes.texts.isEmpty());

    // Clicking an image without the right shows kRightsMessage once and opens no window.
    chart->clickImage("imgkhgl");
    QCOMPARE(boxes.texts, QStringList{kRightsMessage});
    QVERIFY(!WindowRegistry::current("TFormkhgl"));

    chart->clickImage("imghtgl");
    QWidget *contracts = WindowRegistry::current("TFormhtList");
    QVERIFY(contracts);
    // The request for the contract list names the chart as its owner.
    QCOMPARE(windows.owners.value("TFormhtList"), chart);
    chart->clickImage("imghtgl"); // open already: nothing new
    QCOMPARE(WindowRegistry::current("TFormhtList"), contracts);
    // The penalties image follows the list's grant and opens the management window.
    chart->clickImage("img12");
    QVERIFY(WindowRegistry::current("TFormNbygjfgl"));
    // img12 opens its window without a new message, so boxes still holds only the earlier one.
    QCOMPARE(boxes.texts.size(), 1);

    // The windows the chart opened go with it.
    QPointer<QWidget> guard(contracts);
    delete chart;
    // Deferred deletes are processed for a few rounds, so any deleteLater posted while the chart
    // closes has run before the guard is checked.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    QVERIFY(!WindowRegistry::current("TFormhtList"));
}

void TestNavChart::popupsOfferHiddenCommands()
{
    QFETCH(TestServer::Backend, backend);
    // The operator holds only 2.2, so TFormSld stays hidden in the main menu, yet the chart pop-up
    // lists it enabled.
    ChartFixture f(backend, {{2, 2}});
    Windows windows({"TFormFld", "TFormSld", "TFormNblwht"});
    ShownMessages boxes;
    TFormDht chart(*f.db.data, f.main.get());
    QVERIFY(!f.main->commandAction(u"TFormSld")->isVisible()); // hidden in the menu

    chart.clickImage("img1djgl", QPoint(10, 10));
    QMenu *menu = chart.lastPopup();
    QVERIFY(menu);
    QStringList items;
    // Separators are written as "-" so the expected list shows where groups split.
    for (QAction *a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"材料购买单", "材料出售单", "-", "发料单", "收料单", "-",
                                 "材料暂存单", "暂存退回单", "-", "转租业务-材料入库单",
                                 "转租业务-材料出库单", "-", "出租材料汇总表", "转租材料汇总表"}));
    for (QAction *a : menu->actions())
        if (a->text() == "收料单" || a->text() == "发料单")
            QVERIFY(a->isVisible() && a->isEnabled());

    // The command keeps its own right check.
    for (QAction *a : menu->actions())
        if (a->text() == "收料单")
            a->trigger();
    // Triggering 收料单 without its grant gives the rights message and no window; 发料单, granted at
    // 2.2, then opens.
    QCOMPARE(boxes.texts, QStringList{kRightsMessage});
    QVERIFY(!WindowRegistry::current("TFormSld"));
    for (QAction *a : menu->actions())
        if (a->text() == "发料单")
            a->trigger();
    QVERIFY(WindowRegistry::current("TFormFld"));
    menu->close();

    // Pop-up 1 keeps its never-shown item hidden.
    chart.clickImage("imgnbhtgl");
    // The two actions are 内部运输标准 and then 内部劳务合同, in the order navigationPopups expects.
    QCOMPARE(chart.lastPopup()->actions().size(), 2);
    QVERIFY(!chart.lastPopup()->actions().first()->isVisible());
    chart.lastPopup()->close();
}

void TestNavChart::registeredWithTheMenu()
{
    const QStringList classes{"TFormGxgl", "TFormAppend_user", "TFormXtsz", "TFormDht"};
    // An administrator with all menu rights; registerAdministrationWindows must make these four
    // classes built commands, with TFormAppend_user found through its changePassword id.
    ChartFixture f(TestServer::Backend::Sqlite, {});
    f.db.data->loginState().setAdministrator();
    f.main->SetAllMenuRights(true);
    registerAdministrationWindows();
    ShownMessages boxes;
    QStringList dialogs;
    // The runner takes the place of the modal loop. It records dialog titles, tags
    // TFormAppend_user with its mode and rejects every dialog so nothing blocks; it is cleared
    // once the commands have run.
    ModalRun::setRunner([&dialogs](QDialog &d) {
        if (auto *own = qobject_cast<TFormAppend_user *>(&d))
            dialogs << d.windowTitle() + (own->mode() == TFormAppend_user::Mode::OwnPassword
                                              ? "/own"
                                              : "/administration");
        else if (qobject_cast<TFormXtsz *>(&d))
            dialogs << d.windowTitle();
        return int(QDialog::Rejected);
    });
    for (const QString &c : classes)
        QVERIFY(f.main->isBuilt(*MenuTable::instance().find(
            c == "TFormAppend_user" ? QStringLiteral("changePassword") : c)));
    f.main->RunCommand(u"TFormGxgl");
    f.main->RunCommand(u"TFormDht");
    f.main->RunCommand(u"changePassword");
    f.main->RunCommand(u"TFormXtsz");
    ModalRun::setRunner({});
    QVERIFY(qobject_cast<TFormGxgl *>(WindowRegistry::current("TFormGxgl")));
    QVERIFY(qobject_cast<TFormDht *>(WindowRegistry::current("TFormDht")));
    // The password change opens in OwnPassword mode, while TFormGxgl and TFormDht open as windows
    // rather than dialogs.
    QCOMPARE(dialogs, (QStringList{"修改密码/own", "套帐资料设置"}));
    QVERIFY(boxes.texts.isEmpty());
    // Closing the children and removing the four factories keeps them out of later tests.
    f.main->CloseAllChildren();
    for (const QString &c : classes)
        WindowRegistry::remove(c);
}

// Pictures of the windows for a look by eye: QINTRA_SCREENSHOTS names the folder.
void TestNavChart::screenshots()
{
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    // Demo data with grants 1.1, 2.2 and 8.0; a second operator row is added, and op is tied to
    // the lowest ck_bh in ck, before the company settings load.
    ChartFixture f(TestServer::Backend::Sqlite, {{1, 1}, {2, 2}, {8, 0}}, true);
    f.db.rado().exec("insert into password(name,pass,ck_bh) values('王磊','',1)");
    f.db.rado().exec("update password set ck_bh = (select min(ck_bh) from ck) where name = 'op'");
    ShownMessages boxes;
    f.db.data->loginState().setAdministrator();
    f.db.data->companySettings().load(f.db.rado());
    TFormDht chart(*f.db.data, f.main.get());
    chart.show();
    // img2 is drawn in its hot state for the picture.
    chart.image("img2")->setHot(true);
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QVERIFY(chart.grab().save(QDir(dir).filePath("navchart.png")));
    // The rights window at the size it opens at in the main window.
    registerAdministrationWindows();
    // The 1280 by 900 size is set before showing, so the rights window is captured at the size it
    // gets in the main window.
    f.main->resize(1280, 900);
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    f.main->OpenChild(u"TFormGxgl");
    QVERIFY(f.main->grab().save(QDir(dir).filePath("rights.png")));
    f.main->CloseAllChildren();
    for (const char *c : {"TFormGxgl", "TFormAppend_user", "TFormXtsz", "TFormDht"})
        WindowRegistry::remove(QString::fromLatin1(c));
}

QINTRA_TEST(TestNavChart)
#include "tst_navchart.moc"
