#include "datamodule.h"
#include "lockorder.h"
#include "remoteerror.h"
#include "serverfixture.h"
#include "statementsave.h"
#include "tabledefs.h"
#include "takeorder.h"
#include "testregistry.h"
#include "voicerecorder.h"
#include "writecheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

// A write through a program's connection is judged where it is sent: outside a save's
// transaction it is stopped before it reaches the database, naming the statement; inside a
// save it goes through; a read goes through anywhere, and a test's own connection is not the
// program's. A save's take of a row is heard with its table, so that every take of the suite is
// held to the order of takes (`takeorder`).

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

    void writesReadFromTheText_data();
    void writesReadFromTheText();
    void writeJudgedWhereSent_data();
    void writeJudgedWhereSent();
    void requestJudgedWhereSent_data();
    void requestJudgedWhereSent();
    void shippedProgramLogsAWriteBeside_data();
    void shippedProgramLogsAWriteBeside();
    void logNeverWrittenThroughALink();
    void takeHeardWithItsTable_data();
    void takeHeardWithItsTable();
    void orderNamesTheTakenTables();
    void takesHeldToTheirPlace_data();
    void takesHeldToTheirPlace();

private:
    // One company a backend: each case counts what it added.
    ServersByBackend<ConnectedData> m_companies;
};

void TestWriteCheck::writesReadFromTheText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("writes");
    const struct {
        const char *name;
        const char *sql;
        bool writes;
    } cases[] = {
        {"update", "update dw set dwmc='捆'", true},
        {"update after a column named key", "with x as (select 1 as key) update dw set dwmc='捆'",
         true},
        {"update after a column named for", "with x as (select 1 as for) update dw set dwmc='捆'",
         true},
        {"update after no key", "select no key update dw set dwmc='捆'", true},
        {"insert after an escaped quote", "select E'\\''; insert into dw(dwmc) values('捆')", true},
        {"insert after an escaped backslash", "select e'\\\\'; insert into dw values(1)", true},
        {"comment stored", "comment on column dw.dwmc is 'name'", true},
        {"sequence drawn by its quoted name", "select \"nextval\"('dw_bh_seq')", true},
        {"sequence set by its quoted name", "select \"SETVAL\" ('dw_bh_seq', 9)", true},
        {"sequence drawn", "select nextval('dw_bh_seq')", true},
        {"rows locked", "select bh from dw where bh=1 for update", false},
        {"rows locked without waiting", "select bh from dw for no key update nowait", false},
        {"rows of one table locked", "select bh from dw for update of dw skip locked", false},
        {"rows locked before a limit", "select bh from dw for update limit 1", false},
        {"escaped quote in a read", "select E'it\\'s update' from dw", false},
        {"plain text ending in a backslash", "select 'C:\\' as path from dw", false},
        {"column named comment", "select comment from notes", false},
        {"quoted names of writing words", "select \"insert\", \"update\", \"comment\" from dw",
         false},
        {"quoted name not called", "select \"nextval\" from counters", false},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString::fromUtf8(c.sql) << c.writes;
}

