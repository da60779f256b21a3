#include "datamodule.h"
#include "lockorder.h"
#include "serverfixture.h"
#include "statementsave.h"
#include "tabledefs.h"
#include "testregistry.h"
#include "voicerecorder.h"
#include "writecheck.h"

#include <QTest>
#include <stdexcept>

// A write through a program's connection is judged where it is sent: outside a save's
// transaction it is stopped before it reaches the database, naming the statement; inside a
// save it goes through; a read goes through anywhere, and a test's own connection is not the
// program's. A save's take of a row is heard with its table, so that every take of the suite is
// held to the order of takes the frames' README gives.

namespace
{

// The refusal as a test hears it: thrown, so that the statement is not sent.
struct Refused : std::runtime_error {
    explicit Refused(const QString &sql) : std::runtime_error(sql.toStdString()) {}
};

// Where a statement is sent.
enum class Sent { Beside, InSave, InBareTransaction, OnTestConnection };

} // namespace

Q_DECLARE_METATYPE(Sent)

class TestWriteCheck : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        writecheck::setRefusal([](const QString &sql) { throw Refused(sql); });
    }
    void cleanup()
    {
        writecheck::setRefusal({});
        lockorder::holdTakesToTheList();
    }

    void writeJudgedWhereSent_data();
    void writeJudgedWhereSent();
    void takeHeardWithItsTable_data();
    void takeHeardWithItsTable();
    void orderNamesTheTakenTables();

private:
    // One company a backend: each case counts what it added.
    ServersByBackend<ConnectedData> m_companies;
};

void TestWriteCheck::writeJudgedWhereSent_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Sent>("sent");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("unitsAfter"); // units named 捆 afterwards
    const struct {
        const char *name;
        const char *sql;
        Sent sent;
        bool stopped;
        int unitsAfter;
    } cases[] = {
        {"insert beside", "insert into dw(dwmc) values('捆')", Sent::Beside, true, 0},
        {"insert in a transaction of its own", "insert into dw(dwmc) values('捆')",
         Sent::InBareTransaction, true, 0},
        {"insert in a save", "insert into dw(dwmc) values('捆')", Sent::InSave, false, 1},
        {"insert on a test's connection", "insert into dw(dwmc) values('捆')",
         Sent::OnTestConnection, false, 1},
        {"update beside", "  UPDATE dw set dwmc='捆' where dwmc='个'", Sent::Beside, true, 0},
        {"delete beside", "delete from dw", Sent::Beside, true, 0},
        {"schema change beside", "create table checked_write(a int)", Sent::Beside, true, 0},
        {"write in a common table expression beside",
         "with gone as (select bh from dw) delete from dw where bh in (select bh from gone)",
         Sent::Beside, true, 0},
        {"read beside", "select count(*) from dw where dwmc like 'insert%'", Sent::Beside, false,
         0},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)), c.name)
                << backend << QString::fromUtf8(c.sql) << c.sent << c.stopped << c.unitsAfter;
}

void TestWriteCheck::writeJudgedWhereSent()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, sql);
    QFETCH(Sent, sent);
    QFETCH(bool, stopped);
    QFETCH(int, unitsAfter);
    ConnectedData &c = m_companies.of(backend);
    // The program's connection, as a data module watches it.
    writecheck::watch(c.rado());
    const auto test = c.server->connect();
    const auto units = [&] {
        return test->query(QStringLiteral("select count(*) from dw where dwmc='捆'"))
            .rows.value(0)
            .value(0)
            .toInt();
    };
    const int before = units();
    QString refused;
    VoiceRecorder voice;
    try {
        switch (sent) {
        case Sent::Beside:
            c.rado().exec(sql);
            break;
        case Sent::InBareTransaction: {
            Transaction transaction(c.rado(), Transaction::Mode::AlwaysBegin);
            c.rado().exec(sql);
            transaction.commit();
            break;
        }
        case Sent::InSave:
            QVERIFY(StatementSave(*c.data).run(
                QString(), [&] { c.rado().exec(sql); }, voice));
            break;
        case Sent::OnTestConnection:
            test->exec(sql);
            break;
        }
    } catch (const Refused &e) {
        refused = QString::fromStdString(e.what());
    }
    QCOMPARE(refused, stopped ? sql : QString());
    QCOMPARE(voice.texts(), QStringList());
    QCOMPARE(units() - before, unitsAfter);
    QVERIFY(!c.rado().inTransaction());
}

void TestWriteCheck::takeHeardWithItsTable_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Sent>("sent");
    QTest::addColumn<QStringList>("heard");
    const struct {
        const char *name;
        const char *sql;
        Sent sent;
        QStringList heard;
    } cases[] = {
        {"row taken in a save", "update dw set dwmc=dwmc where bh=-1", Sent::InSave, {"dw"}},
        {"table taken in a save", "UPDATE gs_tz SET gsbh = gsbh", Sent::InSave, {"gs_tz"}},
        {"row changed in a save", "update dw set dwmc=dwmc||'' where bh=-1", Sent::InSave, {}},
        {"row set from another column", "update dw set dwmc=bh where bh=-1", Sent::InSave, {}},
        {"row taken on a test's connection",
         "update dw set dwmc=dwmc where bh=-1",
         Sent::OnTestConnection,
         {}},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)), c.name)
                << backend << QString::fromUtf8(c.sql) << c.sent << c.heard;
}

void TestWriteCheck::takeHeardWithItsTable()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, sql);
    QFETCH(Sent, sent);
    QFETCH(QStringList, heard);
    ConnectedData &c = m_companies.of(backend);
    writecheck::watch(c.rado());
    QStringList taken;
    writecheck::setTakeHeard([&](const QString &table) { taken << table; });
    VoiceRecorder voice;
    if (sent == Sent::InSave)
        QVERIFY(StatementSave(*c.data).run(
            QString(), [&] { c.rado().exec(sql); }, voice));
    else
        c.server->connect()->exec(sql);
    QCOMPARE(taken, heard);
}

// What the paragraph names is read as tables: the rows the saves of every family take are
// among them, and a name there that is no table of a company (a misspelt one) fails here.
void TestWriteCheck::orderNamesTheTakenTables()
{
    const QSet<QString> listed = lockorder::listedTables();
    for (const char *table :
         {"htkzb", "khda", "device_hao", "sffs", "gs_tz", "djbh_lock", "nblwhtzl", "save_key"})
        QVERIFY2(listed.contains(QLatin1String(table)), table);
    for (const QString &table : listed)
        QVERIFY2(schema::findTable(table), qPrintable(table));
}

QINTRA_TEST(TestWriteCheck)
#include "tst_writecheck.moc"
