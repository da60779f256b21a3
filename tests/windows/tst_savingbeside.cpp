#include "adminprogram.h"
#include "besidedocuments.h"
#include "besidedrivers.h"
#include "commitbreak.h"
#include "contractchoice.h"
#include "devicewindows.h"
#include "documentheader.h"
#include "everywindow.h"
#include "fieldvalue.h"
#include "finalsettlementwindow.h"
#include "heldcommits.h"
#include "losswindow.h"
#include "menuwindows.h"
#include "shownmessages.h"
#include "suspensionwindow.h"
#include "testregistry.h"
#include "writeoffwindow.h"
#include "writingwindows.h"

#include <QDateEdit>
#include <functional>
#include <map>
#include <memory>

// The documents that keep rows beside their header and lines, each tried through its window as
// the menu makes it: after a lost commit answer, saved again unchanged, changed, after another
// operator edited or deleted what the first try stored; saved after another operator deleted
// what it hangs on (its contract, a device's model); and with the server away. What is stored
// is what the window shows, once, and the operator hears so; a refusal names what is gone,
// stores nothing and keeps what was entered; a failure is told with its reason. The rows come
// from the list of these windows, so a window added to it fails here until it has a driver.

using namespace besidedrivers;

namespace
{

// A serial of its own for every case of a run: the contracts and models a case makes never
// meet another case's on the server they share.
int nextSerial()
{
    static int serial = 0;
    return ++serial;
}

const Driver *driverOf(const QString &windowClass, const QString &name)
{
    const auto it = drivers().find(windowClass);
    if (it == drivers().end())
        return nullptr;
    for (const Driver &d : it->second)
        if (name == QLatin1String(d.name))
            return &d;
    return nullptr;
}

} // namespace

// The table on one backend; a class for each, so that both run side by side.
class TestSavingBeside : public QObject
{
    Q_OBJECT

public:
    explicit TestSavingBeside(TestServer::Backend backend = TestServer::Backend::Sqlite)
        : m_backend(backend)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    // A hold a case armed and did not spend holds no later case's commit.
    void init() { m_holds->disarm(); }

    void besideWindow_data();
    void besideWindow();

private:
    HoldingSite &site() { return m_holds->site(m_backend); }
    TestServer &server() { return *site().server; }
    void afterLostAnswer(const QString &windowClass, const Driver &driver, LostAnswer lost,
                         Meanwhile what);
    void hangsOnDeleted(const QString &windowClass, const Driver &driver, bool afterLostAnswer);
    void afterRollback(const QString &windowClass, const Driver &driver);
    // The first save of `document`, its commit held past the server's wait, after key
    // `before`: answers what the operator heard, once the held commit stored the document.
    QStringList loseFirstAnswer(NewDocument &document, RemoteConnection &counter, qint64 before,
                                ShownMessages &boxes);
    void serverAway(const QString &windowClass, const Driver &driver);
    // Makes window `windowClass` on `data` as the registry does and drives it through `driver`.
    void drive(const QString &windowClass, const Driver &driver, Tdata &data,
               RemoteConnection &counter, Driven &driven, const CaseRun &run);

    const TestServer::Backend m_backend;
    std::unique_ptr<CommitHolds> m_holds;
};

class TestSavingBesidePostgres : public TestSavingBeside
{
    Q_OBJECT

public:
    TestSavingBesidePostgres() : TestSavingBeside(TestServer::Backend::Postgres) {}
};

void TestSavingBeside::initTestCase()
{
    if (!TestServer::backends().contains(m_backend))
        QSKIP("this backend is not configured");
    m_holds = std::make_unique<CommitHolds>();
    QVERIFY(m_holds->isValid());
    Program program(server().options());
    registerEveryWindow(program);
}

void TestSavingBeside::cleanupTestCase()
{
    m_holds.reset();
}

