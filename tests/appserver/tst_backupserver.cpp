#include "testregistry.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <zip.h>

namespace
{

const QString Folder = QStringLiteral("d:\\download\\");

QVariantMap plugin(RemoteConnection &c, const QString &name, const QVariantMap &params)
{
    const QVariantMap answer = c.pluginCall(name, params);
    if (!answer.value(QStringLiteral("Result")).toBool())
        throw RemoteError(name + QStringLiteral(" answered no Result"));
    return answer;
}

QVariantMap database(const QString &name = QStringLiteral("test"))
{
    return {{QStringLiteral("Database"), name}};
}

// The server's backup of the company, packed as the dialogs pack it: `base` and base.zip.
void backupTo(RemoteConnection &c, const QString &base)
{
    plugin(c, QStringLiteral("Backup"),
           {{QStringLiteral("Database"), QStringLiteral("test")},
            {QStringLiteral("FileName"), QStringLiteral("d:\\Download\\") + base}});
    plugin(c, QStringLiteral("Zip"),
           {{QStringLiteral("ZipMode"), 0},
            {QStringLiteral("ZipFile"), Folder + base + ".zip"},
            {QStringLiteral("AddFiles"), Folder + base}});
}

// The backup `base` as the dialog keeps it: fetched to `local` as base.thr, nothing of it
// left on the server. Answers the local file.
QString backupKeptLocally(RemoteConnection &c, const QString &base, const QTemporaryDir &local)
{
    const QString thr = local.filePath(base + QStringLiteral(".thr"));
    backupTo(c, base);
    c.download(base + QStringLiteral(".zip"), thr);
    c.deleteFile(base);
    c.deleteFile(base + QStringLiteral(".zip"));
    return thr;
}

void unzip(RemoteConnection &c, const QString &archive)
{
    plugin(c, QStringLiteral("Zip"),
           {{QStringLiteral("ZipMode"), 1},
            {QStringLiteral("ZipFile"), Folder + archive},
            {QStringLiteral("ExtractPath"), Folder}});
}

// Offline, restore, and online again whatever happened; answers the restore's error.
QString restoreFrom(RemoteConnection &c, const QString &file)
{
    QString error;
    try {
        plugin(c, QStringLiteral("Use"), database(QStringLiteral("master")));
        plugin(c, QStringLiteral("Offline"), database());
        plugin(c, QStringLiteral("Restore"),
               {{QStringLiteral("Database"), QStringLiteral("test")},
                {QStringLiteral("FileName"), Folder + file}});
    } catch (const RemoteError &e) {
        error = e.message();
    }
    plugin(c, QStringLiteral("Online"), database());
    plugin(c, QStringLiteral("Use"), database());
    return error;
}

// What the company's data looks like: its name and the rows of a few tables.
QString fingerprint(RemoteConnection &c)
{
    QStringList parts;
    parts << c.query(QStringLiteral("select gsmc from gs_tz")).rows.value(0).value(0).toString();
    for (const char *table : {"ck", "khda", "htkzb", "fldzz", "fldmxz", "jf"})
        parts << c.query(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
                     .rows[0][0]
                     .toString();
    for (const QVariantList &row :
         c.query(QStringLiteral("select ckbh, ckmc from ck order by ck_bh")).rows)
        parts << row[0].toString() + u'=' + row[1].toString();
    return parts.join(u'|');
}

void changeData(RemoteConnection &c)
{
    c.exec(QStringLiteral("update gs_tz set gsmc = :n"), {{"n", QStringLiteral("改过的公司")}});
    c.exec(QStringLiteral("insert into ck (ckbh, ckmc) values ('X1', '新仓库')"));
    c.exec(QStringLiteral("delete from fldmxz"));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// The comment of an archive's first entry, where the server keeps its checksum.
QByteArray firstEntryComment(const QString &path)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    zip_uint32_t size = 0;
    const char *comment = zip_file_get_comment(z, 0, &size, ZIP_FL_ENC_RAW);
    const QByteArray text = comment ? QByteArray(comment, size) : QByteArray();
    zip_discard(z);
    return text;
}

QString firstEntryName(const QString &path)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    const char *name = zip_get_name(z, 0, ZIP_FL_ENC_GUESS);
    const QString text = name ? QString::fromUtf8(name) : QString();
    zip_discard(z);
    return text;
}

// A zip archive made here, with entries named as given, each with `comment`.
void makeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &entries,
             const QByteArray &comment = {})
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(z);
    for (const auto &[name, data] : entries) {
        auto *copy = static_cast<char *>(malloc(size_t(data.size())));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *s = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        const zip_int64_t index = zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        if (!comment.isEmpty())
            QCOMPARE(zip_file_set_comment(z, zip_uint64_t(index), comment.constData(),
                                          zip_uint16_t(comment.size()), 0),
                     0);
    }
    QCOMPARE(zip_close(z), 0);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Backup and restore on the server, through the plug-ins the dialogs call.
