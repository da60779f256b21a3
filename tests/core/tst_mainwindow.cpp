/*
 * Drives the main window Tmain through its login, menus, child windows and timers with nobody at
 * the screen. MainFixture gives each test a connected data module and a program folder holding
 * print.ini and usually canshuValue.ini, with an administrator whose hash is already stored.
 * LoginAnswers replaces the modal runner so each login box is answered from a queue. Registered
 * plugs DummyForm factories into WindowRegistry for the window classes a test opens. A test
 * usually builds these, calls FormActivate to run the login, and then checks the status text, menu
 * visibility, rights and open MDI children. Registry entries and the modal runner are global, so
 * they are removed again by the helpers' destructors or at the end of the test.
 */
#include "clock.h"
#include "credentialcipher.h"
#include "gbk.h"
#include "guide.h"
#include "helpviewer.h"
#include "inifile.h"
#include "loginform.h"
#include "loginpassword.h"
#include "menuregistry.h"
#include "messages.h"
#include "popups.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "textfiles.h"
#include "tmain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

namespace
{

// A work window as a later subsystem would register it.
class DummyForm : public QWidget
{
public:
    // When set, closeEvent ignores the close, so the window stays open and whatever is closing it
    // is stopped.
    bool refuseClose = false;
    // Holds the owner from the window request, so tests can check who opened the window.
    QWidget *owner = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// Registers dummy windows for some window classes while it lives.
struct Registered {
    QStringList classes;
    QHash<QString, int> made;
    explicit Registered(const QStringList &list) : classes(list)
    {
        for (const QString &c : classes) {
            // Each factory captures this, so the Registered object must outlive every command that
            // can build its windows. made counts how many windows were built per class.
            WindowRegistry::add(c, [this, c](const WindowRequest &r) {
                auto *form = new DummyForm;
                form->setWindowTitle(c);
                form->owner = r.owner;
                ++made[c];
                return form;
            });
        }
    }
    ~Registered()
    {
        // Removes the factories so later tests find these classes unregistered again.
        for (const QString &c : classes)
            WindowRegistry::remove(c);
    }
};

// Answers the login dialogs like an operator: the queued attempts in turn, then "取消".
struct LoginAnswers {
    QList<QPair<QString, QString>> attempts; // name, password
    // Counts the login boxes the runner saw, so tests can tell whether a login was asked at all.
    int dialogs = 0;
    // The operator the main window's status bar names while the login box asks, where watched.
    Tmain *watched = nullptr;
    QStringList operatorShown;
    LoginAnswers()
    {
        // Every modal dialog passes through this runner. Any that is not the login form is
        // rejected at once and never shown.
        ModalRun::setRunner([this](QDialog &d) {
            auto *login = qobject_cast<TFormLogin *>(&d);
            if (!login)
                return int(QDialog::Rejected);
            ++dialogs;
            // The status text is read before any attempt is typed, to capture what the window
            // shows while the box asks.
            if (watched)
                operatorShown << watched->statusPanelText(1);
            // Attempts are used up in order. A failed one leaves the dialog open and the next is
            // tried, and the first accepted one ends the dialog.
            while (!attempts.isEmpty()) {
                const auto [name, password] = attempts.takeFirst();
                // findText gives -1 for a name not in the list, which clears the selection.
                login->ComboBox1->setCurrentIndex(login->ComboBox1->findText(name));
                login->Edit1->setText(password);
                login->Button1->click();
                if (login->result() == QDialog::Accepted)
                    return int(QDialog::Accepted);
            }
            // With the queue empty, the cancel button is clicked and the dialog's own result is
            // returned. The window therefore sees a rejected login.
            login->Button2->click();
            return login->result();
        });
    }
    // Clears the runner so later tests show dialogs in the normal way.
    ~LoginAnswers() { ModalRun::setRunner({}); }
    void add(const QString &name, const QString &password) { attempts.append({name, password}); }
};

// A main window on a connected data module, in a program folder of its own.
struct MainFixture {
    ConnectedData db;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;
    // Counts calls of the terminate hook. The hook replaces ending the process, so tests can
    // observe the program ending.
    int terminated = 0;

