#include "tst_inputduringwait.h"

#include "arrearswindow.h"
#include "contractchoice.h"
#include "displayoperator.h"
#include "everywindow.h"
#include "pausedserver.h"
#include "receiptwindow.h"
#include "recordwindow.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "startup.h"
#include "statementwindow.h"
#include "statuswaitsign.h"
#include "tcptable.h"
#include "tmain.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

namespace
{

// Whether an answer of the server listening at `port` lies in a socket of this program,
// come but not read yet.
bool answerUnread(quint16 port)
{
    const QString server = u':' + QStringLiteral("%1").arg(port, 4, 16, QChar(u'0')).toUpper();
    for (const QStringList &columns : tcpSockets(QStringLiteral("self"))) {
        if (columns.at(2).endsWith(server) &&
            columns.at(4).section(u':', 1).toLongLong(nullptr, 16) > 0)
            return true;
    }
    return false;
}

// What the test works with in a window: the command that makes the program wait for the
// server, the field typed into meanwhile, and the window's "关闭".
struct WindowParts {
    QWidget *command = nullptr;
    QWidget *field = nullptr;
    QWidget *close = nullptr;
};

QPushButton *buttonCalled(QWidget *window, const QString &caption)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

QString textOf(const QWidget *field)
{
    if (const auto *date = qobject_cast<const QDateEdit *>(field))
        return date->text();
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    return QStringLiteral("(no field)");
}

// A contract of the demonstration company, as its pickers answer it.
PickedContract someContract(ConnectedData &db)
{
    const ResultSet r = db.rado().query(
        QStringLiteral("select h.ht_bh, h.htbh, k.khqc from htkzb h "
                       "join khda k on k.kh_bh = h.khdabh order by h.ht_bh limit 1"));
    if (r.rows.isEmpty())
        return {};
    const QVariantList &row = r.rows.first();
    return {row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(), QString(),
            QStringLiteral("租出")};
}

using Prepare = std::function<WindowParts(QWidget *window, Tmain &main, ConnectedData &db)>;

// A family's window: its command, what the command leaves in the field (the field as it was,
// or emptied), and how the test readies it.
struct Family {
    const char *name;
    const char *windowClass;
    const char *command;
    bool commandEmptiesField;
    QStringList boxesOfCommand;
    Prepare prepare;
};

const QList<Family> &families()
{
    static const QList<Family> list{
        {"statement",
         "TFormzfqdJ",
         "结算",
         false,
         {},
         [](QWidget *window, Tmain &, ConnectedData &db) {
             auto *w = qobject_cast<StatementWindow *>(window);
             w->Contract->take(someContract(db));
             w->cxDateEdit1->setDate(QDate(2024, 1, 1));
             w->cxDateEdit2->setDate(QDate(2024, 12, 31));
             return WindowParts{w->RunButton, w->cxDateEdit2, w->CloseButton};
         }},
        {"report",
         "TFormQkhzb",
         "汇总",
         false,
         {},
         [](QWidget *window, Tmain &main, ConnectedData &db) {
             auto *w = qobject_cast<TFormQkhzb *>(window);
             main.SelectedContracts = QStringList{someContract(db).htbh};
             w->EditContracts->setText(main.SelectedContracts.first());
             return WindowParts{w->btnRun, w->DateJsrq, w->btnClose};
         }},
        {"document",
         "TFormKhsfkgl",
         "新单",
         true,
         {},
         [](QWidget *window, Tmain &, ConnectedData &) {
             auto *w = qobject_cast<TFormKhsfkgl *>(window);
             return WindowParts{w->button(DocumentWindow::Command::New),
                                w->editOf(QStringLiteral("bz")),
                                w->button(DocumentWindow::Command::Close)};
         }},
        {"record",
         "TFormkhgl",
         "保存",
         true,
         {QStringLiteral("保存成功！")},
         [](QWidget *window, Tmain &, ConnectedData &) {
             auto *w = qobject_cast<RecordWindow *>(window);
             QTest::keyClicks(w->form()->editor(QStringLiteral("khqc")),
                              QStringLiteral("Waiting customer"));
             return WindowParts{buttonCalled(w, QStringLiteral("保存")),
                                w->form()->editor(QStringLiteral("lxrlxdh")),
                                buttonCalled(w, QStringLiteral("关闭"))};
         }},
    };
    return list;
}

} // namespace

