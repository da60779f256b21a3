#include "sqlitebackend.h"

#include "clientwatch.h"
#include "collation.h"
#include "decimal.h"
#include "decimalbounds.h"
#include "exactsums.h"
#include "lineartext.h"
#include "remoteerror.h"
#include "sqlitebounds.h"
#include "sqliteproblem.h"
#include "sqlparams.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// The time limit of one client statement, from its start to its end. One step of a
// statement may take seconds (a function over a long value, a sort of large rows), so
// the server's watcher interrupts it from outside at the limit, or as soon as its
// client has gone, instead of the statement asking between steps.
class StatementClock
{
public:
    StatementClock(sqlite3 *db, std::atomic<bool> &stopped, qint64 limitMs)
        : m_db(db), m_watch(interrupter(db, stopped), QDeadlineTimer(limitMs))
    {
    }
    ~StatementClock() { sqlitebounds::giveBackWhenNearlyFull(m_db); }
    StatementClock(const StatementClock &) = delete;
    StatementClock &operator=(const StatementClock &) = delete;

private:
    static std::function<void()> interrupter(sqlite3 *db, std::atomic<bool> &stopped)
    {
        stopped = false;
        return [db, &stopped] {
            stopped = true;
            sqlite3_interrupt(db);
        };
    }

    sqlite3 *m_db;
    clientwatch::CancelWhileRunning m_watch;
};

ColumnInfo declaredColumn(const char *name, const char *decl)
{
    ColumnInfo c;
    c.name = QString::fromUtf8(name);
    if (!decl) {
        c.type = ColumnType::Text; // expression: decided by the values below
        c.scale = -1;
        return c;
    }
    const QString t = QString::fromUtf8(decl).toUpper();
    static const QRegularExpression numeric(QStringLiteral("^(NUMERIC|DECIMAL)\\s*\\(\\s*\\d+\\s*"
                                                           "(?:,\\s*(\\d+)\\s*)?\\)"));
    if (auto m = numeric.match(t); m.hasMatch()) {
        c.type = ColumnType::Decimal;
        c.scale = m.captured(2).toInt();
    } else if (t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL")) ||
               t.startsWith(QLatin1String("MONEY"))) {
        c.type = ColumnType::Decimal;
        c.scale = 4;
    } else if (t.contains(QLatin1String("INT"))) {
        c.type = ColumnType::Integer;
    } else if (t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("FLOAT")) ||
               t.startsWith(QLatin1String("DOUBLE"))) {
        c.type = ColumnType::Float;
    } else if (t == QLatin1String("DATE")) {
        c.type = ColumnType::Date;
    } else if (t.startsWith(QLatin1String("DATETIME")) ||
               t.startsWith(QLatin1String("TIMESTAMP"))) {
        c.type = ColumnType::DateTime;
    } else if (t.startsWith(QLatin1String("BOOL"))) {
        c.type = ColumnType::Boolean;
    } else if (t.startsWith(QLatin1String("BLOB"))) {
        c.type = ColumnType::Blob;
    } else {
        c.type = ColumnType::Text;
        static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        c.size = length.match(t).captured(1).toInt();
    }
    return c;
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                             sqlite3_column_bytes(stmt, i));
}

