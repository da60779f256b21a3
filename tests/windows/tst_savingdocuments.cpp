#include "adminprogram.h"
#include "commitbreak.h"
#include "contractcascade.h"
#include "contractwindow.h"
#include "documentopener.h"
#include "documentwindow.h"
#include "equipmentcontract.h"
#include "everywindow.h"
#include "fieldlinks.h"
#include "fieldvalue.h"
#include "grid.h"
#include "heldcommits.h"
#include "leasecontract.h"
#include "lookupcombo.h"
#include "menuwindows.h"
#include "shownmessages.h"
#include "statementsave.h"
#include "testregistry.h"
#include "testserver.h"
#include "voicerecorder.h"
#include "windowdocuments.h"
#include "writingwindows.h"

#include <QRegularExpression>
#include <map>
#include <memory>

// Every window that writes a document or a contract goes through the one save: after a lost
// commit answer the operator hears the save may not be done and the window keeps no key; saved
// again, unchanged or changed, or after another operator changed or deleted what the first try
// stored, the document is stored once, as the window shows it, and the operator hears it was
// saved. When what the document hangs on (its contract, its team) was deleted meanwhile, the
// window refuses in its own words naming it, stores nothing and keeps what the operator
// entered; with the server away, the operator hears the save failed and why. The windows are
// found in the registry, so a new document window is a row without anyone adding it; each
// fills a new document by copying a stored one of its kind.

// Named: its types are registered with the meta-type system beside the catalogue rows' own.
namespace documentrows
{

const QString mayNotBeDone = RemoteConnection::mayNotBeDoneMessage();
// A message in the marks any kind uses: the issue bill ends its first line with "!", the others
// with "！".
QString unmarked(QString text)
{
    return text.replace(u'！', u'!');
}
QStringList unmarked(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        out << unmarked(t);
    return out;
}

std::unique_ptr<TestServer> holdingServer(TestServer::Backend backend)
{
    TestServer::Setup setup;
    setup.demoData = true;
    setup.ownServer = true;
    return std::make_unique<TestServer>(backend, setup);
}

// One registered window that writes a document or a contract.
struct DocumentRow {
    QString windowClass;
    QList<const HangsOn *> hangsOn;
};

} // namespace documentrows

using namespace documentrows;

// The registry's windows that write a document or a contract, on one backend's server that
// holds commits: what the classes of these rows share, the rows built as the class starts. A
// class for each backend, so that they run side by side.
class DocumentRowsTest : public QObject
{
    Q_OBJECT

protected:
    explicit DocumentRowsTest(TestServer::Backend backend) : m_backend(backend) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    // A hold a case armed and did not spend holds no later case's commit.
    void init() { m_holds->disarm(); }

protected:
    HoldingSite &site() { return m_holds->site(m_backend); }
    // A new document of `windowClass` copied from a stored one; null (after failing) when none.
    std::unique_ptr<NewWindowDocument> newDocument(Tdata &data, const QString &windowClass,
                                                   RemoteConnection &counter);

    const TestServer::Backend m_backend;
    std::unique_ptr<CommitHolds> m_holds;
    QList<DocumentRow> m_rows;
};

// What a document hangs on deleted meanwhile, the server away, a number taken meanwhile.
class TestSavingDocuments : public DocumentRowsTest
{
    Q_OBJECT

public:
    TestSavingDocuments() : TestSavingDocuments(TestServer::Backend::Sqlite) {}

protected:
    explicit TestSavingDocuments(TestServer::Backend backend) : DocumentRowsTest(backend) {}

private slots:
    void hangingOnDeletedAfterLostAnswer_data();
    void hangingOnDeletedAfterLostAnswer();
    void documentWithServerAway_data();
    void documentWithServerAway();
    void labourContractNumberTakenMeanwhile();

private:
    void addWindowRows();

    int m_seeded = 0;
};

class TestSavingDocumentsPostgres : public TestSavingDocuments
{
    Q_OBJECT

public:
    TestSavingDocumentsPostgres() : TestSavingDocuments(TestServer::Backend::Postgres) {}
};

// Every way a commit answer is lost, with what happens meanwhile: a class of its own beside the
// others of these rows, so that they run side by side.
class TestDocumentsAfterLostAnswer : public DocumentRowsTest
{
    Q_OBJECT

public:
    TestDocumentsAfterLostAnswer() : TestDocumentsAfterLostAnswer(TestServer::Backend::Sqlite) {}

protected:
    explicit TestDocumentsAfterLostAnswer(TestServer::Backend backend) : DocumentRowsTest(backend)
    {
    }

private slots:
    void documentAfterLostAnswer_data();
    void documentAfterLostAnswer();
};