class TestBackupServer : public QObject
{
    Q_OBJECT

private slots:
    void restoreBringsBackTheDataOfTheBackup_data() { addBackendRows(); }
    void restoreBringsBackTheDataOfTheBackup()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, true);
        auto c = server.connect();
        const QString atBackup = fingerprint(*c);
        backupTo(*c, QStringLiteral("t1"));
        changeData(*c);
        const QString changed = fingerprint(*c);
        QVERIFY(changed != atBackup);

        auto other = server.connect(); // another operator, working when the restore comes
        other->query(QStringLiteral("select count(*) from ck"));
        unzip(*c, QStringLiteral("t1.zip"));
        QCOMPARE(restoreFrom(*c, QStringLiteral("t1")), QString());

        QCOMPARE(fingerprint(*c), atBackup);
        QCOMPARE(fingerprint(*server.connect()), atBackup);
        // The other operator's program holds the old data: it must log in again.
        try {
            other->query(QStringLiteral("select count(*) from ck"));
            QFAIL("a session from before the restore went on working");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("重新登录")), qPrintable(e.message()));
        }
        // The restored database takes new work.
        c->exec(QStringLiteral("insert into ck (ckbh, ckmc) values ('X2', '恢复后')"));
        QCOMPARE(c->query(QStringLiteral("select count(*) from ck where ckbh = 'X2'"))
                     .rows[0][0]
                     .toInt(),
                 1);
    }

    // One writer commits batches of rows while the backup runs, another holds a
    // transaction open across it: the backup holds whole batches and nothing uncommitted.
    void backupWhileOthersWriteIsConsistent_data() { addBackendRows(); }
    void backupWhileOthersWriteIsConsistent()
    {
        QFETCH(TestServer::Backend, backend);
        // The open transaction spans the backup, however long a loaded machine takes for it.
        TestServer server(backend,
                          withSettings({{QStringLiteral("transaction_idle_timeout_s"), 3600}}));
        constexpr int BatchSize = 25;
        std::atomic<int> committed{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> failed{false};
        std::unique_ptr<QThread> writer(QThread::create([&] {
            try {
                auto w = server.connect();
                for (int batch = 1; !stop.load(); ++batch) {
                    w->begin();
                    for (int i = 0; i < BatchSize; ++i)
                        w->exec(
                            QStringLiteral("insert into ck (ckbh, ckmc) values (:b, :i)"),
                            {{"b", QStringLiteral("B%1").arg(batch)}, {"i", QString::number(i)}});
                    w->commit();
                    committed.store(batch);
                }
            } catch (const RemoteError &) {
                failed.store(true);
            }
        }));
        writer->start();
        // However the case ends, its writer ends before the locals it uses.
        const auto stopWriter = qScopeGuard([&] {
            stop.store(true);
            writer->wait();
        });
        try {
            auto open = server.connect();
            auto c = server.connect();
            QVERIFY(QTest::qWaitFor([&] { return committed.load() >= 3 || failed.load(); }, 60000));
            open->begin();
            open->exec(
                QStringLiteral("insert into ck (ckbh, ckmc) values ('OPEN', 'uncommitted')"));
            backupTo(*c, QStringLiteral("busy"));
            const int afterBackup = committed.load();
            open->commit();
            QVERIFY(QTest::qWaitFor(
                [&] { return committed.load() >= afterBackup + 3 || failed.load(); }, 60000));
            stop.store(true);
            writer->wait();
            QVERIFY(!failed.load());
            const int written = committed.load();

            unzip(*c, QStringLiteral("busy.zip"));
            QCOMPARE(restoreFrom(*c, QStringLiteral("busy")), QString());
            const ResultSet batches = c->query(
                QStringLiteral("select ckbh, count(*) from ck group by ckbh order by ckbh"));
            int whole = 0;
            for (const QVariantList &row : batches.rows) {
                QVERIFY2(row[0].toString() != QLatin1String("OPEN"),
                         "an uncommitted row was backed up");
                QCOMPARE(row[1].toInt(), BatchSize);
                ++whole;
            }
            QVERIFY2(whole >= 3 && whole <= afterBackup && whole < written,
                     qPrintable(QStringLiteral("%1 batches in the backup, %2 committed after it, "
                                               "%3 in all")
                                    .arg(whole)
                                    .arg(afterBackup)
                                    .arg(written)));
        } catch (const RemoteError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // Whatever is wrong with the archive, the database stays as it is and online, and the
    // operator is told so in the system's words: the library's and the database's own
    // texts go to the log.
    void damagedArchiveLeavesTheDatabaseUntouched_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("unzipFails");
        QTest::addColumn<QString>("message");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString n = TestServer::backendName(b);
            const bool pg = b == TestServer::Backend::Postgres;
            auto row = [&](const char *damage, bool unzipFails, const QString &message) {
                QTest::newRow(qPrintable(n + u'/' + QLatin1String(damage)))
                    << b << QString::fromLatin1(damage) << unzipFails << message;
            };
            row("truncated", true, QString());
            row("flipped", true, QString());
            row("renamed", false, QStringLiteral("找不到备份文件"));
            row("text", false, QStringLiteral("不是本系统的数据库备份"));
            row("otherBackend", false,
                pg ? QStringLiteral("是SQLite数据库的备份")
                   : QStringLiteral("是PostgreSQL数据库的备份"));
            row("halfBackup", false, QStringLiteral("备份文件bad已损坏"));
            // One character of the backup changed, the archive made anew around it.
            row("altered", true, QStringLiteral("校验和不符"));
        }
    }
    void damagedArchiveLeavesTheDatabaseUntouched()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, damage);
        QFETCH(bool, unzipFails);
        QFETCH(QString, message);
        TestServer server(backend, true);
        auto c = server.connect();
        backupTo(*c, QStringLiteral("good"));
        changeData(*c);
        const QString before = fingerprint(*c);
        const QString transfer = server.transferDir();
        const QByteArray archive = readFile(transfer + "/good.zip");
        const QByteArray backup = readFile(transfer + "/good");
        QVERIFY(archive.size() > 100 && backup.size() > 100);
        QFile::remove(transfer + "/good");

        QString name = QStringLiteral("bad");
        if (damage == QLatin1String("truncated")) {
            writeFile(transfer + "/bad.zip", archive.left(archive.size() / 2));
        } else if (damage == QLatin1String("flipped")) {
            QByteArray flipped = archive;
            for (qsizetype i = flipped.size() / 3; i < flipped.size() / 3 + 16; ++i)
                flipped[i] = char(~flipped[i]);
            writeFile(transfer + "/bad.zip", flipped);
        } else if (damage == QLatin1String("renamed")) {
            writeFile(transfer + "/bad.zip", archive); // holds "good", restored as "bad"
        } else if (damage == QLatin1String("text")) {
            makeZip(transfer + "/bad.zip", {{name, QByteArray("no backup here\n").repeated(50)}});
        } else if (damage == QLatin1String("otherBackend")) {
            const QByteArray other = backend == TestServer::Backend::Postgres
                                         ? QByteArray("SQLite format 3\0", 16)
                                         : QByteArray("PGDMP\1\16\0\4\10\1\1");
            makeZip(transfer + "/bad.zip", {{name, other + QByteArray(4096, '\0')}});
        } else if (damage == QLatin1String("altered")) {
            QByteArray altered = backup;
            const qsizetype phone = altered.indexOf("025-06100888");
            QVERIFY(phone > 0);
            altered[phone + 11] = '9';
            makeZip(transfer + "/bad.zip", {{name, altered}},
                    firstEntryComment(transfer + "/good.zip"));
        } else {
            makeZip(transfer + "/bad.zip", {{name, backup.left(backup.size() / 2)}});
        }

        auto other = server.connect();
        bool unzipped = true;
        QString error;
        try {
            unzip(*c, QStringLiteral("bad.zip"));
        } catch (const RemoteError &e) {
            unzipped = false;
            error = e.message();
        }
        QCOMPARE(!unzipped, unzipFails);
        if (unzipped)
            error = restoreFrom(*c, name);
        QVERIFY2(error.contains(message), qPrintable(error));
        // Names of files, entries and databases aside, no English word.
        static const QRegularExpression names(
            QStringLiteral("bad\\.zip|bad|good|PostgreSQL|SQLite"));
        QVERIFY2(
            !QString(error).remove(names).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
            qPrintable(error));
        QCOMPARE(fingerprint(*c), before);
        QCOMPARE(fingerprint(*server.connect()), before);
        if (unzipFails) // nothing was taken offline: the other operator works on
            QCOMPARE(fingerprint(*other), before);
        // Nothing half unpacked is left under a file's name.
        for (const QString &file : filesIn(transfer))
            QVERIFY2(!file.endsWith(QLatin1String(".unzip")), qPrintable(file));
    }

    // Server paths count by their last part only: nothing is read or written outside
    // the transfer folder, and names that are no file names are refused.
    void serverNamesStayInTheTransferFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("lands"); // empty: refused
        QTest::newRow("drive folder") << "d:\\download\\a.zip"
                                      << "a.zip";
        QTest::newRow("climbing backslashes") << "d:\\download\\..\\..\\b.zip"
                                              << "b.zip";
        QTest::newRow("climbing slashes") << "../../c.zip"
                                          << "c.zip";
        QTest::newRow("absolute") << "/tmp/d.zip"
                                  << "d.zip";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("ending in dot dot") << "d:\\download\\.."
                                           << "";
        QTest::newRow("folder only") << "d:\\download\\"
                                     << "";
        QTest::newRow("dots inside") << "x\\e..zip"
                                     << "";
        QTest::newRow("device") << "d:\\download\\nul"
                                << "";
    }
    void serverNamesStayInTheTransferFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, lands);
        TestServer server;
        auto c = server.connect();
        const QString transfer = server.transferDir();
        backupTo(*c, QStringLiteral("src"));
        const QStringList outside = filesIn(server.folder());
        const QStringList inside = filesIn(transfer);
        QStringList expected = inside;
        if (!lands.isEmpty()) {
            expected << lands;
            expected.sort();
        }
        const QList<std::pair<QString, QVariantMap>> writers{
            {QStringLiteral("Backup"),
             {{QStringLiteral("Database"), QStringLiteral("test")},
              {QStringLiteral("FileName"), path}}},
            {QStringLiteral("Zip"),
             {{QStringLiteral("ZipMode"), 0},
              {QStringLiteral("ZipFile"), path},
              {QStringLiteral("AddFiles"), Folder + "src"}}},
        };
        for (const auto &[name, params] : writers) {
            bool written = true;
            try {
                plugin(*c, name, params);
            } catch (const RemoteError &) {
                written = false;
            }
            QVERIFY2(written == !lands.isEmpty(), qPrintable(name));
            QCOMPARE(filesIn(server.folder()), outside);
            QCOMPARE(filesIn(transfer), expected);
            if (written)
                QFile::remove(QDir(transfer).filePath(lands));
        }
        // A file named so is never read from elsewhere either.
        QVERIFY_THROWS_EXCEPTION(RemoteError, plugin(*c, QStringLiteral("Zip"),
                                                     {{QStringLiteral("ZipMode"), 1},
                                                      {QStringLiteral("ZipFile"), path},
                                                      {QStringLiteral("ExtractPath"), Folder}}));
        QCOMPARE(filesIn(transfer), inside);
    }

    // Entries of an uploaded archive land in the transfer folder under their last part.
    void archiveEntriesStayInTheTransferFolder()
    {
        TestServer server;
        auto c = server.connect();
        const QString transfer = server.transferDir();
        const QString local = QDir(server.folder()).filePath("upload.zip");
        makeZip(local, {{"../../escaped.txt", "one"},
                        {"sub/dir/nested.txt", "two"},
                        {"/absolute.txt", "three"},
                        {"folder/", ""}});
        c->query(QStringLiteral("select count(*) from ck")); // the database files are there
        const QStringList outside = filesIn(server.folder());
        c->upload(local, QStringLiteral("upload.zip"));
        unzip(*c, QStringLiteral("upload.zip"));
        QCOMPARE(filesIn(server.folder()), outside);
        QCOMPARE(filesIn(transfer),
                 (QStringList{"absolute.txt", "escaped.txt", "nested.txt", "upload.zip"}));
        QCOMPARE(readFile(transfer + "/escaped.txt"), QByteArray("one"));

        makeZip(local, {{"..", "x"}});
        c->upload(local, QStringLiteral("dots.zip"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, unzip(*c, QStringLiteral("dots.zip")));
        QCOMPARE(filesIn(server.folder()), outside);
    }

    // Offline cuts the company's other sessions, rolling back their open work, and
    // keeps new ones out until the company is online again, which the end of the
    // session that took it offline brings about too.
    void offlineCutsTheOtherSessions_data() { addBackendRows(); }
    void offlineCutsTheOtherSessions()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto a = server.connect();
        auto b = server.connect();
        b->begin();
        b->exec(QStringLiteral("insert into ck (ckbh, ckmc) values ('B', 'open work')"));
        plugin(*a, QStringLiteral("Use"), database(QStringLiteral("master")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, a->query(QStringLiteral("select 1")));
        plugin(*a, QStringLiteral("Offline"), database());
        QVERIFY_THROWS_EXCEPTION(RemoteError, b->exec(QStringLiteral("select 1")));
        // A new login is refused, at once or at its first statement.
        std::unique_ptr<RemoteConnection> late;
        try {
            late = server.connect();
        } catch (const RemoteError &) {
        }
        if (late) {
            try {
                late->query(QStringLiteral("select count(*) from ck"));
                QFAIL("a new login worked on the database while it was offline");
            } catch (const RemoteError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("正在恢复数据")),
                         qPrintable(e.message()));
            }
        }
        // Use of the database is refused while it is offline, also to the one who holds it.
        QVERIFY_THROWS_EXCEPTION(RemoteError, plugin(*a, QStringLiteral("Use"), database()));
        plugin(*a, QStringLiteral("Online"), database());
        plugin(*a, QStringLiteral("Use"), database());
        QCOMPARE(
            a->query(QStringLiteral("select count(*) from ck where ckbh = 'B'")).rows[0][0].toInt(),
            0);

        plugin(*a, QStringLiteral("Use"), database(QStringLiteral("master")));
        plugin(*a, QStringLiteral("Offline"), database());
        a->close(); // the client dies in the middle of its restore
        QVERIFY(QTest::qWaitFor(
            [&] {
                try {
                    return server.connect()
                               ->query(QStringLiteral("select count(*) from ck"))
                               .rows.size() == 1;
                } catch (const RemoteError &) {
                    return false;
                }
            },
            30000));
    }

    // A server killed in the middle of a restore takes the restore's tool with it:
    // started again, it serves the company as it was, nothing goes on writing into it
    // behind its back, and the restore's files (the uploaded archive, the backup unpacked
    // from it, what the restore wrote beside it) are gone from the company's folder.
    void aKilledServerTakesItsRestoreWithIt()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("the restore runs in a tool of its own on PostgreSQL alone");
        TestServer::Setup setup;
        setup.demoData = true;
        setup.settings = {{QStringLiteral("busy_timeout_ms"), 120000}};
        TestServer server(TestServer::Backend::Postgres, setup);
        QTemporaryDir local;
        auto c = server.connect();
        const QString thr = backupKeptLocally(*c, QStringLiteral("k1"), local);
        changeData(*c);
        const QString before = fingerprint(*c);
        c.reset();
        {
            // A lock the restore must wait for: it is surely under way when the server dies.
            QSqlDatabase holder = server.pgAdminDatabase(QStringLiteral("holder"));
            QSqlDatabase watcher = server.pgAdminDatabase(QStringLiteral("watcher"));
            QVERIFY(holder.transaction());
            QVERIFY(QSqlQuery(holder).exec(QStringLiteral("lock table ck in access share mode")));
            auto restoreRuns = [&] {
                QSqlQuery q(watcher);
                q.prepare(QStringLiteral("select count(*) from pg_stat_activity "
                                         "where datname = ? and application_name = 'psql'"));
                q.addBindValue(server.pgDatabase(server.connectionName()));
                return q.exec() && q.next() && q.value(0).toInt() > 0;
            };
            std::unique_ptr<QThread> restoring(QThread::create([&server, &thr] {
                try {
                    auto r = server.connect();
                    r->upload(thr, QStringLiteral("k1.zip"));
                    unzip(*r, QStringLiteral("k1.zip"));
                    restoreFrom(*r, QStringLiteral("k1"));
                } catch (const RemoteError &) {
                    // the server dies under it
                }
            }));
            restoring->start();
            QVERIFY(QTest::qWaitFor(restoreRuns, 60000));
            server.kill();
            QVERIFY(restoring->wait(60000));
            QVERIFY(QTest::qWaitFor([&] { return !restoreRuns(); }, 10000));
            QVERIFY(holder.rollback());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QSqlDatabase::removeDatabase(QStringLiteral("watcher"));
        const QStringList left = filesIn(server.transferDir());
        QVERIFY2(left.contains(QStringLiteral("k1")) && left.contains(QStringLiteral("k1.zip")) &&
                     left.filter(QStringLiteral(".writing")).size() == 1,
                 qPrintable(left.join(u' ')));
        server.start();
        QCOMPARE(fingerprint(*server.connect()), before);
        QCOMPARE(filesIn(server.transferDir()), QStringList());
    }

    // What a restore brought into the company's folder (the uploaded archive, the backup
    // unpacked from it) goes when its client leaves without removing it, and, when the
    // server is killed first, at the server's next start; a file the session did not bring
    // in stays, though it has a name the session's restore used.
    void aRestoresFilesGoWithItsSession_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("killed");
        for (const TestServer::Backend backend : TestServer::backends()) {
            const QString name = TestServer::backendName(backend);
            QTest::addRow("%s, its client gone", qPrintable(name)) << backend << false;
            QTest::addRow("%s, the server killed", qPrintable(name)) << backend << true;
        }
    }
    void aRestoresFilesGoWithItsSession()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, killed);
        TestServer::Setup setup;
        setup.ownServer = killed;
        TestServer server(backend, setup);
        QTemporaryDir local;
        auto c = server.connect();
        const QString thr = backupKeptLocally(*c, QStringLiteral("r1"), local);
        // Another operator's backup, under the name the restore's archive had before.
        c->upload(thr, QStringLiteral("kept.zip"));
        c->deleteFile(QStringLiteral("kept.zip"));
        backupTo(*c, QStringLiteral("kept"));
        c->deleteFile(QStringLiteral("kept"));
        c->upload(thr, QStringLiteral("r1.zip"));
        unzip(*c, QStringLiteral("r1.zip"));
        const QStringList whileRestoring{QStringLiteral("kept.zip"), QStringLiteral("r1"),
                                         QStringLiteral("r1.zip")};
        QCOMPARE(filesIn(server.transferDir()), whileRestoring);
        if (killed) {
            server.kill();
            c.reset();
            QCOMPARE(filesIn(server.transferDir()), whileRestoring);
            server.start();
        } else {
            c.reset();
        }
        QTRY_COMPARE(filesIn(server.transferDir()), QStringList{QStringLiteral("kept.zip")});
    }

    // A restore that takes longer than the client waits for an ordinary answer (here
    // it waits for another program's lock on the database) is awaited to its end.
    void aLongRestoreIsAwaited_data() { addBackendRows(); }
    void aLongRestoreIsAwaited()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer::Setup setup;
        setup.demoData = true;
        setup.settings = {{QStringLiteral("busy_timeout_ms"), 60000}};
        TestServer server(backend, setup);
        // The backup and the rest wait as the program waits; the restore's connection alone
        // waits a short while for its ordinary answers.
        auto before = server.connect();
        const QString atBackup = fingerprint(*before);
        backupTo(*before, QStringLiteral("slow"));
        changeData(*before);
        unzip(*before, QStringLiteral("slow.zip"));
        ConnectionOptions options = server.options();
        options.timeoutMs = 4000;
        std::atomic<bool> locked{false}, restoring{false};
        std::unique_ptr<QThread> holder(QThread::create([&] {
            {
                QSqlDatabase db;
                if (backend == TestServer::Backend::Postgres) {
                    db = server.pgAdminDatabase(QStringLiteral("lock-holder"));
                } else {
                    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                   QStringLiteral("lock-holder"));
                    db.setDatabaseName(server.sqlitePath(server.connectionName()));
                    db.open();
                }
                QSqlQuery q(db);
                const bool ok =
                    backend == TestServer::Backend::Postgres
                        ? q.exec(QStringLiteral("begin")) &&
                              q.exec(QStringLiteral("lock table ck in access share mode"))
                        : q.exec(QStringLiteral("begin immediate"));
                locked.store(ok);
                // Held for twice the client's ordinary wait once the restore is asked for.
                while (!restoring.load())
                    QThread::msleep(10);
                QThread::msleep(2 * options.timeoutMs);
                q.exec(QStringLiteral("rollback"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("lock-holder"));
        }));
        holder->start();
        const auto release = qScopeGuard([&] {
            restoring.store(true);
            holder->wait();
        });
        QVERIFY(QTest::qWaitFor([&] { return locked.load(); }, 30000));
        QString restored = QStringLiteral("not tried");
        try {
            RemoteConnection c;
            c.open(options);
            restoring.store(true);
            restored = restoreFrom(c, QStringLiteral("slow"));
        } catch (const RemoteError &e) {
            restored = e.message();
        }
        QCOMPARE(restored, QString());
        QCOMPARE(fingerprint(*server.connect()), atBackup);
    }

    // Two operators back up under one name at the same moment: each gets a file of
    // its own on the server, and each archive holds its backup under the name asked for.
    void backupsUnderOneNameNeverOverwrite_data() { addBackendRows(); }
    void backupsUnderOneNameNeverOverwrite()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend, true);
        auto first = server.connect();
        auto second = server.connect();
        const QVariantMap request{{QStringLiteral("Database"), QStringLiteral("test")},
                                  {QStringLiteral("FileName"), Folder + "same"}};
        const QString firstName =
            plugin(*first, QStringLiteral("Backup"), request).value("FileName").toString();
        const QString transfer = server.transferDir();
        const QByteArray firstBackup = readFile(transfer + u'/' + firstName);
        changeData(*second);
        const QString secondName =
            plugin(*second, QStringLiteral("Backup"), request).value("FileName").toString();
        QCOMPARE(firstName, QStringLiteral("same"));
        QVERIFY2(secondName != firstName, qPrintable(secondName));
        QCOMPARE(readFile(transfer + u'/' + firstName), firstBackup);
        QVERIFY(readFile(transfer + u'/' + secondName) != firstBackup);
        for (const auto &[c, name] :
             {std::pair{first.get(), firstName}, {second.get(), secondName}}) {
            plugin(*c, QStringLiteral("Zip"),
                   {{QStringLiteral("ZipMode"), 0},
                    {QStringLiteral("ZipFile"), Folder + name + ".zip"},
                    {QStringLiteral("AddFiles"), Folder + name}});
            QCOMPARE(firstEntryName(transfer + u'/' + name + ".zip"), QStringLiteral("same"));
        }
    }

    void restoreAndBackupKeepToTheirOwnDatabase_data() { addBackendRows(); }
    void restoreAndBackupKeepToTheirOwnDatabase()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        backupTo(*c, QStringLiteral("own"));
        for (const QString &other : {QStringLiteral("pelmok"), QStringLiteral("master"), QString()})
            QVERIFY_THROWS_EXCEPTION(RemoteError,
                                     plugin(*c, QStringLiteral("Backup"),
                                            {{QStringLiteral("Database"), other},
                                             {QStringLiteral("FileName"), Folder + "x"}}));
        // A restore needs the database offline first.
        QVERIFY_THROWS_EXCEPTION(RemoteError,
                                 plugin(*c, QStringLiteral("Restore"),
                                        {{QStringLiteral("Database"), QStringLiteral("test")},
                                         {QStringLiteral("FileName"), Folder + "own"}}));
        QCOMPARE(c->query(QStringLiteral("select count(*) from gs_tz")).rows[0][0].toInt(), 1);
    }

    // Backups and archives take their room of the transfer folder as uploads do: they
    // never leave more in it than its cap, however many are asked for.
    void backupsKeepWithinTheFolderCap_data() { addBackendRows(); }
    void backupsKeepWithinTheFolderCap()
    {
        QFETCH(TestServer::Backend, backend);
        const qint64 cap = 1 << 20; // about four backups of the demonstration company
        TestServer::Setup setup =
            withSettings({{QStringLiteral("max_transfer_folder_bytes"), cap}});
        setup.demoData = true;
        TestServer server(backend, setup);
        auto c = server.connect();
        int made = 0;
        QString refusal;
        for (int i = 0; i < 8; ++i) {
            try {
                backupTo(*c, QStringLiteral("b%1").arg(i));
                ++made;
            } catch (const RemoteError &e) {
                refusal = e.message();
            }
        }
        qint64 used = 0;
        for (const QFileInfo &f : QDir(server.transferDir()).entryInfoList(QDir::Files))
            used += f.size();
        QVERIFY2(used <= cap, qPrintable(QStringLiteral("%1 bytes").arg(used)));
        QVERIFY(made >= 1);
        QVERIFY2(refusal.contains(QStringLiteral("传输文件夹")), qPrintable(refusal));
    }

    // A backup that outgrows the room left while it is written is refused under the
    // name the operator gave it, not under the file the server writes it to meanwhile.
    void aBackupTooLargeIsRefusedUnderItsName_data() { addBackendRows(); }
    void aBackupTooLargeIsRefusedUnderItsName()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend,
                          withSettings({{QStringLiteral("max_transfer_folder_bytes"), 1 << 20}}));
        auto c = server.connect();
        c->exec(QStringLiteral("create table bulk (t varchar(200))"));
        c->exec(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r "
                               "where n < 400000) insert into bulk (t) select "
                               "'abcdefghijklmnopqrstuvwxyz0123456789' || n from r"));
        QString refusal;
        try {
            plugin(*c, QStringLiteral("Backup"),
                   {{QStringLiteral("Database"), QStringLiteral("test")},
                    {QStringLiteral("FileName"), QStringLiteral("d:\\Download\\asked")}});
        } catch (const RemoteError &e) {
            refusal = e.message();
        }
        QVERIFY2(refusal.contains(QStringLiteral("传输文件夹")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("备份文件asked，")), qPrintable(refusal));
        QVERIFY(QDir(server.transferDir()).entryList(QDir::Files).isEmpty());
    }

    // A folder holds a bounded number of files, empty ones too.
    void theFilesOfAFolderAreCounted()
    {
        constexpr int MaxFiles = 10;
        TestServer server(TestServer::Backend::Sqlite,
                          withSettings({{QStringLiteral("max_transfer_folder_files"), MaxFiles}}));
        auto c = server.connect();
        QTemporaryDir local;
        const QString empty = local.filePath(QStringLiteral("empty"));
        writeFile(empty, QByteArray());
        QString refusal;
        for (int i = 0; i < MaxFiles + 3 && refusal.isEmpty(); ++i) {
            try {
                c->upload(empty, QStringLiteral("e%1").arg(i));
            } catch (const RemoteError &e) {
                refusal = e.message();
            }
        }
        QVERIFY2(refusal.contains(QString::number(MaxFiles)), qPrintable(refusal));
        QCOMPARE(QDir(server.transferDir()).entryList(QDir::Files).size(), MaxFiles);
        c->deleteFile(QStringLiteral("e0"));
        c->upload(empty, QStringLiteral("again"));
        QVERIFY(refusal.contains(QStringLiteral("请先删除不用的文件")));
    }
};

QINTRA_TEST(TestBackupServer)

#include "tst_backupserver.moc"
