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

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <memory>

// Every row a window writes goes through the one save: after a lost commit answer the operator
// hears what the server holds or that it cannot be told, the window keeps nothing the
// rolled-back try made, and posting the row again stores what the window then holds, once,
// whatever another operator did meanwhile; with the server away the operator hears so. The
// catalogue pages are found in the registry of windows, so a new catalogue window is a row of
// these tests without anyone adding it.

namespace
{

const QString mayNotBeDone = RemoteConnection::mayNotBeDoneMessage();

// A row for the pages the demonstration company leaves empty, to copy a new row from.
const std::map<QString, QString> seeds{
    {QStringLiteral("xlbz"),
     QStringLiteral("insert into xlbz (cl_bh,lx_bh,xljg,dw_bh) select min(cl_bh),(select min(bh) "
                    "from zflx),10,(select min(bh) from dw) from clmc where sbht=1")}};

// The value a page's rows are told apart by: the first text column of its grid the operator
// types into, else the first figure.
QString nameField(CatalogueFrame &frame, int page)
{
    TQLDBGrid *grid = frame.grid(page);
    for (const bool text : {true, false})
        for (int c = 0; c < grid->Columns().Count(); ++c) {
            TQLColumn *column = grid->Columns().GetColumn(c);
            const Field *f = frame.rows(page).findField(column->FieldName());
            if (!column->ReadOnly() && f && f->kind() == FieldKind::Data &&
                (f->type() == FieldType::Text) == text)
                return f->name();
        }
    return {};
}

// Types text into an editor as an input method commits it, Chinese included.
void typeText(QWidget *editor, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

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

QPushButton *button(QWidget &window, const QString &caption)
{
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// A value as text, a figure the same however many places it is shown with.
QString comparable(const QString &text)
{
    bool figure = false;
    const double value = text.toDouble(&figure);
    return figure ? QString::number(value) : text.trimmed();
}

struct WritingPage {
    QString windowClass;
    int page;
    QString table;
};

// Every page of a registered catalogue window whose rows are an editable list.
QList<WritingPage> writingPages(Tdata &data)
{
    QList<WritingPage> pages;
    for (const QString &windowClass : menuWindowClasses(false)) {
        const std::unique_ptr<QWidget> window = openWindow(windowClass, data);
        auto *frame = qobject_cast<CatalogueFrame *>(window.get());
        for (int page = 0; frame && page < frame->pageCount(); ++page)
            if (auto *rows = dynamic_cast<EditableQuery *>(&frame->rows(page)))
                pages.append({windowClass, page, rows->updateTable()});
    }
    return pages;
}

// A page of a catalogue window on a program, with a new row the operator filled as the
// first stored row is, under a name of its own.
class NewCatalogueRow
{
public:
    NewCatalogueRow(Tdata &data, const WritingPage &page, RemoteConnection &counter)
        : m_window(openWindow(page.windowClass, data)),
          m_frame(qobject_cast<CatalogueFrame *>(m_window.get())), m_page(page.page),
          m_rows(dynamic_cast<EditableQuery &>(m_frame->rows(page.page))),
          m_name(nameField(*m_frame, page.page)), m_counter(counter)
    {
        m_before = integer(counter, QStringLiteral("select coalesce(max(%1),0) from %2")
                                        .arg(m_rows.keyField(), m_rows.updateTable()));
    }

    bool usable() const { return !m_name.isEmpty() && !m_rows.isEmpty(); }
    // A name of its own for a row: a text, or a figure where the rows are told apart by one.
    QString nameFor(int serial) const
    {
        return m_rows.fieldByName(m_name)->type() == FieldType::Text
                   ? QStringLiteral("失答%1").arg(serial)
                   : QString::number(100 + serial);
    }

    // The new row, filled from the first stored row but for the key and the columns the
    // window fills itself.
    void fill(const QString &name)
    {
        m_rows.first();
        QVariantMap values;
        TQLDBGrid *grid = m_frame->grid(m_page);
        QStringList readOnly;
        for (int c = 0; c < grid->Columns().Count(); ++c)
            if (grid->Columns().GetColumn(c)->ReadOnly())
                readOnly << grid->Columns().GetColumn(c)->FieldName().toLower();
        for (int i = 0; i < m_rows.fieldCount(); ++i) {
            const Field *f = m_rows.field(i);
            if (f->kind() == FieldKind::Data && !readOnly.contains(f->name().toLower()) &&
                f->name().compare(m_rows.keyField(), Qt::CaseInsensitive) != 0)
                values.insert(f->name(), f->value());
        }
        m_frame->appendRow(m_page);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_rows.fieldByName(it.key())->setValue(it.value());
        // A copied plate would leave the new vehicle named by the first one's freight bills,
        // so its delete would be refused as in use.
        if (m_rows.updateTable() == QStringLiteral("yscl"))
            m_rows.fieldByName(QStringLiteral("cph"))->setString(name);
        type(name);
    }
    void type(const QString &name)
    {
        if (m_rows.state() == DataSetState::Browse)
            m_rows.edit();
        m_rows.fieldByName(m_name)->setString(name);
    }
    // "保存" as every catalogue window runs it: the row posted through the frame's guard, and
    // written where the list keeps its changes until then.
    bool post()
    {
        return m_frame->guarded([this] {
            m_rows.post();
            m_rows.applyUpdates();
        });
    }
    bool remove()
    {
        return m_frame->guarded([this] {
            m_rows.deleteRecord();
            m_rows.applyUpdates();
        });
    }
    QString shown() const { return comparable(m_rows.fieldByName(m_name)->asString()); }
    QVariant shownKey() const { return m_rows.fieldByName(m_rows.keyField())->value(); }

    // The rows stored since the window opened: their names, and their keys.
    QStringList storedNames() const { return stored(m_name); }
    QStringList storedKeys() const { return stored(m_rows.keyField()); }
    void editElsewhere(const QString &name) const
    {
        m_counter.exec(QStringLiteral("update %1 set %2=:n where %3>:b")
                           .arg(m_rows.updateTable(), m_name, m_rows.keyField()),
                       {{"n", name}, {"b", m_before}});
    }
    void deleteElsewhere() const
    {
        m_counter.exec(QStringLiteral("delete from %1 where %2>:b")
                           .arg(m_rows.updateTable(), m_rows.keyField()),
                       {{"b", m_before}});
    }

private:
    QStringList stored(const QString &column) const
    {
        const ResultSet r =
            m_counter.query(QStringLiteral("select %1 from %2 where %3>:b order "
                                           "by %3")
                                .arg(column, m_rows.updateTable(), m_rows.keyField()),
                            {{"b", m_before}});
        QStringList texts;
        for (const QVariantList &row : r.rows)
            texts << comparable(fieldvalue::toText(row.value(0)));
        return texts;
    }

    std::unique_ptr<QWidget> m_window;
    CatalogueFrame *m_frame;
    int m_page;
    EditableQuery &m_rows;
    QString m_name;
    RemoteConnection &m_counter;
    qint64 m_before = 0;
};

// A record window's new record, its text fields typed with a name of its own, which the
// operator corrects to another. What is compared: the first text field of each record stored.
class NewFormRecord : public NewDocument
{
public:
    NewFormRecord(QWidget &window, const QString &name)
        : m_window(window), m_record(qobject_cast<RecordWindow *>(&window)),
          m_table(m_record->record().updateTable().toLatin1()),
          m_key(m_record->record().keyField().toLatin1())
    {
        for (const FormField &f : m_record->form()->fields())
            if (f.kind == FormField::Kind::Text)
                m_texts << QLatin1String(f.column);
        type(name);
    }
    bool save() override
    {
        button(m_window, QStringLiteral("保存"))->click();
        return true; // what it was told is what counts
    }
    const char *headerTable() const override { return m_table.constData(); }
    const char *headerKey() const override { return m_key.constData(); }
    void change() override { type(m_typed + QStringLiteral("改")); }
    // A window may empty its form once it saved: what it held is what was typed.
    QString shown() override { return m_typed; }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(
            rado.query(QStringLiteral("select %1 from %2 where %3>:b order by %3")
                           .arg(m_texts.value(0), QLatin1String(m_table), QLatin1String(m_key)),
                       {{"b", before}}));
    }

private:
    void type(const QString &text)
    {
        for (const QString &column : std::as_const(m_texts)) {
            auto *edit = qobject_cast<QLineEdit *>(m_record->form()->editor(column));
            if (edit)
                edit->clear();
            typeText(m_record->form()->editor(column), text);
        }
        m_typed = text;
    }

    QWidget &m_window;
    RecordWindow *m_record;
    const QByteArray m_table, m_key;
    QStringList m_texts;
    QString m_typed;
};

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
    return m_holds->site(backend, [](RemoteConnection &counter) {
        for (const auto &[table, seed] : seeds)
            if (integer(counter, QStringLiteral("select count(*) from %1").arg(table)) == 0)
                counter.exec(seed);
    });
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