class TestDocumentsAfterLostAnswerPostgres : public TestDocumentsAfterLostAnswer
{
    Q_OBJECT

public:
    TestDocumentsAfterLostAnswerPostgres()
        : TestDocumentsAfterLostAnswer(TestServer::Backend::Postgres)
    {
    }
};

void DocumentRowsTest::initTestCase()
{
    if (!TestServer::backends().contains(m_backend))
        QSKIP("the backend is not configured");
    m_holds = std::make_unique<CommitHolds>();
    QVERIFY(m_holds->isValid());
    Program program(site().server->options());
    registerEveryWindow(program);
    ShownMessages boxes;
    for (const QString &windowClass : menuWindowClasses(false)) {
        const std::unique_ptr<QWidget> window = openWindow(windowClass, program);
        const std::optional<WritingFamily> family = writingFamily(windowClass, window.get());
        if (family != WritingFamily::Document && family != WritingFamily::Contract)
            continue;
        DocumentRow row{windowClass, {}};
        auto *document = qobject_cast<DocumentWindow *>(window.get());
        if (document && !document->document().documentKind().contract.isEmpty())
            row.hangsOn << &contractColumn;
        const DocumentParts parts = partsOf(window.get());
        const auto boxes = window->findChildren<TQLDBLookupComboBox *>();
        for (const HangsOn &h : hangsOnKinds)
            if (&h != &contractColumn && parts.header->findField(QLatin1String(h.column)) &&
                (!h.roleColumn || parts.header->findField(QLatin1String(h.roleColumn))) &&
                (!h.picked || std::any_of(boxes.cbegin(), boxes.cend(), [&](auto *box) {
                    return box->DataField().compare(QLatin1String(h.column), Qt::CaseInsensitive) ==
                           0;
                })))
                row.hangsOn << &h;
        m_rows << row;
    }
    QStringList built;
    for (const DocumentRow &row : std::as_const(m_rows))
        built << row.windowClass;
    qInfo("rows: %s", qPrintable(built.join(u' ')));
    QVERIFY(!m_rows.isEmpty());
}

void DocumentRowsTest::cleanupTestCase()
{
    m_holds.reset();
}

std::unique_ptr<NewWindowDocument>
DocumentRowsTest::newDocument(Tdata &data, const QString &windowClass, RemoteConnection &counter)
{
    auto document = std::make_unique<NewWindowDocument>(data, windowClass, counter);
    if (!document->usable())
        return nullptr;
    const int stored = storedToCopy(counter, document->parts());
    if (stored == 0 || !document->fill(stored)) {
        qInfo("no document to copy: %d, figure %s", stored, qPrintable(document->figureColumn()));
        return nullptr;
    }
    return document;
}

void TestSavingDocuments::addWindowRows()
{
    QTest::addColumn<QString>("windowClass");
    for (const DocumentRow &row : std::as_const(m_rows))
        QTest::newRow(qPrintable(row.windowClass)) << row.windowClass;
}

void TestDocumentsAfterLostAnswer::documentAfterLostAnswer_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<LostAnswer>("lost");
    QTest::addColumn<Meanwhile>("meanwhile");
    for (const DocumentRow &row : std::as_const(m_rows))
        for (const auto &[lost, meanwhile] : lostAnswerCases(true))
            QTest::addRow("%s %s %s", qPrintable(row.windowClass), nameOf(lost), nameOf(meanwhile))
                << row.windowClass << lost << meanwhile;
}