    // guide is written to canshuValue.ini and defaults to "0". A null string writes no file, which
    // administratorSeesEverything relies on.
    explicit MainFixture(TestServer::Backend backend, const QString &guide = QStringLiteral("0"))
        : db(backend, true)
    {
        // A zero delay keeps failed login attempts from slowing the tests.
        textfiles::write(path("print.ini"), "[Security]\r\nFailedLoginDelayMs=0\r\n");
        // An administrator who has replaced the first password already.
        db.rado().exec("update gs_tz set pass=:p", {{"p", PasswordHash::make("wub")}});
        if (!guide.isNull())
            writeGuide(guide);
        main = std::make_unique<Tmain>(*db.data, folder.path());
        main->setTerminate([this] { ++terminated; });
        // Setting FirstActivate by hand makes the next FormActivate run the login.
        main->FirstActivate = true;
    }
    ~MainFixture() { main.reset(); }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    void writeGuide(const QString &value)
    {
        textfiles::write(path("canshuValue.ini"),
                         "[FORM]\r\ncanshuValue=" + value.toLatin1() + "\r\n");
    }
    QString guideValue() const
    {
        return IniFile(path("canshuValue.ini")).readString(u"FORM", u"canshuValue");
    }
    // Stores the operator's password as a hash, plus one user_grant row for each (x, y) point. x
    // is the top menu and y a position in it.
    int addOperator(const QString &name, const QString &password, const QList<QPoint> &grants)
    {
        const int bh = db.rado()
                           .exec("insert into password(name,pass) values(:n,:p)",
                                 {{"n", name}, {"p", PasswordHash::make(password)}})
                           .newId.toInt();
        for (const QPoint &g : grants)
            db.rado().exec("insert into user_grant(user_no,x,y) values(:u,:x,:y)",
                           {{"u", bh}, {"x", g.x()}, {"y", g.y()}});
        return bh;
    }
    // The visibility of a command's action, which the rights decide after a login.
    bool visible(const QString &id) const { return main->commandAction(id)->isVisible(); }
    bool menuVisible(int x) const { return main->topMenu(x)->menuAction()->isVisible(); }
    // The window the registry holds as open for a class, or null once it has been freed.
    QWidget *open(const QString &windowClass) const { return WindowRegistry::current(windowClass); }
    int openCount() const
    {
        int n = 0;
        // Hidden children do not count.
        for (QMdiSubWindow *sub : main->childWindows())
            n += sub->isHidden() ? 0 : 1;
        return n;
    }
};

// A closed window and its frame go in turn, each when the event loop comes round.
void freeClosedWindows()
{
    // Several rounds are sent because one deferred delete can post the next.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void administratorSeesEverything_data() { addBackendRows(); }
    void administratorSeesEverything();
    void operatorSeesGrantedItems_data() { addBackendRows(); }
    void operatorSeesGrantedItems();
    void cancelledLoginEndsProgram_data() { addBackendRows(); }
    void cancelledLoginEndsProgram();
    void openingPatterns_data() { addBackendRows(); }
    void openingPatterns();
    void logoutClosesEveryChildWindow_data() { addBackendRows(); }
    void logoutClosesEveryChildWindow();
    void firstUseGuide_data() { addBackendRows(); }
    void firstUseGuide();
    void navigationPopup_data() { addBackendRows(); }
    void navigationPopup();
    void creationSequence_data() { addBackendRows(); }
    void creationSequence();
    void childOpensAtItsSizeAndKeepsIt();
    void childrenOpenWhollyInside();
    void ctrlF6AndCtrlTabGoRoundTheWindows();
    void exitQuestion();
    void clockAndNewsTicker();
    void modalCommands();
    void enterAsTab();
    void splitString_data();
    void splitString();
};

void TestMainWindow::administratorSeesEverything()
{
    QFETCH(TestServer::Backend, backend);
    // A null guide value writes no canshuValue.ini, which the end of the test checks.
    MainFixture f(backend, QString());
    LoginAnswers answers;
    answers.add("系统管理员", "wub");
    f.main->FormActivate();

    QCOMPARE(f.terminated, 0);
    QVERIFY(!f.main->FirstActivate);
    QCOMPARE(f.main->statusPanelText(1), QStringLiteral("【操作员：系统管理员】"));
    // Timer1 moves the news lines through the title. It runs after the administrator logs in, and
    // operatorSeesGrantedItems expects it stopped for an operator.
    QVERIFY(f.main->Timer1->isActive());
    const MenuTable &t = MenuTable::instance();
    // All ten top menus are visible for the administrator.
    for (int x = 0; x < 10; ++x)
        QVERIFY(f.menuVisible(x));
    // Every command is visible unless its entry is marked never shown, and every right flag is
    // set.
    for (int i : t.commands()) {
        QCOMPARE(f.visible(t.entry(i).id), !t.entry(i).neverShown);
        QVERIFY(f.main->menuRights().rightFlag(i));
    }
    // Commands whose window is not built are offered disabled; the built-in ones work.
    QVERIFY(!f.main->commandAction(u"TFormkhgl")->isEnabled());
    QVERIFY(f.main->commandAction(u"logout")->isEnabled());
    QVERIFY(f.main->commandAction(u"TFormabout")->isEnabled());
    // Without canshuValue.ini the guide shows after the login, and the file says so.
    QVERIFY(f.main->czxd());
    QCOMPARE(f.guideValue(), QStringLiteral("1"));
}

void TestMainWindow::operatorSeesGrantedItems()
{
    QFETCH(TestServer::Backend, backend);
    MainFixture f(backend);
    f.addOperator("王磊", "wl", {{2, 10}, {2, 2}, {8, 0}});
    Registered windows({"TFormSld", "TFormFlddzd"});
    // Records the texts of message boxes instead of showing them, and answers them with its answer
    // field.
    ShownMessages boxes;
    LoginAnswers answers;
    answers.add("王磊", "wl");
    f.main->FormActivate();

    QCOMPARE(f.main->statusPanelText(1), QStringLiteral("【操作员：王磊】"));
    // The ticker timer stays off for an operator.
    QVERIFY(!f.main->Timer1->isActive());
    QVERIFY(!f.menuVisible(0)); // no grant in "文件": no logout, no password change
    QVERIFY(!f.visible("logout"));
    QVERIFY(!f.visible("changePassword"));
    QVERIFY(f.menuVisible(2));
    QVERIFY(f.main->topMenu(2)->actions().at(10)->isVisible()); // "对帐单"
    QVERIFY(f.visible("TFormFld"));
    QVERIFY(!f.visible("TFormSld"));
    QVERIFY(f.menuVisible(8));
    QVERIFY(f.visible("TFormRsda"));
    QVERIFY(!f.visible("TFormClgl"));
    QVERIFY(!f.menuVisible(1));

    // A command without its grant stops at the rights message, even when asked directly.
    QVERIFY(!f.main->CheckRight(u"TFormSld"));
    QCOMPARE(boxes.texts, QStringList{kRightsMessage});
    // RunCommand makes the same check, so no window is built and a second rights message is
    // recorded.
    f.main->RunCommand(u"TFormSld");
    QCOMPARE(windows.made.value("TFormSld"), 0);
    QCOMPARE(boxes.texts.size(), 2);
    // A grant of the submenu grants each of its statements.
    QVERIFY(f.main->CheckRight(u"TFormFlddzd"));
    f.main->RunCommand(u"TFormFlddzd");
    // The granted statement window is built without any message.
    QCOMPARE(windows.made.value("TFormFlddzd"), 1);
    QCOMPARE(boxes.texts.size(), 2);

    // The window's close box still ends the program.
    boxes.answer = Messages::Answer::Yes;
    QVERIFY(f.main->close());
    QCOMPARE(f.terminated, 1);
}

void TestMainWindow::cancelledLoginEndsProgram()
{
    QFETCH(TestServer::Backend, backend);
    // The guide is marked to show, yet it does not, because the login is cancelled.
    MainFixture f(backend, QStringLiteral("1"));
    LoginAnswers answers; // no attempt: "取消"
    f.main->FormActivate();
    QCOMPARE(answers.dialogs, 1);
    QCOMPARE(f.terminated, 1);
    // A cancelled login leaves no rights set.
    QVERIFY(!f.main->menuRights().rightFlag(MenuTable::instance().indexOf(u"TFormFld")));
    QVERIFY(!f.main->czxd());
    f.main->FormActivate(); // the ending program runs no further login
    QCOMPARE(answers.dialogs, 1);
}

// A child opens at the size its form asks for, and the next time at the size it was left.
void TestMainWindow::childOpensAtItsSizeAndKeepsIt()
{
    // A single SQLite backend and no login; OpenChild builds the window here all the same.
    MainFixture f(TestServer::Backend::Sqlite);
    // Registered directly rather than through Registered, so the form can ask for its own starting
    // size.
    WindowRegistry::add("TFormzfqdA", [](const WindowRequest &) {
        auto *form = new DummyForm;
        form->resize(700, 500);
        return form;
    });
    f.main->resize(1400, 1000);
    f.main->show();
    QWidget *form = f.main->OpenChild(u"TFormzfqdA");
    QMdiSubWindow *sub = f.main->childWindows().value(0);
    QVERIFY(form && sub);
    QCOMPARE(form->size(), QSize(700, 500));

    // The frame is resized by hand and then closed. After one round of deferred deletes no child
    // is left, and reopening must restore the frame's size.
    sub->resize(820, 610);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.main->childWindows().isEmpty());
    f.main->OpenChild(u"TFormzfqdA");
    QCOMPARE(f.main->childWindows().value(0)->size(), QSize(820, 610));
    // The window and its factory are cleared before the fixture is destroyed.
    f.main->CloseAllChildren();
    WindowRegistry::remove("TFormzfqdA");
}

// However many windows open and however large they ask to be, each opens wholly inside the
// area the main window shows, shrunk to it where it is larger.
void TestMainWindow::childrenOpenWhollyInside()
{
    MainFixture f(TestServer::Backend::Sqlite);
    // The last form asks for more than the 1000 by 700 main window, so it must be shrunk to fit.
    const QList<std::pair<QString, QSize>> forms{{"TFormzfqdA", {700, 500}},
                                                 {"TFormZcpcsyb", {640, 420}},
                                                 {"TFormNblwht", {760, 460}},
                                                 {"TFormKhsfkgl", {2400, 1600}}};
    for (const auto &[windowClass, size] : forms)
        WindowRegistry::add(windowClass, [size](const WindowRequest &) {
            auto *form = new DummyForm;
            form->resize(size);
            return form;
        });
    LoginAnswers answers;
    answers.add("系统管理员", "wub");
    f.main->FormActivate();
    // The window is sized and shown after the login. The chart the login opened is closed next, so
    // it takes no part in the checks.
    f.main->resize(1000, 700);
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    f.main->CloseAllChildren(); // the chart the login opened
    // The viewport rect is the area every sub-window's geometry must lie in.
    const QRect area = f.main->mdiArea()->viewport()->rect();
    for (const auto &[windowClass, size] : forms) {
        QVERIFY(f.main->OpenChild(windowClass));
        // Pending events are processed before the checks. Every child open so far is checked again
        // after each new one.
        QCoreApplication::processEvents();
        for (QMdiSubWindow *sub : f.main->childWindows())
            QVERIFY2(area.contains(sub->geometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(sub->widget()->metaObject()->className())
                                    .arg(sub->x())
                                    .arg(sub->y())
                                    .arg(sub->width())
                                    .arg(sub->height())
                                    .arg(area.width())
                                    .arg(area.height())));
    }
    // A window moved partly out comes back wholly inside when its command is given again.
    QMdiSubWindow *first = f.main->childWindows().value(0);
    // Moved so that only 100 by 50 pixels of the window stay inside the area.
    first->move(area.width() - 100, area.height() - 50);
    // Giving the command again builds no second window. It brings the open one back inside and
    // activates it.
    f.main->OpenChild(forms[0].first);
    QVERIFY(area.contains(first->geometry()));
    QCOMPARE(f.main->mdiArea()->activeSubWindow(), first);
    f.main->CloseAllChildren();
    for (const auto &[windowClass, size] : forms)
        WindowRegistry::remove(windowClass);
}

// Ctrl+F6 and Ctrl+Tab go round the open windows, with Shift the other way, wherever the
// focus stands in the window; maximised windows too.
void TestMainWindow::ctrlF6AndCtrlTabGoRoundTheWindows()
{
    MainFixture f(TestServer::Backend::Sqlite);
    const QStringList classes{"TFormzfqdA", "TFormZcpcsyb", "TFormNblwht"};
    for (const QString &windowClass : classes)
        WindowRegistry::add(windowClass, [](const WindowRequest &) {
            auto *form = new DummyForm;
            auto *edit = new QLineEdit(form);
            // The line edit is the form's focus proxy, so the keys are pressed from inside a
            // child, not from the main window.
            form->setFocusProxy(edit);
            form->resize(300, 200);
            return form;
        });
    LoginAnswers answers;
    answers.add("系统管理员", "wub");
    f.main->FormActivate();
    f.main->resize(1000, 700);
    f.main->show();
    // The main window must be active for key clicks to reach the focused widget.
    QApplication::setActiveWindow(f.main.get());
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    f.main->CloseAllChildren(); // the chart the login opened
    QList<QMdiSubWindow *> opened;
    for (const QString &windowClass : classes) {
        f.main->OpenChild(windowClass);
        opened << f.main->mdiArea()->activeSubWindow();
    }
    QMdiArea *mdi = f.main->mdiArea();
    QCOMPARE(mdi->activeSubWindow(), opened[2]);
    // The last window opened is active. Maximising it shows that the cycling also works over a
    // maximised window.
    opened[2]->showMaximized();
    // Sends the keys to whichever widget has focus, falling back to the main window when none has.
    const auto press = [&](QKeyCombination keys) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : static_cast<QWidget *>(f.main.get());
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        QCoreApplication::processEvents();
    };
    // From the third window, Ctrl+F6 wraps to the first and Ctrl+Tab moves to the second.
    // Ctrl+Shift+F6 goes back to the first, and Ctrl+Shift+Backtab wraps back to the third.
    press(Qt::CTRL | Qt::Key_F6);
    QCOMPARE(mdi->activeSubWindow(), opened[0]);
    press(Qt::CTRL | Qt::Key_Tab);
    QCOMPARE(mdi->activeSubWindow(), opened[1]);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_F6);
    QCOMPARE(mdi->activeSubWindow(), opened[0]);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
    QCOMPARE(mdi->activeSubWindow(), opened[2]);
    f.main->CloseAllChildren();
    for (const QString &windowClass : classes)
        WindowRegistry::remove(windowClass);
}

