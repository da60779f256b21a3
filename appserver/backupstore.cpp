#include "backupstore.h"

#include "clientwatch.h"
#include "collation.h"
#include "remoteerror.h"
#include "sqlitebackend.h"
#include "sqliteproblem.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace
{

const QByteArray SqliteMagic("SQLite format 3\0", 16);
const QByteArray PgDumpMagic("PGDMP");
// Whole databases are read through memory maps: fewer copies than page reads.
constexpr char MapWholeFile[] = "PRAGMA mmap_size=17179869184";
// A file of these tables is a company database of this system.
const char *const RequiredTables[] = {"gs_tz", "password", "user_grant"};
// How often a running PostgreSQL tool is asked whether the server stops.
constexpr int ToolPollMs = 200;

QByteArray fileStart(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RemoteError(QStringLiteral("找不到备份文件%1").arg(QFileInfo(path).fileName()));
    return file.read(SqliteMagic.size());
}

[[noreturn]] void noRoomFor(const QString &path)
{
    throw RemoteError(
        QStringLiteral("服务器上的传输文件夹没有足够的空间（max_transfer_folder_bytes）"
                       "存放备份文件%1，没有备份")
            .arg(QFileInfo(path).fileName()));
}

[[noreturn]] void notABackup(const QString &path)
{
    throw RemoteError(
        QStringLiteral("文件%1不是本系统的数据库备份").arg(QFileInfo(path).fileName()));
}

// A finished backup appears under its name only when complete, replacing what held
// the name in one step: the name is never free for another session meanwhile.
void moveInto(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        throw RemoteError(QStringLiteral("无法写入备份文件%1").arg(QFileInfo(to).fileName()));
    }
}

// --- SQLite -----------------------------------------------------------------

class SqliteFile
{
public:
    explicit SqliteFile(sqlite3 *db) : m_db(db) {}
    ~SqliteFile() { sqlite3_close_v2(m_db); }
    SqliteFile(SqliteFile &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;
    operator sqlite3 *() const { return m_db; }

    // `context` says what failed; the library's text goes with it for the log.
    [[noreturn]] void fail(const QString &context) const
    {
        throw RemoteError(QStringLiteral("%1：%2").arg(
                              context.isEmpty() ? QStringLiteral("数据库文件操作失败") : context,
                              sqliteProblem(sqlite3_errcode(m_db))),
                          QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    void run(const char *sql, const QString &context = QString()) const
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(context);
    }

    // The first column of the first row, as text.
    QString text(const char *sql, const QString &context) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail(context);
        QString value;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(context);
        return value;
    }

private:
    sqlite3 *m_db;
};

SqliteFile openPlain(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteFile file(db);
    if (rc != SQLITE_OK)
        file.fail(QStringLiteral("无法打开%1").arg(QFileInfo(path).fileName()));
    return file;
}

// An uploaded file is read as it lies, without locks or journals of its own: a
// stray journal beside it must not change what is restored.
SqliteFile openBackupFile(const QString &path)
{
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(QStringLiteral("immutable=1"));
    SqliteFile file =
        openPlain(QString::fromUtf8(uri.toEncoded()), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    registerSqliteCollation(file);
    file.run(MapWholeFile);
    return file;
}

void copyDatabase(const SqliteFile &from, const SqliteFile &to, const QString &context)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        to.fail(context);
    // One step copies every page under one read transaction of the source: a
    // consistent moment, while writers go on in the write-ahead log.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw RemoteError(QStringLiteral("%1：%2").arg(context, sqliteProblem(rc)),
                          QString::fromUtf8(sqlite3_errstr(rc)));
}

// Bytes 18 and 19 of the file header: 1 for a rollback journal, 2 for a write-ahead log.
void markRollbackJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(18) || file.write("\1\1", 2) != 2)
        throw RemoteError(QStringLiteral("无法写入备份文件%1").arg(QFileInfo(path).fileName()));
}

