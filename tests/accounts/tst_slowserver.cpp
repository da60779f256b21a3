#include "accountregistration.h"
#include "fieldlinks.h"
#include "loginform.h"
#include "loginservice.h"
#include "pausedserver.h"
#include "receiptfixture.h"
#include "receiptreportwindows.h"
#include "receiptwindow.h"
#include "remoteconnection.h"
#include "screenshotfolder.h"
#include "serverwait.h"
#include "shownmessages.h"
#include "statuswaitsign.h"
#include "tmain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

namespace
{

// What the program shows at one moment of a wait: its cursor, the status bar's wait line and
// clock, and how often the clock's panel was painted so far.
struct Moment {
    qint64 ms = 0;
    bool waitCursor = false;
    QString waitLine;
    QString clock;
    int clockPaints = 0;
};

class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The main window with the receipt window in it, a voucher typed and its contract picked.
struct ReceiptOnScreen {
    ReceiptServer db;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;
    TFormKhsfkgl *receipt = nullptr;
    QLineEdit *remark = nullptr;
    PaintCount clockPaints;

    explicit ReceiptOnScreen(TestServer::Backend backend) : db(backend)
    {
        registerAccountWindows();
        db.data->loginState().setAdministrator();
        main = std::make_unique<Tmain>(*db.data, folder.path());
        main->resize(1024, 700);
        main->show();
        receipt = qobject_cast<TFormKhsfkgl *>(main->OpenChild(u"TFormKhsfkgl"));
        main->tmr1->start();
        // The clock's panel is the status bar's 160 pixels wide one.
        for (QLabel *panel : main->statusBar()->findChildren<QLabel *>())
            if (panel->minimumWidth() == 160)
                panel->installEventFilter(&clockPaints);
    }
    bool typeVoucher()
    {
        if (!receipt || !QTest::qWaitForWindowExposed(main.get()))
            return false;
        remark = qobject_cast<QLineEdit *>(receipt->editOf(QStringLiteral("bz")));
        if (!remark)
            return false;
        remark->setFocus();
        QTest::keyClicks(remark, QStringLiteral("first"));
        receipt->voucher().setContract({ReceiptServer::Leased, QStringLiteral("HT001"),
                                        QStringLiteral("鼓楼建设"), QStringLiteral("江北工地"),
                                        QStringLiteral("租出")});
        receipt->voucher().setValue("sffs", 1);
        QWidget *amount = receipt->editOf(QStringLiteral("fy"));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("880"));
        remark->setFocus();
        return !receipt->numberEdit()->text().isEmpty();
    }
    Moment now(const QElapsedTimer &since) const
    {
        const QCursor *cursor = QApplication::overrideCursor();
        return {since.elapsed(), cursor && cursor->shape() == Qt::WaitCursor,
                main->statusPanelText(0), main->statusPanelText(2), clockPaints.paints};
    }
};

// Runs `save` while a timer of the test looks at the window every 100 ms; `during` is told each
// moment the timer saw. The timer runs only where the program lets its events run.
QList<Moment> watchWhile(ReceiptOnScreen &screen, const std::function<void()> &save,
                         const std::function<void(const Moment &)> &during)
{
    QList<Moment> moments;
    QElapsedTimer since;
    QTimer look;
    look.setInterval(100);
    QObject::connect(&look, &QTimer::timeout, [&] {
        moments << screen.now(since);
        during(moments.constLast());
    });
    since.start();
    look.start();
    save();
    look.stop();
    return moments;
}

// What the operator waits for the server to do.
enum class Waiting { Query, Save, Delete, Login };

const QString SaveWait = QStringLiteral("正在等待应用服务器保存数据，请稍候……");
const QString QueryWait = QStringLiteral("正在等待应用服务器查询数据，请稍候……");

} // namespace

Q_DECLARE_METATYPE(Waiting)