void TestMainWindow::openingPatterns()
{
    QFETCH(TestServer::Backend, backend);
    MainFixture f(backend);
    Registered windows({"TFormDht", "TFormzfqdA", "TFormZcpcsyb", "TFormNblwht", "TFormKhsfkgl"});
    LoginAnswers answers;
    answers.add("系统管理员", "wub");
    f.main->FormActivate();
    f.main->show();

    // The login opens the navigation chart.
    QWidget *chart = f.open("TFormDht");
    QVERIFY(chart);
    QCOMPARE(f.openCount(), 1);

    // A single child window: a second command does nothing while it is open.
    f.main->RunCommand(u"TFormzfqdA");
    f.main->RunCommand(u"TFormzfqdA");
    QCOMPARE(windows.made.value("TFormzfqdA"), 1);
    QWidget *statement = f.open("TFormzfqdA");
    QVERIFY(statement);
    // A command from the menu passes the main window as the owner.
    QCOMPARE(static_cast<DummyForm *>(statement)->owner, f.main.get());
    f.main->RunCommand(u"TFormZcpcsyb");
    f.main->RunCommand(u"TFormZcpcsyb");
    QCOMPARE(windows.made.value("TFormZcpcsyb"), 1);

    // Brought to the front: the open window is activated again, a single one too (behind a
    // maximised window it could not be reached otherwise).
    f.main->RunCommand(u"TFormNblwht");
    QWidget *labour = f.open("TFormNblwht");
    // Another window is put in front first, so the repeated command must bring the open one
    // forward itself.
    f.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(statement->parentWidget()));
    f.main->RunCommand(u"TFormNblwht");
    QCOMPARE(windows.made.value("TFormNblwht"), 1);
    QCOMPARE(f.main->mdiArea()->activeSubWindow()->widget(), labour);
    // With the other window maximised, the single statement window must still be activated by its
    // command.
    qobject_cast<QMdiSubWindow *>(labour->parentWidget())->showMaximized();
    f.main->RunCommand(u"TFormzfqdA");
    QCOMPARE(windows.made.value("TFormzfqdA"), 1);
    QCOMPARE(f.main->mdiArea()->activeSubWindow()->widget(), statement);
    // The chart plus three windows.
    QCOMPARE(f.openCount(), 4);

    // Closed by itself or by its frame, a window is freed and its global cleared.
    statement->close();
    freeClosedWindows();
    QVERIFY(!f.open("TFormzfqdA"));
    qobject_cast<QMdiSubWindow *>(labour->parentWidget())->close();
    freeClosedWindows();
    QVERIFY(!f.open("TFormNblwht"));
    // After two closes, the chart and one other window remain.
    QCOMPARE(f.openCount(), 2);
    f.main->RunCommand(u"TFormzfqdA");
    // A command after the close builds a fresh window, the second one built for the class.
    QCOMPARE(windows.made.value("TFormzfqdA"), 2);

    // A window the chart opens goes with the chart.
    QWidget *receipts = f.main->OpenChild(u"TFormKhsfkgl", chart);
    QCOMPARE(static_cast<DummyForm *>(receipts)->owner, chart);
    chart->close();
    freeClosedWindows();
    QVERIFY(!f.open("TFormDht"));
    QVERIFY(!f.open("TFormKhsfkgl"));
    QVERIFY(f.open("TFormzfqdA"));
}