// Stored dates are ISO text; reading them by hand keeps large results fast.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QDate parseDate(const char *p, int n)
{
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return {};
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

QDateTime parseDateTime(const char *p, int n)
{
    QDate date = parseDate(p, n);
    if (!date.isValid())
        return {};
    if (n == 10)
        return QDateTime(date, QTime(0, 0));
    if (n < 19 || (p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':')
        return {};
    int ms = (n >= 23 && p[19] == '.') ? digits(p + 20, 3) : 0;
    return QDateTime(
        date, QTime(digits(p + 11, 2), digits(p + 14, 2), digits(p + 17, 2), ms < 0 ? 0 : ms));
}

QDateTime parseDateTime(sqlite3_stmt *stmt, int i)
{
    return parseDateTime(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                         sqlite3_column_bytes(stmt, i));
}

// A cell as the column's declared type says; expressions keep their storage class.
QVariant readCell(sqlite3_stmt *stmt, int i, const ColumnInfo &c)
{
    int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL)
        return {};
    // An infinity (9e999 written by hand) is no number a client can hold: it reaches the
    // client as none, as a text that is no number and PostgreSQL's NaN do, never as 0.
    if (storage == SQLITE_FLOAT && c.type != ColumnType::Float &&
        !std::isfinite(sqlite3_column_double(stmt, i)))
        return {};
    if (c.scale < 0) { // expression column
        switch (storage) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant::fromValue(decimalOfDouble(sqlite3_column_double(stmt, i)));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                              sqlite3_column_bytes(stmt, i));
        default:
            return columnText(stmt, i);
        }
    }
    switch (c.type) {
    case ColumnType::Integer:
        if (storage == SQLITE_INTEGER)
            return QVariant(qint64(sqlite3_column_int64(stmt, i)));
        return QVariant(qint64(sqlite3_column_double(stmt, i)));
    case ColumnType::Decimal:
        if (storage == SQLITE_INTEGER)
            return QVariant::fromValue(
                Decimal(qint64(sqlite3_column_int64(stmt, i))).withScale(c.scale));
        if (storage == SQLITE_FLOAT)
            return QVariant::fromValue(
                Decimal::fromDouble(sqlite3_column_double(stmt, i), c.scale).withScale(c.scale));
        if (auto d = Decimal::parse(columnText(stmt, i)))
            return QVariant::fromValue(d->rounded(c.scale));
        return {};
    case ColumnType::Float:
        return QVariant(sqlite3_column_double(stmt, i));
    case ColumnType::Date: {
        QDate d = parseDate(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                            sqlite3_column_bytes(stmt, i));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColumnType::DateTime: {
        QDateTime dt = parseDateTime(stmt, i);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnType::Boolean:
        return QVariant(sqlite3_column_int64(stmt, i) != 0);
    case ColumnType::Blob:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                          sqlite3_column_bytes(stmt, i));
    case ColumnType::Text:
        break;
    }
    return columnText(stmt, i);
}

// Expression columns take the type of their first value. A column of numbers that holds
// a fraction in any row is an exact decimal, as PostgreSQL's numeric arithmetic and sums
// are, or a product such as 6 x 10 in the first row would make the client cut 0.45 x -8
// to a whole number further down. The types are known once the rows have passed.
class ExpressionTypes
{
public:
    explicit ExpressionTypes(const QList<ColumnInfo> &columns) : m_columns(columns)
    {
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].scale < 0)
                m_open.append({c, false, false});
    }

    void see(const QVariantList &row)
    {
        static const int decimalType = QMetaType::fromType<Decimal>().id();
        for (Open &o : m_open) {
            const QVariant &v = row[o.column];
            if (!v.isValid())
                continue;
            const int id = v.metaType().id();
            if (!o.typed) {
                o.typed = true;
                ColumnInfo &info = m_columns[o.column];
                info.type = id == QMetaType::LongLong     ? ColumnType::Integer
                            : id == decimalType           ? ColumnType::Decimal
                            : id == QMetaType::QByteArray ? ColumnType::Blob
                                                          : ColumnType::Text;
            }
            o.fraction = o.fraction || id == decimalType;
        }
    }

    QList<ColumnInfo> settled() const
    {
        QList<ColumnInfo> columns = m_columns;
        for (const Open &o : m_open) {
            ColumnInfo &info = columns[o.column];
            info.scale = 0;
            if (info.type == ColumnType::Integer && o.fraction)
                info.type = ColumnType::Decimal;
        }
        return columns;
    }

private:
    struct Open {
        int column;
        bool typed;
        bool fraction;
    };
    QList<ColumnInfo> m_columns;
    QList<Open> m_open;
};

// A value, or a row, no larger than a frame may carry: a function that makes one
// larger is refused before it takes the memory.
constexpr int MaxValueBytes = 32 * 1024 * 1024;

// What the server holds for each byte of a row beside SQLite's own value (whose blocks
// count in the results' budget as they are made): the row's text (two bytes a character)
// and the row encoded for the client with the piece made of it.
constexpr qint64 HeldPerRowByte = 4;

// No value larger than the results' budget could hold on its way is made at all.
int maxValueBytes()
{
    const qint64 budgeted = resultbudget::largestRow(HeldPerRowByte + 1);
    return budgeted < 0 ? MaxValueBytes : int(std::min<qint64>(MaxValueBytes, budgeted));
}

