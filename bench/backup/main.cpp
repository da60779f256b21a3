// Backup and restore of a company database with a million bill lines through a
// real appserver, against copying the same database file with cp, in one run.
//
//   bench_backup [lines]            SQLite; PostgreSQL too when QINTRA_TEST_PG is set:
//   QINTRA_TEST_PG="host=127.0.0.1 port=5432 user=qintra password=qintra" bench_backup
//
// "backup" is the server's "Backup" plug-in (the database's copy in the transfer
// folder), "restore" the statements of a restore ("Use", "Offline", "Restore",
// "Online", "Use"). The dialogs' whole commands add the zip and the transfer.
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

constexpr int Runs = 3;
const QString Folder = QStringLiteral("d:\\download\\");

// Median seconds of `Runs` calls.
double seconds(const std::function<void()> &call)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        call();
        times << t.nsecsElapsed() / 1e9;
    }
    std::sort(times.begin(), times.end());
    return times[Runs / 2];
}

void plugin(RemoteConnection &c, const QString &name, const QVariantMap &params)
{
    if (!c.pluginCall(name, params).value(QStringLiteral("Result")).toBool())
        qFatal("%s answered no Result", qPrintable(name));
}

QVariantMap database(const QString &name = QStringLiteral("test"))
{
    return {{QStringLiteral("Database"), name}};
}

void backup(RemoteConnection &c)
{
    plugin(c, QStringLiteral("Backup"),
           {{QStringLiteral("Database"), QStringLiteral("test")},
            {QStringLiteral("FileName"), Folder + "bench"}});
}

void zip(RemoteConnection &c, int mode)
{
    QVariantMap p{{QStringLiteral("ZipMode"), mode},
                  {QStringLiteral("ZipFile"), Folder + "bench.zip"}};
    p.insert(mode == 0 ? QStringLiteral("AddFiles") : QStringLiteral("ExtractPath"),
             mode == 0 ? Folder + "bench" : Folder);
    plugin(c, QStringLiteral("Zip"), p);
}

void restore(RemoteConnection &c)
{
    plugin(c, QStringLiteral("Use"), database(QStringLiteral("master")));
    plugin(c, QStringLiteral("Offline"), database());
    plugin(c, QStringLiteral("Restore"),
           {{QStringLiteral("Database"), QStringLiteral("test")},
            {QStringLiteral("FileName"), Folder + "bench"}});
    plugin(c, QStringLiteral("Online"), database());
    plugin(c, QStringLiteral("Use"), database());
}

// A bill of ten lines for every ten lines, all in one statement on the server.
void fill(RemoteConnection &c, int lines)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all "
                                           "select i + 1 from n where i < %1) ");
    c.begin();
    c.exec(QStringLiteral("insert into fldzz (fldzbh, rq, kpr, ck_bh, ht_bh, dj_lx) ") +
               numbers.arg(lines / 10) +
               QStringLiteral("select 'B' || i, :rq, '张伟', 1, 1, 0 from n"),
           {{"rq", QDate(2024, 3, 5)}});
    c.exec(QStringLiteral("insert into fldmxz (dj_bh, clgg_bh, sl) ") + numbers.arg(lines) +
           QStringLiteral("select 1 + (i - 1) / 10, 1 + i % 9, i % 500 from n"));
    c.commit();
}

qint64 lineCount(RemoteConnection &c)
{
    return c.query(QStringLiteral("select count(*) from fldmxz")).rows[0][0].toLongLong();
}

// The ratio is set against cp and sync: a backup or restore is on disk when it
// reports success, and so is the plain copy it is compared with.
void row(TestServer::Backend backend, const char *name, const char *what, double s, double cp,
         double cpSync)
{
    std::printf("  %-40s %8.3f s  %6.2f x cp  %6.2f x cp+sync\n", what, s, s / cp, s / cpSync);
    std::printf("ratio %s-%s: %.2f\n", qPrintable(TestServer::backendName(backend).toLower()), name,
                s / cpSync);
}

void bench(TestServer::Backend backend, int lines)
{
    TestServer server(backend, true);
    ConnectionOptions options = server.options();
    options.timeoutMs = 3600 * 1000; // a million lines take longer than a statement may
    RemoteConnection c;
    c.open(options);
    QElapsedTimer t;
    t.start();
    fill(c, lines);
    const qint64 count = lineCount(c);
    std::printf("%s: %lld bill lines (filled in %.1f s)\n",
                qPrintable(TestServer::backendName(backend)), count, t.elapsed() / 1000.0);

    const QString transfer = server.transferDir();
    backup(c); // once before timing: the file cache holds the database as for cp
    const QString backupFile = QDir(transfer).filePath("bench");
    // cp copies the database file itself on SQLite; PostgreSQL has no one file, so
    // there it copies the backup file of the same data.
    const QString copied = backend == TestServer::Backend::Sqlite
                               ? QDir(server.folder()).filePath("data/test.sqlite")
                               : backupFile;
    QTemporaryDir scratch;
    const QString target = scratch.filePath("copy");
    const double cp = seconds([&] {
        if (QProcess::execute(QStringLiteral("cp"), {copied, target}) != 0)
            qFatal("cp failed");
    });
    std::printf("  %-40s %8.3f s  (%.1f MB)\n",
                backend == TestServer::Backend::Sqlite ? "cp of the database file"
                                                       : "cp of the backup file",
                cp, QFileInfo(copied).size() / 1e6);
    // A restore is on disk when it reports success; cp alone is not.
    const double cpSync = seconds([&] {
        if (QProcess::execute(QStringLiteral("cp"), {copied, target}) != 0 ||
            QProcess::execute(QStringLiteral("sync"), {target}) != 0)
            qFatal("cp or sync failed");
    });
    std::printf("  %-40s %8.3f s\n", "cp and sync of the copy", cpSync);

    const double backupTime = seconds([&] { backup(c); });
    row(backend, "backup", "backup (plug-in \"Backup\")", backupTime, cp, cpSync);
    std::printf("  %-40s %8.1f MB\n", "  backup file", QFileInfo(backupFile).size() / 1e6);
    const double restoreTime = seconds([&] { restore(c); });
    row(backend, "restore", "restore (Use/Offline/Restore/Online/Use)", restoreTime, cp, cpSync);
    if (lineCount(c) != count)
        qFatal("the restore lost lines");

    const QString local = scratch.filePath("bench.thr");
    const double fullBackup = seconds([&] {
        backup(c);
        zip(c, 0);
        c.download(QStringLiteral("bench.zip"), local);
        c.deleteFile(QStringLiteral("bench.zip"));
    });
    row(backend, "backup-command", "whole backup command (+zip, download)", fullBackup, cp, cpSync);
    std::printf("  %-40s %8.1f MB\n", "  .thr archive", QFileInfo(local).size() / 1e6);
    const double fullRestore = seconds([&] {
        c.upload(local, QStringLiteral("bench.zip"));
        zip(c, 1);
        restore(c);
        c.deleteFile(QStringLiteral("bench"));
        c.deleteFile(QStringLiteral("bench.zip"));
    });
    row(backend, "restore-command", "whole restore command (+upload, unzip)", fullRestore, cp,
        cpSync);
    if (lineCount(c) != count)
        qFatal("the restore lost lines");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    for (TestServer::Backend backend : TestServer::backends())
        bench(backend, lines);
    return 0;
}
