#include "adminprogram.h"
#include "besidedocuments.h"
#include "commitbreak.h"
#include "companies.h"
#include "contractfixture.h"
#include "customerwindow.h"
#include "devicemodels.h"
#include "equipmentfixture.h"
#include "fieldvalue.h"
#include "finalsettlementwindow.h"
#include "lockwatch.h"
#include "lossbill.h"
#include "materialwriteoff.h"
#include "newissuebill.h"
#include "receiptvoucher.h"
#include "recordform.h"
#include "rentvalues.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "staffwindow.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

// A new document's commit answer is lost while the server may still be running the commit, or
// once the server committed it and went away. Whatever the timing, the operator is told what
// the server holds or that it cannot be told, and saving the same window again after any
// answer stores what the window then holds, once: a bill, a receipt without a number of its own,
// a lease contract, an equipment contract, a customer, an employee and a final settlement.

namespace
{

const QString lostSave = QStringLiteral("与应用服务器的连接中断，这次保存没有完成，所做的修改都没有"
                                        "保存。请重新操作。");
const QString mayNotBeDone =
    QStringLiteral("与应用服务器的连接中断，这次操作可能没有完成，请查看后再试。");

class NewIssueBill : public NewDocument
{
public:
    explicit NewIssueBill(Tdata &data) : m_bill(data) { startIssueBill(m_bill, "7"); }
    bool save() override { return m_bill.save(); }
    QString savedText() const override { return QStringLiteral("保存成功！"); }
    const char *headerTable() const override { return "fldzz"; }
    const char *headerKey() const override { return "dj_bh"; }
    void change() override
    {
        m_bill.addLine();
        m_bill.ADO_mx().fieldByName("clgg_bh")->setInteger(2);
        m_bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("2"));
        m_bill.ADO_mx().post();
    }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update fldmxz set sl=5 where dj_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        QStringList lines;
        for (int i = 0; i < m_bill.ADO_mx().recordCount(); ++i) {
            DataSet::RecordScope scope(m_bill.ADO_mx(), i);
            lines << QStringLiteral("%1/%2").arg(
                fieldvalue::toText(m_bill.ADO_mx().fieldByName("clgg_bh")->value()),
                fieldvalue::toText(m_bill.ADO_mx().fieldByName("sl")->value()));
        }
        return lines.join(u'|');
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(rado.query("select clgg_bh,sl from fldmxz where dj_bh>:b order by dj_bh,"
                                 "clgg_bh",
                                 {{"b", before}}));
    }
    void deleteStored(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("delete from fldmxz where dj_bh>:b", {{"b", before}});
        NewDocument::deleteStored(rado, before);
    }

private:
    IssueBill m_bill;
};

class NewReceipt : public NewDocument
{
public:
    explicit NewReceipt(Tdata &data) : m_voucher(data)
    {
        m_voucher.LoadVoucher(0);
        m_voucher.setContract({1, QStringLiteral("HT001"), QStringLiteral("客户"),
                               QStringLiteral("工地"), QStringLiteral("租出")});
        m_voucher.setValue("sffs", 1);
        m_voucher.setValue("fy", QStringLiteral("1000.25"));
    }
    bool save() override { return m_voucher.save(); }
    const char *headerTable() const override { return "jf"; }
    const char *headerKey() const override { return "jf_bh"; }
    void change() override { m_voucher.setValue("fy", QStringLiteral("3000.75")); }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update jf set fy=1500.5 where jf_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        return fieldvalue::toText(m_voucher.header().fieldByName("fy")->value());
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(rado.query("select fy from jf where jf_bh>:b", {{"b", before}}));
    }

private:
    ReceiptVoucher m_voucher;
};

