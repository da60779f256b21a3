#include "servermemory.h"
#include "testregistry.h"
#include "testserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace
{

// The message a refused call was answered with; empty when it went through.
QString refusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const RemoteError &e) {
        return e.message();
    }
    return {};
}

// The server and its company go on: a new client's statement is answered.
void companyGoesOn(const TestServer &server)
{
    QVERIFY(server.isRunning());
    auto c = server.connect();
    QCOMPARE(c->query(QStringLiteral("select 1 + 1")).rows.value(0).value(0).toInt(), 2);
}

qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(path).entryInfoList(QDir::Files | QDir::Hidden))
        total += f.size();
    return total;
}

const QString Refused = QStringLiteral("应用服务器不允许执行此语句");

} // namespace

// One client of one company cannot take the memory, time or disk that the server and
// the other companies need: each statement, text, upload and setting file is bounded,
// and the server goes on for everyone.
class TestResourceBounds : public QObject
{
    Q_OBJECT

private slots:
    // A statement run as a command may return any number of rows: they are dropped
    // as they come, never held.
    void commandsHoldNoRows()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres);
        auto c = server.connect();
        ExecResult result;
        const qint64 growth = serverGrowthMb(server, [&] {
            result = c->exec(QStringLiteral(
                "select repeat('x', 100000) from generate_series(1, 5000)")); // 500 MB of rows
        });
        QCOMPARE(result.rowsAffected, 5000);
        QVERIFY2(!ServerMemoryIsMeasured || growth < 100,
                 qPrintable(QStringLiteral("%1 MB").arg(growth)));
        companyGoesOn(server);
    }

    // Statements that would change what the server or the administrator set up, or
    // pile up what the protocol cannot deliver, are refused before they run.
    void statementsKeptFromClients_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("why");
        const QString roles = QStringLiteral("登录角色和数据库只能由系统管理员修改");
        const QString code = QStringLiteral("不能通过应用服务器在数据库中创建或运行程序");
        const QString notices = QStringLiteral("应用服务器不转发数据库通知");
        QTest::newRow("listen") << QStringLiteral("listen x") << notices;
        QTest::newRow("unlisten") << QStringLiteral("unlisten *") << notices;
        QTest::newRow("deallocate") << QStringLiteral("deallocate all")
                                    << QStringLiteral("事务只能通过应用服务器的调用开始和结束");
        QTest::newRow("role password")
            << QStringLiteral("alter role current_user password 'x'") << roles;
        QTest::newRow("role setting")
            << QStringLiteral("/* c */ alter user current_user set statement_timeout = 0") << roles;
        QTest::newRow("connection limit")
            << QStringLiteral("alter database current connection limit 0") << roles;
        QTest::newRow("database setting")
            << QStringLiteral("alter database x set default_transaction_read_only = on") << roles;
        QTest::newRow("new role") << QStringLiteral("create role y login") << roles;
        QTest::newRow("do block")
            << QStringLiteral("do $$ begin execute 'alter role current_user password ''x'''; "
                              "end $$")
            << code;
        // Its data would pass outside the rows and results every bound counts.
        const QString copy = QStringLiteral("COPY 只能由系统管理员在数据库服务器上执行");
        QTest::newRow("copy out") << QStringLiteral(
                                         "copy (select repeat('x', 100000000)) to stdout")
                                  << copy;
        QTest::newRow("copy in, after a comment")
            << QStringLiteral("-- c\n COPY pg_class from stdin") << copy;
        QTest::newRow("function")
            << QStringLiteral("create or replace function f() returns void language sql as "
                              "'select 1'")
            << code;
    }
    void statementsKeptFromClients()
    {
        QFETCH(QString, sql);
        QFETCH(QString, why);
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres);
        auto c = server.connect();
        QCOMPARE(refusalOf([&] { c->exec(sql); }), Refused + u'：' + why);
        QCOMPARE(refusalOf([&] { c->query(sql); }), Refused + u'：' + why);
        companyGoesOn(server);
    }

    // With one connection in the pool, every operator's request runs on it: what one
    // left on the session never reaches the next.
    void aPooledConnectionComesBackNew()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 1}}));
        auto first = server.connect();
        first->exec(QStringLiteral("create table notes (t varchar(20))"));
        // The time limit last: the session's own statements after it would run under it.
        for (const char *sql : {"select set_config('search_path', 'pg_catalog', false)",
                                "select set_config('default_transaction_read_only', 'on', false)",
                                "declare held cursor with hold for select 1",
                                "select set_config('statement_timeout', '1', false)"})
            first->exec(QString::fromLatin1(sql));
        auto next = server.connect();
        QCOMPARE(next->exec(QStringLiteral("insert into notes (t) values ('x')")).rowsAffected, 1);
        QCOMPARE(next->query(QStringLiteral("select current_setting('statement_timeout') <> '1'"))
                     .rows.value(0),
                 (QVariantList{true}));
        QVERIFY(!refusalOf([&] { next->exec(QStringLiteral("close held")); }).isEmpty());
    }

    // An advisory lock a session holds stays the session's: its connection is neither let
    // go while the session is idle nor passed to another session, until the lock is let go.
    void anAdvisoryLockStaysWithItsSession()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("pg_pool_size"), 1},
                                        {QStringLiteral("busy_timeout_ms"), 1000},
                                        {QStringLiteral("db_release_idle_s"), 1}}));
        auto holder = server.connect();
        holder->query(QStringLiteral("select pg_advisory_lock(7)"));
        QTest::qWait(2500); // past the idle session's release of its connection
        auto next = server.connect();
        const QString waited = refusalOf([&] { next->query(QStringLiteral("select 1")); });
        {
            QSqlDatabase watcher = server.pgAdminDatabase(QStringLiteral("lock-watcher"));
            QSqlQuery tryLock(QStringLiteral("select pg_try_advisory_lock(7)"), watcher);
            QVERIFY(tryLock.next());
            QVERIFY2(!tryLock.value(0).toBool(), "the session's lock was let go");
            watcher.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lock-watcher"));
        QVERIFY2(waited.contains(QStringLiteral("数据库连接都在使用中")), qPrintable(waited));
        QVERIFY(holder->query(QStringLiteral("select pg_advisory_unlock(7)")).rows[0][0].toBool());
        QCOMPARE(next->query(QStringLiteral("select pg_try_advisory_lock(7)")).rows[0][0], true);
        QVERIFY(holder->ping() >= 0);
    }

    // The server reads a statement's text once before the database gets it, and a
    // text has a length the server reads at all.
    void longTextsAreReadOnce_data() { addBackendRows(); }
    void longTextsAreReadOnce()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        const QString list = QStringLiteral("1,").repeated(200000) + u'7';
        QCOMPARE(c->query(QStringLiteral("select 1 where 7 in (%1)").arg(list)).rows.size(), 1);
        const QString tooLong =
            QStringLiteral("select '%1'").arg(QString(1024 * 1024, u'x')); // past the cap
        QVERIFY(refusalOf([&] { c->query(tooLong); }).startsWith(QStringLiteral("SQL 语句过长")));
        companyGoesOn(server);
    }

    // A function call cannot be stopped midway: none may run much past the limit, held to
    // how long cheap steps run on to it on this machine as it is loaded now.
    void longFunctionCallsEndInTime_data()
    {
        QTest::addColumn<QString>("sql");
        const QString big = QStringLiteral("printf('%.*c', 10000000, 'a')");
        const QString needle = QStringLiteral("(printf('%.*c', 100000, 'a') || 'b')");
        QTest::newRow("instr") << QStringLiteral("select instr(%1, %2)").arg(big, needle);
        QTest::newRow("replace")
            << QStringLiteral("select length(replace(%1, %2, 'c'))").arg(big, needle);
        QTest::newRow("trim") << QStringLiteral("select length(trim(%1, %2 || 'a'))")
                                     .arg(big, QStringLiteral("printf('%.*c', 100000, 'c')"));
    }
    void longFunctionCallsEndInTime()
    {
        QFETCH(QString, sql);
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("statement_timeout_s"), 4}}));
        auto c = server.connect();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!refusalOf([&] {
                     c->query(QStringLiteral("with recursive r(i) as (select 1 union all "
                                             "select i + 1 from r) select count(*) from r"));
                 }).isEmpty());
        const qint64 baselineMs = clock.restart();
        refusalOf([&] { c->query(sql); });
        const qint64 ms = clock.elapsed();
        qInfo("ended after %lld ms, cheap steps after %lld ms", ms, baselineMs);
        QVERIFY2(ms < 3 * baselineMs,
                 qPrintable(QStringLiteral("%1 ms, cheap steps %2 ms").arg(ms).arg(baselineMs)));
        companyGoesOn(server);
    }

    // The text functions that replace SQLite's answer as SQLite's do.
    void textFunctionsAnswerAsBefore_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("instr, characters")
            << QStringLiteral("select instr('租赁中文d', '文d')") << QVariant(4);
        QTest::newRow("instr, absent") << QStringLiteral("select instr('abc', 'x')") << QVariant(0);
        QTest::newRow("instr, empty") << QStringLiteral("select instr('abc', '')") << QVariant(1);
        QTest::newRow("instr, blobs")
            << QStringLiteral("select instr(x'00e69687', x'9687')") << QVariant(3);
        QTest::newRow("instr, null")
            << QStringLiteral("select instr(null, 'a') is null") << QVariant(1);
        QTest::newRow("replace") << QStringLiteral("select replace('a钢b钢', '钢', '管材')")
                                 << QVariant(QStringLiteral("a管材b管材"));
        QTest::newRow("replace, overlapping")
            << QStringLiteral("select replace('aaa', 'aa', 'b')") << QVariant(QStringLiteral("ba"));
        QTest::newRow("replace, empty pattern")
            << QStringLiteral("select replace('abc', '', 'x')") << QVariant(QStringLiteral("abc"));
        QTest::newRow("trim") << QStringLiteral("select trim('  钢管 ')")
                              << QVariant(QStringLiteral("钢管"));
        QTest::newRow("trim, characters")
            << QStringLiteral("select trim('xy钢xyx', 'yx')") << QVariant(QStringLiteral("钢"));
        QTest::newRow("trim, characters repeated and unordered")
            << QStringLiteral("select trim('zyx钢材xyz', 'zz材yx材')")
            << QVariant(QStringLiteral("钢"));
        QTest::newRow("ltrim") << QStringLiteral("select ltrim('--a--', '-')")
                               << QVariant(QStringLiteral("a--"));
        QTest::newRow("rtrim, all")
            << QStringLiteral("select rtrim('钢钢', '钢')") << QVariant(QString());
    }
    void textFunctionsAnswerAsBefore()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        TestServer server(TestServer::Backend::Sqlite);
        auto c = server.connect();
        QCOMPARE(c->query(sql).rows.value(0).value(0).toString(), expected.toString());
    }

    // All SQLite statements together stay within the server's memory bound.
    void sqliteMemoryIsBounded()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_sqlite_heap_bytes"), 32 << 20}}));
        auto c = server.connect();
        QString refusal;
        const qint64 growth = serverGrowthMb(server, [&] {
            refusal = refusalOf([&] {
                c->query(QStringLiteral("select length(printf('%.*c', 12000000, 'x') || "
                                        "printf('%.*c', 12000000, 'y'))"));
            });
        });
        QVERIFY(refusal.contains(QStringLiteral("max_sqlite_heap_bytes")));
        QVERIFY2(!ServerMemoryIsMeasured || growth < 48,
                 qPrintable(QStringLiteral("%1 MB").arg(growth)));
        QCOMPARE(c->query(QStringLiteral("select length(printf('%.*c', 1000000, 'x'))"))
                     .rows.value(0)
                     .value(0)
                     .toInt(),
                 1000000);
        companyGoesOn(server);
    }

    // A sort larger than the temporary files may hold fails; a smaller one runs.
    void sqliteTemporaryFilesAreBounded()
    {
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_temp_bytes"), 4 << 20}}));
        auto c = server.connect();
        const QString sort =
            QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r "
                           "where n < %1) select count(*) from (select n, randomblob(500) b "
                           "from r order by b)");
        QVERIFY(refusalOf([&] {
                    c->query(sort.arg(100000));
                }).contains(QStringLiteral("max_temp_bytes")));
        QCOMPARE(c->query(sort.arg(1000)).rows.value(0).value(0).toInt(), 1000);
        companyGoesOn(server);
    }

    // On PostgreSQL the bound is the company role's temp_file_limit: set by the server
    // where its admin role may, else the settings it shows say who must set it.
    void postgresTemporaryFilesAreBoundedOrNamed()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
        TestServer server(TestServer::Backend::Postgres);
        auto c = server.connect();
        const QString limit = c->query(QStringLiteral("select current_setting('temp_file_limit')"))
                                  .rows.value(0)
                                  .value(0)
                                  .toString();
        const QString shown = server.admin({QStringLiteral("show")});
        if (limit == QLatin1String("-1"))
            QVERIFY2(shown.contains(QStringLiteral("the database administrator must set it")),
                     qPrintable(shown));
        else
            QVERIFY2(shown.contains(QStringLiteral("temp_file_limit = ") + limit),
                     qPrintable(shown));
    }

    // Uploads at once into one company's folder share its room: together they never
    // take more than the cap.
    void uploadsAtOnceKeepTheFolderCap()
    {
        constexpr qint64 MiB = 1 << 20;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_transfer_folder_bytes"), 4 * MiB}}));
        QTemporaryDir local;
        const QString file = local.filePath(QStringLiteral("one.bin"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(MiB, 'u'));
        f.close();
        server.connect()->ping(); // the folder is made at the first login
        // Each upload's session stays until the folder is measured: an upload goes with its
        // session.
        std::vector<std::unique_ptr<RemoteConnection>> sessions(5);
        std::vector<std::thread> uploads;
        for (int i = 0; i < 5; ++i)
            uploads.emplace_back([&server, &sessions, file, i] {
                sessions[i] = server.connect();
                refusalOf([&] { sessions[i]->upload(file, QStringLiteral("up%1.bin").arg(i)); });
            });
        for (std::thread &t : uploads)
            t.join();
        const qint64 used = folderBytes(server.transferDir());
        QVERIFY2(used <= 4 * MiB, qPrintable(QString::number(used)));
        QVERIFY(used >= 3 * MiB); // the room went to uploads, not to nothing
        companyGoesOn(server);
    }

    // The settings file holds passwords: the server writes it for its owner alone, and
    // will not start from one that others may read.
    void theSettingsFileIsItsOwnersOnly()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("appserver.ini"));
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("server/port"), 0);
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
        auto run = [&](const QStringList &args, QByteArray *err = nullptr) {
            QProcess p;
            p.start(TestServer::appserverPath(),
                    QStringList{QStringLiteral("--config"), ini} + args);
            if (!p.waitForFinished(60000))
                p.kill();
            if (err)
                *err = p.readAllStandardError();
            return p.exitCode();
        };
        QCOMPARE(run({QStringLiteral("create"), QStringLiteral("mode")}), 0);
        QVERIFY(!(QFileInfo(ini).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
        QByteArray err;
        QCOMPARE(run({QStringLiteral("serve")}, &err), 1);
        QVERIFY2(err.contains("chmod 600 " + QFile::encodeName(ini)), err.constData());
    }
};

QINTRA_TEST(TestResourceBounds)
#include "tst_resourcebounds.moc"