// A server that answers slowly never freezes the program: from half a second on the program
// shows it waits (the wait cursor, a status line saying what for), its windows keep painting
// and its clock ticking, and the operator's keys and clicks meanwhile go to nobody.
class TestSlowServer : public QObject
{
    Q_OBJECT

private slots:
    void saveWaitsForAPausedServer_data() { addBackendRows(); }
    void saveWaitsForAPausedServer();
    void serverThatNeverAnswers_data() { addBackendRows(); }
    void serverThatNeverAnswers();
    void unansweredQueryAndLoginSayNoAnswerCame();
    void noAnswerInTimeToldAlikeOnScreen_data();
    void noAnswerInTimeToldAlikeOnScreen();
    void noSecondRequestWhileOneWaits();
    void lostCommitWaitShowsAfterHalfASecond();
};

void TestSlowServer::saveWaitsForAPausedServer()
{
    QFETCH(TestServer::Backend, backend);
    ReceiptOnScreen screen(backend);
    QVERIFY(screen.typeVoucher());
    const QString number = screen.receipt->numberEdit()->text();
    ShownMessages boxes;
    ScreenshotFolder shots;
    const QString shot = QStringLiteral("%1/busy-sign-%2.png")
                             .arg(shots.path(), TestServer::backendName(backend).toLower());
    bool typed = false, grabbed = false;
    std::optional<PausedServer> paused(std::in_place, *screen.db.server);

    const QList<Moment> moments = watchWhile(
        screen, [&] { screen.receipt->saveClick(); },
        [&](const Moment &moment) {
            if (moment.ms >= 900 && !typed) {
                typed = true;
                // What the operator types and clicks while the program waits: a new voucher
                // would empty the window.
                QTest::keyClicks(screen.remark, QStringLiteral("XYZ"));
                QTest::mouseClick(screen.receipt->button(DocumentWindow::Command::New),
                                  Qt::LeftButton);
            }
            if (moment.ms >= 1300 && !grabbed)
                grabbed = screen.main->grab().save(shot);
            if (moment.ms >= 2600)
                paused->resume();
        });

    // The save ends with its true answer once the server goes on, stored once.
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(screen.db.receipts(), 1);
    QCOMPARE(screen.db.scalar("select bz from jf").toString(), QStringLiteral("first"));
    QCOMPARE(screen.db.scalar("select count(*) from jf where fy = 880").toInt(), 1);
    QCOMPARE(screen.receipt->numberEdit()->text(), number);
    QCOMPARE(screen.remark->text(), QStringLiteral("first"));
    QCOMPARE(screen.db.scalar("select ht_bh from jf").toInt(), int(ReceiptServer::Leased));
    QVERIFY(typed);
    QVERIFY2(grabbed, qPrintable(shot));

    // Nothing ran before the sign was due; then the sign stood, saying what the program waits
    // for, and the clock went on and was painted.
    QVERIFY(moments.size() >= 15);
    QVERIFY2(moments.first().ms >= 450, qPrintable(QString::number(moments.first().ms)));
    for (const Moment &m : moments) {
        QVERIFY(m.waitCursor);
        QVERIFY2(m.waitLine == SaveWait || m.waitLine == QueryWait, qPrintable(m.waitLine));
    }
    QVERIFY(moments.constLast().clock != moments.first().clock);
    QVERIFY(moments.constLast().clockPaints > moments.first().clockPaints);
    // And it is gone with the wait, the status line saying the keys and the click went unheeded.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(screen.main->statusPanelText(0), StatusWaitSign::droppedInputText());
}