// A lease contract, or an equipment contract, whose one rent the operator corrects.
template <class Contract> class NewContractOf : public NewDocument
{
public:
    const char *headerTable() const override { return "htkzb"; }
    const char *headerKey() const override { return "ht_bh"; }
    bool save() override { return m_contract.save(); }
    void change() override
    {
        m_contract.rents().first();
        m_contract.rents().edit();
        setField(m_contract.rents(), "zjjg", QVariant::fromValue(Decimal(4321)));
        m_contract.rents().post();
    }
    void editElsewhere(RemoteConnection &rado, qint64 before) const override
    {
        rado.exec("update zfbz set zjjg=999 where ht_bh>:b", {{"b", before}});
    }
    QString shown() override
    {
        m_contract.rents().first();
        return fieldvalue::toText(m_contract.rents().fieldByName("zjjg")->value());
    }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(rado.query("select zjjg from zfbz where ht_bh>:b", {{"b", before}}));
    }
    void deleteStored(RemoteConnection &rado, qint64 before) const override
    {
        for (const char *table : {"zfbz", "zxpcbz", "htzl", "dev_ice"})
            rado.exec(QStringLiteral("delete from %1 where ht_bh>:b").arg(QLatin1String(table)),
                      {{"b", before}});
        NewDocument::deleteStored(rado, before);
    }

protected:
    explicit NewContractOf(Tdata &data) : m_contract(data) {}
    Contract m_contract;
};

class NewContract : public NewContractOf<LeaseContract>
{
public:
    explicit NewContract(Tdata &data) : NewContractOf(data)
    {
        fillValidContract(m_contract);
        setField(m_contract.header(), "htbh", QStringLiteral("HT-迟到"));
    }
};

class NewEquipmentContract : public NewContractOf<EquipmentContract>
{
public:
    explicit NewEquipmentContract(Tdata &data) : NewContractOf(data)
    {
        fillNewEquipmentContract(m_contract);
        m_contract.editRent();
    }
};

// A record window's new record, whose one text field the operator types and corrects.
template <class Window> class NewRecord : public NewDocument
{
public:
    // Field `field` of table `table` (key `key`) typed as `text`.
    NewRecord(Tdata &data, const char *table, const char *key, const char *field,
              const QString &text)
        : m_window(data), m_table(table), m_key(key), m_field(field)
    {
        type(text);
    }
    const char *headerTable() const override { return m_table; }
    const char *headerKey() const override { return m_key; }
    bool save() override { return m_window.SaveClick(); }
    void change() override { type(m_typed + QStringLiteral("二部")); }
    // The customer window empties its form once it saved: what it held is what was typed.
    QString shown() override { return m_typed; }
    QString stored(RemoteConnection &rado, qint64 before) const override
    {
        return textOf(rado.query(QStringLiteral("select %1 from %2 where %3>:b")
                                     .arg(QLatin1String(m_field), QLatin1String(headerTable()),
                                          QLatin1String(headerKey())),
                                 {{"b", before}}));
    }

private:
    void type(const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(m_window.form()->editor(QLatin1String(m_field)));
        edit->clear();
        typeText(edit, text);
        m_typed = text;
    }

    Window m_window;
    const char *m_table, *m_key, *m_field;
    QString m_typed;
};

// A rules object or window of a kind's own, made before the kind that works on it.
template <class Rules> struct Own {
    template <class... Args> explicit Own(Args &&...args) : rules(std::forward<Args>(args)...) {}
    Rules rules;
};

class OwnLoss : private Own<LossBill>, public NewLoss
{
public:
    explicit OwnLoss(Tdata &data) : Own(data), NewLoss(rules, data.RADO()) {}
};

class OwnWriteOff : private Own<MaterialWriteOff>, public NewWriteOff
{
public:
    explicit OwnWriteOff(Tdata &data) : Own(data), NewWriteOff(rules, data.RADO()) {}
};

class OwnModel : private Own<DeviceModelEditor>, public NewModel
{
public:
    explicit OwnModel(Tdata &data) : Own(data), NewModel(rules) {}
};

class OwnSettlement : private Own<TFormhtzjz>, public NewSettlement
{
public:
    explicit OwnSettlement(Tdata &data) : Own(data, TakeoverFeeConfig{}), NewSettlement(rules) {}
};