void TestSavingBeside::besideWindow_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<LostAnswer>("lost");
    QTest::addColumn<Meanwhile>("what");
    for (const QString &windowClass : besideWritingWindows()) {
        const auto it = drivers().find(windowClass);
        if (it == drivers().end()) {
            QTest::addRow("%s without a driver", qPrintable(windowClass))
                << windowClass << QString() << LostAnswer::HeldPastWait << Meanwhile::Unchanged;
            continue;
        }
        for (const Driver &driver : it->second) {
            const auto row = [&](LostAnswer lost, Meanwhile what, const QString &name) {
                QTest::addRow("%s %s %s", qPrintable(windowClass), driver.name, qPrintable(name))
                    << windowClass << QString::fromLatin1(driver.name) << lost << what;
            };
            for (const auto &[lost, what] :
                 lostAnswerCases(driver.cases.contains(Meanwhile::EditedElsewhere)))
                if (driver.cases.contains(what))
                    row(lost, what,
                        QStringLiteral("%1, %2").arg(QLatin1String(nameOf(lost)),
                                                     QLatin1String(nameOf(what))));
            for (const Meanwhile what :
                 {Meanwhile::HangsOnDeleted, Meanwhile::HangsOnDeletedAfterLostAnswer,
                  Meanwhile::RolledBack, Meanwhile::ServerAway})
                if (driver.cases.contains(what))
                    row(LostAnswer::HeldPastWait, what, QLatin1String(nameOf(what)));
        }
    }
}

void TestSavingBeside::besideWindow()
{
    QFETCH(QString, windowClass);
    QFETCH(QString, driver);
    QFETCH(LostAnswer, lost);
    QFETCH(Meanwhile, what);
    const Driver *d = driverOf(windowClass, driver);
    if (!d)
        QFAIL(qPrintable(QStringLiteral("%1 writes beside its document and no driver tries it")
                             .arg(windowClass)));
    if (what == Meanwhile::HangsOnDeleted || what == Meanwhile::HangsOnDeletedAfterLostAnswer)
        hangsOnDeleted(windowClass, *d, what == Meanwhile::HangsOnDeletedAfterLostAnswer);
    else if (what == Meanwhile::RolledBack)
        afterRollback(windowClass, *d);
    else if (what == Meanwhile::ServerAway)
        serverAway(windowClass, *d);
    else
        afterLostAnswer(windowClass, *d, lost, what);
}

void TestSavingBeside::drive(const QString &windowClass, const Driver &driver, Tdata &data,
                             RemoteConnection &counter, Driven &driven, const CaseRun &run)
{
    driven.window = openWindow(windowClass, data);
    QVERIFY2(driven.window, qPrintable(windowClass));
    driver.drive(*driven.window, counter, nextSerial(), run, driven);
}

// The answer of the new document's commit is lost. Where the commit ends within the server's
// wait, the operator hears it was saved and it is stored once. Otherwise the operator hears "may
// not be done"; once the commit ended (or while it still runs), the operator (or another one)
// does what the case says and the window is saved again: told it is saved, once, and what is
// stored is what the window shows: its own figures, or another operator's where the window was
// left as it was.
void TestSavingBeside::afterLostAnswer(const QString &windowClass, const Driver &driver,
                                       LostAnswer lost, Meanwhile what)
{
    RemoteConnection &counter = *site().counter;
    ShownMessages boxes;
    const auto gone =
        lost == LostAnswer::ServerGone ? std::make_unique<ServerGoneAtCommit>(site()) : nullptr;
    Program program(gone ? gone->options() : server().options());
    Driven driven;
    drive(windowClass, driver, program, counter, driven, [&](NewDocument &document) {
        loseAnswerAndSaveAgain(document, counter, *m_holds, gone.get(), lost, what, boxes);
    });
}

QStringList TestSavingBeside::loseFirstAnswer(NewDocument &document, RemoteConnection &counter,
                                              qint64 before, ShownMessages &boxes)
{
    boxes.texts.clear();
    if (!m_holds->holdNextCommit())
        qFatal("the hold cannot be armed");
    document.save();
    const QStringList told = boxes.texts;
    boxes.texts.clear();
    if (!m_holds->letGo([&] { return document.documents(counter, before) > 0; }))
        qWarning("the held commit stored nothing");
    return told;
}