void TestMainWindow::logoutClosesEveryChildWindow()
{
    QFETCH(TestServer::Backend, backend);
    MainFixture f(backend);
    f.addOperator("刘芳", "lf", {{3, 7}});
    Registered windows({"TFormzfqdA", "TFormZcpcsyb", "TFormKhsfkgl"});
    LoginAnswers answers;
    answers.add("系统管理员", "wub");
    f.main->FormActivate();
    // The report global 开票人 follows whoever is logged in.
    QCOMPARE(f.db.data->reports().globalVariables().value("开票人").toString(),
             QStringLiteral("系统管理员"));
    for (const char *id : {"TFormzfqdA", "TFormZcpcsyb", "TFormKhsfkgl"})
        f.main->RunCommand(QString::fromLatin1(id));
    QCOMPARE(f.openCount(), 3);
    // A changed title shows that a completed logout restores the program title.
    f.main->setWindowTitle("news");

    // A window that keeps an unsaved edit refuses to close: the logout stops there.
    auto *keeper = static_cast<DummyForm *>(f.open("TFormKhsfkgl"));
    keeper->refuseClose = true;
    // The refused close stops the logout before any login box: dialogs stays at the one from
    // FormActivate, and the window stays open.
    f.main->Logout();
    QCOMPARE(answers.dialogs, 1);
    QVERIFY(!f.main->FirstActivate);
    QVERIFY(f.open("TFormKhsfkgl"));

    keeper->refuseClose = false;
    answers.add("刘芳", "lf");
    // From here on, the runner records the status panel each time the login box asks.
    answers.watched = f.main.get();
    f.main->Logout();
    QCOMPARE(answers.dialogs, 2);
    // While the login box asks, the status bar names nobody.
    QCOMPARE(answers.operatorShown, QStringList{QString()});
    QCOMPARE(f.main->statusPanelText(1), QStringLiteral("【操作员：刘芳】"));
    QVERIFY(f.main->childWindows().isEmpty());
    for (const char *c : {"TFormzfqdA", "TFormZcpcsyb", "TFormKhsfkgl"})
        QVERIFY(!f.open(QString::fromLatin1(c)));
    QCOMPARE(f.main->windowTitle(), Messages::programTitle());
    QCOMPARE(f.db.data->loginState().CurUserName, QStringLiteral("刘芳"));
    // Her documents name her as their maker.
    QCOMPARE(f.db.data->reports().globalVariables().value("开票人").toString(),
             QStringLiteral("刘芳"));
    // The operator's single grant makes just this command visible.
    QVERIFY(f.visible("TFormZcpcsyb"));
    QVERIFY(!f.visible("TClkc"));
    QVERIFY(!f.menuVisible(5)); // the rent statements' menu
    QVERIFY(!f.menuVisible(0));

    // An administrator logging in after her sees every item again.
    f.main->FirstActivate = true;
    answers.add("系统管理员", "wub");
    f.main->FormActivate();
    QVERIFY(f.menuVisible(0));
    QVERIFY(f.menuVisible(5));
    QVERIFY(f.visible("TClkc"));
}

