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
// What the contract windows say after a committed save.
const QString contractSaved = QStringLiteral("保存成功！");

// What a document hangs on, deleted by another operator before the window saves again: the
// column naming it (with the value another column must hold for it to name one), the table
// and key of the row it names, and what the refusal names. One a stored document names is not
// deleted (its delete is refused): the operator picks one of its own after the lost answer,
// made by `seed` (a name as `n`), which another operator deletes by `remove` (its key as `t`).
// A contract goes with its documents instead.
struct HangsOn {
    const char *name;
    const char *column;
    const char *roleColumn;
    int role;
    const char *table;
    const char *key;
    const char *named;
    const char *seed;
    const char *remove;
    // Only where a list box of the window picks it (a column a kind keeps unseen is no row).
    bool picked = false;
};

// The contract, a bill's loading team, a reward of the team role (a labour contract either
// way), a contract's lessee and guarantor.
const HangsOn hangsOnKinds[]{
    {"contract", "ht_bh", nullptr, 0, "htkzb", "ht_bh", "合同", nullptr, nullptr},
    {"team", "zxd", nullptr, 0, "nblwhtzl", "nbht_bh", "队",
     "insert into nblwhtzl (nblwhtbh,cbf,ht_lx) values (:n,:n,1)",
     "delete from nblwhtzl where nbht_bh=:t"},
    {"team", "fk_id", "fklx", 3, "nblwhtzl", "nbht_bh", "队",
     "insert into nblwhtzl (nblwhtbh,cbf,ht_lx) values (:n,:n,1)",
     "delete from nblwhtzl where nbht_bh=:t"},
    {"lessee", "khdabh", nullptr, 0, "khda", "kh_bh", "单位",
     "insert into khda (khdm,khqc,khjc,khlx) values (:n,:n,:n,0)",
     "delete from khda where kh_bh=:t"},
    {"guarantor", "db_bh", nullptr, 0, "khda", "kh_bh", "单位",
     "insert into khda (khdm,khqc,khjc,khlx) values (:n,:n,:n,0)",
     "delete from khda where kh_bh=:t"},
    {"device", "device_bh", nullptr, 0, "device_hao", "device_bh", "设备",
     "insert into device_hao (device_no,cl_bh) values (:n,4)",
     "delete from device_hao where device_bh=:t"},
    {"person", "rs_bh", nullptr, 0, "rsda", "rs_bh", "职员",
     "insert into rsda (rydm,xm) values (:n,:n)", "delete from rsda where rs_bh=:t", true}};
const HangsOn &contractColumn = hangsOnKinds[0];

// Which stored documents of a table are what an operator makes in its window, where not every
// one is: a transfer's out bill (its in bill is made with it), a trip of its own (not one a bill
// wrote).
const std::map<QString, QString> ownDocuments{
    {QStringLiteral("dbdzz"), QStringLiteral("db_lx=1")},
    {QStringLiteral("nbys"), QStringLiteral("dj_bh is null")}};

// What the operator enters that a stored document does not keep in its header: a transfer's
// destination (its in bill keeps it), another warehouse than the one it leaves. The statement
// takes the copied document as `d`.
struct Entered {
    const char *table;
    const char *column;
    const char *sql;
};
const Entered enteredBeside[]{
    {"dbdzz", "ckck_bh",
     "select min(ck_bh) from ck where ck_bh<>(select ck_bh from dbdzz where dj_bh=:d)"}};