// The bytes of a stepped row as SQLite holds them; a number is asked nothing, as asking
// its length would turn it into text.
qint64 rowBytes(sqlite3_stmt *stmt, int columns)
{
    qint64 bytes = 0;
    for (int i = 0; i < columns; ++i) {
        const int storage = sqlite3_column_type(stmt, i);
        bytes +=
            storage == SQLITE_TEXT || storage == SQLITE_BLOB ? sqlite3_column_bytes(stmt, i) : 8;
    }
    return bytes;
}

// What one statement may ask of SQLite. Each cap keeps the parser's and the
// engine's recursion well inside a session's stack, or the memory of one value
// within what a result can carry anyway; a statement over a cap is refused.
struct Cap {
    int limit;
    int value;
};
const Cap StatementCaps[] = {
    {SQLITE_LIMIT_SQL_LENGTH, 1024 * 1024},
    {SQLITE_LIMIT_EXPR_DEPTH, 500},
    {SQLITE_LIMIT_COMPOUND_SELECT, 200},
    {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000},
    {SQLITE_LIMIT_FUNCTION_ARG, 100},
    {SQLITE_LIMIT_TRIGGER_DEPTH, 100},
    {SQLITE_LIMIT_ATTACHED, 1}, // the central database, attached by the server
};

constexpr int LookasideSlotBytes = 512;
constexpr int LookasideSlots = 32;

// Pragmas that only read, whatever their argument (it names a table or a count).
const char *const ReadingPragmas[] = {
    "table_info",     "table_xinfo",      "table_list",        "index_list",      "index_info",
    "index_xinfo",    "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check",
    "collation_list", "function_list",    "pragma_list",       "compile_options", "page_count",
    "freelist_count", "data_version",
};
// Pragmas that read without an argument and change the connection with one.
const char *const SettingPragmas[] = {
    "foreign_keys",   "journal_mode",   "synchronous",  "user_version",
    "schema_version", "application_id", "page_size",    "cache_size",
    "encoding",       "auto_vacuum",    "busy_timeout",
};

// Functions that hand out the library's pointers or take code in (a tokenizer at an
// address of the caller's choosing, an extension's file), whatever the library was
// built with: a client could run code inside the server, and so reach every company.
const char *const FencedFunctions[] = {"load_extension", "fts3_tokenizer", "fts5"};

bool named(const char *name, const char *const *begin, const char *const *end)
{
    return std::any_of(begin, end, [name](const char *n) { return qstricmp(name, n) == 0; });
}

bool pragmaAllowed(const char *name, const char *argument)
{
    if (!name)
        return false;
    if (named(name, std::begin(ReadingPragmas), std::end(ReadingPragmas)))
        return true;
    return !argument && named(name, std::begin(SettingPragmas), std::end(SettingPragmas));
}

// The central database is the maker's: every company reads it, none writes it.
QString readOnlyUri(const QString &path)
{
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("mode=ro"));
    return QString::fromUtf8(uri.toEncoded());
}

// Waits for another connection's lock as sqlite3_busy_timeout() would, but gives
// up at once when the waiting client has left or the server stops.
int waitWhileBusy(void *timeoutMs, int count)
{
    static constexpr int DelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int Steps = int(std::size(DelaysMs));
    const int delay = DelaysMs[std::min(count, Steps - 1)];
    int waited = 0;
    for (int i = 0; i < std::min(count, Steps); ++i)
        waited += DelaysMs[i];
    waited += std::max(0, count - Steps) * DelaysMs[Steps - 1];
    if (waited + delay > reinterpret_cast<qintptr>(timeoutMs) || clientwatch::clientGone())
        return 0;
    sqlite3_sleep(delay);
    return 1;
}

} // namespace

