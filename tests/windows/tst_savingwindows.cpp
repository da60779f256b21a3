#include "adminprogram.h"
#include "besidedocuments.h"
#include "catalogueframe.h"
#include "commitbreak.h"
#include "editablequery.h"
#include "everywindow.h"
#include "fieldvalue.h"
#include "heldcommits.h"
#include "menuregistry.h"
#include "menutable.h"
#include "menuwindows.h"
#include "operatordialog.h"
#include "recordform.h"
#include "recordwindow.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "windowforms.h"

#include <QPushButton>
#include <memory>

// Every row a window writes goes through the one save: after a lost commit answer the operator
// hears what the server holds or that it cannot be told, the window keeps nothing the
// rolled-back try made, and posting the row again stores what the window then holds, once,
// whatever another operator did meanwhile; with the server away the operator hears so. The
// catalogue pages are found in the registry of windows, so a new catalogue window is a row of
// these tests without anyone adding it.

using namespace windowforms;

namespace
{

const QString mayNotBeDone = RemoteConnection::mayNotBeDoneMessage();

// The registered windows of the record family.
QStringList recordWindows(Tdata &data)
{
    QStringList classes;
    for (const QString &windowClass : menuWindowClasses(false)) {
        const std::unique_ptr<QWidget> window = openWindow(windowClass, data);
        if (qobject_cast<RecordWindow *>(window.get()))
            classes << windowClass;
    }
    return classes;
}

// Every page of a registered catalogue window whose rows are an editable list.
QList<WritingPage> writingPages(Tdata &data)
{
    QList<WritingPage> pages;
    for (const QString &windowClass : menuWindowClasses(false)) {
        const std::unique_ptr<QWidget> window = openWindow(windowClass, data);
        auto *frame = qobject_cast<CatalogueFrame *>(window.get());
        for (int page = 0; frame && page < frame->pageCount(); ++page)
            if (const EditableQuery *rows = frame->writtenRows(page))
                pages.append({windowClass, page, rows->updateTable()});
    }
    return pages;
}

} // namespace

class TestSavingWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // A hold a case armed and did not spend holds no later case's commit.
    void init() { m_holds->disarm(); }

    void catalogueRowAfterLostAnswer_data();
    void catalogueRowAfterLostAnswer();
    void catalogueDeletionAfterLostAnswer_data() { addPageRows(false); }
    void catalogueDeletionAfterLostAnswer();
    void catalogueRowWithServerAway_data() { addPageRows(false); }
    void catalogueRowWithServerAway();
    void insertAnswerLost_data() { addBackendRows(); }
    void insertAnswerLost();
    void newOperatorAfterLostAnswer_data();
    void newOperatorAfterLostAnswer();
    void recordAfterLostAnswer_data();
    void recordAfterLostAnswer();
    void recordWithServerAway_data();
    void recordWithServerAway();

private:
    void addPageRows(bool withMeanwhile);
    HoldingSite &site(TestServer::Backend backend);
    QString uniqueName() { return QStringLiteral("失答%1").arg(++m_names); }
    QString uniqueName(const NewCatalogueRow &row) { return row.nameFor(++m_names); }

    std::unique_ptr<CommitHolds> m_holds;
    QList<WritingPage> m_pages;
    QStringList m_records;
    int m_names = 0;
};

void TestSavingWindows::initTestCase()
{
    m_holds = std::make_unique<CommitHolds>();
    QVERIFY(m_holds->isValid());
    HoldingSite &sqlite = site(TestServer::Backend::Sqlite);
    Program program(sqlite.server->options());
    registerEveryWindow(program);
    ShownMessages boxes;
    m_pages = writingPages(program);
    m_records = recordWindows(program);
    QVERIFY(!m_pages.isEmpty());
    QVERIFY(!m_records.isEmpty());
}

void TestSavingWindows::cleanupTestCase()
{
    m_holds.reset();
}

HoldingSite &TestSavingWindows::site(TestServer::Backend backend)
{
    return m_holds->site(backend, seedEmptyPages);
}

void TestSavingWindows::addPageRows(bool withMeanwhile)
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("page");
    QTest::addColumn<Meanwhile>("meanwhile");
    for (TestServer::Backend b : TestServer::backends())
        for (const WritingPage &p : std::as_const(m_pages))
            for (const Meanwhile meanwhile : afterLostAnswer) {
                if (!withMeanwhile && meanwhile != Meanwhile::Unchanged)
                    continue;
                QTest::addRow("%s %s %d %s %s", qPrintable(TestServer::backendName(b)),
                              qPrintable(p.windowClass), p.page, qPrintable(p.table),
                              withMeanwhile ? nameOf(meanwhile) : "")
                    << b << p.windowClass << p.page << meanwhile;
            }
}

void TestSavingWindows::catalogueRowAfterLostAnswer_data()
{
    addPageRows(true);
}

