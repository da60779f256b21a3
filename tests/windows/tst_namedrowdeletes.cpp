#include "accountwindow.h"
#include "adminprogram.h"
#include "documentheader.h"
#include "equipmentcontractwindow.h"
#include "everywindow.h"
#include "fieldlinks.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "lookupcombo.h"
#include "menuwindows.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QComboBox>
#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <thread>

// Every row a document of the internal accounts names and picks from a list of its window (a
// receipt's payment method, an expense's type, a reward's person, vehicle or team, a salary
// bill's person, a trip's vehicle by its plate, an equipment contract's payment method) is taken
// by its save: another operator deletes it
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
    std::promise<void> held;
    std::atomic<bool> saveWaited = false;
    std::thread third([&] {
        const std::unique_ptr<RemoteConnection> holder = db.server->connect();
        const LockWatch watch(*db.server);
        holder->begin();
        holder->exec(sql, {{"k", row}});
        held.set_value();
        saveWaited = watch.waiting(1);
        holder->commit();
    });
    held.get_future().wait();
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

// A window of the menu whose document names rows the operator picks from lists of the window,
// as an operator works it: a document shown open for entry, a pick, "保存", and what the
// window shows of the pick and of what the document holds beside it.
class PickingWindow
{
public:
    virtual ~PickingWindow() = default;
    // The rows the window picks from its lists, in the order of the cases.
    virtual QList<NamedRow> picks() const = 0;
    // The table of the document that names them.
    virtual QString table() const = 0;
    // Shows a document open for entry; false where there is none to show.
    virtual bool open(ConnectedData &db) = 0;
    virtual void pick(const NamedRow &row, const QVariant &value) = 0;
    virtual QVariant picked(const NamedRow &row) const = 0;
    // The name the window shows for the pick.
    virtual QString shown(const NamedRow &row) = 0;
    // What the document holds beside the pick of `row`, which a refusal of it leaves as it was.
    virtual QStringList beside(const NamedRow &row) = 0;
    virtual void save() = 0; // "保存"
    virtual QWidget *editOf(const NamedRow &row) const = 0;
};

// A document of the internal accounts: its named rows, a stored one of the demonstration's.
class AccountPicking : public PickingWindow
{
public:
    explicit AccountPicking(AccountWindow &window) : m_window(window) {}
    QList<NamedRow> picks() const override
    {
        QList<NamedRow> rows;
        for (const NamedRow &row : document().namedRows)
            if (pickedFromWindowList(m_window, row) &&
                namedRowSeeds().count(QLatin1String(row.table)))
                rows << row;
        return rows;
    }
    QString table() const override { return QLatin1String(document().table); }
    bool open(ConnectedData &db) override
    {
        const int stored = int(fieldvalue::toInteger(db.scalar(
            QStringLiteral("select max(%1) from %2").arg(QLatin1String(document().key), table()))));
        if (stored <= 0)
            return false;
        m_window.showDocument(stored);
        if (document().hasModify)
            m_window.modifyClick();
        return true;
    }
    void pick(const NamedRow &row, const QVariant &value) override
    {
        if (row.kindColumn)
            frame().setValue(row.kindColumn, row.kind);
        frame().setValue(row.column, value);
    }
    QVariant picked(const NamedRow &row) const override { return frame().value(row.column); }
    QString shown(const NamedRow &row) override { return frame().shownPick(row); }
    // What the document names beside (an expense's device when its type went).
    QStringList beside(const NamedRow &row) override
    {
        QStringList shownBeside;
        for (const NamedRow &other : document().namedRows)
            if (QByteArrayView(other.column) != QByteArrayView(row.column))
                shownBeside << frame().value(other.column).toString() + u'=' +
                                   frame().shownPick(other);
        return shownBeside;
    }
    void save() override { m_window.saveClick(); }
    QWidget *editOf(const NamedRow &row) const override
    {
        return m_window.editOf(QLatin1String(row.column));
    }

private:
    AccountFrame &frame() const { return m_window.frame(); }
    const AccountDocument &document() const { return frame().document(); }

    AccountWindow &m_window;
};

