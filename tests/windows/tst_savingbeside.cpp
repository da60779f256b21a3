#include "adminprogram.h"
#include "besidedocuments.h"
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

namespace
{

// A serial of its own for every case of a run: the contracts and models a case makes never
// meet another case's on the server they share.
int nextSerial()
{
    static int serial = 0;
    return ++serial;
}

// The contract of its own a case's document names.
int contractOf(int serial)
{
    return 5000 + serial;
}

// A contract of its own with its tubes out and the terms the fee ledger reads, for the
// documents worked out from the ledger.
int leaseWithTerms(RemoteConnection &rado, int contract)
{
    contractWithTubesOut(rado, contract, 10);
    rado.exec("insert into htzl(ht_bh) values(:h)", {{"h", contract}});
    return contract;
}

// A kind over a window's rules whose save is the window's own button.
template <class Kind> class Pressed : public Kind
{
public:
    template <class... Args>
    explicit Pressed(std::function<void()> press, Args &&...args)
        : Kind(std::forward<Args>(args)...), m_press(std::move(press))
    {
    }
    bool save() override
    {
        this->noteHeld();
        m_press();
        return true; // what it was told is what counts
    }

private:
    std::function<void()> m_press;
};

// A suspension of the 10 pieces out on a contract of its own from 5 to 10 June, which the
// operator moves to end on 12 June. What is compared: the period and the sum of the credits.
class NewSuspension : public NewDocument
{
public:
    NewSuspension(TFormHtPtGL &window, RemoteConnection &rado, int contract)
        : m_window(window), m_contract(contract)
    {
        leaseWithTerms(rado, m_contract);
        m_window.Contract->take({m_contract, QStringLiteral("HT-迟到%1").arg(m_contract),
                                 QStringLiteral("客户"), QStringLiteral("迟到工地"),
                                 QStringLiteral("租出")});
        stopFor(QDate(2024, 6, 10));
    }
    bool save() override { return m_window.SaveClick(); }
    const char *headerTable() const override { return "ptdzz"; }
    const char *headerKey() const override { return "dj_bh"; }
    int contract() const override { return m_contract; }
    void change() override { stopFor(QDate(2024, 6, 12)); }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update ptdmxz set ptfy=-1 where dj_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        Decimal credits;
        for (int i = 0; i < m_window.Rows().recordCount(); ++i) {
            DataSet::RecordScope scope(m_window.Rows(), i);
            credits += m_window.Rows().fieldByName("_ptfy")->asDecimal();
        }
        return figures(m_window.DateStart->date(), m_window.DateEnd->date(),
                       QVariant::fromValue(credits));
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        QStringList bills;
        for (const QVariantList &row :
             rado.query("select kssj,jssj,(select coalesce(sum(ptfy),0) from ptdmxz m where "
                        "m.dj_bh=z.dj_bh) from ptdzz z where dj_bh>:b order by dj_bh",
                        {{"b", before}})
                 .rows)
            bills << figures(fieldvalue::toDate(row[0]), fieldvalue::toDate(row[1]), row[2]);
        return bills.join(u'|');
    }
    void deleteStored(RemoteConnection &rado, qint64 before) const override
    {
        for (const QVariantList &row :
             rado.query("select dj_bh from ptdzz where dj_bh>:b", {{"b", before}}).rows) {
            rado.begin();
            suspension::undo(rado, int(fieldvalue::toInteger(row[0])));
            rado.commit();
        }
    }

private:
    static QString figures(const QDate &start, const QDate &end, const QVariant &credits)
    {
        return QStringLiteral("%1/%2/%3")
            .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate), general(credits));
    }
    void stopFor(const QDate &end)
    {
        m_window.DateStart->setDate(QDate(2024, 6, 5));
        m_window.DateEnd->setDate(end);
        m_window.DateBooked->setDate(end);
        m_window.ComputeClick();
    }

    TFormHtPtGL &m_window;
    const int m_contract;
};

