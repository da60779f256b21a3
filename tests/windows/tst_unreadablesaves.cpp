#include "accountwindow.h"
#include "adminprogram.h"
#include "billfigures.h"
#include "catalogueframe.h"
#include "editablequery.h"
#include "everywindow.h"
#include "field.h"
#include "menuwindows.h"
#include "savetypes.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QLineEdit>
#include <memory>

// Every document of the internal accounts whose figure the check of figures that are not
// numbers reads (a reward, a salary or loan bill, a device expense, a receipt, a trip), as the
// menu opens its window, with such a figure stored (a text or a blank, an infinity of either
// sign on SQLite, NaN on PostgreSQL): shown, it is named; saved after another field was edited,
// it is refused naming it and nothing is written; saved with the figure typed, the figure is
// stored; and deleted, it is gone, the figure still spoiled. So is every row of a catalogue with
// prices the check reads (a vehicle's fees, a region's freight rate, a standing loss price).
// The cases come from the menu's windows, so a new document or catalogue of the kind is a case
// without anyone adding it.

namespace
{

struct SpoiledCase {
    QString windowClass;
    QString figure;
    int page = -1; // of a catalogue; -1 for a document

    QString name() const
    {
        return page < 0 ? QStringLiteral("%1.%2").arg(windowClass, figure)
                        : QStringLiteral("%1[%2].%3").arg(windowClass).arg(page).arg(figure);
    }
};

// The columns "backend", "kind" and "index" of a data-driven test: each case of `cases` with
// every kind each backend of this run keeps.
void addSpoiledRows(const QList<SpoiledCase> &cases)
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    for (TestServer::Backend b : TestServer::backends())
        for (int k = 0; k < int(std::size(unreadablefigures::kinds)); ++k)
            if (unreadablefigures::held(b, unreadablefigures::kinds[k]))
                for (int i = 0; i < cases.size(); ++i)
                    QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(b)),
                                  unreadablefigures::kinds[k].name, qPrintable(cases[i].name()))
                        << b << k << i;
}

QString text(const char *t)
{
    return QString::fromLatin1(t);
}

// A document window of the internal accounts whose own row holds figures the check reads.
AccountWindow *spoilable(QWidget *window)
{
    auto *account = qobject_cast<AccountWindow *>(window);
    if (!account)
        return nullptr;
    const AccountDocument &d = account->frame().document();
    return d.figureTable || billfigures::figuresOf(text(d.table)).isEmpty() ? nullptr : account;
}

// The column the operator edits beside the figure: the remark where the window has one, else
// the first other text it saves that is no figure (a trip keeps its weight as a text).
QString besideColumn(AccountWindow &window)
{
    const AccountDocument &d = window.frame().document();
    if (qobject_cast<QLineEdit *>(window.editOf(QStringLiteral("bz"))))
        return QStringLiteral("bz");
    const QStringList figures = billfigures::figuresOf(text(d.table));
    for (const SavedColumn &c : d.saved)
        if (c.type == ParamType::Text && qstrcmp(c.name, d.numberColumn) != 0 &&
            !figures.contains(text(c.name)) &&
            qobject_cast<QLineEdit *>(window.editOf(text(c.name))))
            return text(c.name);
    return {};
}

// The page's rows of a catalogue window where the check reads their figures; null otherwise.
EditableQuery *spoilableRows(QWidget *window, int page)
{
    auto *catalogue = dynamic_cast<CatalogueFrame *>(window);
    if (!catalogue || page >= catalogue->pageCount())
        return nullptr;
    auto *rows = dynamic_cast<EditableQuery *>(&catalogue->rows(page));
    return rows && !billfigures::figuresOf(rows->updateTable()).isEmpty() ? rows : nullptr;
}

} // namespace

class TestUnreadableSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void spoiledFigureWaitsForTheOperator_data();
    void spoiledFigureWaitsForTheOperator();
    void spoiledCataloguePriceWaitsForTheOperator_data();
    void spoiledCataloguePriceWaitsForTheOperator();

private:
    // A copy of the first stored document of the window's kind (one of its own, not one a
    // bill wrote), under a number of its own; its key.
    qint64 copyOfStored(ConnectedData &db, const AccountDocument &d);

    ServersByBackend<ConnectedData> m_companies;
    QList<SpoiledCase> m_cases;
    QList<SpoiledCase> m_catalogueCases;
    int m_copies = 0;
};