// A server that never comes back: the program waits as long as it always did, showing it
// waits, and then says no answer came in time, with the sign gone by the time it says so.
void TestSlowServer::serverThatNeverAnswers()
{
    QFETCH(TestServer::Backend, backend);
    ReceiptOnScreen screen(backend);
    ConnectionOptions options = screen.db.server->options();
    options.timeoutMs = 1500; // the program's 30 s, shortened for the test
    screen.db.data->RADO().open(options);
    QVERIFY(screen.typeVoucher());
    QStringList told;
    bool signAtMessage = true;
    Messages::setInterceptor([&](const Messages::Shown &shown) {
        told << shown.text;
        signAtMessage = QApplication::overrideCursor() != nullptr;
        return Messages::Answer::Ok;
    });
    QList<Moment> moments;
    {
        const PausedServer paused(*screen.db.server);
        moments = watchWhile(
            screen, [&] { screen.receipt->saveClick(); }, [](const Moment &) {});
    }
    Messages::setInterceptor({});

    // The connection stood: the save is told that no answer came in time and it may not be
    // done, never that it failed nor that the connection broke.
    QCOMPARE(told, QStringList{RemoteConnection::lateAnswerMessage()});
    QVERIFY(!signAtMessage);
    QVERIFY(!moments.isEmpty());
    QVERIFY(moments.first().waitCursor && !moments.first().waitLine.isEmpty());
    QVERIFY(moments.constLast().ms >= 1400);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(screen.main->statusPanelText(0), QString());
    // Nothing of it was stored, and the program works again with the server back.
    QCOMPARE(screen.db.receipts(), 0);
}

// A query and a login whose answer does not come within the limit while the connection stands
// are told that the server did not answer, not that the program could not reach it.
void TestSlowServer::unansweredQueryAndLoginSayNoAnswerCame()
{
    TestServer server;
    // A first login derives the keys, at the full limit however loaded the machine is; the
    // logins after it take them as they are.
    RemoteConnection first;
    first.open(server.options());
    ConnectionOptions options = server.options();
    options.timeoutMs = 1500; // the program's 30 s, shortened for the test
    RemoteConnection query;
    query.open(options);
    const PausedServer paused(server);
    const auto toldBy = [](const std::function<void()> &request) {
        try {
            request();
        } catch (const RemoteError &e) {
            return e.message();
        }
        return QStringLiteral("(answered)");
    };
    QCOMPARE(toldBy([&] { query.query(QStringLiteral("select 1")); }),
             RemoteConnection::lateAnswerMessage());
    RemoteConnection login;
    QCOMPARE(toldBy([&] { login.open(options); }), RemoteConnection::lateAnswerMessage());
}

void TestSlowServer::noAnswerInTimeToldAlikeOnScreen_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<Waiting>("waiting");
    const std::pair<const char *, Waiting> cases[] = {{"query", Waiting::Query},
                                                      {"save", Waiting::Save},
                                                      {"delete", Waiting::Delete},
                                                      {"login", Waiting::Login}};
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &[name, waiting] : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)), name)
                << backend << waiting;
}