namespace
{

// Makes an empty file readable and writable by its owner only, unless one is there.
void createOwnerOnlyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

sqlite3 *openSqliteFile(const QString &path, int busyTimeoutMs)
{
    // A company's data is the server's alone; its log and shared-memory files take
    // the mode of the database file.
    createOwnerOnlyFile(path);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                 SQLITE_OPEN_URI,
                             nullptr);
    // The operator hears what went wrong in a few words; the library's text and the
    // file's place on the server are for the log.
    const auto refuse = [&](int code, const QString &detail) {
        sqlite3_close(db);
        throw RemoteError(QStringLiteral("无法打开数据库%1：%2")
                              .arg(QFileInfo(path).fileName(), sqliteProblem(code)),
                          QStringLiteral("%1: %2").arg(path, detail));
    };
    if (rc != SQLITE_OK)
        refuse(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"));
    // SQLite gives each connection 120 KiB of small blocks to allocate from, all of it
    // touched at once: hundreds of idle sessions would hold tens of MiB. A few dozen
    // blocks keep most of its speed.
    sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, LookasideSlotBytes, LookasideSlots);
    sqlite3_busy_handler(db, waitWhileBusy, reinterpret_cast<void *>(qintptr(busyTimeoutMs)));
    sqlite3_extended_result_codes(db, 1);
    registerSqliteCollation(db);
    registerExactAggregates(db);
    registerLinearTextFunctions(db);
    // WAL lets readers go on while one writer commits; FULL makes each commit
    // durable before the client hears of it.
    for (const char *pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        char *err = nullptr;
        if (const int code = sqlite3_exec(db, pragma, nullptr, nullptr, &err); code != SQLITE_OK) {
            const QString message = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            refuse(code, message);
        }
    }
    return db;
}

SqliteBackend::SqliteBackend(const QString &path, const QString &centralDbPath,
                             const ServerLimits &limits)
    : m_db(openSqliteFile(path, int(limits.busyTimeoutMs))),
      m_statementTimeoutMs(1000 * limits.statementTimeoutSeconds),
      m_writerWaitMs(limits.busyTimeoutMs), m_writers(TurnQueue::ofFile(path))
{
    try {
        if (!centralDbPath.isEmpty())
            exec(QStringLiteral("ATTACH DATABASE :path AS tavo"),
                 {{QStringLiteral("path"), readOnlyUri(centralDbPath)}});
    } catch (...) {
        close();
        throw;
    }
    try {
        m_bounds = std::make_unique<DecimalBounds>(m_db);
    } catch (...) {
        close();
        throw;
    }
    for (const Cap &cap : StatementCaps)
        sqlite3_limit(m_db, cap.limit, cap.value);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, maxValueBytes());
    sqlite3_set_authorizer(m_db, authorize, this);
    // Behind the authorizer, the library's own switches: no extension loading, no
    // tokenizer registered from SQL, and no writes that corrupt the file on purpose
    // (raw pages, full-text shadow tables, the schema as text).
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

SqliteBackend::~SqliteBackend()
{
    close();
}

void SqliteBackend::close()
{
    m_bounds.reset();
    for (Prepared &p : m_cache)
        sqlite3_finalize(p.stmt);
    sqlite3_finalize(m_oneOff.stmt);
    sqlite3_close_v2(m_db);
}