std::unique_ptr<NewDocument> newDocument(const QString &kind, Tdata &data)
{
    if (kind == u"loss")
        return std::make_unique<OwnLoss>(data);
    if (kind == u"writeoff")
        return std::make_unique<OwnWriteOff>(data);
    if (kind == u"model")
        return std::make_unique<OwnModel>(data);
    if (kind == u"bill")
        return std::make_unique<NewIssueBill>(data);
    if (kind == u"receipt")
        return std::make_unique<NewReceipt>(data);
    if (kind == u"contract")
        return std::make_unique<NewContract>(data);
    if (kind == u"equipment")
        return std::make_unique<NewEquipmentContract>(data);
    if (kind == u"customer")
        return std::make_unique<NewRecord<TFormkhgl>>(data, "khda", "kh_bh", "khqc",
                                                      QStringLiteral("迟到建设"));
    if (kind == u"employee")
        return std::make_unique<NewRecord<TFormRsda>>(data, "rsda", "rs_bh", "xm",
                                                      QStringLiteral("迟到"));
    return std::make_unique<OwnSettlement>(data);
}

using Kinds = std::vector<const char *>;

void addKindRows(const Kinds &kinds)
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("kind");
    for (TestServer::Backend b : TestServer::backends())
        for (const char *kind : kinds)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), kind)
                << b << QString::fromLatin1(kind);
}

// What the operator does between a "may not be done" and saving the window again, and what
// another operator does to the document the first try stored.
enum class Meanwhile { Unchanged, Changed, Deleted, EditedElsewhere, BothEdited };

// `editedElsewhere`: the kinds' stored documents are also changed by another operator.
void addMeanwhileRows(const Kinds &kinds, bool editedElsewhere)
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Meanwhile>("meanwhile");
    const std::pair<Meanwhile, const char *> cases[] = {
        {Meanwhile::Unchanged, "unchanged"},
        {Meanwhile::Changed, "changed"},
        {Meanwhile::Deleted, "deleted"},
        {Meanwhile::EditedElsewhere, "unchanged, edited elsewhere"},
        {Meanwhile::BothEdited, "changed, edited elsewhere"}};
    const auto elsewhere = [](Meanwhile m) {
        return m == Meanwhile::EditedElsewhere || m == Meanwhile::BothEdited;
    };
    for (TestServer::Backend b : TestServer::backends())
        for (const char *kind : kinds)
            for (const auto &[meanwhile, name] : cases)
                if (editedElsewhere || !elsewhere(meanwhile))
                    QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(b)), kind, name)
                        << b << QString::fromLatin1(kind) << meanwhile;
}

qint64 lastKey(RemoteConnection &rado, const NewDocument &document)
{
    return fieldvalue::toInteger(rado.query(QStringLiteral("select coalesce(max(%1),0) from %2")
                                                .arg(QLatin1String(document.headerKey()),
                                                     QLatin1String(document.headerTable())))
                                     .rows[0][0]);
}

// What the operator heard and what the server holds after a lost commit answer and, where the
// operator was told the save was not done or may not be done, one more save of the window.
struct Figures {
    QStringList firstAnswer;
    QStringList secondAnswer;
    qint64 stored = 0;
};

} // namespace

Q_DECLARE_METATYPE(Meanwhile)

// The documents' windows; the record windows and the final settlement, whose stored rows
// another operator does not edit in place, run the same cases as a class of their own.
class TestHeldCommit : public QObject
{
    Q_OBJECT

public:
    TestHeldCommit() : TestHeldCommit({"bill", "receipt", "contract", "equipment"}, true) {}

protected:
    TestHeldCommit(Kinds kinds, bool editedElsewhere)
        : m_kinds(std::move(kinds)), m_editedElsewhere(editedElsewhere)
    {
    }

private slots:
    void initTestCase();
    void commitHeldAtServer_data() { addKindRows(m_kinds); }
    void commitHeldAtServer();
    void savedAgainAfterServerGone_data() { addMeanwhileRows(m_kinds, m_editedElsewhere); }
    void savedAgainAfterServerGone();
    void savedAgainWhileCommitRuns_data() { addKindRows(m_kinds); }
    void savedAgainWhileCommitRuns();

protected:
    // A server of its own: one lent from the pool may have started before the hold was set.
    static TestServer::Setup holdingServer()
    {
        TestServer::Setup setup;
        setup.demoData = true;
        setup.ownServer = true;
        return setup;
    }
    QString holdPath() const { return m_dir.filePath(QStringLiteral("hold")); }
    // The server holds its next outermost commit `ms` milliseconds, then takes the file away.
    bool holdNextCommit(const char *ms) const
    {
        QFile hold(holdPath());
        return hold.open(QIODevice::WriteOnly) && hold.write(ms) == qint64(qstrlen(ms));
    }

private:
    const Kinds m_kinds;
    const bool m_editedElsewhere;
    QTemporaryDir m_dir;
};