void TestUnreadableSaves::initTestCase()
{
    ConnectedData &db = m_companies.of(TestServer::Backend::Sqlite);
    Program program(db.server->options());
    registerEveryWindow(program);
    ShownMessages boxes;
    QStringList built;
    for (const QString &windowClass : menuWindowClasses(false)) {
        const std::unique_ptr<QWidget> window = openWindow(windowClass, program);
        if (AccountWindow *account = spoilable(window.get()))
            for (const QString &figure :
                 billfigures::figuresOf(text(account->frame().document().table)))
                m_cases << SpoiledCase{windowClass, figure};
        const auto *catalogue = dynamic_cast<CatalogueFrame *>(window.get());
        for (int page = 0; catalogue && page < catalogue->pageCount(); ++page)
            if (EditableQuery *rows = spoilableRows(window.get(), page))
                for (const QString &figure : billfigures::figuresOf(rows->updateTable()))
                    m_catalogueCases << SpoiledCase{windowClass, figure, page};
    }
    for (const QList<SpoiledCase> *cases : {&m_cases, &m_catalogueCases})
        for (const SpoiledCase &c : *cases)
            built << c.name();
    qInfo("cases: %s", qPrintable(built.join(u' ')));
    QVERIFY(!m_catalogueCases.isEmpty());
    QVERIFY(!m_cases.isEmpty());
}

void TestUnreadableSaves::spoiledFigureWaitsForTheOperator_data()
{
    addSpoiledRows(m_cases);
}

qint64 TestUnreadableSaves::copyOfStored(ConnectedData &db, const AccountDocument &d)
{
    QStringList columns;
    for (const SavedColumn &c : d.saved)
        if (qstrcmp(c.name, d.numberColumn) != 0)
            columns << text(c.name);
    if (d.makerColumn && !columns.contains(text(d.makerColumn)))
        columns << text(d.makerColumn);
    const QString table = text(d.table), key = text(d.key);
    const QString own = table == u"nbys" ? QStringLiteral(" where dj_bh is null") : QString();
    const qint64 first =
        db.scalar(QStringLiteral("select min(%1) from %2%3").arg(key, table, own)).toLongLong();
    if (first == 0)
        return 0;
    const QString number = QStringLiteral("UNREAD%1").arg(++m_copies);
    db.rado().exec(QStringLiteral("insert into %1(%2,%3) select %2,:n from %1 where %4=:k")
                       .arg(table, columns.join(u','), text(d.numberColumn), key),
                   {{"n", number}, {"k", first}});
    return db
        .scalar(
            QStringLiteral("select %1 from %2 where %3=:n").arg(key, table, text(d.numberColumn)),
            {{"n", number}})
        .toLongLong();
}

void TestUnreadableSaves::spoiledFigureWaitsForTheOperator()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, index);
    const SpoiledCase &c = m_cases[index];
    const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
    ConnectedData &db = m_companies.of(backend);
    Program program(db.server->options());
    registerEveryWindow(program);
    ShownMessages boxes;
    const std::unique_ptr<QWidget> opened = openWindow(c.windowClass, program);
    AccountWindow &window = *spoilable(opened.get());
    const AccountDocument &d = window.frame().document();
    const QString table = text(d.table), key = text(d.key);
    const qint64 id = copyOfStored(db, d);
    QVERIFY2(id > 0, "the demonstration company holds a document of the kind");
    const QString where = QStringLiteral("%1=%2").arg(key).arg(id);
    QVERIFY(unreadablefigures::write(*db.server, k, table, c.figure, where));
    const billfigures::Scope stored{{table}, 0, 0, id, {c.figure}};
    const QStringList named = billfigures::unreadableBills(db.rado(), stored);
    QCOMPARE(named.size(), 1);
    const QString beside = besideColumn(window);
    QVERIFY2(!beside.isEmpty(), "the window edits a text beside the figure");
    const auto besideStored = [&] {
        return db.scalar(QStringLiteral("select %1 from %2 where %3").arg(beside, table, where))
            .toString();
    };
    const QString besideBefore = besideStored();

    boxes.texts.clear();
    window.showDocument(int(id));
    QCOMPARE(boxes.texts,
             QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Show)});
    auto *figureEdit = qobject_cast<QLineEdit *>(window.editOf(c.figure));
    QVERIFY(figureEdit);
    QCOMPARE(figureEdit->text(), QString());

    // Another field edited, the figure left as shown: refused by name, nothing written.
    if (window.frame().commands().modify)
        window.modifyClick();
    auto *besideEdit = qobject_cast<QLineEdit *>(window.editOf(beside));
    QTest::keyClicks(besideEdit, QStringLiteral("x"));
    boxes.texts.clear();
    window.saveClick();
    QCOMPARE(boxes.texts.join(u'|'),
             billfigures::unreadableMessage(named, billfigures::Stops::Save));
    QCOMPARE(billfigures::unreadableBills(db.rado(), stored), named);
    QCOMPARE(besideStored(), besideBefore);

    // The figure typed: stored as typed, with the other field.
    QTest::keyClicks(figureEdit, QStringLiteral("12"));
    boxes.texts.clear();
    window.saveClick();
    QCOMPARE(boxes.texts.value(0), savedText());
    QCOMPARE(billfigures::unreadableBills(db.rado(), stored), QStringList());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1 where %2 and %3=12")
                           .arg(table, where, c.figure))
                 .toInt(),
             1);
    QCOMPARE(besideStored(), besideBefore + QStringLiteral("x"));

    // Spoiled again by hand and deleted: the document is gone.
    QVERIFY(unreadablefigures::write(*db.server, k, table, c.figure, where));
    window.showDocument(int(id));
    boxes.answer = Messages::Answer::Yes;
    boxes.texts.clear();
    window.removeClick();
    QVERIFY2(
        db.scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt() ==
            0,
        qPrintable(boxes.texts.join(u'|')));
}