// The answer of a new document's commit is lost. Where the commit ends within the server's
// wait, the operator hears it was saved and it is stored once. Otherwise the operator hears
// "may not be done" and the window keeps no key; saved again (once the commit ended, or while
// it still runs), the document is stored once, as the window then shows it (as another
// operator left it, when the window did not change), and the operator hears it was saved.
void TestDocumentsAfterLostAnswer::documentAfterLostAnswer()
{
    QFETCH(QString, windowClass);
    QFETCH(LostAnswer, lost);
    QFETCH(Meanwhile, meanwhile);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    const auto gone =
        lost == LostAnswer::ServerGone ? std::make_unique<ServerGoneAtCommit>(site()) : nullptr;
    Program program(gone ? gone->options() : site().server->options());
    const auto document = newDocument(program, windowClass, *site().counter);
    QVERIFY2(document, "a window that writes needs a stored document of its kind to copy");
    const QString saved = document->parts().savedText;
    const QStringList toldSaved = saved.isEmpty() ? QStringList() : QStringList{unmarked(saved)};
    boxes.texts.clear();
    if (gone)
        gone->arm();
    else
        QVERIFY(m_holds->holdNextCommit(lost));
    document->parts().save();
    if (lost == LostAnswer::EndsWithinWait) {
        qInfo("told %s; stored %s", qPrintable(boxes.texts.join(u'|')),
              qPrintable(document->stored().join(u" || ")));
        QCOMPARE(unmarked(boxes.texts), toldSaved);
        QVERIFY(document->parts().saved());
        QCOMPARE(document->stored(), QStringList{document->shown()});
        return;
    }
    QCOMPARE(boxes.texts, QStringList{mayNotBeDone});
    QVERIFY(!document->parts().saved());
    boxes.texts.clear();
    if (gone)
        QVERIFY(gone->serverBack());
    else if (lost == LostAnswer::HeldPastWait)
        QVERIFY(m_holds->letGo([&] { return document->documents() == 1; }));
    // Saved again as the first try was, the window's document is what that try stored (a kind
    // may work a column out in its save, as a transfer's note names its destination).
    const QString firstStored = document->stored().value(0);
    QString expected = firstStored;
    if (meanwhile == Meanwhile::EditedElsewhere ||
        meanwhile == Meanwhile::ChangedAndEditedElsewhere) {
        document->editElsewhere();
        expected = document->stored().value(0);
        QVERIFY(expected != firstStored);
    }
    if (meanwhile == Meanwhile::Changed || meanwhile == Meanwhile::ChangedAndEditedElsewhere) {
        document->change();
        expected = document->shown();
        if (lost != LostAnswer::StillRunning)
            QVERIFY(expected != firstStored);
    } else if (meanwhile == Meanwhile::DeletedElsewhere) {
        // "删除" in another operator's window of the kind.
        Program other(site().server->options());
        NewWindowDocument remover(other, windowClass, *site().counter);
        remover.parts().show(document->storedKey());
        remover.parts().remove();
        QCOMPARE(document->documents(), 0);
        boxes.texts.clear();
    }
    document->parts().save();
    const QStringList stored = document->stored();
    qInfo("figure %s; told %s; stored %s; window %s", qPrintable(document->figureColumn()),
          qPrintable(boxes.texts.join(u'|')), qPrintable(stored.join(u" || ")),
          qPrintable(document->shown()));
    QCOMPARE(unmarked(boxes.texts), toldSaved);
    QVERIFY(document->parts().saved());
    QCOMPARE(stored, QStringList{expected});
    QCOMPARE(document->shown(), expected);
}

void TestSavingDocuments::hangingOnDeletedAfterLostAnswer_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("hangsOn");
    for (const DocumentRow &row : std::as_const(m_rows))
        for (const HangsOn *h : row.hangsOn)
            QTest::addRow("%s %s", qPrintable(row.windowClass), h->name)
                << row.windowClass << int(h - hangsOnKinds);
}

// What a new document hangs on is deleted by another operator after the answer of its first
// try was lost: saved again, the window refuses in its own words naming what was deleted,
// writes nothing and keeps what the operator entered.
void TestSavingDocuments::hangingOnDeletedAfterLostAnswer()
{
    QFETCH(QString, windowClass);
    QFETCH(int, hangsOn);
    const HangsOn &gone = hangsOnKinds[hangsOn];
    // A server of its own where the demonstration company's contract is deleted.
    const auto ownServer = gone.seed ? nullptr : holdingServer(m_backend);
    TestServer *server = ownServer ? ownServer.get() : site().server.get();
    const auto counter = server->connect();
    ShownMessages boxes;
    // One of its own, which no document names yet, listed when the window opens.
    const QVariant own = gone.seed ? counter
                                         ->exec(QString::fromUtf8(gone.seed),
                                                {{"n", QStringLiteral("失答%1").arg(++m_seeded)}})
                                         .newId
                                   : QVariant();
    Program program(server->options());
    const auto document = newDocument(program, windowClass, *counter);
    QVERIFY(document);
    const QString column = QLatin1String(gone.column);
    const QString table = QLatin1String(gone.table), key = QLatin1String(gone.key);
    if (gone.roleColumn)
        document->setHeader(QLatin1String(gone.roleColumn), gone.role);
    if (!filled(document->headerValue(column)))
        document->setHeader(
            column, integer(*counter, QStringLiteral("select min(%1) from %2").arg(key, table)));
    QVERIFY(filled(document->headerValue(column)));
    boxes.texts.clear();
    QVERIFY(m_holds->holdNextCommit());
    document->parts().save();
    QCOMPARE(boxes.texts, QStringList{mayNotBeDone});
    boxes.texts.clear();
    QVERIFY(m_holds->letGo([&] { return document->documents() == 1; }));
    if (own.isValid())
        document->setHeader(column, own);
    const int named = int(fieldvalue::toInteger(document->headerValue(column)));
    if (gone.remove) {
        counter->exec(QString::fromUtf8(gone.remove), {{"t", named}});
    } else {
        // "删除" of the contract in another operator's contract window, through its save.
        Program other(server->options());
        VoiceRecorder otherVoice;
        QVERIFY(StatementSave(other).run({.statements = [&] { ContractCascade::run(other, named); },
                                          .mode = Transaction::Mode::AlwaysBegin},
                                         otherVoice));
    }
    const QStringList storedBefore = document->stored();
    const QString entered = document->shown(column);
    document->parts().save();
    qInfo("told %s; stored %s; window %s", qPrintable(boxes.texts.join(u'|')),
          qPrintable(document->stored().join(u" || ")), qPrintable(document->shown()));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("已经被删除")) &&
                 boxes.texts[0].contains(QString::fromUtf8(gone.named)),
             qPrintable(boxes.texts[0]));
    QCOMPARE(document->stored(), storedBefore);
    QCOMPARE(document->shown(column), entered);
}