class TestHeldCommitRecords : public TestHeldCommit
{
    Q_OBJECT

public:
    TestHeldCommitRecords() : TestHeldCommit({"customer", "employee", "settlement"}, false) {}
};

// The kinds that keep rows beside their header and lines (a loss bill's receipt, a write-off's
// groups and generated bills, a model's specification and extension) and a model's keys.
class TestHeldCommitBeside : public TestHeldCommit
{
    Q_OBJECT

public:
    TestHeldCommitBeside() : TestHeldCommit({"loss", "writeoff", "model"}, false) {}

private slots:
    void modelKeyKeptOnlyAfterCommit_data() { addBackendRows(); }
    void modelKeyKeptOnlyAfterCommit();
    void lossSavedTwiceAtOnce_data() { addBackendRows(); }
    void lossSavedTwiceAtOnce();
};

// Every server this test starts holds an outermost commit while the file is there.
void TestHeldCommit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("QINTRA_TEST_COMMIT_HOLD", holdPath().toLocal8Bit());
    // A lost session is waited for 2 s: a commit held 2.5 s outlasts the first wait.
    qputenv("QINTRA_TEST_SETTLE_WAIT", "2000");
}

// The server cuts the connection as the commit comes and commits 0.8 s later: the program
// must not take the document for lost while the commit runs.
void TestHeldCommit::commitHeldAtServer()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, kind);
    TestServer server(backend, holdingServer());
    const auto counter = server.connect();
    ShownMessages boxes;
    Program program(server.options());
    const std::unique_ptr<NewDocument> document = newDocument(kind, program);
    const qint64 before = lastKey(*counter, *document);
    QVERIFY(holdNextCommit("800"));
    Figures f;
    const bool saved = document->save();
    QVERIFY(!QFile::exists(holdPath()));
    f.firstAnswer = boxes.texts;
    boxes.texts.clear();
    if (!saved) // the operator does as told: enters it again
        document->save();
    f.secondAnswer = boxes.texts;
    // Past the hold: a commit the program gave up on has ended by now.
    QThread::msleep(1000);
    f.stored = document->documents(*counter, before);
    qInfo("%s: told %s, then %s; stored %lld", qPrintable(kind),
          qPrintable(f.firstAnswer.join(u'|')), qPrintable(f.secondAnswer.join(u'|')), f.stored);
    QVERIFY(saved);
    QCOMPARE(f.firstAnswer, QStringList{document->savedText()});
    QCOMPARE(f.stored, 1);
}

// The server answered a new document's commit and was gone before the program could ask; the
// operator hears it may not be done, and once the server is back saves the window again,
// changed or not, or after the stored document was deleted or changed elsewhere: what is stored
// then is what the window holds, once, and the answer is that it was saved. A window saved
// unchanged leaves what another operator changed meanwhile, and shows it; a changed one stores
// its own figures.
void TestHeldCommit::savedAgainAfterServerGone()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, kind);
    QFETCH(Meanwhile, meanwhile);
    TestServer server(backend, true);
    CommitBreak relay(server.options(), CommitBreak::When::AfterCommitted);
    const qint64 pid = server.processId();
    relay.afterCommitAnswered = [pid] { ::kill(pid_t(pid), SIGKILL); };
    ShownMessages boxes;
    Program program(relay.options());
    const std::unique_ptr<NewDocument> document = newDocument(kind, program);
    const qint64 before = lastKey(*server.connect(), *document);
    relay.arm();
    QVERIFY(!document->save());
    QVERIFY(relay.broke());
    QCOMPARE(boxes.texts, QStringList{mayNotBeDone});
    boxes.texts.clear();
    server.kill();
    server.start();
    const auto rado = server.connect();
    const QString firstStored = document->stored(*rado, before);
    if (meanwhile == Meanwhile::EditedElsewhere || meanwhile == Meanwhile::BothEdited)
        document->editElsewhere(*rado, before);
    const QString editedElsewhere = document->stored(*rado, before);
    if (meanwhile == Meanwhile::Changed || meanwhile == Meanwhile::BothEdited)
        document->change();
    if (meanwhile == Meanwhile::Deleted)
        document->deleteStored(*rado, before);
    const QString windowBefore = document->shown();
    const bool savedAgain = document->save();
    const QString stored = document->stored(*rado, before);
    qInfo("%s: first try stored %s; window then %s; told %s; stored after %s", qPrintable(kind),
          qPrintable(firstStored), qPrintable(document->shown()),
          qPrintable(boxes.texts.join(u'|')), qPrintable(stored));
    QVERIFY(savedAgain);
    QCOMPARE(boxes.texts, QStringList{document->savedText()});
    QCOMPARE(stored, document->shown());
    if (!document->worksOutAgain())
        QCOMPARE(stored, meanwhile == Meanwhile::EditedElsewhere ? editedElsewhere : windowBefore);
    if (meanwhile == Meanwhile::EditedElsewhere)
        QVERIFY(editedElsewhere != firstStored);
    QCOMPARE(document->documents(*rado, before), 1);
}