void TestMainWindow::firstUseGuide()
{
    QFETCH(TestServer::Backend, backend);
    MainFixture f(backend, QStringLiteral("1"));
    LoginAnswers answers;
    answers.add("系统管理员", "wub");
    f.main->FormActivate();
    // A QPointer, so the test can tell when the guide is freed.
    QPointer<Tczxd> guide = f.main->czxd();
    QVERIFY(guide);
    QVERIFY(guide->isVisible());

    // Closing it activates the main window again: the same guide stays hidden, no second one.
    guide->CheckBox1->setChecked(false);
    guide->Button1->click();
    QVERIFY(!guide->isVisible());
    QCOMPARE(f.guideValue(), QStringLiteral("0"));
    // The activation that closing causes must neither make a second guide nor show this one again.
    f.main->FormActivate();
    QCOMPARE(f.main->czxd(), guide.data());
    QVERIFY(!guide->isVisible());

    // "第一次使用" still shows it.
    f.main->RunCommand(u"Tczxd");
    QVERIFY(guide->isVisible());

    // The next login frees it; with "0" no new one shows by itself.
    answers.add("系统管理员", "wub");
    // The login after the logout deletes the old guide, and the QPointer turns null.
    f.main->Logout();
    QVERIFY(!guide);
    QVERIFY(!f.main->czxd());
    // The command builds a new guide even though the file now holds "0".
    f.main->RunCommand(u"Tczxd");
    QVERIFY(f.main->czxd() && f.main->czxd()->isVisible());
}