// A model of its own, made through `rado`: the model a device of a case hangs on.
int modelOfItsOwn(RemoteConnection &rado, int serial)
{
    // Keyed by the database: a model saved later gets a greater key.
    const int model = rado.exec("insert into clmc(clmc,jsdw,fldw,rzj,cljz,is_delete,sbht) "
                                "values(:n,'台','台',400,250000,0,2)",
                                {{"n", QStringLiteral("塔吊%1").arg(serial)}})
                          .newId.toInt();
    rado.exec("insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) values('QTZ80',1,1,'TD',0,:c)",
              {{"c", model}});
    rado.exec("insert into cl_sb(cl_bh,js_dw,jcf,pzh) values(:c,1,5000,'TD')", {{"c", model}});
    return model;
}

// A new device of a model of its own in "设备管理", posted with "保存"; the operator corrects
// its number. What is compared: the numbers of the devices stored.
class NewDevice : public NewDocument
{
public:
    NewDevice(TFormSBgl &window, RemoteConnection &rado, int serial)
        : m_window(window), m_model(modelOfItsOwn(rado, serial)), m_serial(serial)
    {
        m_window.devices().reload(m_model);
        m_window.AddDeviceClick();
        type(QStringLiteral("SB-%1").arg(serial));
    }
    bool save() override
    {
        m_window.SaveDeviceClick();
        return true;
    }
    // A posted row is saved without a word.
    QString savedText() const override { return {}; }
    const char *headerTable() const override { return "device_hao"; }
    const char *headerKey() const override { return "device_bh"; }
    void change() override
    {
        m_window.ChangeDeviceClick();
        type(QStringLiteral("SB-%1改").arg(m_serial));
    }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update device_hao set device_no='别人改' where device_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        return m_window.devices().devices().fieldByName("device_no")->asString();
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(rado.query("select device_no from device_hao where device_bh>:b order by "
                                 "device_bh",
                                 {{"b", before}}));
    }
    // Another operator deletes the model (a model with devices is deleted with them nowhere:
    // here its rows go as another program's delete would leave them).
    void deleteWhatItHangsOn(RemoteConnection &rado) const
    {
        for (const char *table : {"cl_sb", "clbz", "clmc"})
            rado.exec(QStringLiteral("delete from %1 where cl_bh=:c").arg(QLatin1String(table)),
                      {{"c", m_model}});
    }

private:
    void type(const QString &number)
    {
        m_window.devices().devices().fieldByName("device_no")->setString(number);
    }

    TFormSBgl &m_window;
    const int m_model;
    const int m_serial;
};

// One row of the table: a window made by the registry, the kind that fills it and reads back
// what it stored, and what the case's other operator deletes that the document hangs on.
struct Driven {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<NewDocument> document;
    // Another operator deletes what the document hangs on; empty where it hangs on nothing.
    std::function<void(RemoteConnection &)> deleteWhatItHangsOn;
    // What the operator hears when that is gone.
    QString hangsOnDeleted;
};

// Runs a case on a window's document: most windows hand it over at once; the model editor is
// a dialog that lives while "设备管理" shows it, the case running while it is open.
using CaseRun = std::function<void(NewDocument &)>;

// How a row drives its window, made by the registry: fills it and hands `run` its document.
using Drive = std::function<void(QWidget &window, RemoteConnection &rado, int serial,
                                 const CaseRun &run, Driven &driven)>;

struct Driver {
    const char *name;
    QList<Meanwhile> cases;
    Drive drive;
};

template <class Window> Window &as(QWidget &window)
{
    auto *w = qobject_cast<Window *>(&window);
    if (!w)
        qFatal("the registry makes another window than %s", Window::staticMetaObject.className());
    return *w;
}

// A document on a contract of its own that `make` fills in its window: what it hangs on is
// the contract.
template <class Window>
Drive onContractOf(
    std::function<std::unique_ptr<NewDocument>(Window &, RemoteConnection &, int contract)> make)
{
    return
        [make](QWidget &window, RemoteConnection &rado, int serial, const CaseRun &run, Driven &d) {
            d.document = make(as<Window>(window), rado, contractOf(serial));
            const int contract = d.document->contract();
            d.deleteWhatItHangsOn = [contract](RemoteConnection &r) {
                r.exec("delete from htkzb where ht_bh=:h", {{"h", contract}});
            };
            d.hangsOnDeleted = documentheader::deletedChosenContract();
            run(*d.document);
        };
}