// The commit of a new row is held past the server's wait: "may not be done", and the row keeps
// no key. Posted again once the commit ended, the row is stored once, as the window then holds
// it (as another operator left it, when the window did not change), and the window shows it.
void TestSavingWindows::catalogueRowAfterLostAnswer()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(int, page);
    QFETCH(Meanwhile, meanwhile);
    HoldingSite &s = site(backend);
    ShownMessages boxes;
    Program program(s.server->options());
    NewCatalogueRow row(program, {windowClass, page, {}}, *s.counter);
    QVERIFY2(row.usable(), "a writing page needs a stored row and a name column to copy");
    const QString first = uniqueName(row);
    row.fill(first);
    QVERIFY(m_holds->holdNextCommit());
    QVERIFY(!row.post());
    QCOMPARE(boxes.texts, QStringList{mayNotBeDone});
    QVERIFY(row.shownKey().isNull());
    boxes.texts.clear();
    QVERIFY(m_holds->letGo([&] { return row.storedKeys().size() == 1; }));
    QString expected = first;
    if (meanwhile == Meanwhile::Changed) {
        expected = uniqueName(row);
        row.type(expected);
    } else if (meanwhile == Meanwhile::EditedElsewhere) {
        expected = uniqueName(row);
        row.editElsewhere(expected);
    } else if (meanwhile == Meanwhile::DeletedElsewhere) {
        row.deleteElsewhere();
    }
    const bool posted = row.post();
    qInfo("told %s; stored %s; window %s", qPrintable(boxes.texts.join(u'|')),
          qPrintable(row.storedNames().join(u'|')), qPrintable(row.shown()));
    QVERIFY(posted);
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(row.storedNames(), QStringList{comparable(expected)});
    QCOMPARE(row.shown(), comparable(expected));
    QCOMPARE(row.storedKeys(), QStringList{comparable(fieldvalue::toText(row.shownKey()))});
}

// A deletion whose commit is held past the wait: "may not be done" (after the window's own
// question, answered yes), the row stays in the window; deleted again, it is gone, with no word
// but the question.
void TestSavingWindows::catalogueDeletionAfterLostAnswer()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(int, page);
    HoldingSite &s = site(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    Program program(s.server->options());
    NewCatalogueRow row(program, {windowClass, page, {}}, *s.counter);
    QVERIFY(row.usable());
    row.fill(uniqueName(row));
    QVERIFY(row.post());
    QCOMPARE(row.storedKeys().size(), 1);
    QVERIFY(m_holds->holdNextCommit());
    QVERIFY(!row.remove());
    QVERIFY(!boxes.texts.isEmpty());
    QCOMPARE(boxes.texts.takeLast(), mayNotBeDone);
    const QStringList questions = boxes.texts;
    boxes.texts.clear();
    QVERIFY(m_holds->letGo([&] { return row.storedKeys().isEmpty(); }));
    QVERIFY(row.remove());
    QCOMPARE(boxes.texts, questions);
    QCOMPARE(row.storedKeys(), QStringList());
}

// The server is away when the row is posted: the operator hears the save failed and why, and
// the row keeps what was typed and no key.
void TestSavingWindows::catalogueRowWithServerAway()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(int, page);
    HoldingSite &s = site(backend);
    ShownMessages boxes;
    auto relay =
        std::make_unique<CommitBreak>(s.server->options(), CommitBreak::When::BeforeServerGotIt);
    Program program(relay->options());
    NewCatalogueRow row(program, {windowClass, page, {}}, *s.counter);
    QVERIFY(row.usable());
    const QString name = uniqueName(row);
    row.fill(name);
    relay.reset(); // the server is out of reach from now on
    QVERIFY(!row.post());
    qInfo("told %s", qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].contains(serverAwayReason));
    QVERIFY(row.shownKey().isNull());
    QCOMPARE(row.shown(), name);
    QCOMPARE(row.storedKeys(), QStringList());
}

// A new unit whose insert reached the server and whose answer never came back: saved again,
// it is stored once.
void TestSavingWindows::insertAnswerLost()
{
    QFETCH(TestServer::Backend, backend);
    HoldingSite &s = site(backend);
    CommitBreak relay(s.server->options(), CommitBreak::When::AfterCommitted);
    relay.breaksAt = [](const QCborMap &request) {
        return request.value(QStringLiteral("op")).toString() == wire::op::Exec &&
               request.value(QStringLiteral("sql"))
                   .toString()
                   .startsWith(QStringLiteral("insert into dw"));
    };
    ShownMessages boxes;
    Program program(relay.options());
    NewCatalogueRow row(program, {QStringLiteral("TFormjldw"), 0, {}}, *s.counter);
    QVERIFY(row.usable());
    row.fill(uniqueName(row));
    relay.arm();
    const bool first = row.post();
    QVERIFY(relay.broke());
    const QStringList firstTold = boxes.texts;
    boxes.texts.clear();
    const bool second = first || row.post();
    qInfo("first try %s, told %s; then %s, told %s; stored %lld", first ? "saved" : "not saved",
          qPrintable(firstTold.join(u'|')), second ? "saved" : "not saved",
          qPrintable(boxes.texts.join(u'|')), qlonglong(row.storedKeys().size()));
    QVERIFY(second);
    QCOMPARE(row.storedKeys().size(), 1);
    QCOMPARE(row.storedKeys(), QStringList{comparable(fieldvalue::toText(row.shownKey()))});
}