void TestMainWindow::navigationPopup()
{
    QFETCH(TestServer::Backend, backend);
    MainFixture f(backend);
    f.addOperator("张伟", "zw", {{7, 11}});
    Registered windows({"TFormNbyfmx", "TFormNbscfmx"});
    ShownMessages boxes;
    LoginAnswers answers;
    answers.add("张伟", "zw");
    f.main->FormActivate();

    // The caller owns the returned menu, which unique_ptr frees at the end of the test.
    std::unique_ptr<QMenu> popup(f.main->NavigationPopup(3, nullptr));
    QStringList items;
    int lines = 0;
    for (QAction *a : popup->actions()) {
        if (a->isSeparator()) {
            ++lines;
            continue;
        }
        items << a->objectName();
        // Every item but TFormcph is visible. An item is enabled exactly where a window is
        // registered for its class.
        QCOMPARE(a->isVisible(), a->objectName() != "TFormcph");
        QCOMPARE(a->isEnabled(), windows.classes.contains(a->objectName()));
    }
    QCOMPARE(lines, 3);
    QCOMPARE(items.size(), 8);
    // Hidden in the main menu, the item is still offered, and keeps its right check.
    QVERIFY(!f.visible("TFormNbyfmx"));
    // Triggering the hidden, ungranted first item still runs the rights check and shows the
    // message.
    popup->actions().at(0)->trigger();
    QCOMPARE(boxes.texts, QStringList{kRightsMessage});
    QCOMPARE(windows.made.value("TFormNbyfmx"), 0);
    popup->actions().at(3)->trigger(); // "内部装卸材料清单", granted
    QCOMPARE(windows.made.value("TFormNbscfmx"), 1);
}