// The text of a statement says whether it writes as the database reads it: a word that is a
// name (quoted, or where a name stands) or inside a text is no keyword, and a text's escapes
// end it where the database ends it.
void TestWriteCheck::writesReadFromTheText()
{
    QFETCH(QString, sql);
    QFETCH(bool, writes);
    QCOMPARE(writecheck::writes(sql), writes);
}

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
        {"insert after a line comment beside", "-- a note\ninsert into dw(dwmc) values('捆')",
         Sent::Beside, true, 0},
        {"insert after a block comment beside",
         "/* a note /* nested */ still */ insert into dw(dwmc) values('捆')", Sent::Beside, true,
         0},
        {"insert in parentheses after blanks beside", "\n\t (insert into dw(dwmc) values('捆'))",
         Sent::Beside, true, 0},
        {"insert in a common table expression beside",
         "with named as (select '捆' as n) insert into dw(dwmc) select n from named", Sent::Beside,
         true, 0},
        {"procedure called by statement beside", "exec Get_djbh 'FL', 1", Sent::Beside, true, 0},
        {"sequence drawn beside", "select nextval('dw_bh_seq')", Sent::Beside, true, 0},
        {"update after a column named key beside",
         "with x as (select 1 as key) update dw set dwmc='捆' where dwmc='个'", Sent::Beside, true,
         0},
        {"update after a column named for beside",
         "with x as (select 1 as for) update dw set dwmc='捆' where dwmc='个'", Sent::Beside, true,
         0},
        {"insert after an escaped text beside",
         "select E'\\'' as quote; insert into dw(dwmc) values('捆')", Sent::Beside, true, 0},
        {"comment stored beside", "comment on table dw is 'units'", Sent::Beside, true, 0},
        {"sequence drawn by its quoted name beside", "select \"nextval\"('dw_bh_seq')",
         Sent::Beside, true, 0},
        {"read beside", "select count(*) from dw where dwmc like 'insert%'", Sent::Beside, false,
         0},
        {"read with writing words in comments and texts beside",
         "-- insert\n/* delete */ select replace(dwmc, 'update', 'x') as \"insert\" from dw "
         "where dwmc <> 'drop'",
         Sent::Beside, false, 0},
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
    // The program's connection, as a data module watches it; the test's own is not.
    RemoteConnection &program = c.data->RADO();
    RemoteConnection *const test = &c.rado();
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
            program.exec(sql);
            break;
        case Sent::InBareTransaction: {
            Transaction transaction(program, Transaction::Mode::AlwaysBegin);
            program.exec(sql);
            transaction.commit();
            break;
        }
        case Sent::InSave:
            QVERIFY(StatementSave(*c.data).run(
                QString(), [&] { program.exec(sql); }, voice));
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
    QVERIFY(!program.inTransaction());
}

namespace
{

// What is sent without SQL text: a server procedure, a step of the schema upgrade, a restore.
enum class Sending { Procedure, UpgradeStep, Restore };
// Where it is sent: beside everything, in a save, in the company's upkeep.
enum class Within { Nothing, Save, Upkeep };

} // namespace

Q_DECLARE_METATYPE(Sending)
Q_DECLARE_METATYPE(Within)

namespace
{

// Sends `sending` on `program` as the program would: a number drawn, the schema's steps (none
// to make on a new company), a restore of a backup that is not there (the server refuses it).
void send(RemoteConnection &program, Sending sending)
{
    switch (sending) {
    case Sending::Procedure:
        program.callProc(QStringLiteral("Get_djbh"),
                         {{QStringLiteral("@djlx"), QStringLiteral("FL")},
                          {QStringLiteral("@gsbm"), 1},
                          {QStringLiteral("@xdjbh"), QStringLiteral("1")}});
        break;
    case Sending::UpgradeStep:
        program.upgrade({});
        break;
    case Sending::Restore:
        program.pluginCall(QStringLiteral("Restore"),
                           {{QStringLiteral("Database"), QStringLiteral("nowhere")},
                            {QStringLiteral("FileName"), QStringLiteral("none.bak")}});
        break;
    }
}

} // namespace

void TestWriteCheck::requestJudgedWhereSent_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<Sending>("sending");
    QTest::addColumn<Within>("within");
    QTest::addColumn<QString>("refused");
    const struct {
        const char *name;
        Sending sending;
        Within within;
        const char *refused;
    } cases[] = {
        {"procedure beside", Sending::Procedure, Within::Nothing, "procedure Get_djbh"},
        {"procedure in the upkeep", Sending::Procedure, Within::Upkeep, "procedure Get_djbh"},
        {"procedure in a save", Sending::Procedure, Within::Save, ""},
        {"upgrade step beside", Sending::UpgradeStep, Within::Nothing,
         "whole company: schema upgrade"},
        {"upgrade step in a save", Sending::UpgradeStep, Within::Save,
         "whole company: schema upgrade"},
        {"upgrade step in the upkeep", Sending::UpgradeStep, Within::Upkeep, ""},
        {"restore beside", Sending::Restore, Within::Nothing, "whole company: Restore"},
        {"restore in the upkeep", Sending::Restore, Within::Upkeep, ""},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)), c.name)
                << backend << c.sending << c.within << QString::fromUtf8(c.refused);
}