// Whatever the operator waits for (a list, a save, a delete, his login), an answer that does
// not come within the limit while the connection stands is told in the one text that says so
// and that the work may not be done, with the warning icon, never as a failure; nothing of it
// is stored. Each is pressed on the screen as the operator presses it.
void TestSlowServer::noAnswerInTimeToldAlikeOnScreen()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(Waiting, waiting);
    ReceiptOnScreen screen(backend);
    const int stored = screen.db.receipt(ReceiptServer::Leased, QDate(2024, 3, 20), 1, 1, "12.5");
    ConnectionOptions options = screen.db.server->options();
    options.timeoutMs = 1500; // the program's 30 s, shortened for the test by its setting
    screen.db.data->RADO().open(options);
    // Everything is made and read before the server stops; the press alone waits for it.
    QWidget *pressed = nullptr;
    std::unique_ptr<LoginService> service;
    std::unique_ptr<TFormLogin> login;
    LoginDialogThrottle throttle(1000, 30000);
    switch (waiting) {
    case Waiting::Query: {
        auto *list = qobject_cast<TFormKhsfkqd *>(screen.main->OpenChild(u"TFormKhsfkqd"));
        QVERIFY(list);
        list->Contract->take({ReceiptServer::Leased, QStringLiteral("HT001"), {}, {}, {}});
        pressed = list->RunButton;
        break;
    }
    case Waiting::Save:
        QVERIFY(screen.typeVoucher());
        pressed = screen.receipt->button(DocumentWindow::Command::Save);
        break;
    case Waiting::Delete:
        screen.receipt->LoadVoucher(stored);
        pressed = screen.receipt->button(DocumentWindow::Command::Remove);
        break;
    case Waiting::Login:
        service = std::make_unique<LoginService>(*screen.db.data, LoginSettings(), throttle);
        login = std::make_unique<TFormLogin>(*service, screen.main.get());
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login.get()));
        QTest::keyClicks(login->Edit1, QStringLiteral("secret"));
        pressed = login->Button1;
        break;
    }
    QVERIFY(pressed && pressed->isEnabled());
    QList<Messages::Shown> told;
    Messages::setInterceptor([&](const Messages::Shown &shown) {
        if (shown.buttons != Messages::Buttons::YesNo)
            told << shown;
        return shown.buttons == Messages::Buttons::YesNo ? Messages::Answer::Yes
                                                         : Messages::Answer::Ok;
    });
    const auto heard = qScopeGuard([] { Messages::setInterceptor({}); });
    {
        const PausedServer paused(*screen.db.server);
        QTest::mouseClick(pressed, Qt::LeftButton);
        // A refusal the program's catch-all tells comes once the wait is over.
        QTRY_VERIFY(!told.isEmpty());
    }
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().text, RemoteConnection::lateAnswerMessage());
    QCOMPARE(told.first().icon, Messages::Icon::Warning);
    QCOMPARE(screen.db.receipts(), 1);
    QCOMPARE(screen.db.scalar("select count(*) from jf where jf_bh=:k", {{"k", stored}}).toInt(),
             1);
}

// A timer that runs while a request waits and asks the server itself is refused on the spot;
// the waiting request goes on and gets its own answer.
void TestSlowServer::noSecondRequestWhileOneWaits()
{
    ReceiptOnScreen screen(TestServer::Backend::Sqlite);
    screen.db.receipt(ReceiptServer::Leased, QDate(2024, 3, 20), 1, 1, "12.5");
    QStringList refused;
    QTimer other;
    other.setInterval(100);
    QObject::connect(&other, &QTimer::timeout, [&] {
        try {
            screen.db.rado().query(QStringLiteral("select count(*) from khda"));
            refused << QStringLiteral("answered");
        } catch (const ConnectionBusy &busy) {
            refused << busy.message();
        }
    });
    PausedServer paused(*screen.db.server);
    QTimer::singleShot(1200, [&] { paused.resume(); });
    other.start();
    const QVariant count = screen.db.scalar("select count(*) from jf");
    other.stop();
    QCOMPARE(count.toInt(), 1);
    QVERIFY(!refused.isEmpty());
    QCOMPARE(refused.count(QStringLiteral("正在等待应用服务器回答上一个请求，请稍后再试。")),
             refused.size());
    QCOMPARE(screen.db.scalar("select count(*) from khda").toInt(), 2);
}

// Asking how a lost commit ended is a wait of several requests and pauses: the sign shows half
// a second after it began and says what the program waits for.
void TestSlowServer::lostCommitWaitShowsAfterHalfASecond()
{
    ReceiptOnScreen screen(TestServer::Backend::Sqlite);
    QList<Moment> moments;
    QElapsedTimer since;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] { moments << screen.now(since); });
    since.start();
    look.start();
    {
        const serverwait::Scope wait(RemoteConnection::lostCommitWaitText());
        serverwait::pause(300, QString());
        serverwait::pause(600, QString());
    }
    look.stop();
    QVERIFY(!moments.isEmpty());
    QVERIFY(moments.first().ms >= 450);
    for (const Moment &m : moments) {
        QVERIFY(m.waitCursor);
        QCOMPARE(m.waitLine, RemoteConnection::lostCommitWaitText());
    }
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(screen.main->statusPanelText(0), QString());
}

QINTRA_TEST(TestSlowServer)
#include "tst_slowserver.moc"