void TestMainWindow::creationSequence()
{
    QFETCH(TestServer::Backend, backend);
    MainFixture f(backend);
    const CredentialCipher cipher;
    // Config.dat holds the server's address and port and the enciphered connection name and
    // secret, encoded as GBK. A new Tdata can then connect from it alone in FormCreate.
    const QString config = QStringLiteral("[AppServer]\r\nAppAddr=127.0.0.1\r\nAppPort=%1\r\n"
                                          "AppUser=%2\r\nAppSecret=%3\r\n")
                               .arg(f.db.server->port())
                               .arg(cipher.EncryptStr(f.db.server->connectionName()),
                                    cipher.EncryptStr(f.db.server->secret()));
    textfiles::write(f.path("Config.dat"), gbk::encode(config));
    // A fresh Tdata, not the fixture's, so FormCreate must make the connection from the file
    // itself.
    Tdata data;
    Tmain main(data, f.folder.path());
    int terminated = 0;
    main.setTerminate([&] { ++terminated; });
    QVERIFY(main.FormCreate());
    QCOMPARE(terminated, 0);
    QVERIFY(main.FirstActivate);
    // tmr1 is the clock that fills status panel 2.
    QVERIFY(main.tmr1->isActive());
    QVERIFY(main.statusPanelText(2).startsWith(QStringLiteral("当前时间：")));
    QVERIFY(!main.commandAction(u"help")->isEnabled()); // no guide beside this program

    // With the shipped guide beside the program, "使用帮助" opens it in a window of its own,
    // once however often it is run, and every picture the guide shows is there.
    QVERIFY(QFile::link(QStringLiteral(QINTRA_HELP_DIR), f.path("help")));
    Tdata guided;
    Tmain withGuide(guided, f.folder.path());
    QVERIFY(withGuide.FormCreate());
    QAction *help = withGuide.commandAction(u"help");
    QVERIFY(help->isEnabled());
    help->trigger();
    help->trigger();
    QVERIFY(withGuide.helpViewer());
    QCOMPARE(withGuide.findChildren<HelpViewer *>().size(), 1);
    QVERIFY(withGuide.helpViewer()->isVisible());
    const QTextDocument *guide = withGuide.helpViewer()->browser()->document();
    QCOMPARE(guide->firstBlock().text().trimmed(),
             QStringLiteral("Qintra建筑租赁管理系统 使用帮助"));
    const QString html = QString::fromUtf8(textfiles::read(f.path("help/index.html")));
    // Each src attribute in the help page must name a picture that loads.
    const QRegularExpression picture(QStringLiteral("src=\"([^\"]+)\""));
    int pictures = 0;
    for (const QRegularExpressionMatch &m : picture.globalMatch(html)) {
        ++pictures;
        QVERIFY2(!QImage(f.path("help/" + m.captured(1))).isNull(), qPrintable(m.captured(1)));
    }
    QVERIFY(pictures > 0);
    const ScreenshotFolder shots;
    QVERIFY(withGuide.helpViewer()->grab().save(QDir(shots.path()).filePath("help.png")));
    withGuide.helpViewer()->close();

    // The server gone: the program ends after the connection message, without a login.
    ShownMessages boxes;
    // With the server stopped, FormCreate fails. It shows one message and calls terminate, and
    // leaves both timers off.
    f.db.server->stop();
    Tdata other;
    Tmain failed(other, f.folder.path());
    failed.setTerminate([&] { ++terminated; });
    QVERIFY(!failed.FormCreate());
    QCOMPARE(terminated, 1);
    QVERIFY(!failed.FirstActivate);
    QVERIFY(!failed.tmr1->isActive());
    QCOMPARE(boxes.texts.size(), 1);
}