// A request without SQL text is judged by what it does: a procedure writes (the server's draws a
// number), and passes in a save only; the schema upgrade and a restore change the company as a
// whole and pass in its upkeep only. What passed the check reaches the server, which may refuse
// it on its own grounds (a restore of a backup that is not there).
void TestWriteCheck::requestJudgedWhereSent()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(Sending, sending);
    QFETCH(Within, within);
    QFETCH(QString, refused);
    ConnectedData &c = m_companies.of(backend);
    RemoteConnection &program = c.data->RADO();
    QString heard;
    VoiceRecorder voice;
    const auto sent = [&] {
        try {
            send(program, sending);
        } catch (const Refused &e) {
            heard = QString::fromStdString(e.what());
        } catch (const RemoteError &) {
            // the server's own refusal: the request reached it
        }
    };
    if (within == Within::Save) {
        StatementSave(*c.data).run(QString(), sent, voice);
    } else if (within == Within::Upkeep) {
        const writecheck::Upkeep upkeep(program);
        sent();
    } else {
        sent();
    }
    QCOMPARE(heard, refused);
    QVERIFY(!program.inTransaction());
}

void TestWriteCheck::shippedProgramLogsAWriteBeside_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("unitsAfter"); // units named 捆 afterwards, where the server ran it
    const struct {
        const char *name;
        const char *sql;
        int unitsAfter;
    } cases[] = {
        {"insert after comments", "-- a note\n/* and another */ insert into dw(dwmc) values('捆')",
         1},
        {"insert in a common table expression",
         "with named as (select '捆' as n) insert into dw(dwmc) select n from named", 1},
        {"procedure called by statement", "exec Get_djbh 'FL', 1", 0},
        {"procedure", "", 0},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)), c.name)
                << backend << QString::fromUtf8(c.sql) << c.unitsAfter;
}

// A shipped program is not stopped by a write beside the save: the write is noted in the
// program's log file, naming it on one line with its time, and sent (the server runs what it
// knows).
void TestWriteCheck::shippedProgramLogsAWriteBeside()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, sql);
    QFETCH(int, unitsAfter);
    ConnectedData &c = m_companies.of(backend);
    RemoteConnection &program = c.data->RADO();
    const auto units = [&] {
        return c.scalar(QStringLiteral("select count(*) from dw where dwmc='捆'")).toInt();
    };
    const int before = units();
    QTemporaryDir programFolder;
    const QString logFile = writecheck::logFileIn(programFolder.path());
    writecheck::setLogFile(logFile);
    writecheck::setChecked(false);
    const auto checkedAgain = qScopeGuard([] {
        writecheck::setChecked(true);
        writecheck::setLogFile(QString());
    });
    const QString noted =
        QStringLiteral("a write is sent outside a save's transaction: ") +
        (sql.isEmpty() ? QStringLiteral("procedure Get_djbh") : QString(sql).replace(u'\n', u' '));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(noted));
    // Neither backend knows the older dialect's call by statement: its server refuses it.
    if (!sql.isEmpty() && unitsAfter == 0)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^application server")));
    try {
        if (sql.isEmpty())
            QVERIFY(!program
                         .callProc(QStringLiteral("Get_djbh"),
                                   {{QStringLiteral("@djlx"), QStringLiteral("FL")},
                                    {QStringLiteral("@gsbm"), 1},
                                    {QStringLiteral("@xdjbh"), QStringLiteral("1")}})
                         .outputs.isEmpty());
        else
            program.exec(sql);
    } catch (const RemoteError &) {
        QCOMPARE(unitsAfter, 0);
    }
    QCOMPARE(units() - before, unitsAfter);
    QFile log(logFile);
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(logFile));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(u' ' + noted), qPrintable(lines.first()));
    QVERIFY(QDateTime::fromString(lines.first().section(u' ', 0, 0), Qt::ISODate).isValid());
}

// A link put in the log file's place, to a file of the program's user or to none, is never
// written through: the note goes to standard error alone, and the write is still sent.
void TestWriteCheck::logNeverWrittenThroughALink()
{
    ConnectedData &c = m_companies.of(TestServer::Backend::Sqlite);
    QTemporaryDir programFolder;
    const QString logFile = writecheck::logFileIn(programFolder.path());
    QVERIFY(QDir().mkpath(QFileInfo(logFile).absolutePath()));
    const QString target = programFolder.filePath(QStringLiteral("owners-file"));
    for (const bool targetExists : {true, false}) {
        QFile::remove(logFile);
        QFile::remove(target);
        if (targetExists) {
            QFile owners(target);
            QVERIFY(owners.open(QIODevice::WriteOnly));
            owners.write("kept\n");
        }
        QVERIFY(QFile::link(target, logFile));
        writecheck::setLogFile(logFile);
        writecheck::setChecked(false);
        const auto checkedAgain = qScopeGuard([] {
            writecheck::setChecked(true);
            writecheck::setLogFile(QString());
        });
        const QString sql = QStringLiteral("update dw set dwmc=dwmc||'' where bh=-1");
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("a write is sent outside a save's transaction: ") + sql));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^the log file .* cannot be written")));
        c.data->RADO().exec(sql);
        if (targetExists) {
            QFile owners(target);
            QVERIFY(owners.open(QIODevice::ReadOnly));
            QCOMPARE(owners.readAll(), QByteArray("kept\n"));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
        QVERIFY(QFileInfo(logFile).isSymLink());
    }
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
    QStringList taken;
    writecheck::setTakeHeard([&](const writecheck::Take &take) { taken << take.table; });
    VoiceRecorder voice;
    if (sent == Sent::InSave)
        QVERIFY(StatementSave(*c.data).run(
            QString(), [&] { c.data->RADO().exec(sql); }, voice));
    else
        c.rado().exec(sql);
    QCOMPARE(taken, heard);
}