// The server holds the commit past its wait for the lost session: the operator hears it may
// not be done, corrects the window while the commit still runs and saves again. That save
// waits for the commit's end, then rewrites what it stored: one answer, and the window stored.
void TestHeldCommit::savedAgainWhileCommitRuns()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, kind);
    TestServer server(backend, holdingServer());
    const auto rado = server.connect();
    ShownMessages boxes;
    Program program(server.options());
    const std::unique_ptr<NewDocument> document = newDocument(kind, program);
    const qint64 before = lastKey(*rado, *document);
    QVERIFY(holdNextCommit("2500"));
    QVERIFY(!document->save());
    QCOMPARE(boxes.texts, QStringList{mayNotBeDone});
    boxes.texts.clear();
    document->change();
    const bool savedAgain = document->save();
    const QString stored = document->stored(*rado, before);
    qInfo("%s: window %s; told %s; stored %s", qPrintable(kind), qPrintable(document->shown()),
          qPrintable(boxes.texts.join(u'|')), qPrintable(stored));
    QVERIFY(savedAgain);
    QCOMPARE(boxes.texts, QStringList{document->savedText()});
    QCOMPARE(stored, document->shown());
}

// The commit of a new model never reaches the server; meanwhile another operator saves a
// model, which may get the key the rolled-back insert had. Saved again, the editor stores its
// model as a new one and leaves the other operator's as it is.
void TestHeldCommitBeside::modelKeyKeptOnlyAfterCommit()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, true);
    const auto rado = server.connect();
    CommitBreak relay(server.options(), CommitBreak::When::BeforeServerGotIt);
    ShownMessages boxes;
    Program program(relay.options());
    OwnModel mine(program);
    const qint64 before = lastKey(*rado, mine);
    relay.arm();
    QVERIFY(!mine.save());
    QVERIFY(relay.broke());
    const QStringList firstAnswer = boxes.texts;
    {
        Program other(server.options());
        OwnModel theirs(other);
        theirs.change();
        QVERIFY(theirs.save());
    }
    const QString theirs = mine.stored(*rado, before);
    boxes.texts.clear();
    const bool savedAgain = mine.save();
    const QString stored = mine.stored(*rado, before);
    qInfo("told %s; another operator's model %s; saved again: told %s, stored %s",
          qPrintable(firstAnswer.join(u'|')), qPrintable(theirs),
          qPrintable(boxes.texts.join(u'|')), qPrintable(stored));
    QCOMPARE(firstAnswer, QStringList{lostSave});
    QVERIFY(savedAgain);
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(stored, theirs + u'|' + mine.shown());
}