void writeSqlite(const CompanyConfig &company, const ServerLimits &limits, const QString &path,
                 qint64 maxBytes)
{
    const QString writing = path + QStringLiteral(".writing");
    QFile::remove(writing);
    try {
        {
            SqliteFile source(openSqliteFile(company.sqlitePath, int(limits.busyTimeoutMs)));
            source.run(MapWholeFile);
            // The copy is as large as the database's pages: known before it is written.
            if (source.text("PRAGMA page_count", QString()).toLongLong() *
                    source.text("PRAGMA page_size", QString()).toLongLong() >
                maxBytes)
                noRoomFor(path);
            SqliteFile target = openPlain(writing, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // A half-written copy is thrown away, so it needs neither journal nor syncs.
            target.run("PRAGMA journal_mode=OFF");
            target.run("PRAGMA synchronous=OFF");
            copyDatabase(source, target, QStringLiteral("备份失败"));
        }
        // The copied header still names the live database's write-ahead log; the
        // backup is one self-contained file, as a rollback-journal database is.
        markRollbackJournal(writing);
    } catch (...) {
        QFile::remove(writing);
        throw;
    }
    moveInto(writing, path);
}

void checkSqlite(const QString &path)
{
    const QByteArray start = fileStart(path);
    if (start.startsWith(PgDumpMagic))
        throw RemoteError(QStringLiteral("文件%1是PostgreSQL数据库的备份，不能恢复到SQLite数据库")
                              .arg(QFileInfo(path).fileName()));
    if (start != SqliteMagic)
        notABackup(path);
    SqliteFile backup = openBackupFile(path);
    const QString damaged = QStringLiteral("备份文件%1已损坏").arg(QFileInfo(path).fileName());
    const QString check = backup.text("PRAGMA quick_check", damaged);
    if (check != QLatin1String("ok"))
        throw RemoteError(damaged, check);
    for (const char *table : RequiredTables) {
        const QByteArray sql = QByteArray("select count(*) from sqlite_master where type='table' "
                                          "and lower(name)='") +
                               table + "'";
        if (backup.text(sql.constData(), damaged).toInt() != 1)
            notABackup(path);
    }
}

void restoreSqlite(const CompanyConfig &company, const ServerLimits &limits, const QString &path)
{
    SqliteFile backup = openBackupFile(path);
    SqliteFile live(openSqliteFile(company.sqlitePath, int(limits.busyTimeoutMs)));
    // The checkpoint below syncs the log before it touches the database file, so
    // the commit itself need not: a crash before it leaves the old database whole.
    live.run("PRAGMA synchronous=NORMAL");
    copyDatabase(backup, live, QStringLiteral("恢复失败"));
    // The restored pages went through the write-ahead log; fold them into the
    // database file now rather than leave a log as large as the database.
    sqlite3_exec(live, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

// --- PostgreSQL ---------------------------------------------------------------

// The maker's central table lives in schema "tavo" of every company database; it
// belongs to the maker, not to the company, so backups leave it out.
const QString CentralSchema = QStringLiteral("tavo");

QString quotedConnValue(QString value)
{
    value.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return u'\'' + value + u'\'';
}

struct PgTarget {
    QString connInfo; // without the password
    QProcessEnvironment environment;
};

PgTarget pgTarget(const CompanyConfig &company, const QString &options = QString())
{
    PgTarget target;
    target.environment = QProcessEnvironment::systemEnvironment();
    QStringList keys;
    for (const QString &pair : company.pgConnection.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed().toLower();
        const QString value = pair.section(u'=', 1);
        if (key == QLatin1String("password"))
            target.environment.insert(QStringLiteral("PGPASSWORD"),
                                      value); // never on a command line
        else if (!key.isEmpty() && key != QLatin1String("dbname"))
            keys << key + u'=' + quotedConnValue(value);
    }
    keys << QStringLiteral("dbname=") + quotedConnValue(company.pgDatabase);
    target.connInfo = keys.join(u' ');
    if (!options.isEmpty())
        target.environment.insert(QStringLiteral("PGOPTIONS"), options);
    return target;
}

// A file a tool writes, and the bytes it may take; the tool is stopped past them.
struct ToolOutput {
    QString path;
    qint64 maxBytes = -1; // -1: no file watched
    QString shownAs;      // the file the operator asked for, which `path` becomes
};

// Runs a PostgreSQL client program with an argument list; answers its output.
QByteArray runTool(const QString &tool, const QStringList &args, const PgTarget &target,
                   const ToolOutput &output = {})
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        throw RemoteError(QStringLiteral("服务器上找不到程序%1（PostgreSQL客户端）").arg(tool));
    QProcess process;
    process.setProcessEnvironment(target.environment);
    // The tool ends with the server, also with one killed outright: a restore must
    // not go on writing into a database that the next start serves again.
    const pid_t server = ::getpid();
    process.setChildProcessModifier([server] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != server)
            ::_exit(1);
    });
    process.start(program, args);
    bool started = process.waitForStarted();
    while (started && !process.waitForFinished(ToolPollMs) &&
           process.state() != QProcess::NotRunning) {
        if (clientwatch::stopping()) {
            process.kill();
            process.waitForFinished();
            throw RemoteError(QStringLiteral("应用服务器正在停止，%1已中止").arg(tool));
        }
        if (output.maxBytes >= 0 && QFileInfo(output.path).size() > output.maxBytes) {
            process.kill();
            process.waitForFinished();
            noRoomFor(output.shownAs);
        }
    }
    if (!started || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (reason.isEmpty())
            reason = process.errorString();
        throw RemoteError(QStringLiteral("PostgreSQL 数据库的备份或恢复没有完成"),
                          QStringLiteral("%1: %2").arg(tool, reason));
    }
    return process.readAllStandardOutput();
}