// The order names tables: the rows the saves of every family take are among them, and a name
// there that is no table of a company (a misspelt one) fails here.
void TestWriteCheck::orderNamesTheTakenTables()
{
    const QSet<QString> listed = takeorder::tables();
    for (const char *table :
         {"htkzb", "khda", "device_hao", "sffs", "gs_tz", "djbh_lock", "nblwhtzl", "save_key"})
        QVERIFY2(listed.contains(QLatin1String(table)), table);
    for (const QString &table : listed)
        QVERIFY2(schema::findTable(table), qPrintable(table));
}

void TestWriteCheck::takesHeldToTheirPlace_data()
{
    QTest::addColumn<QStringList>("takes"); // "save:table", in the order taken
    QTest::addColumn<QString>("refused");   // the first take out of its place
    const struct {
        const char *name;
        QStringList takes;
        const char *refused;
    } cases[] = {
        {"a bill in order",
         {"1:htkzb", "1:fldzz", "1:djbh_lock", "1:nblwhtzl", "1:zflx", "1:clbz", "1:ck",
          "1:save_key"},
         ""},
        {"a contract after the number lock", {"1:fldzz", "1:djbh_lock", "1:htkzb"}, "1:htkzb"},
        {"catalogues out of their order", {"1:ck", "1:clbz"}, "1:clbz"},
        {"a number lock after the lines' teams", {"1:nblwhtzl", "1:djbh_lock"}, ""},
        {"a labour contract's number before its own row", {"1:djbh_lock", "1:gs_tz"}, "1:gs_tz"},
        {"a contract's number lock after its catalogue rows",
         {"1:htkzb", "1:khda", "1:clmc", "1:xlbz", "1:djbh_lock"},
         ""},
        {"an equipment contract's device and its model",
         {"1:htkzb", "1:device_hao", "1:sffs", "1:clmc", "1:djbh_lock"},
         ""},
        {"an expense's device beside",
         {"1:device_cf", "1:djbh_lock", "1:device_hao", "1:device_cflx"},
         ""},
        {"a type before its device", {"1:device_cflx", "1:device_hao"}, "1:device_hao"},
        {"the rights", {"1:gs_tz", "1:password", "1:ck"}, ""},
        {"another save starts afresh", {"1:ck", "2:htkzb", "1:save_key"}, ""},
        {"saves of two connections between each other",
         {"1:htkzb", "2:ck", "1:ck", "2:dw"},
         "2:dw"},
        {"a table the order does not name", {"1:htkzb", "1:oper_log"}, "1:oper_log"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << c.takes << QString::fromUtf8(c.refused);
}

// Each take of a save stands at its place in the order of takes: a take before the place of a
// row the save took already, or of a table the order does not name, is refused, naming it.
void TestWriteCheck::takesHeldToTheirPlace()
{
    QFETCH(QStringList, takes);
    QFETCH(QString, refused);
    lockorder::Judge judge;
    QString first;
    for (const QString &take : takes) {
        const QStringList parts = take.split(u':');
        const QString refusal = judge.take(parts.at(0).toULongLong(), parts.at(1));
        if (!refusal.isEmpty() && first.isEmpty()) {
            first = take;
            QVERIFY2(refusal.contains(parts.at(1)), qPrintable(refusal));
        }
    }
    QCOMPARE(first, refused);
}

QINTRA_TEST(TestWriteCheck)
#include "tst_writecheck.moc"