void TestUnreadableSaves::spoiledCataloguePriceWaitsForTheOperator_data()
{
    addSpoiledRows(m_catalogueCases);
}

// A row of a catalogue with prices, copied from the first stored one: shown, the catalogue names
// it; posted after another of its values was given again, it is refused naming it and nothing
// is written; posted with the price typed, the price is stored; deleted, it is gone.
void TestUnreadableSaves::spoiledCataloguePriceWaitsForTheOperator()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, index);
    const SpoiledCase &c = m_catalogueCases[index];
    const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
    ConnectedData &db = m_companies.of(backend);
    Program program(db.server->options());
    registerEveryWindow(program);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    std::unique_ptr<QWidget> opened = openWindow(c.windowClass, program);
    EditableQuery *probe = spoilableRows(opened.get(), c.page);
    QVERIFY(probe);
    const QString table = probe->updateTable(), key = probe->keyField();
    const QStringList figures = billfigures::figuresOf(table);
    QStringList columns, texts;
    QString other;
    for (int i = 0; i < probe->fieldCount(); ++i)
        if (const QString f = probe->field(i)->name(); probe->field(i)->kind() == FieldKind::Data &&
                                                       f.compare(key, Qt::CaseInsensitive) != 0) {
            columns << f;
            if (probe->field(i)->type() == FieldType::Text)
                texts << QStringLiteral("%1=%1||:n").arg(f);
            if (other.isEmpty() && !figures.contains(f, Qt::CaseInsensitive))
                other = f;
        }
    QVERIFY2(!other.isEmpty(), "the row holds a value beside its figures");
    opened.reset();
    const qint64 first =
        db.scalar(QStringLiteral("select min(%1) from %2").arg(key, table)).toLongLong();
    QVERIFY2(first > 0, "the demonstration company holds a row of the catalogue");
    const qint64 id = db.rado()
                          .exec(QStringLiteral("insert into %1(%2) select %2 from %1 where %3=:k")
                                    .arg(table, columns.join(u','), key),
                                {{"k", first}})
                          .newId.toLongLong();
    QVERIFY(id > 0);
    const QString where = QStringLiteral("%1=%2").arg(key).arg(id);
    // A name of its own (a vehicle's plate is one of a kind).
    if (!texts.isEmpty())
        db.rado().exec(
            QStringLiteral("update %1 set %2 where %3").arg(table, texts.join(u','), where),
            {{"n", QStringLiteral("-%1").arg(++m_copies)}});
    QVERIFY(unreadablefigures::write(*db.server, k, table, c.figure, where));
    const billfigures::Scope stored{{table}, 0, 0, id, {c.figure}};
    const QStringList named = billfigures::unreadableBills(db.rado(), stored);
    QCOMPARE(named.size(), 1);

    boxes.texts.clear();
    const std::unique_ptr<QWidget> window = openWindow(c.windowClass, program);
    auto &catalogue = dynamic_cast<CatalogueFrame &>(*window);
    DataSet &rows = catalogue.rows(c.page);
    QCOMPARE(boxes.texts.join(u'|'),
             billfigures::unreadableMessage(named, billfigures::Stops::Show));
    catalogue.setCurrentPage(c.page);
    QVERIFY(rows.locate(key, {id}));
    QCOMPARE(rows.fieldByName(c.figure)->asString(), QString());

    // Another value given again, the price left as shown: refused by name, nothing written.
    boxes.texts.clear();
    QVERIFY(!catalogue.guarded([&] {
        rows.edit();
        rows.fieldByName(other)->setValue(rows.fieldByName(other)->value());
        rows.post();
    }));
    QCOMPARE(boxes.texts.join(u'|'),
             billfigures::unreadableMessage(named, billfigures::Stops::Save));
    QCOMPARE(billfigures::unreadableBills(db.rado(), stored), named);

    // The price typed: stored.
    boxes.texts.clear();
    QVERIFY2(catalogue.guarded([&] {
        rows.fieldByName(c.figure)->setText(QStringLiteral("12"));
        rows.post();
    }),
             qPrintable(boxes.texts.join(u'|')));
    QVERIFY(catalogue.saveList(c.page));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1 where %2 and %3=12")
                           .arg(table, where, c.figure))
                 .toInt(),
             1);

    // Spoiled again by hand and deleted: the row is gone.
    QVERIFY(unreadablefigures::write(*db.server, k, table, c.figure, where));
    rows.close();
    rows.open();
    QVERIFY(rows.locate(key, {id}));
    boxes.texts.clear();
    catalogue.guarded([&] { rows.deleteRecord(); });
    catalogue.saveList(c.page);
    QVERIFY2(
        db.scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt() ==
            0,
        qPrintable(boxes.texts.join(u'|')));
}

QINTRA_TEST(TestUnreadableSaves)
#include "tst_unreadablesaves.moc"