// A value as text, a figure the same however many places it is shown with, a day as a day.
QString comparable(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = fieldvalue::toText(value).trimmed();
    bool figure = false;
    const double number = text.toDouble(&figure);
    if (figure)
        return QString::number(number, 'g', 15);
    static const QRegularExpression day(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[T ]00:00:00"));
    const QRegularExpressionMatch m = day.match(text);
    return m.hasMatch() ? m.captured(1) : text;
}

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

bool isFigure(const Field &f)
{
    return f.type() == FieldType::Decimal || f.type() == FieldType::Money ||
           f.type() == FieldType::Float;
}

bool filled(const QVariant &value)
{
    return !value.isNull() && !fieldvalue::toText(value).trimmed().isEmpty() &&
           comparable(value) != u"0";
}

// The columns a stored table has.
QStringList columnsOf(RemoteConnection &rado, const QString &table)
{
    QStringList names;
    for (const ColumnInfo &c :
         rado.query(QStringLiteral("select * from %1 where 1=0").arg(table)).columns)
        names << c.name.toLower();
    return names;
}

// The parts of a registered window that edits one document: a DocumentWindow's frame, or a
// contract window's contract.
struct DocumentParts {
    Query *header = nullptr;
    Query *lines = nullptr;
    // Rows the window keeps beside its header and lines, written by the same save.
    QList<Query *> beside;
    QString table, key;
    std::function<void(int)> show;    // shows stored document `id`
    std::function<void()> startNew;   // "新单" / a blank contract
    std::function<void()> editHeader; // the new document's header row in edit
    std::function<void()> save;       // the window's "保存"
    std::function<bool()> saved;      // whether the window edits a stored document
    std::function<void()> remove;     // the window's "删除" of the document shown
    QString savedText;
    QString ofKind = QStringLiteral("1=1"); // which stored documents are the window's own
};

DocumentParts partsOf(QWidget *window)
{
    DocumentParts p;
    if (auto *w = qobject_cast<DocumentWindow *>(window)) {
        DocumentFrame &frame = w->document();
        auto *shower = dynamic_cast<DocumentShower *>(window);
        p.header = &frame.header();
        p.lines = &frame.lines();
        p.table = frame.documentKind().header;
        p.key = frame.documentKind().key;
        p.show = [shower](int id) { shower->showDocument(id); };
        p.startNew = [w] { w->newClick(); };
        p.editHeader = [&frame] { frame.editHeader(); };
        p.save = [w] { w->saveClick(); };
        p.saved = [&frame] { return frame.isSaved(); };
        p.remove = [w] { w->removeClick(); };
        p.savedText = frame.documentKind().saved;
        if (const auto own = ownDocuments.find(p.table); own != ownDocuments.end())
            p.ofKind = own->second;
    } else if (auto *w = qobject_cast<ContractWindow *>(window)) {
        auto &contract = dynamic_cast<LeaseContract &>(w->contract());
        p.header = &contract.header();
        p.lines = &contract.rents();
        p.ofKind = QStringLiteral("sbht=%1").arg(contract.contractClass());
        if (auto *equipment = dynamic_cast<EquipmentContract *>(&contract))
            p.beside << &equipment->deviceTerms();
        p.table = QStringLiteral("htkzb");
        p.key = QStringLiteral("ht_bh");
        p.show = [w](int id) { w->LoadContract(id); };
        p.startNew = [w] { w->LoadContract(0); };
        p.editHeader = [&contract] { contract.editHeader(); };
        p.save = [w] { w->SaveClick(); };
        p.saved = [&contract] { return contract.isSaved(); };
        p.remove = [w] { w->DeleteClick(); };
        p.savedText = contractSaved;
    }
    return p;
}

// The table a data set's rows are read from.
QString tableOf(const Query &rows)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from.match(rows.sql()).captured(1).toLower();
}

// A new document in a registered window, filled by copying a stored document of its kind:
// the header and its first line, but for the keys and what the window fills itself, the
// line's figure at 1. What the window shows and what the server stores are read as one text
// each, by the columns copied.
class NewWindowDocument
{
public:
    NewWindowDocument(Tdata &data, const QString &windowClass, RemoteConnection &counter)
        : m_window(openWindow(windowClass, data)), m_parts(partsOf(m_window.get())),
          m_counter(counter)
    {
        m_linesTable = tableOf(*m_parts.lines);
        m_before = integer(
            counter,
            QStringLiteral("select coalesce(max(%1),0) from %2").arg(m_parts.key, m_parts.table));
    }

    bool usable() const { return m_parts.header != nullptr; }
    const DocumentParts &parts() const { return m_parts; }
    qint64 before() const { return m_before; }
    QString figureColumn() const { return m_figure; }

    // The header's value of a column, null where it has none.
    QVariant headerValue(const QString &column) const
    {
        const Field *f = m_parts.header->findField(column);
        return f ? f->value() : QVariant();
    }

    // Copies stored document `id`; false when it cannot.
    bool fill(int id)
    {
        m_parts.show(id);
        Query &header = *m_parts.header;
        Query &lines = *m_parts.lines;
        if (header.isEmpty())
            return false;
        const QVariantMap storedHeader = dataOf(header);
        const QVariantMap storedLine = firstRow(lines);
        QList<QVariantMap> storedBeside;
        for (Query *rows : std::as_const(m_parts.beside))
            storedBeside << firstRow(*rows);
        m_parts.startNew();
        m_parts.editHeader();
        const QStringList headerColumns = columnsOf(m_counter, m_parts.table);
        QStringList copied;
        for (auto it = storedHeader.cbegin(); it != storedHeader.cend(); ++it) {
            const Field *f = header.findField(it.key());
            if (f && it.key().compare(m_parts.key, Qt::CaseInsensitive) != 0 && !filled(f->value()))
                copied << it.key();
        }
        // Twice: a value the window clears when another one changes (a reward's object when
        // its role is chosen) is entered again after it, as the operator would.
        for (int pass = 0; pass < 2; ++pass)
            for (const QString &column : std::as_const(copied))
                if (comparable(header.fieldByName(column)->value()) !=
                    comparable(storedHeader.value(column)))
                    setValue(header, column, storedHeader.value(column));
        for (const QString &column : std::as_const(copied))
            if (headerColumns.contains(column.toLower()) && shownInWindow(column))
                m_headerColumns << column;
        for (int i = 0; i < m_parts.beside.size(); ++i) {
            m_besideColumns << shownOf(tableOf(*m_parts.beside[i]),
                                       copyRow(*m_parts.beside[i], storedBeside[i]));
            m_parts.beside[i]->post();
        }
        for (const Entered &e : enteredBeside)
            if (m_parts.table == QLatin1String(e.table))
                setValue(header, QLatin1String(e.column),
                         integer(m_counter, QLatin1String(e.sql), {{"d", id}}));
        if (!storedLine.isEmpty()) {
            m_lineColumns = shownOf(m_linesTable, copyRow(lines, storedLine));
            m_figure = figureOf(lines, m_lineColumns);
            m_figureInLines = true;
            if (!m_figure.isEmpty())
                setValue(lines, m_figure, 1);
            lines.post();
        }
        if (m_figure.isEmpty()) {
            m_figure = figureOf(header, m_headerColumns);
            m_figureInLines = false;
        }
        m_headerColumns.sort();
        return !m_figure.isEmpty();
    }