void writePostgres(const CompanyConfig &company, const ServerLimits &limits, const QString &path,
                   qint64 maxBytes)
{
    const QString writing = path + QStringLiteral(".writing");
    QFile::remove(writing);
    const PgTarget target = pgTarget(company);
    try {
        // pg_dump reads everything in one snapshot, so the archive is one moment of
        // the database. It is not compressed here: the archive is zipped afterwards.
        runTool(QStringLiteral("pg_dump"),
                {QStringLiteral("--format=custom"), QStringLiteral("--compress=0"),
                 QStringLiteral("--exclude-schema=") + CentralSchema,
                 QStringLiteral("--lock-wait-timeout=%1").arg(limits.busyTimeoutMs),
                 QStringLiteral("--file=") + writing,
                 QStringLiteral("--dbname=") + target.connInfo},
                target, {writing, maxBytes, path});
        if (QFileInfo(writing).size() > maxBytes)
            noRoomFor(path);
    } catch (...) {
        QFile::remove(writing);
        throw;
    }
    moveInto(writing, path);
}

// The entries of the archive that a restore replaces: the company's own objects.
// The extension, the collation and the schemas stay as the database has them;
// the maker's central table depends on them and is not the company's.
// A tool that reads and writes files only, connecting to no database.
PgTarget noDatabase()
{
    PgTarget local;
    local.environment = QProcessEnvironment::systemEnvironment();
    return local;
}

QStringList restoreList(const QString &path)
{
    const QString list = QString::fromUtf8(
        runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, noDatabase()));
    static const QRegularExpression kept(QStringLiteral(
        "^\\d+; \\d+ \\d+ (?!(?:EXTENSION|COLLATION|SCHEMA|COMMENT - (?:EXTENSION|SCHEMA)) )"
        "(?!(?:[A-Z]+ )+tavo )"));
    QStringList entries;
    for (const QString &line : list.split(u'\n')) {
        if (kept.match(line).hasMatch())
            entries << line;
    }
    return entries;
}