using Made = std::unique_ptr<NewDocument>;

const QList<Meanwhile> everyCase{
    Meanwhile::Unchanged,       Meanwhile::Changed,
    Meanwhile::EditedElsewhere, Meanwhile::DeletedElsewhere,
    Meanwhile::HangsOnDeleted,  Meanwhile::HangsOnDeletedAfterLostAnswer,
    Meanwhile::RolledBack,      Meanwhile::ServerAway};
// A write-off and a settlement are never edited in place, only undone.
const QList<Meanwhile> notEditedInPlace{Meanwhile::Unchanged,
                                        Meanwhile::Changed,
                                        Meanwhile::DeletedElsewhere,
                                        Meanwhile::HangsOnDeleted,
                                        Meanwhile::HangsOnDeletedAfterLostAnswer,
                                        Meanwhile::RolledBack,
                                        Meanwhile::ServerAway};

// The drivers of the windows of besideWritingWindows(), by window class.
const std::map<QString, QList<Driver>> &drivers()
{
    static const std::map<QString, QList<Driver>> table{
        {QStringLiteral("TFormDpgl"),
         {{"loss bill", everyCase,
           onContractOf<TFormDpgl>([](TFormDpgl &w, RemoteConnection &rado, int contract) -> Made {
               return std::make_unique<Pressed<NewLoss>>([&w] { w.Save(); }, w.bill(), rado,
                                                         contract);
           })}}},
        {QStringLiteral("TFormClzsgl"),
         {{"write-off", notEditedInPlace,
           onContractOf<TFormClzsgl>(
               [](TFormClzsgl &w, RemoteConnection &rado, int contract) -> Made {
                   return std::make_unique<Pressed<NewWriteOff>>([&w] { w.cxButton2Click(); },
                                                                 w.writeOff(), rado, contract);
               })}}},
        {QStringLiteral("TFormSBgl"),
         {{"device", everyCase,
           [](QWidget &window, RemoteConnection &rado, int serial, const CaseRun &run, Driven &d) {
               auto device = std::make_unique<NewDevice>(as<TFormSBgl>(window), rado, serial);
               NewDevice &kept = *device;
               d.document = std::move(device);
               d.deleteWhatItHangsOn = [&kept](RemoteConnection &r) {
                   kept.deleteWhatItHangsOn(r);
               };
               d.hangsOnDeleted = DeviceModelEditor::deletedModel();
               run(*d.document);
           }},
          // A model hangs on nothing.
          {"model",
           {Meanwhile::Unchanged, Meanwhile::Changed, Meanwhile::EditedElsewhere,
            Meanwhile::DeletedElsewhere, Meanwhile::RolledBack, Meanwhile::ServerAway},
           [](QWidget &window, RemoteConnection &, int, const CaseRun &run, Driven &d) {
               TFormSBgl &w = as<TFormSBgl>(window);
               w.showEditor = [&run, &d](TFORMdevice &editor) {
                   d.document = std::make_unique<Pressed<NewModel>>(
                       [&editor] { editor.SaveClick(); }, editor.editor());
                   run(*d.document);
                   return editor.result();
               };
               w.AddModelClick();
           }}}},
        {QStringLiteral("TFormHtPtGL"),
         {{"suspension", everyCase,
           onContractOf<TFormHtPtGL>(
               [](TFormHtPtGL &w, RemoteConnection &rado, int contract) -> Made {
                   return std::make_unique<NewSuspension>(w, rado, contract);
               })}}},
        {QStringLiteral("TFormhtzjz"),
         {{"final settlement", notEditedInPlace,
           onContractOf<TFormhtzjz>([](TFormhtzjz &w, RemoteConnection &rado,
                                       int contract) -> Made {
               leaseWithTerms(rado, contract);
               return std::make_unique<NewSettlement>(w, contract,
                                                      QStringLiteral("HT-迟到%1").arg(contract));
           })}}},
    };
    return table;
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