// Called while each statement is prepared, for each thing it would do.
int SqliteBackend::authorize(void *self, int action, const char *first, const char *second,
                             const char *, const char *)
{
    switch (action) {
    case SQLITE_ATTACH: // VACUUM INTO attaches its target too
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // The server counts the client's transactions; one begun or ended behind
        // its back would make the count lie.
        return static_cast<SqliteBackend *>(self)->m_serverStatement ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
        return pragmaAllowed(first, second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return second && named(second, std::begin(FencedFunctions), std::end(FencedFunctions))
                   ? SQLITE_DENY
                   : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

int SqliteBackend::step(sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_INTERRUPT && m_stopped) {
        sqlite3_reset(stmt);
        throw StatementStopped();
    }
    return rc;
}

void SqliteBackend::fail(const QString &context) const
{
    const QString said = QString::fromUtf8(sqlite3_errmsg(m_db));
    QString message = said;
    // SQLite says "out of memory" for a block the results' budget refused; the log would
    // read it as the machine's memory failing.
    bool saidAlready = false;
    // What the server's bounds refused is said in the operator's words. Memory and
    // temporary space are shared by every session: SQLite may or may not have rolled the
    // transaction back, so the server ends it whole, as on PostgreSQL.
    bool endsTransaction = false;
    switch (sqlite3_errcode(m_db) & 0xff) {
    case SQLITE_NOMEM:
        saidAlready = resultbudget::refusedBlock();
        message = saidAlready ? resultbudget::noRoomMessage()
                              : QStringLiteral("服务器上所有数据库语句可用的内存已经用完"
                                               "（max_sqlite_heap_bytes），语句没有执行，"
                                               "请缩小查询范围或稍后再试");
        endsTransaction = true;
        break;
    case SQLITE_FULL:
        message =
            QStringLiteral("服务器上所有数据库语句可用的临时文件空间已经用完"
                           "（max_temp_bytes）或磁盘已满，语句没有执行，请缩小查询范围或稍后再试");
        endsTransaction = true;
        break;
    case SQLITE_TOOBIG:
        message = QStringLiteral("语句中的一个值或一行超过 %1 字节，语句没有执行")
                      .arg(sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1));
        break;
    default:
        break;
    }
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    const QString detail = saidAlready || message.endsWith(said) ? QString() : said;
    if (endsTransaction)
        throw StatementEndsTransaction(message, detail);
    throw RemoteError(message, detail);
}

SqliteBackend::Prepared &SqliteBackend::prepare(const QString &sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        sqlite3_reset(it->stmt);
        sqlite3_clear_bindings(it->stmt);
        return *it;
    }
    sqlite3_finalize(std::exchange(m_oneOff.stmt, nullptr));
    // A prepared statement costs memory in step with its text: the cache is bounded
    // in texts and in bytes, and a very long text is prepared for its one use.
    const bool cached = sql.size() <= CachedTextLength;
    if (cached &&
        (m_cache.size() >= CachedStatements || m_cachedTextLength + sql.size() > CachedTextTotal)) {
        for (Prepared &p : m_cache)
            sqlite3_finalize(p.stmt);
        m_cache.clear();
        m_cachedTextLength = 0;
    }
    PositionalSql positional = toPositional(sql);
    QByteArray utf8 = positional.sql.toUtf8();
    Prepared p;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &p.stmt, &tail);
    if (rc == SQLITE_AUTH)
        throw RemoteError(QStringLiteral("应用服务器不允许执行此语句"));
    if (rc != SQLITE_OK)
        fail(QString());
    if (!p.stmt)
        throw RemoteError(QStringLiteral("空的 SQL 语句"));
    if (tail && !QByteArray(tail).trimmed().isEmpty() &&
        QByteArray(tail).trimmed() != QByteArray(";")) {
        sqlite3_finalize(p.stmt);
        throw RemoteError(QStringLiteral("一次只能执行一条 SQL 语句"));
    }
    p.names = positional.names;
    if (!cached)
        return m_oneOff = p;
    m_cachedTextLength += sql.size();
    return *m_cache.insert(sql, p);
}