    // The figure the operator corrects: one more.
    void change()
    {
        Query &rows = m_figureInLines ? *m_parts.lines : *m_parts.header;
        if (m_figureInLines)
            rows.first();
        const QVariant now = rows.fieldByName(m_figure)->value();
        setValue(rows, m_figure, fieldvalue::toText(now).toDouble() + 1);
        if (m_figureInLines)
            rows.post();
    }
    void setHeader(const QString &column, const QVariant &value)
    {
        m_parts.editHeader();
        setValue(*m_parts.header, column, value);
    }

    // What the window shows, as stored() reads it back; `without` left out.
    QString shown(const QString &without = {}) const
    {
        QString text = rowText(*m_parts.header, m_headerColumns, without);
        for (int i = 0; i < m_parts.lines->recordCount(); ++i) {
            DataSet::RecordScope line(*m_parts.lines, i);
            text += u'|' + rowText(*m_parts.lines, m_lineColumns, without);
        }
        for (int b = 0; b < m_parts.beside.size(); ++b)
            for (int i = 0; i < m_parts.beside[b]->recordCount(); ++i) {
                DataSet::RecordScope row(*m_parts.beside[b], i);
                text += u'|' + rowText(*m_parts.beside[b], m_besideColumns[b], without);
            }
        return text;
    }
    // The documents stored since the window opened, one text each.
    QStringList stored(const QString &without = {}) const
    {
        QStringList documents;
        const ResultSet headers = m_counter.query(
            QStringLiteral("select %1,%2 from %3 where %1>:b and %4 order by %1")
                .arg(m_parts.key, m_headerColumns.join(u','), m_parts.table, m_parts.ofKind),
            {{"b", m_before}});
        for (const QVariantList &h : headers.rows) {
            QString text = valuesText(m_headerColumns, h.mid(1), without);
            text += storedRows(m_linesTable, m_lineColumns, h.value(0), without);
            for (int b = 0; b < m_parts.beside.size(); ++b)
                text += storedRows(tableOf(*m_parts.beside[b]), m_besideColumns[b], h.value(0),
                                   without);
            documents << text;
        }
        return documents;
    }
    // The first document stored since the window opened.
    int storedKey() const
    {
        return int(integer(m_counter,
                           QStringLiteral("select min(%1) from %2 where %1>:b and %3")
                               .arg(m_parts.key, m_parts.table, m_parts.ofKind),
                           {{"b", m_before}}));
    }
    qint64 documents() const
    {
        return integer(m_counter,
                       QStringLiteral("select count(*) from %1 where %2>:b and %3")
                           .arg(m_parts.table, m_parts.key, m_parts.ofKind),
                       {{"b", m_before}});
    }
    // Another operator corrects the figure of what the first try stored.
    void editElsewhere() const
    {
        m_counter.exec(
            QStringLiteral("update %1 set %2=%2+5 where %3>:b")
                .arg(m_figureInLines ? m_linesTable : m_parts.table, m_figure, m_parts.key),
            {{"b", m_before}});
    }

private:
    // The rows of `table` of stored document `id`, by `columns`, each after a "|".
    QString storedRows(const QString &table, const QStringList &columns, const QVariant &id,
                       const QString &without) const
    {
        QString text;
        if (columns.isEmpty())
            return text;
        for (const QVariantList &row : m_counter
                                           .query(QStringLiteral("select %1 from %2 where %3=:d")
                                                      .arg(columns.join(u','), table, m_parts.key),
                                                  {{"d", id}})
                                           .rows)
            text += u'|' + valuesText(columns, row, without);
        return text;
    }
    // Of the columns copied into rows of `table`, those stored that the window shows: in a grid,
    // in an edit, or by name (a reference, "..._bh").
    QStringList shownOf(const QString &table, const QStringList &copied) const
    {
        const QStringList stored = columnsOf(m_counter, table);
        const QStringList gridColumns = gridColumnsOf(*m_window);
        QStringList columns;
        for (const QString &column : copied)
            if (stored.contains(column.toLower()) &&
                (gridColumns.contains(column.toLower()) || shownInWindow(column) ||
                 column.endsWith(QLatin1String("_bh"), Qt::CaseInsensitive)))
                columns << column;
        columns.sort();
        return columns;
    }
    static QVariantMap firstRow(Query &rows)
    {
        if (rows.isEmpty())
            return {};
        rows.first();
        return dataOf(rows);
    }
    // Copies a row into a new row of `rows`, but for its keys; answers the columns copied.
    QStringList copyRow(Query &rows, const QVariantMap &row) const
    {
        QStringList copied;
        if (row.isEmpty())
            return copied;
        if (rows.isEmpty())
            rows.append();
        else
            rows.edit();
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const QString name = it.key().toLower();
            if (name == m_parts.key.toLower() || name == u"bh" || name == u"id")
                continue;
            setValue(rows, it.key(), it.value());
            copied << it.key();
        }
        return copied;
    }
    // Whether the window shows a header column in an edit of its own, or names it as what the
    // document hangs on.
    bool shownInWindow(const QString &column) const
    {
        for (const HangsOn &h : hangsOnKinds)
            if (column.compare(QLatin1String(h.column), Qt::CaseInsensitive) == 0)
                return true;
        const auto links = m_window->findChildren<FieldLinks *>();
        return std::any_of(links.cbegin(), links.cend(),
                           [&](const FieldLinks *l) { return l->editOf(column) != nullptr; });
    }
    // The columns the window's grids show.
    static QStringList gridColumnsOf(QWidget &window)
    {
        QStringList columns;
        for (TQLDBGrid *grid : window.findChildren<TQLDBGrid *>())
            for (int c = 0; c < grid->Columns().Count(); ++c)
                columns << grid->Columns().GetColumn(c)->FieldName().toLower();
        return columns;
    }
    static QVariantMap dataOf(const DataSet &rows)
    {
        QVariantMap values;
        for (int i = 0; i < rows.fieldCount(); ++i) {
            const Field *f = rows.field(i);
            if (f->kind() == FieldKind::Data && !f->isNull())
                values.insert(f->name(), f->value());
        }
        return values;
    }
    static void setValue(DataSet &rows, const QString &column, const QVariant &value)
    {
        if (rows.state() == DataSetState::Browse)
            rows.edit();
        rows.fieldByName(column)->setValue(value);
    }
    // The figure of a line (a quantity where there is one) or of the header.
    static QString figureOf(const DataSet &rows, const QStringList &copied)
    {
        for (const QString &quantity : {QStringLiteral("sl"), QStringLiteral("js")})
            if (copied.contains(quantity, Qt::CaseInsensitive))
                return quantity;
        for (const QString &column : copied) {
            const Field *f = rows.findField(column);
            if (f && isFigure(*f) && !column.endsWith(QLatin1String("_bh"), Qt::CaseInsensitive))
                return column;
        }
        return {};
    }
    static QString rowText(const DataSet &rows, const QStringList &columns, const QString &without)
    {
        QVariantList values;
        for (const QString &c : columns)
            values << rows.fieldByName(c)->value();
        return valuesText(columns, values, without);
    }
    static QString valuesText(const QStringList &columns, const QVariantList &values,
                              const QString &without)
    {
        QStringList texts;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(without, Qt::CaseInsensitive) != 0)
                texts << columns[i] + u'=' + comparable(values.value(i));
        return texts.join(u';');
    }

    std::unique_ptr<QWidget> m_window;
    DocumentParts m_parts;
    RemoteConnection &m_counter;
    QString m_linesTable;
    qint64 m_before = 0;
    QStringList m_headerColumns, m_lineColumns;
    QList<QStringList> m_besideColumns;
    QString m_figure;
    bool m_figureInLines = false;
};

std::unique_ptr<TestServer> holdingServer(TestServer::Backend backend)
{
    TestServer::Setup setup;
    setup.demoData = true;
    setup.ownServer = true;
    return std::make_unique<TestServer>(backend, setup);
}

// The first stored document a window's kind copies from: one the demonstration company made.
int storedToCopy(RemoteConnection &counter, const DocumentParts &parts)
{
    return int(integer(counter, QStringLiteral("select coalesce(min(%1),0) from %2 where %3")
                                    .arg(parts.key, parts.table, parts.ofKind)));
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