void TestInputDuringWait::nothingActsAfterTheWait_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("family");
    for (TestServer::Backend b : TestServer::backends())
        for (int i = 0; i < families().size(); ++i)
            QTest::newRow(qPrintable(TestServer::backendName(b) + u'-' +
                                     QString::fromLatin1(families()[i].name)))
                << b << i;
}

void TestInputDuringWait::nothingActsAfterTheWait()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, family);
    const Family &f = families()[family];
    DisplayOperator person(qgetenv("DISPLAY"));
    QVERIFY(person.connected());

    ConnectedData &db = m_servers.of(backend);
    db.data->loginState().setAdministrator();
    registerEveryWindow(*db.data);
    QTemporaryDir folder;
    Tmain main(*db.data, folder.path());
    main.SetAllMenuRights(true);
    int ended = 0;
    main.setTerminate([&] { ++ended; });
    main.resize(1100, 760);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QPointer<QWidget> window = main.OpenChild(QString::fromLatin1(f.windowClass));
    QVERIFY(window);
    const WindowParts parts = f.prepare(window, main, db);
    QVERIFY(parts.command && parts.field && parts.close);
    QCOMPARE(qobject_cast<QPushButton *>(parts.command)->text(), QString::fromUtf8(f.command));
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    const QString before = textOf(parts.field);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::No;

    // The operator's input twice in the wait: once the sign shows, and once more after the
    // server went on and answered, before the program has read the answer: X has queued it for
    // the program before the wait's end, and the program reads it only after.
    auto operate = [&] {
        parts.field->setFocus();
        person.type(QStringLiteral("97"));
        person.click(parts.close);
        person.askToClose(&main);
    };
    int step = 0;
    bool answered = false;
    std::optional<PausedServer> paused(std::in_place, *db.server);
    QElapsedTimer signShown;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (step == 0 && QApplication::overrideCursor()) {
            signShown.start();
            operate();
            step = 1;
        } else if (step == 1 && signShown.elapsed() >= 300) {
            paused->resume();
            // The program reads the answer only once this look is over.
            const QDeadlineTimer deadline(30000);
            while (!(answered = answerUnread(db.server->port())) && !deadline.hasExpired())
                QThread::msleep(5);
            operate();
            step = 2;
        }
    });
    look.start();
    person.click(parts.command);
    QTRY_VERIFY_WITH_TIMEOUT(step == 2 && !QApplication::overrideCursor(), 120000);
    look.stop();
    QVERIFY(answered);
    // Time for whatever might still come through.
    QTest::qWait(500);

    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(textOf(parts.field), f.commandEmptiesField ? QString() : before);
    QCOMPARE(boxes.texts, f.boxesOfCommand);
    QCOMPARE(ended, 0);
    QCOMPARE(main.statusPanelText(0), StatusWaitSign::droppedInputText());

    // Out of the wait the same input acts.
    boxes.texts.clear();
    person.askToClose(&main);
    QTRY_COMPARE(boxes.texts, QStringList{Startup::exitQuestion()});
    const QString left = textOf(parts.field);
    parts.field->setFocus();
    person.type(QStringLiteral("97"));
    QTRY_VERIFY(textOf(parts.field) != left);
    boxes.answer = Messages::Answer::Yes;
    person.click(parts.close);
    QTRY_VERIFY(!window || !window->isVisible());
    QCOMPARE(ended, 0);
}