void TestSavingWindows::newOperatorAfterLostAnswer_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("changed");
    for (TestServer::Backend b : TestServer::backends())
        for (bool changed : {false, true})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                          changed ? "changed" : "unchanged")
                << b << changed;
}

// "确认" of a new operator whose commit is held past the wait: "may not be done"; pressed
// again (the name corrected or not), one operator is stored, under the name the dialog holds.
void TestSavingWindows::newOperatorAfterLostAnswer()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, changed);
    HoldingSite &s = site(backend);
    ShownMessages boxes;
    Program program(s.server->options());
    const qint64 before = integer(*s.counter, QStringLiteral("select coalesce(max(bh),0) from "
                                                             "password"));
    const auto operators = [&] {
        QStringList names;
        for (const QVariantList &r :
             s.counter
                 ->query(QStringLiteral("select name from password where bh>:b"), {{"b", before}})
                 .rows)
            names << fieldvalue::toText(r.value(0)).trimmed();
        return names;
    };
    TFormAppend_user dialog(program, TFormAppend_user::Mode::Administration, LoginSettings());
    dialog.LoadUser(0);
    const QString first = uniqueName();
    const QString name = changed ? uniqueName() : first;
    const NewOperatorTries tries = confirmNewOperatorTwice(dialog, *m_holds, boxes, first, name,
                                                           [&] { return !operators().isEmpty(); });
    qInfo("told %s, then %s; stored %s", qPrintable(tries.firstTold.join(u'|')),
          qPrintable(tries.thenTold.join(u'|')), qPrintable(operators().join(u'|')));
    QCOMPARE(tries.firstTold, QStringList{mayNotBeDone});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(operators(), QStringList{name});
    QCOMPARE(QString::number(dialog.userId()),
             fieldvalue::toText(s.counter
                                    ->query(QStringLiteral("select bh from password where "
                                                           "bh>:b"),
                                            {{"b", before}})
                                    .rows[0][0]));
}

void TestSavingWindows::recordAfterLostAnswer_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<LostAnswer>("lost");
    QTest::addColumn<Meanwhile>("meanwhile");
    for (TestServer::Backend b : TestServer::backends())
        for (const QString &windowClass : std::as_const(m_records))
            for (const auto &[lost, meanwhile] : lostAnswerCases(false))
                QTest::addRow("%s %s %s %s", qPrintable(TestServer::backendName(b)),
                              qPrintable(windowClass), nameOf(lost), nameOf(meanwhile))
                    << b << windowClass << lost << meanwhile;
}

// A record window's new record whose commit answer is lost, in every way and with what
// happens meanwhile, and "保存" pressed again: stored once, as the window holds it, and said so.
void TestSavingWindows::recordAfterLostAnswer()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(LostAnswer, lost);
    QFETCH(Meanwhile, meanwhile);
    HoldingSite &s = site(backend);
    ShownMessages boxes;
    const auto gone =
        lost == LostAnswer::ServerGone ? std::make_unique<ServerGoneAtCommit>(s) : nullptr;
    Program program(gone ? gone->options() : s.server->options());
    const std::unique_ptr<QWidget> window = openWindow(windowClass, program);
    QVERIFY(qobject_cast<RecordWindow *>(window.get()));
    NewFormRecord record(*window, uniqueName());
    loseAnswerAndSaveAgain(record, *s.counter, *m_holds, gone.get(), lost, meanwhile, boxes);
}

void TestSavingWindows::recordWithServerAway_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    for (TestServer::Backend b : TestServer::backends())
        for (const QString &windowClass : std::as_const(m_records))
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), qPrintable(windowClass))
                << b << windowClass;
}

// A record window's "保存" with the server away: the operator hears the save failed and why.
void TestSavingWindows::recordWithServerAway()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    HoldingSite &s = site(backend);
    ShownMessages boxes;
    auto relay =
        std::make_unique<CommitBreak>(s.server->options(), CommitBreak::When::BeforeServerGotIt);
    Program program(relay->options());
    const std::unique_ptr<QWidget> window = openWindow(windowClass, program);
    auto *record = qobject_cast<RecordWindow *>(window.get());
    QVERIFY(record);
    const QString name = uniqueName();
    for (const FormField &f : record->form()->fields())
        if (f.kind == FormField::Kind::Text)
            typeText(record->form()->editor(QLatin1String(f.column)), name);
    QPushButton *save = button(*window, QStringLiteral("保存"));
    QVERIFY(save);
    relay.reset();
    save->click();
    qInfo("told %s", qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].startsWith(RecordWindow::saveFailed()));
    QVERIFY(boxes.texts[0].contains(serverAwayReason));
}

QINTRA_TEST(TestSavingWindows)
#include "tst_savingwindows.moc"