// A loss bill's answer is lost while its commit is held; its operator corrects it to 9 pieces
// and saves while another operator, who opened the stored bill, corrects it to 8 and saves, a
// third connection holding the contract's row meanwhile. The saves follow each other: the
// bill keeps one receipt, of the pieces it holds.
void TestHeldCommitBeside::lossSavedTwiceAtOnce()
{
    QFETCH(TestServer::Backend, backend);
    constexpr int contract = 963;
    TestServer server(backend, holdingServer());
    const auto rado = server.connect();
    const LockWatch watch(server);
    contractWithTubesOut(*rado, contract, 10);
    const qint64 before =
        fieldvalue::toInteger(rado->query("select coalesce(max(dj_bh),0) from tpdzz").rows[0][0]);
    const ConnectionOptions options = server.options();
    std::atomic<int> step = 0;
    struct Outcome {
        bool firstSaved = false, saved = false;
        QStringList said;
    } mine, theirs;
    const auto setPieces = [](LossBill &bill, qint64 pieces) {
        bill.beginEditing();
        bill.ADO_mxz_x().locate("clgg_bh", QVariantList{1});
        bill.ADO_mxz_x().edit();
        bill.ADO_mxz_x().fieldByName("js")->setInteger(pieces);
        bill.ADO_mxz_x().post();
    };
    const auto waitFor = [&](int reached) {
        while (step < reached)
            QThread::msleep(5);
    };
    std::thread first([&] {
        Program program(options);
        VoiceRecorder voice;
        LossBill bill(program);
        bill.setVoice(voice);
        bill.LoadBill(0);
        bill.setContract(contract, QStringLiteral("HT-迟到%1").arg(contract),
                         QStringLiteral("客户"), QStringLiteral("迟到工地"));
        setPieces(bill, 10);
        holdNextCommit("2500");
        mine.firstSaved = bill.save();
        step = 1;
        waitFor(3);
        setPieces(bill, 9);
        mine.saved = bill.save();
        mine.said = voice.texts();
    });
    waitFor(1);
    QThread::msleep(3000); // past the hold: the lost commit is done
    const qint64 id =
        fieldvalue::toInteger(rado->query("select coalesce(max(dj_bh),0) from tpdzz").rows[0][0]);
    std::thread second([&] {
        Program program(options);
        VoiceRecorder voice;
        LossBill bill(program);
        bill.setVoice(voice);
        bill.LoadBill(int(id));
        setPieces(bill, 8);
        step = 2;
        waitFor(3);
        theirs.saved = bill.save();
        theirs.said = voice.texts();
    });
    waitFor(2);
    rado->begin();
    rado->exec("update htkzb set zt=zt where ht_bh=:h", {{"h", contract}});
    step = 3;
    const bool bothWait = watch.waiting(2);
    releaseHold(*rado);
    first.join();
    second.join();
    const ResultSet r =
        rado->query("select (select coalesce(sum(js),0) from tpdmxz where dj_bh=:b),"
                    "(select count(*) from sldzz where ht_bh=:h and dj_lx=1),"
                    "(select coalesce(sum(sl),0) from sldmxz where dj_bh in "
                    "(select dj_bh from sldzz where ht_bh=:k and dj_lx=1)),"
                    "(select count(*) from tpdzz where dj_bh>:c)",
                    {{"b", id}, {"h", contract}, {"k", contract}, {"c", before}});
    const QString stored = QStringLiteral("%1|%2/%3 in %4 bills")
                               .arg(general(r.rows[0][0]), general(r.rows[0][1]),
                                    general(r.rows[0][2]), general(r.rows[0][3]));
    qInfo("first told %s, then %s; the other operator told %s; stored %s",
          mine.firstSaved ? "saved" : "not saved", qPrintable(mine.said.join(u'|')),
          qPrintable(theirs.said.join(u'|')), qPrintable(stored));
    QVERIFY(!mine.firstSaved);
    QVERIFY(mine.saved);
    QVERIFY(theirs.saved);
    const QString pieces = general(r.rows[0][0]);
    QVERIFY2(pieces == u"8" || pieces == u"9", qPrintable(stored));
    QCOMPARE(stored, QStringLiteral("%1|1/%1 in 1 bills").arg(pieces));
    QVERIFY(bothWait);
}

QINTRA_TEST(TestHeldCommit)
QINTRA_TEST(TestHeldCommitRecords)
QINTRA_TEST(TestHeldCommitBeside)
#include "tst_heldcommit.moc"