// Another operator deletes what the new document hangs on before it is first saved, or before
// it is saved again after a lost answer: the save is refused in the window's words naming it,
// it stores nothing, and the window keeps what was entered.
void TestSavingBeside::hangsOnDeleted(const QString &windowClass, const Driver &driver,
                                      bool afterLostAnswer)
{
    const auto counter = server().connect();
    ShownMessages boxes;
    Program program(server().options());
    Driven driven;
    drive(windowClass, driver, program, *counter, driven, [&](NewDocument &document) {
        QVERIFY(driven.deleteWhatItHangsOn);
        const qint64 before = lastKey(*counter, document);
        const QStringList firstAnswer =
            afterLostAnswer ? loseFirstAnswer(document, *counter, before, boxes) : QStringList();
        const QString firstStored = document.stored(*counter, before);
        const qint64 documents = document.documents(*counter, before);
        const QString entered = document.shown();
        boxes.texts.clear();
        driven.deleteWhatItHangsOn(*counter);
        // What is stored once the delete took its rows: the save adds nothing to it.
        const QString leftByDelete = document.stored(*counter, before);
        document.save();
        qInfo("first told %s, stored %s; told %s; stored %s; window %s",
              qPrintable(firstAnswer.join(u'|')), qPrintable(firstStored),
              qPrintable(boxes.texts.join(u'|')), qPrintable(document.stored(*counter, before)),
              qPrintable(document.shown()));
        if (afterLostAnswer)
            QCOMPARE(firstAnswer, QStringList{RemoteConnection::mayNotBeDoneMessage()});
        QCOMPARE(documents, afterLostAnswer ? 1 : 0);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].endsWith(driven.hangsOnDeleted), qPrintable(boxes.texts[0]));
        QCOMPARE(document.documents(*counter, before), documents);
        QCOMPARE(document.stored(*counter, before), leftByDelete);
        QCOMPARE(document.shown(), entered);
    });
}

// The commit of the new document never reaches the server, which rolls it back: the operator
// hears the save was not done, and saving again stores the window once, with nothing of the
// rolled-back try (a key, a row beside) kept.
void TestSavingBeside::afterRollback(const QString &windowClass, const Driver &driver)
{
    const auto counter = server().connect();
    ShownMessages boxes;
    CommitBreak relay(server().options(), CommitBreak::When::BeforeServerGotIt);
    Program program(relay.options());
    Driven driven;
    drive(windowClass, driver, program, *counter, driven, [&](NewDocument &document) {
        const qint64 before = lastKey(*counter, document);
        boxes.texts.clear();
        relay.arm();
        document.save();
        QVERIFY(relay.broke());
        const QStringList firstAnswer = boxes.texts;
        const qint64 firstStored = document.documents(*counter, before);
        boxes.texts.clear();
        const QString windowBefore = document.shown();
        document.save();
        const QString stored = document.stored(*counter, before);
        qInfo("first told %s; told %s; stored %s, window %s", qPrintable(firstAnswer.join(u'|')),
              qPrintable(boxes.texts.join(u'|')), qPrintable(stored), qPrintable(document.shown()));
        QCOMPARE(firstAnswer.size(), 1);
        QVERIFY2(firstAnswer[0].contains(RemoteConnection::transactionLostMessage()),
                 qPrintable(firstAnswer[0]));
        QCOMPARE(firstStored, 0);
        const QString saved = document.savedText();
        QCOMPARE(boxes.texts, saved.isEmpty() ? QStringList() : QStringList{saved});
        QCOMPARE(document.documents(*counter, before), 1);
        QCOMPARE(stored, document.shown());
        if (!document.worksOutAgain())
            QCOMPARE(stored, windowBefore);
    });
}

// The server is gone when the window saves: the operator hears the save failed and why, and
// nothing is stored.
void TestSavingBeside::serverAway(const QString &windowClass, const Driver &driver)
{
    const auto counter = server().connect();
    ShownMessages boxes;
    auto relay =
        std::make_unique<CommitBreak>(server().options(), CommitBreak::When::BeforeServerGotIt);
    Program program(relay->options());
    Driven driven;
    drive(windowClass, driver, program, *counter, driven, [&](NewDocument &document) {
        const qint64 before = lastKey(*counter, document);
        const QString entered = document.shown();
        boxes.texts.clear();
        relay.reset(); // the server is out of reach from now on
        document.save();
        qInfo("told %s", qPrintable(boxes.texts.join(u'|')));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(serverAwayReason), qPrintable(boxes.texts[0]));
        QCOMPARE(document.documents(*counter, before), 0);
        QCOMPARE(document.shown(), entered);
    });
}

QINTRA_TEST(TestSavingBeside)
QINTRA_TEST(TestSavingBesidePostgres)
#include "tst_savingbeside.moc"