void checkPostgres(const QString &path)
{
    const QByteArray start = fileStart(path);
    if (start == SqliteMagic)
        throw RemoteError(QStringLiteral("文件%1是SQLite数据库的备份，不能恢复到PostgreSQL数据库")
                              .arg(QFileInfo(path).fileName()));
    if (!start.startsWith(PgDumpMagic))
        notABackup(path);
    QStringList entries;
    try {
        entries = restoreList(path);
    } catch (const RemoteError &e) {
        throw RemoteError(QStringLiteral("备份文件%1已损坏").arg(QFileInfo(path).fileName()),
                          e.detail());
    }
    for (const char *table : RequiredTables) {
        const QRegularExpression entry(
            QStringLiteral("^\\d+; \\d+ \\d+ TABLE public %1 ").arg(QLatin1String(table)));
        if (std::none_of(entries.cbegin(), entries.cend(),
                         [&](const QString &line) { return entry.match(line).hasMatch(); }))
            notABackup(path);
    }
}

// Every table of the company goes before the backup's come back, so that the company is what
// the backup holds and nothing else, as a restored SQLite file is: a table a later version made
// (the save keys, the number locks) would otherwise keep the replaced company's rows under the
// older backup's documents. The citext extension's objects are not the company's.
const QString DropCompanyTables = QStringLiteral(
    "do $$ declare t text; begin "
    "for t in select c.relname from pg_class c where c.relnamespace = 'public'::regnamespace "
    "and c.relkind in ('r', 'p') and not exists (select 1 from pg_depend d where "
    "d.classid = 'pg_class'::regclass and d.objid = c.oid and d.deptype = 'e') "
    "loop execute format('drop table if exists public.%I cascade', t); end loop; end $$");

void restorePostgres(const CompanyConfig &company, const ServerLimits &limits, const QString &path)
{
    QTemporaryFile list;
    const QByteArray entries = restoreList(path).join(u'\n').toUtf8() + '\n';
    // A list cut short (a full disk) would restore only part of the company.
    if (!list.open() || list.write(entries) != entries.size() || !list.flush())
        throw RemoteError(QStringLiteral("服务器无法写入临时文件"), list.errorString());
    list.close();
    // The statements of the restore, written whole beside the backup before any of them runs:
    // a script cut short would restore only part of the company. One that a killed server left
    // is thrown away at its next start, as every half-written file of the folder.
    QTemporaryFile script(path + QStringLiteral(".XXXXXX.writing"));
    if (!script.open())
        throw RemoteError(QStringLiteral("服务器无法写入临时文件"), script.errorString());
    script.close();
    runTool(QStringLiteral("pg_restore"),
            {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
             QStringLiteral("--no-privileges"), QStringLiteral("--use-list=") + list.fileName(),
             QStringLiteral("--file=") + script.fileName(), path},
            noDatabase());
    // A lock held elsewhere fails the restore instead of holding it up for ever;
    // the database server ends the restore's transaction soon after the tool is gone.
    const PgTarget target = pgTarget(
        company, QStringLiteral("-c lock_timeout=%1 -c client_connection_check_interval=%2")
                     .arg(limits.busyTimeoutMs)
                     .arg(ToolPollMs));
    // One transaction: any error leaves the database as it was.
    runTool(QStringLiteral("psql"),
            {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
             QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--single-transaction"),
             QStringLiteral("--output=/dev/null"), QStringLiteral("--command=") + DropCompanyTables,
             QStringLiteral("--file=") + script.fileName(),
             QStringLiteral("--dbname=") + target.connInfo},
            target);
}

} // namespace

void backupstore::write(const CompanyConfig &company, const ServerLimits &limits,
                        const QString &path, qint64 maxBytes)
{
    if (company.isPostgres())
        writePostgres(company, limits, path, maxBytes);
    else
        writeSqlite(company, limits, path, maxBytes);
}

void backupstore::check(const CompanyConfig &company, const QString &path)
{
    if (company.isPostgres())
        checkPostgres(path);
    else
        checkSqlite(path);
}

void backupstore::restore(const CompanyConfig &company, const ServerLimits &limits,
                          const QString &path)
{
    check(company, path);
    if (company.isPostgres())
        restorePostgres(company, limits, path);
    else
        restoreSqlite(company, limits, path);
}