void TestMainWindow::exitQuestion()
{
    Tdata data;
    QTemporaryDir folder;
    Tmain main(data, folder.path());
    int terminated = 0;
    main.setTerminate([&] { ++terminated; });
    ShownMessages boxes;
    // No answers the exit question, so close is refused and the program does not end.
    boxes.answer = Messages::Answer::No;
    QVERIFY(!main.close());
    QCOMPARE(terminated, 0);
    QCOMPARE(boxes.texts, QStringList{Startup::exitQuestion()});
    boxes.answer = Messages::Answer::Yes;
    // No login runs here, so rights are set by hand and the exit command passes its check.
    main.SetAllMenuRights(true);
    // The exit command asks the same question again, and Yes now ends the program.
    main.RunCommand(u"exit");
    QCOMPARE(terminated, 1);
    QCOMPARE(boxes.texts.size(), 2);
}

void TestMainWindow::clockAndNewsTicker()
{
    Tdata data;
    QTemporaryDir folder;
    Tmain main(data, folder.path());
    // A fixed clock makes the status text known in advance. It is reset right after the tick so
    // later code sees the real time.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
    main.tmr1Timer();
    Clock::setFixed(QDateTime());
    QCOMPARE(main.statusPanelText(2), QStringLiteral("2024-03-05  08:09:10"));

    const QString title = Messages::programTitle();
    main.Timer1Timer();
    QCOMPARE(main.windowTitle(), title); // no news lines: the title alone
    main.startup().NewsList = QStringList{"钢管新价", "扣件到货"};
    QStringList captions;
    // Each tick shows the next news line after seven spaces and wraps to the first after the last.
    for (int i = 0; i < 3; ++i) {
        main.Timer1Timer();
        captions << main.windowTitle();
    }
    QCOMPARE(captions, QStringList({title + "       钢管新价", title + "       扣件到货",
                                    title + "       钢管新价"}));
}

void TestMainWindow::modalCommands()
{
    Tdata data;
    QTemporaryDir folder;
    Tmain main(data, folder.path());
    main.SetAllMenuRights(true);
    QStringList shown;
    QPointer<QDialog> backup;
    QString button;
    // The factory records the button caption from the command's menu entry and builds a plain
    // dialog. The QPointer tracks whether that dialog is freed.
    WindowRegistry::add("TFormbackup", [&](const WindowRequest &r) {
        button = r.entry->buttonCaption;
        backup = new QDialog(r.owner);
        return backup.data();
    });
    // Records each modal dialog's class and title instead of showing it, and accepts it.
    ModalRun::setRunner([&](QDialog &d) {
        shown << QString::fromLatin1(d.metaObject()->className()) + ":" + d.windowTitle();
        return int(QDialog::Accepted);
    });
    // The restore command builds the TFormbackup window with its own caption.
    main.RunCommand(u"restore");
    QCOMPARE(button, QStringLiteral("恢复"));
    QVERIFY(!backup); // freed after it closed
    main.RunCommand(u"TFormabout");
    ModalRun::setRunner({});
    WindowRegistry::remove("TFormbackup");
    QCOMPARE(shown, QStringList({"QDialog:恢复数据", "TFormabout:关于"}));
}

void TestMainWindow::enterAsTab()
{
    QWidget form;
    auto *a = new QLineEdit(&form);
    auto *b = new QLineEdit(&form);
    auto *tagged = new QLineEdit(&form);
    // Tag 1 marks an edit on which Enter does not move the focus on.
    tagged->setProperty("Tag", 1);
    auto *memo = new QPlainTextEdit(&form);
    auto *c = new QLineEdit(&form);
    const QList<QWidget *> order{a, b, tagged, memo, c};
    // Placed top to bottom in creation order.
    for (int i = 0; i < order.size(); ++i)
        order[i]->move(0, 30 * i);
    InstallEnterAsTab(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    QCOMPARE(QApplication::activeWindow(), &form);

    const QList<QPair<QWidget *, QWidget *>> steps{
        {a, b}, {b, tagged}, {tagged, tagged}, {memo, memo}, {c, a}};
    for (const auto &[from, to] : steps) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), to);
    }
    QCOMPARE(memo->toPlainText(), QStringLiteral("\n")); // the memo kept its Enter
}

void TestMainWindow::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one") << "合同" << QStringList{"合同"};
    QTest::newRow("two") << "a;b" << QStringList{"a", "b"};
    QTest::newRow("empty between") << "a;;b" << QStringList{"a", "", "b"};
    // A trailing delimiter adds no empty piece, but a leading one or one in between does. A lone
    // delimiter gives one empty piece.
    QTest::newRow("trailing") << "a;b;" << QStringList{"a", "b"};
    QTest::newRow("leading") << ";a" << QStringList{"", "a"};
    QTest::newRow("delimiter alone") << ";" << QStringList{""};
}

void TestMainWindow::splitString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    // The list starts non-empty to show that SplitString replaces its contents instead of adding
    // to them.
    QStringList list{"left over"};
    SplitString(text, u';', list);
    QCOMPARE(list, pieces);
}

QINTRA_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