void SqliteBackend::bind(Prepared &p, const SqlParams &params)
{
    PositionalSql positional{QString(), p.names};
    const QVariantList values = bindOrder(positional, params);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        int idx = i + 1, rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(p.stmt, idx);
        } else if (v.metaType() == QMetaType::fromType<Decimal>()) {
            Decimal d = v.value<Decimal>();
            rc = d.scale() == 0 ? sqlite3_bind_int64(p.stmt, idx, qint64(d.units()))
                                : sqlite3_bind_double(p.stmt, idx, d.toDouble());
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(p.stmt, idx, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(p.stmt, idx, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(p.stmt, idx, v.toDouble());
                break;
            case QMetaType::QDate: {
                QByteArray t = v.toDate().toString(Qt::ISODate).toUtf8();
                rc = sqlite3_bind_text(p.stmt, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                QDateTime dt = v.toDateTime();
                QString format = dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                  : QStringLiteral("yyyy-MM-dd HH:mm:ss");
                QByteArray t = dt.toString(format).toUtf8();
                rc = sqlite3_bind_text(p.stmt, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(p.stmt, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(p.stmt, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(QString());
    }
}

void SqliteBackend::streamQuery(const QString &sql, const SqlParams &params, RowSink &rows)
{
    const StatementClock clock(m_db, m_stopped, m_statementTimeoutMs);
    Prepared &p = prepare(sql);
    bind(p, params);
    const auto turn = turnFor(p.stmt);
    // The statement is left clean however its rows end: done, failed or stopped.
    const auto reset = qScopeGuard([&p] { sqlite3_reset(p.stmt); });
    QList<ColumnInfo> columns;
    const int n = sqlite3_column_count(p.stmt);
    for (int i = 0; i < n; ++i)
        columns.append(
            declaredColumn(sqlite3_column_name(p.stmt, i), sqlite3_column_decltype(p.stmt, i)));
    ExpressionTypes types(columns);
    QVariantList row;
    // A row counts from the moment it is stepped until it has been passed on, as a
    // PostgreSQL row counts as it arrives.
    IncomingRow incoming(HeldPerRowByte);
    int rc;
    while ((rc = step(p.stmt)) == SQLITE_ROW) {
        if (const QString refusal = incoming.add(rowBytes(p.stmt, n)); !refusal.isEmpty())
            throw RemoteError(refusal);
        incoming.whole();
        for (int i = 0; i < n; ++i)
            row.append(readCell(p.stmt, i, columns[i]));
        types.see(row);
        rows.row(row);
        row.clear();
        incoming.end();
    }
    if (rc != SQLITE_DONE)
        fail(QString());
    rows.end(types.settled());
}

ExecResult SqliteBackend::exec(const QString &sql, const SqlParams &params)
{
    const StatementClock clock(m_db, m_stopped, m_statementTimeoutMs);
    Prepared &p = prepare(sql);
    bind(p, params);
    const auto turn = turnFor(p.stmt);
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    int rc;
    while ((rc = step(p.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(p.stmt);
        fail(QString());
    }
    sqlite3_reset(p.stmt);
    // A table made anew is guarded from its first row; a guard dropped (its table dropped,
    // or the guard itself) is made again while its table is there.
    if (const QString keyword = leadingKeyword(sql);
        keyword == QLatin1String("create") || keyword == QLatin1String("drop"))
        m_bounds->guardTables();
    ExecResult r;
    // A statement that changed no row (DDL among them) leaves the count of the last
    // one that did in place: it changed nothing, as PostgreSQL says.
    if (sqlite3_total_changes64(m_db) != changesBefore)
        r.rowsAffected = sqlite3_changes64(m_db);
    if (leadingKeyword(sql) == QLatin1String("insert") && r.rowsAffected > 0)
        r.newId = qint64(sqlite3_last_insert_rowid(m_db));
    return r;
}

void SqliteBackend::execScript(const QString &sql)
{
    m_serverStatement = true;
    const auto trusted = qScopeGuard([this] { m_serverStatement = false; });
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString());
}

// The file's write lock is the open transaction's, so a draw cannot go to another
// connection; it is made again right after a rollback, before the next writer's turn.
ResultSet SqliteBackend::drawFromCounter(const QString &sql, const SqlParams &params)
{
    ResultSet r = query(sql, params, 64 * 1024);
    if (m_turn)
        m_draws.append({sql, params});
    return r;
}

std::unique_ptr<TurnQueue::Turn> SqliteBackend::turnFor(sqlite3_stmt *stmt)
{
    if (m_turn || !sqlite3_get_autocommit(m_db) || sqlite3_stmt_readonly(stmt))
        return nullptr;
    return m_writers->wait(m_writerWaitMs, TurnQueue::writerBusyMessage(m_writerWaitMs));
}

// Every transaction may write, so each takes the file's write turn at its start and
// holds it to its end: no writer then ever waits on SQLite's own lock.
void SqliteBackend::beginTransaction()
{
    m_turn = m_writers->wait(m_writerWaitMs, TurnQueue::writerBusyMessage(m_writerWaitMs));
    try {
        execScript(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        m_turn.reset();
        throw;
    }
}

void SqliteBackend::commitTransaction()
{
    execScript(QStringLiteral("COMMIT"));
    m_draws.clear();
    m_turn.reset();
}

void SqliteBackend::rollbackTransaction()
{
    const auto released = qScopeGuard([this] {
        m_draws.clear();
        m_turn.reset();
    });
    if (!sqlite3_get_autocommit(m_db))
        execScript(QStringLiteral("ROLLBACK"));
    for (const auto &[sql, params] : std::as_const(m_draws))
        query(sql, params, 64 * 1024);
}

// SQLite rolls a transaction back by itself after some failures (memory, disk, an
// interrupt), and goes on with the next statement outside any transaction.
bool SqliteBackend::transactionEnded()
{
    return m_turn && sqlite3_get_autocommit(m_db);
}

bool SqliteBackend::holdsSessionState()
{
    return query(QStringLiteral("select count(*) from temp.sqlite_master where type='table'"), {},
                 1024)
               .rows.value(0)
               .value(0)
               .toLongLong() > 0;
}
