#include "accountwindow.h"
#include "adminprogram.h"
#include "documentheader.h"
#include "everywindow.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "lookupcombo.h"
#include "menuwindows.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QComboBox>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

// Every row a document of the internal accounts names and picks from a list of its window (a
// receipt's payment method, an expense's type, a reward's person, vehicle or team, a salary
// bill's person, a trip's vehicle by its plate) is taken by its save: another operator deletes it
// after it was picked, and the save is refused naming it as the window showed it, nothing is
// stored, the pick is cleared and the window's list no longer offers it. The row goes before
// "保存" is pressed, or while the save waits for a third connection that holds it and then
// deletes it. The rows come from the windows the menu opens and the rows their documents name,
// so a new named row is a case without anyone adding it.

namespace
{

// A new row of a table the documents name, its name `:n`: what a test cannot read from the
// document is how to make one.
const std::map<QString, const char *> &namedRowSeeds()
{
    static const std::map<QString, const char *> seeds{
        {QStringLiteral("sffs"), "insert into sffs(sffs_mc,is_delete) values(:n,1)"},
        {QStringLiteral("device_cflx"), "insert into device_cflx(zflx) values(:n)"},
        {QStringLiteral("rsda"), "insert into rsda(rydm,xm) values(:n,:n)"},
        {QStringLiteral("yscl"), "insert into yscl(cz,cph,cdw) values('钱进',:n,5)"},
        {QStringLiteral("nblwhtzl"), "insert into nblwhtzl(nblwhtbh,cbf,ht_lx) values(:n,:n,1)"}};
    return seeds;
}

struct NamedRowCase {
    QString windowClass;
    int row; // of its document's named rows
};

// When another operator's delete of the picked row commits.
enum class Deleted {
    BeforeSave,
    // A third connection deletes the row in a transaction that holds it until the save waits
    // for it (on PostgreSQL for the row, on SQLite for the writers' turn), then commits.
    WhileSaveWaits,
};

// Runs `save` while a third connection deletes row `key` of `table`, as `deleted` says; whether
// a save that was to wait for the delete did.
bool savedWhileDeleted(ConnectedData &db, Deleted deleted, const QString &table, const QString &key,
                       int row, const std::function<void()> &save)
{
    const QString sql = QStringLiteral("delete from %1 where %2=:k").arg(table, key);
    if (deleted == Deleted::BeforeSave) {
        db.rado().exec(sql, {{"k", row}});
        save();
        return true;
    }
    // The third connection and the watch live on a thread of their own: this one runs the
    // window's save, as the window's thread does.
    std::atomic<bool> held = false, saveWaited = false;
    std::thread third([&] {
        const std::unique_ptr<RemoteConnection> holder = db.server->connect();
        const LockWatch watch(*db.server);
        holder->begin();
        holder->exec(sql, {{"k", row}});
        held = true;
        saveWaited = watch.waiting(1);
        holder->commit();
    });
    while (!held)
        QThread::msleep(10);
    save();
    third.join();
    return saveWaited;
}

// Whether the window offers the pick of `row` in a list of its own.
bool pickedFromWindowList(QWidget &window, const NamedRow &row)
{
    if (row.list || row.kindColumn)
        return true;
    const auto boxes = window.findChildren<TQLDBLookupComboBox *>();
    return std::any_of(boxes.cbegin(), boxes.cend(), [&](const TQLDBLookupComboBox *box) {
        return box->DataField().compare(QLatin1String(row.column), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

Q_DECLARE_METATYPE(Deleted)

class TestNamedRowDeletes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deletedPickIsRefusedByName_data();
    void deletedPickIsRefusedByName();

private:
    ServersByBackend<ConnectedData> m_companies;
    QList<NamedRowCase> m_cases;
    int m_seeded = 0;
};

void TestNamedRowDeletes::initTestCase()
{
    ConnectedData &db = m_companies.of(TestServer::Backend::Sqlite);
    Program program(db.server->options());
    registerEveryWindow(program);
    ShownMessages boxes;
    for (const QString &windowClass : menuWindowClasses(false)) {
        const std::unique_ptr<QWidget> window = openWindow(windowClass, program);
        auto *account = qobject_cast<AccountWindow *>(window.get());
        if (!account)
            continue;
        const QList<NamedRow> &rows = account->frame().document().namedRows;
        for (int i = 0; i < rows.size(); ++i)
            if (pickedFromWindowList(*window, rows[i]) &&
                namedRowSeeds().count(QLatin1String(rows[i].table)))
                m_cases << NamedRowCase{windowClass, i};
    }
    QStringList built;
    for (const NamedRowCase &c : std::as_const(m_cases))
        built << c.windowClass + QLatin1Char('/') + QString::number(c.row);
    qInfo("cases: %s", qPrintable(built.join(u' ')));
    QVERIFY(!m_cases.isEmpty());
}

void TestNamedRowDeletes::deletedPickIsRefusedByName_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("index");
    QTest::addColumn<Deleted>("deleted");
    for (TestServer::Backend backend : TestServer::backends())
        for (int i = 0; i < m_cases.size(); ++i)
            for (const auto &[deleted, when] :
                 {std::pair{Deleted::BeforeSave, "before"}, {Deleted::WhileSaveWaits, "while"}})
                QTest::addRow("%s %s %d %s", qPrintable(TestServer::backendName(backend)),
                              qPrintable(m_cases[i].windowClass), m_cases[i].row, when)
                    << backend << i << deleted;
}

// The operator shows a stored document, picks a row of its own, which another operator then
// deletes, and presses "保存".
void TestNamedRowDeletes::deletedPickIsRefusedByName()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, index);
    QFETCH(Deleted, deleted);
    const NamedRowCase &c = m_cases[index];
    ConnectedData &db = m_companies.of(backend);
    Program program(db.server->options());
    registerEveryWindow(program);
    ShownMessages boxes;
    // The row is made before the window opens, so its lists offer it.
    const std::unique_ptr<QWidget> probe = openWindow(c.windowClass, program);
    const NamedRow &row =
        qobject_cast<AccountWindow *>(probe.get())->frame().document().namedRows[c.row];
    const QString table = QLatin1String(row.table), key = QLatin1String(row.key);
    const QString name = QStringLiteral("已删%1").arg(++m_seeded);
    const int seeded =
        db.rado().exec(QString::fromUtf8(namedRowSeeds().at(table)), {{"n", name}}).newId.toInt();
    const std::unique_ptr<QWidget> window = openWindow(c.windowClass, program);
    auto *account = qobject_cast<AccountWindow *>(window.get());
    QVERIFY(account);
    AccountFrame &frame = account->frame();
    const AccountDocument &document = frame.document();
    const int stored = int(fieldvalue::toInteger(
        db.scalar(QStringLiteral("select max(%1) from %2")
                      .arg(QLatin1String(document.key), QLatin1String(document.table)))));
    QVERIFY2(stored > 0, "the demonstration company holds a document of the kind");
    account->showDocument(stored);
    if (document.hasModify)
        account->modifyClick();
    if (row.kindColumn)
        frame.setValue(row.kindColumn, row.kind);
    // A document keeping the row's name (a trip its vehicle's plate) is given the name.
    const QVariant picked = row.byName ? QVariant(name) : QVariant(seeded);
    frame.setValue(row.column, picked);
    QCOMPARE(frame.shownPick(row), name);

    // What the document names beside, which the refusal leaves as it was (an expense's device
    // when its type went).
    const auto beside = [&] {
        QStringList shown;
        for (const NamedRow &other : document.namedRows)
            if (QByteArrayView(other.column) != QByteArrayView(row.column))
                shown << frame.value(other.column).toString() + u'=' + frame.shownPick(other);
        return shown;
    };
    const QStringList besideBefore = beside();

    boxes.texts.clear();
    QVERIFY(savedWhileDeleted(db, deleted, table, key, seeded, [&] { account->saveClick(); }));
    QCOMPARE(boxes.texts,
             QStringList{documentheader::deletedPick(QString::fromUtf8(row.named), name)});
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1 where %2=:k")
                           .arg(QLatin1String(document.table), QLatin1String(row.column)),
                       {{"k", picked}})
                 .toInt(),
             0);
    QVERIFY(frame.value(row.column).isNull() || frame.value(row.column).toInt() == 0);
    QCOMPARE(beside(), besideBefore);
    if (auto *box = qobject_cast<QComboBox *>(account->editOf(QLatin1String(row.column))))
        QCOMPARE(box->findText(name), -1);
    // Picked again, the window names it nowhere: its lists were read again.
    frame.setValue(row.column, picked);
    QCOMPARE(frame.shownPick(row), QString());
}

QINTRA_TEST(TestNamedRowDeletes)
#include "tst_namedrowdeletes.moc"