void TestSavingDocuments::documentWithServerAway_data()
{
    addWindowRows();
}

// The server is away when the document is saved: the operator hears the save failed and why,
// nothing is stored and the window keeps what was entered and no key.
void TestSavingDocuments::documentWithServerAway()
{
    QFETCH(QString, windowClass);
    ShownMessages boxes;
    auto relay = std::make_unique<CommitBreak>(site().server->options(),
                                               CommitBreak::When::BeforeServerGotIt);
    Program program(relay->options());
    const auto document = newDocument(program, windowClass, *site().counter);
    QVERIFY(document);
    boxes.texts.clear();
    const QString entered = document->shown();
    relay.reset(); // the server is out of reach from now on
    document->parts().save();
    qInfo("told %s; entered %s; window then %s", qPrintable(boxes.texts.join(u'|')),
          qPrintable(entered), qPrintable(document->shown()));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(serverAwayReason), qPrintable(boxes.texts[0]));
    QVERIFY(!document->parts().saved());
    QCOMPARE(document->shown(), entered);
    QCOMPARE(document->documents(), 0);
}

// A new labour contract is stored under the first free number from the one its window shows:
// when another contract took that number before the first try, the try stores the next one and
// its answer is lost. Corrected and saved again, the contract that try stored keeps its number,
// is stored once with the correction, and the window shows that number.
void TestSavingDocuments::labourContractNumberTakenMeanwhile()
{
    ShownMessages boxes;
    Program program(site().server->options());
    const auto document = newDocument(program, QStringLiteral("TFormNblwht"), *site().counter);
    QVERIFY(document);
    const QString shownNumber = document->headerValue(QStringLiteral("nblwhtbh")).toString();
    const QVariant other = site()
                               .counter
                               ->exec(QStringLiteral("insert into nblwhtzl (nblwhtbh,cbf,ht_lx) "
                                                     "values (:n,'另一个装卸队',1)"),
                                      {{"n", shownNumber}})
                               .newId;
    const auto mine = [&] {
        return site().counter->query(QStringLiteral("select nblwhtbh,(select sum(fybz) from "
                                                    "nblwfybz f where f.nbht_bh=c.nbht_bh) "
                                                    "from nblwhtzl c where nbht_bh>:b and "
                                                    "nbht_bh<>:o"),
                                     {{"b", document->before()}, {"o", other}});
    };
    boxes.texts.clear();
    QVERIFY(m_holds->holdNextCommit());
    document->parts().save();
    QCOMPARE(boxes.texts, QStringList{mayNotBeDone});
    boxes.texts.clear();
    QVERIFY(m_holds->letGo([&] { return !mine().rows.isEmpty(); }));
    const QString storedNumber = fieldvalue::toText(mine().rows.value(0).value(0)).trimmed();
    document->change();
    document->parts().save();
    const ResultSet stored = mine();
    qInfo("window showed %s, the first try stored %s; told %s; stored %lld: %s, %s",
          qPrintable(shownNumber), qPrintable(storedNumber), qPrintable(boxes.texts.join(u'|')),
          qlonglong(stored.rows.size()),
          qPrintable(fieldvalue::toText(stored.rows.value(0).value(0))),
          qPrintable(fieldvalue::toText(stored.rows.value(0).value(1))));
    QVERIFY(storedNumber != shownNumber);
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(document->parts().saved());
    QCOMPARE(stored.rows.size(), 1);
    QCOMPARE(fieldvalue::toText(stored.rows[0][0]).trimmed(), storedNumber);
    QCOMPARE(comparable(stored.rows[0][1]), QStringLiteral("2"));
    QCOMPARE(document->headerValue(QStringLiteral("nblwhtbh")).toString().trimmed(), storedNumber);
}

QINTRA_TEST(TestSavingDocuments)
QINTRA_TEST(TestSavingDocumentsPostgres)
QINTRA_TEST(TestDocumentsAfterLostAnswer)
QINTRA_TEST(TestDocumentsAfterLostAnswerPostgres)
#include "tst_savingdocuments.moc"
