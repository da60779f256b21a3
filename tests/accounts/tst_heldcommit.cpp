#include "commitbreak.h"
#include "contractfixture.h"
#include "fieldvalue.h"
#include "newissuebill.h"
#include "receiptvoucher.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>

// A new document's commit answer is lost while the server may still be running the commit, or
// once the server committed it and went away. Whatever the timing, the operator is told what
// the server holds or that it cannot be told, and saving the same window again after any
// answer stores the document once: a bill, a receipt without a number of its own, a contract.

namespace
{

const QString lostSave = QStringLiteral("与应用服务器的连接中断，这次保存没有完成，所做的修改都没有"
                                        "保存。请重新操作。");
const QString mayNotBeDone =
    QStringLiteral("与应用服务器的连接中断，这次操作可能没有完成，请查看后再试。");

// One new document of a kind in a program, filled and ready to save.
class NewDocument
{
public:
    virtual ~NewDocument() = default;
    virtual bool save() = 0;
    virtual QString savedText() const { return QStringLiteral("保存成功！"); }
    virtual const char *headerTable() const = 0;
};

class NewIssueBill : public NewDocument
{
public:
    explicit NewIssueBill(Tdata &data) : m_bill(data) { startIssueBill(m_bill, "7"); }
    bool save() override { return m_bill.save(); }
    QString savedText() const override { return QStringLiteral("保存成功!"); }
    const char *headerTable() const override { return "fldzz"; }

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
        m_voucher.setValue("fy", QStringLiteral("1000"));
    }
    bool save() override { return m_voucher.save(); }
    const char *headerTable() const override { return "jf"; }

private:
    ReceiptVoucher m_voucher;
};

class NewContract : public NewDocument
{
public:
    explicit NewContract(Tdata &data) : m_contract(data)
    {
        fillValidContract(m_contract);
        setField(m_contract.header(), "htbh", QStringLiteral("HT-迟到"));
    }
    bool save() override { return m_contract.save(); }
    const char *headerTable() const override { return "htkzb"; }

private:
    LeaseContract m_contract;
};

std::unique_ptr<NewDocument> newDocument(const QString &kind, Tdata &data)
{
    if (kind == u"bill")
        return std::make_unique<NewIssueBill>(data);
    if (kind == u"receipt")
        return std::make_unique<NewReceipt>(data);
    return std::make_unique<NewContract>(data);
}

void addKindRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("kind");
    for (TestServer::Backend b : TestServer::backends())
        for (const char *kind : {"bill", "receipt", "contract"})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), kind)
                << b << QString::fromLatin1(kind);
}

qint64 countOf(RemoteConnection &rado, const char *table)
{
    return fieldvalue::toInteger(
        rado.query(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).rows[0][0]);
}

// What the operator heard and what the server holds after a lost commit answer and, where the
// operator was told the save was not done or may not be done, one more save of the window.
struct Figures {
    QStringList firstAnswer;
    QStringList secondAnswer;
    qint64 stored = 0;
};

} // namespace

class TestHeldCommit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commitHeldAtServer_data() { addKindRows(); }
    void commitHeldAtServer();
    void serverGoneAfterCommit_data() { addKindRows(); }
    void serverGoneAfterCommit();

private:
    QTemporaryDir m_dir;
};

// Every server this test starts holds an outermost commit while the file is there.
void TestHeldCommit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("QINTRA_TEST_COMMIT_HOLD", m_dir.filePath(QStringLiteral("hold")).toLocal8Bit());
}

// The server cuts the connection as the commit comes and commits 0.8 s later: the program
// must not take the document for lost while the commit runs.
void TestHeldCommit::commitHeldAtServer()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, kind);
    // A server of its own: one lent from the pool may have started before the hold was set.
    TestServer::Setup setup;
    setup.demoData = true;
    setup.ownServer = true;
    TestServer server(backend, setup);
    const auto counter = server.connect();
    const auto stored = [&] {
        return countOf(*counter, "jf") + countOf(*counter, "fldzz") + countOf(*counter, "htkzb");
    };
    const qint64 before = stored();
    ShownMessages boxes;
    Tdata program;
    program.RADO().open(server.options());
    program.loginState().setAdministrator();
    program.companySettings().load(program.RADO());
    const std::unique_ptr<NewDocument> document = newDocument(kind, program);
    QFile hold(m_dir.filePath(QStringLiteral("hold")));
    QVERIFY(hold.open(QIODevice::WriteOnly));
    hold.write("800");
    hold.close();
    Figures f;
    const bool saved = document->save();
    QVERIFY(!hold.exists());
    f.firstAnswer = boxes.texts;
    boxes.texts.clear();
    if (!saved) // the operator does as told: enters it again
        document->save();
    f.secondAnswer = boxes.texts;
    // Past the hold: a commit the program gave up on has ended by now.
    QThread::msleep(1000);
    f.stored = stored() - before;
    qInfo("%s: told %s, then %s; stored %lld", qPrintable(kind),
          qPrintable(f.firstAnswer.join(u'|')), qPrintable(f.secondAnswer.join(u'|')), f.stored);
    QVERIFY(saved);
    QCOMPARE(f.firstAnswer, QStringList{document->savedText()});
    QCOMPARE(f.stored, 1);
}

// The server answered the commit and was gone before the program could ask: nobody can tell
// it, and saving the window again once the server is back stores nothing more and shows the
// document saved.
void TestHeldCommit::serverGoneAfterCommit()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, kind);
    TestServer server(backend, true);
    CommitBreak relay(server.options(), CommitBreak::When::AfterCommitted);
    const qint64 pid = server.processId();
    relay.afterCommitAnswered = [pid] { ::kill(pid_t(pid), SIGKILL); };
    ShownMessages boxes;
    Tdata program;
    program.RADO().open(relay.options());
    program.loginState().setAdministrator();
    program.companySettings().load(program.RADO());
    const std::unique_ptr<NewDocument> document = newDocument(kind, program);
    const qint64 before = [&] {
        const auto rado = server.connect();
        return countOf(*rado, document->headerTable());
    }();
    relay.arm();
    Figures f;
    QVERIFY(!document->save());
    QVERIFY(relay.broke());
    f.firstAnswer = boxes.texts;
    boxes.texts.clear();
    server.kill();
    QSettings(server.iniPath(), QSettings::IniFormat)
        .setValue(QStringLiteral("server/port"), server.port());
    server.start();
    const bool savedAgain = document->save();
    f.secondAnswer = boxes.texts;
    const auto rado = server.connect();
    f.stored = countOf(*rado, document->headerTable()) - before;
    qInfo("%s: told %s, then %s; stored %lld", qPrintable(kind),
          qPrintable(f.firstAnswer.join(u'|')), qPrintable(f.secondAnswer.join(u'|')), f.stored);
    QCOMPARE(f.firstAnswer, QStringList{mayNotBeDone});
    QVERIFY(savedAgain);
    QCOMPARE(f.secondAnswer, QStringList{document->savedText()});
    QCOMPARE(f.stored, 1);
}

QINTRA_TEST(TestHeldCommit)
#include "tst_heldcommit.moc"