// The equipment contract: its payment method, on a new contract renting the demonstration's
// crane.
class EquipmentContractPicking : public PickingWindow
{
public:
    explicit EquipmentContractPicking(TFormdeviceht &window) : m_window(window) {}
    QList<NamedRow> picks() const override
    {
        return {{"fkfs", "sffs", "bh", "sffs_mc", "付款方式"}};
    }
    QString table() const override { return QStringLiteral("dev_ice"); }
    bool open(ConnectedData &) override
    {
        EquipmentContract &c = contract();
        c.editHeader();
        c.header().fieldByName(QStringLiteral("gcmc"))->setValue(QStringLiteral("江宁科学园"));
        c.header().fieldByName(QStringLiteral("gcdz"))->setValue(QStringLiteral("南京市江宁区"));
        c.setLessee(1);
        c.pickDevice(4, 1);
        c.deviceTerms().fieldByName(QStringLiteral("yj"))->setValue(QStringLiteral("20000"));
        c.deviceTerms().fieldByName(QStringLiteral("ghdz"))->setValue(QStringLiteral("浦口分仓"));
        return true;
    }
    void pick(const NamedRow &row, const QVariant &value) override
    {
        contract().editDeviceTerms();
        terms(row)->setValue(value);
    }
    QVariant picked(const NamedRow &row) const override { return terms(row)->value(); }
    QString shown(const NamedRow &row) override
    {
        const PickList methods = contract().paymentMethodList();
        return methods.names.value(methods.keys.indexOf(picked(row).toInt()));
    }
    // Every other value of the contract: its header, rent and device terms.
    QStringList beside(const NamedRow &row) override
    {
        QStringList values;
        for (DataSet *d : {static_cast<DataSet *>(&contract().header()),
                           static_cast<DataSet *>(&contract().rents()),
                           static_cast<DataSet *>(&contract().deviceTerms())})
            for (int i = 0; i < d->fieldCount(); ++i)
                if (d != &contract().deviceTerms() ||
                    !d->field(i)->name().endsWith(QLatin1String(row.column), Qt::CaseInsensitive))
                    values << d->field(i)->name() + u'=' + d->field(i)->asString();
        return values;
    }
    void save() override { m_window.SaveClick(); }
    QWidget *editOf(const NamedRow &row) const override
    {
        return m_window.deviceLinks().editOf(QLatin1String(row.column));
    }

private:
    EquipmentContract &contract() const { return m_window.contract(); }
    Field *terms(const NamedRow &row) const
    {
        return contract().deviceTerms().fieldByName(QLatin1String(row.column));
    }

    TFormdeviceht &m_window;
};

std::unique_ptr<PickingWindow> pickingWindow(QWidget *window)
{
    if (auto *account = qobject_cast<AccountWindow *>(window))
        return std::make_unique<AccountPicking>(*account);
    if (auto *equipment = qobject_cast<TFormdeviceht *>(window))
        return std::make_unique<EquipmentContractPicking>(*equipment);
    return nullptr;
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
        if (const auto picking = pickingWindow(window.get()))
            for (int i = 0; i < picking->picks().size(); ++i)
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
    const NamedRow row = pickingWindow(probe.get())->picks()[c.row];
    const QString table = QLatin1String(row.table), key = QLatin1String(row.key);
    const QString name = QStringLiteral("已删%1").arg(++m_seeded);
    const int seeded =
        db.rado().exec(QString::fromUtf8(namedRowSeeds().at(table)), {{"n", name}}).newId.toInt();
    const std::unique_ptr<QWidget> window = openWindow(c.windowClass, program);
    const std::unique_ptr<PickingWindow> picking = pickingWindow(window.get());
    QVERIFY2(picking->open(db), "the demonstration company holds a document of the kind");
    // A document keeping the row's name (a trip its vehicle's plate) is given the name.
    const QVariant picked = row.byName ? QVariant(name) : QVariant(seeded);
    picking->pick(row, picked);
    QCOMPARE(picking->shown(row), name);
    const QStringList besideBefore = picking->beside(row);

    boxes.texts.clear();
    QVERIFY(savedWhileDeleted(db, deleted, table, key, seeded, [&] { picking->save(); }));
    QCOMPARE(boxes.texts,
             QStringList{documentheader::deletedPick(QString::fromUtf8(row.named), name)});
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1 where %2=:k")
                           .arg(picking->table(), QLatin1String(row.column)),
                       {{"k", picked}})
                 .toInt(),
             0);
    QVERIFY(picking->picked(row).isNull() || picking->picked(row).toInt() == 0);
    QCOMPARE(picking->beside(row), besideBefore);
    if (auto *box = qobject_cast<QComboBox *>(picking->editOf(row)))
        QCOMPARE(box->findText(name), -1);
    // Picked again, the window names it nowhere: its lists were read again.
    picking->pick(row, picked);
    QCOMPARE(picking->shown(row), QString());
}

QINTRA_TEST(TestNamedRowDeletes)
#include "tst_namedrowdeletes.moc"
