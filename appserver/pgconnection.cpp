#include "pgconnection.h"

#include "backend.h"
#include "decimal.h"
#include "processhooks.h"
#include "remoteerror.h"
#include "schema.h"
#include "sqlparams.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <libpq-fe.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// PostgreSQL type ids of the columns a result may hold.
enum PgType : Oid {
    Bool = 16,
    Bytea = 17,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    OidType = 26,
    Float4 = 700,
    Float8 = 701,
    Date = 1082,
    Timestamp = 1114,
    TimestampTz = 1184,
    Numeric = 1700
};

// A type modifier holds the declared length or precision, after a 4-byte header.
constexpr int TypmodHeader = 4;

ColumnInfo describe(const PGresult *result, int column)
{
    ColumnInfo c;
    c.name = QString::fromUtf8(PQfname(result, column));
    const int modifier = PQfmod(result, column);
    switch (PQftype(result, column)) {
    case Int2:
    case Int4:
    case Int8:
    case OidType:
        c.type = ColumnType::Integer;
        break;
    case Float4:
    case Float8:
        c.type = ColumnType::Float;
        break;
    case Numeric:
        c.type = ColumnType::Decimal;
        // -1: no declared scale (a sum, a product), so each value keeps its own
        c.scale = modifier >= TypmodHeader ? (modifier - TypmodHeader) & 0xffff : -1;
        break;
    case Date:
        c.type = ColumnType::Date;
        break;
    case Timestamp:
    case TimestampTz:
        c.type = ColumnType::DateTime;
        break;
    case Bool:
        c.type = ColumnType::Boolean;
        break;
    case Bytea:
        c.type = ColumnType::Blob;
        break;
    default:
        c.type = ColumnType::Text;
        c.size = modifier >= TypmodHeader ? modifier - TypmodHeader : 0; // a varchar's length
        break;
    }
    return c;
}

// "2026-01-31", as the ISO date style writes it; a year beyond four digits, or
// "infinity", the slow way.
QDate readDate(const char *text, int length)
{
    int y = 0, m = 0, d = 0;
    if (length == 10 && text[4] == '-' && text[7] == '-' &&
        std::from_chars(text, text + 4, y).ptr == text + 4 &&
        std::from_chars(text + 5, text + 7, m).ptr == text + 7 &&
        std::from_chars(text + 8, text + 10, d).ptr == text + 10)
        return QDate(y, m, d);
    return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
}

// A number's digits read in place, without a string made for each.
std::optional<Decimal> readDecimal(const char *text, int length)
{
    char16_t digits[64];
    if (length > int(std::size(digits)))
        return Decimal::parse(QString::fromLatin1(text, length));
    std::copy(text, text + length, digits);
    return Decimal::parse(QStringView(digits, length));
}

// A value as the database writes it in text (dates in ISO style), read into its type.
QVariant readValue(const char *text, int length, const ColumnInfo &c)
{
    switch (c.type) {
    case ColumnType::Integer: {
        qint64 v = 0;
        std::from_chars(text, text + length, v);
        return QVariant(v);
    }
    case ColumnType::Decimal: {
        const auto d = readDecimal(text, length);
        if (!d)
            return {}; // "NaN"
        return QVariant::fromValue(c.scale >= 0 ? d->rounded(c.scale) : *d);
    }
    case ColumnType::Float:
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    case ColumnType::Date:
        return QVariant(readDate(text, length));
    case ColumnType::DateTime: {
        QString iso = QString::fromLatin1(text, length);
        if (iso.size() > 10)
            iso[10] = u'T';
        return QVariant(QDateTime::fromString(iso, Qt::ISODateWithMs));
    }
    case ColumnType::Boolean:
        return QVariant(length > 0 && text[0] == 't');
    case ColumnType::Blob: {
        size_t size = 0;
        unsigned char *bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    case ColumnType::Text:
        break;
    }
    return QVariant(QString::fromUtf8(text, length));
}

// A parameter as text for the database, which gives it the type its place needs;
// nothing for NULL.
std::optional<QByteArray> parameterText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString().toLatin1();
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        // Stored texts lose their trailing blanks on the way in, so a value
        // compared with them must too: the collation ignores trailing blanks.
        QString text = v.toString();
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == u' ')
            --end;
        text.truncate(end);
        return text.toUtf8();
    }
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

// The values of one statement, held while libpq reads them.
struct Parameters {
    explicit Parameters(const QVariantList &values)
    {
        texts.reserve(values.size());
        for (const QVariant &v : values) {
            texts.push_back(parameterText(v));
            pointers.push_back(texts.back() ? texts.back()->constData() : nullptr);
        }
    }
    int count() const { return int(pointers.size()); }
    const char *const *values() const { return pointers.empty() ? nullptr : pointers.data(); }

    std::vector<std::optional<QByteArray>> texts;
    std::vector<const char *> pointers;
};

// The server's own code of a statement cancelled at the time limit.
constexpr const char *QueryCanceled = "57014";
// The class of the database's bounds: memory, disk, temporary files.
constexpr const char *InsufficientResources = "53";
// A kept statement whose tables changed shape, or that the database no longer has.
constexpr const char *CachedPlanChanged = "0A000";
constexpr const char *NoSuchStatement = "26000";

bool failed(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE;
}

// "insert ...;" names its statement's end; the key's "returning" goes before it.
QString withoutFinalSemicolons(const QString &sql)
{
    qsizetype end = sql.size();
    while (end > 0 && (sql[end - 1] == u';' || sql[end - 1].isSpace()))
        --end;
    return sql.left(end);
}

// libpq's keys, one "key=value" pair each, with the database and the text settings
// the readers above expect.
struct ConnectionKeys {
    ConnectionKeys(const QString &connectionKeys, const QString &database)
    {
        for (const QString &pair : connectionKeys.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = pair.section(u'=', 0, 0).trimmed().toLower();
            if (key != QLatin1String("dbname") && key != QLatin1String("client_encoding"))
                add(key.toUtf8(), pair.section(u'=', 1).toUtf8());
        }
        add("dbname", database.toUtf8());
        add("client_encoding", "UTF8");
        for (const QByteArray &k : keys)
            keyPointers.push_back(k.constData());
        for (const QByteArray &v : values)
            valuePointers.push_back(v.constData());
        keyPointers.push_back(nullptr);
        valuePointers.push_back(nullptr);
    }
    void add(const QByteArray &key, const QByteArray &value)
    {
        keys << key;
        values << value;
    }

    QList<QByteArray> keys, values;
    std::vector<const char *> keyPointers, valuePointers;
};

// How often a wait for the database looks at a cancel that brought nothing, and how long
// a cancelled statement may go on sending (the database cannot stop in a row's midst).
constexpr int WaitTickMs = 100;
constexpr qint64 CancelGraceMs = 1000;

// libpq reads its socket for as long as bytes keep coming, however large the message it
// waits for: while nextResult() counts a row, its reads take no more than a slice, and
// each slice is counted before the next is read. What waits in the socket may be many
// rows of a result the client takes slowly: rows complete within a slice end the count.
constexpr qint64 SliceBytes = 64 * 1024;

// Bytes that the TLS library has read and libpq has not taken yet: the socket knows
// nothing of them.
bool tlsPending(PGconn *conn)
{
    auto *tls = static_cast<SSL *>(PQsslStruct(conn, "OpenSSL"));
    return tls && SSL_pending(tls) > 0;
}

// Closes a connection's socket at once with a reset, though libpq keeps its descriptor (which
// then leads to a socket connected nowhere): the backend's next write or read fails, and it
// ends, rolling its transaction back, without another connection to the database.
void cutOff(int socket)
{
    const linger reset{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    const int nowhere = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nowhere < 0 || ::dup3(nowhere, socket, O_CLOEXEC) < 0)
        ::shutdown(socket, SHUT_RDWR);
    if (nowhere >= 0)
        ::close(nowhere);
}

// A failure of the server's own statements before a client's: that one never ran.
template <typename Work> void beforeStatement(Work work)
{
    try {
        work();
    } catch (const StatementEndsTransaction &) {
        throw;
    } catch (const RemoteError &e) {
        throw PgConnection::NotRun(e.message());
    }
}

} // namespace

PgConnection::PgConnection(const QString &connectionKeys, const QString &database,
                           qint64 statementTimeoutMs)
{
    const ConnectionKeys keys(connectionKeys, database);
    m_conn = PQconnectdbParams(keys.keyPointers.data(), keys.valuePointers.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The operator gets a message of the system's own; the database's text is
        // for whoever runs the server.
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        std::fprintf(stderr, "appserver: cannot connect to PostgreSQL database %s: %s\n",
                     qPrintable(database), qPrintable(why));
        throw RemoteError(QStringLiteral("无法连接数据库服务器，请稍后再试或与系统管理员联系"));
    }
    m_cancel = PQgetCancel(m_conn);
    m_backendPid = PQbackendPID(m_conn);
    const QStringList settings =
        schema::sessionStatements(Dialect::Postgres)
        << QStringLiteral("select set_config('datestyle', 'ISO, YMD', false), "
                          "set_config('statement_timeout', '%1', false)")
               .arg(statementTimeoutMs);
    m_settings = settings.join(u';').toUtf8();
    command(m_settings.constData());
}

PgConnection::~PgConnection()
{
    if (m_cancel)
        PQfreeCancel(m_cancel);
    PQfinish(m_conn);
}

bool PgConnection::inTransaction() const
{
    return m_abandoned.isEmpty() && PQstatus(m_conn) == CONNECTION_OK &&
           PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
}

bool PgConnection::keepsLargeBuffer() const
{
    return m_keptBuffer.counted();
}

bool PgConnection::reusable() const
{
    return m_abandoned.isEmpty() && PQstatus(m_conn) == CONNECTION_OK &&
           PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

// What a client's statements may have left on the session (settings, advisory locks,
// cursors, a channel listened to, temporary tables and sequence values, however they
// were named) goes, and the server's own settings come back. (A company's role is a
// member of no other: it cannot take another's rights.) The client's statements cannot
// deallocate the prepared ones, which stay. The reset is sent without waiting: its
// answer is read when the connection is lent again.
void PgConnection::startReset()
{
    const QByteArray script = "close all; unlisten *; reset all; "
                              "select pg_advisory_unlock_all(); discard temp; "
                              "discard sequences; " +
                              m_settings;
    m_resetting = true;
    m_resetSent = reusable() && PQsendQuery(m_conn, script.constData()) == 1;
}

bool PgConnection::finishReset()
{
    if (!std::exchange(m_resetting, false))
        return reusable();
    bool ok = m_resetSent;
    while (ok && m_resetSent) {
        const Result r{PQgetResult(m_conn), PQclear};
        if (!r)
            break;
        ok = !failed(r.get());
    }
    return ok && reusable();
}

bool PgConnection::quietSinceLent() const
{
    pollfd p{PQsocket(m_conn), POLLIN | POLLRDHUP, 0};
    return reusable() && ::poll(&p, 1, 0) == 0;
}

void PgConnection::cancel()
{
    char error[256];
    m_cancelSent = true;
    if (m_cancel)
        PQcancel(m_cancel, error, sizeof error);
}

PgConnection::Result PgConnection::checked(pg_result *result)
{
    Result r(result, PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY)
        return r;
    const char *state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    if (state && qstrcmp(state, QueryCanceled) == 0)
        throw StatementStopped();
    QString text =
        QString::fromUtf8(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(m_conn)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("数据库操作失败");
    if (state && qstrncmp(state, InsufficientResources, 2) == 0)
        throw StatementEndsTransaction(text);
    throw RemoteError(text);
}

void PgConnection::command(const char *sql)
{
    checked(PQexec(m_conn, sql));
}

// Each statement with parameters is prepared once per connection and kept by its
// text, so running it again costs one round trip and no new plan. Very long texts
// are run once; the kept texts are bounded in number and in size.
const PgConnection::Prepared *PgConnection::prepared(const QString &sql)
{
    auto it = m_prepared.constFind(sql);
    if (it != m_prepared.constEnd())
        return &*it;
    if (sql.size() > CachedTextLength)
        return nullptr;
    if (m_prepared.size() >= CachedStatements || m_cachedTextLength + sql.size() > CachedTextTotal)
        forgetPrepared();
    const PositionalSql positional = toPositional(sql, Placeholders::Numbered);
    Prepared p{"q" + QByteArray::number(++m_nextName), positional.names};
    checked(PQprepare(m_conn, p.name.constData(), positional.sql.toUtf8().constData(),
                      int(p.names.size()), nullptr));
    m_cachedTextLength += sql.size();
    return &*m_prepared.insert(sql, p);
}

void PgConnection::forgetPrepared()
{
    // Inside a failed transaction nothing runs: the statements are forgotten with
    // the connection's next clean moment instead.
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return;
    command("deallocate all");
    m_prepared.clear();
    m_cachedTextLength = 0;
}

// The statement goes out after what is to run before it, which costs a round trip of
// its own here.
void PgConnection::send(const QString &text, const SqlParams &params)
{
    runBefore(std::exchange(m_before, {}));
    m_cancelSent = false;
    int sent = 0;
    if (params.isEmpty()) { // it may hold several statements (the server's own scripts)
        sent = PQsendQuery(m_conn, text.toUtf8().constData());
    } else if (const Prepared *p = prepared(text)) {
        const Parameters values(bindOrder(PositionalSql{QString(), p->names}, params));
        sent = PQsendQueryPrepared(m_conn, p->name.constData(), values.count(), values.values(),
                                   nullptr, nullptr, 0);
    } else {
        const PositionalSql positional = toPositional(text, Placeholders::Numbered);
        const Parameters values(bindOrder(positional, params));
        sent = PQsendQueryParams(m_conn, positional.sql.toUtf8().constData(), values.count(),
                                 nullptr, values.values(), nullptr, nullptr, 0);
    }
    if (!sent)
        checked(nullptr);
}

// A kept statement whose tables changed shape is prepared afresh next time.
void PgConnection::forgetIfStale(const QString &text, const pg_result *failure)
{
    const char *state = PQresultErrorField(failure, PG_DIAG_SQLSTATE);
    if (state && (qstrcmp(state, CachedPlanChanged) == 0 || qstrcmp(state, NoSuchStatement) == 0))
        m_prepared.remove(text);
}

// The next result of the statement under way (in single-row mode, its next row). What
// libpq reads in meanwhile is counted as the row on its way: a row larger than a result
// may be, or than the server's budget has room for, and a row the database goes on
// sending after a cancel, make the connection be let go before libpq holds it whole.
// A COPY, which has no data to move here, is ended at once, so that the statement's end
// is still reached: one that sends data has its connection let go, as its data cannot be
// skipped unread and no bound counts it.
pg_result *PgConnection::nextResult(IncomingRow &row)
{
    m_keptBuffer.fit(row.bytes());
    row.end(); // the row before has been passed on
    const int socket = PQsocket(m_conn);
    QDeadlineTimer grace(QDeadlineTimer::Forever);
    while (m_abandoned.isEmpty() && PQisBusy(m_conn)) {
        if (!tlsPending(m_conn)) {
            pollfd p{socket, POLLIN, 0};
            ::poll(&p, 1, WaitTickMs);
        }
        const processhooks::RecvSlice slice(socket, SliceBytes);
        const bool consumed = PQconsumeInput(m_conn) == 1;
        QString refusal = row.add(slice.taken());
        if (refusal.isEmpty() && m_cancelSent.load()) {
            if (grace.isForever())
                grace.setRemainingTime(CancelGraceMs);
            else if (grace.hasExpired())
                refusal = StatementStopped().message();
        }
        if (!refusal.isEmpty()) {
            abandon(refusal);
            break;
        }
        if (!consumed)
            break; // the failure is the result
    }
    row.whole();
    pg_result *r = PQgetResult(m_conn);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_EMPTY_QUERY;
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(m_conn, "COPY is not available through the application server");
    } else if (status == PGRES_COPY_OUT) {
        abandon(QStringLiteral("应用服务器不允许执行此语句：COPY 的数据不经过应用服务器"));
        char *data = nullptr; // only what libpq holds already: the socket is shut
        while (PQgetCopyData(m_conn, &data, 0) > 0)
            PQfreemem(data);
    }
    return r;
}

// The rest of a result cannot be skipped without reading it whole: the connection is let
// go instead. With its socket cut off, libpq ends the statement with a failure at once. The
// backend, though, may be blocked writing the rest of the row to a socket nobody reads,
// with its transaction's locks held, for as long as the socket lives: it is ended at the
// database, and its end awaited, so that nothing of it outlives the refusal its client is
// about to hear. The socket goes with a reset, not a plain shutdown, so that the backend
// fails at its next write and ends by itself as well: the one line holds when the other
// cannot (the database refuses the connection that would end it).
void PgConnection::abandon(const QString &why)
{
    m_abandoned = why;
    cutOff(PQsocket(m_conn));
    if (m_endAtDatabase)
        m_endAtDatabase(m_backendPid);
}

void PgConnection::throwIfAbandoned() const
{
    if (!m_abandoned.isEmpty())
        throw StatementStopped(m_abandoned);
}

// A row read one at a time goes to `onRow` and is dropped at once (true). A result of
// several rows (where one at a time could not be had) goes there row by row, and stays.
bool PgConnection::passedOn(const pg_result *r, const RowReader &onRow)
{
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_TUPLES_OK)
        for (int row = 0; row < PQntuples(r); ++row)
            onRow(r, row);
    if (status != PGRES_SINGLE_TUPLE)
        return false;
    onRow(r, 0);
    return true;
}

// Every result of the text is read; the last one counts, or the first failure. A statement
// prepared already goes in one round trip with what is to run before it.
PgConnection::Result PgConnection::run(const QString &text, const SqlParams &params,
                                       const RowReader &onRow)
{
    const auto kept =
        m_before.isEmpty() || params.isEmpty() ? m_prepared.constEnd() : m_prepared.constFind(text);
    if (kept != m_prepared.constEnd()) {
        const QList<QByteArray> before = std::exchange(m_before, {});
        QVariantList values;
        try {
            values = bindOrder(PositionalSql{QString(), kept->names}, params);
        } catch (const RemoteError &) {
            runBefore(before); // what the caller undoes on a failure must be in place
            throw;
        }
        Result result = runPipelined(before, *kept, values, onRow);
        if (failed(result.get()))
            forgetIfStale(text, result.get());
        return checked(result.release());
    }
    send(text, params);
    PQsetSingleRowMode(m_conn);
    Result last(nullptr, PQclear);
    IncomingRow row;
    while (Result next{nextResult(row), PQclear}) {
        if (passedOn(next.get(), onRow))
            continue;
        if (failed(next.get()))
            forgetIfStale(text, next.get());
        if (!last || !failed(last.get()))
            last = std::move(next);
    }
    throwIfAbandoned();
    return checked(last.release());
}

void PgConnection::runBefore(const QList<QByteArray> &commands)
{
    if (!commands.isEmpty())
        beforeStatement([&] { command(commands.join("; ").constData()); });
}

// The commands and the statement go out together and are answered in one round trip
// (libpq's pipeline): a failed command stops the rest, the statement included.
PgConnection::Result PgConnection::runPipelined(const QList<QByteArray> &commands,
                                                const Prepared &p, const QVariantList &values,
                                                const RowReader &onRow)
{
    const Parameters parameters(values);
    m_cancelSent = false;
    bool sent = PQenterPipelineMode(m_conn) == 1;
    for (const QByteArray &c : commands)
        sent = sent && PQsendQueryParams(m_conn, c.constData(), 0, nullptr, nullptr, nullptr,
                                         nullptr, 0) == 1;
    sent = sent &&
           PQsendQueryPrepared(m_conn, p.name.constData(), parameters.count(), parameters.values(),
                               nullptr, nullptr, 0) == 1 &&
           PQpipelineSync(m_conn) == 1;
    std::vector<Result> results; // the last of each statement, in order
    IncomingRow row;
    if (sent) {
        for (qsizetype i = 0; i <= commands.size(); ++i) {
            if (i == commands.size())
                PQsetSingleRowMode(m_conn);
            Result last(nullptr, PQclear);
            while (Result r{nextResult(row), PQclear}) {
                if (!passedOn(r.get(), onRow))
                    last = std::move(r);
            }
            results.push_back(std::move(last));
        }
        PQclear(PQgetResult(m_conn)); // the pipeline's end
    }
    PQexitPipelineMode(m_conn);
    throwIfAbandoned();
    if (!sent)
        beforeStatement([&] { checked(nullptr); });
    for (qsizetype i = 0; i < commands.size(); ++i)
        beforeStatement([&] { checked(results[i].release()); });
    return std::move(results.back());
}

ResultSet PgConnection::query(const QString &sql, const SqlParams &params, qint64 maxBytes)
{
    CollectedResult result(maxBytes);
    query(sql, params, result);
    return result.take();
}

// The rows come one by one as the database sends them, each read into `rows` before
// the next is taken from the socket: no result is held whole on the way.
void PgConnection::query(const QString &sql, const SqlParams &params, RowSink &rows)
{
    send(sql, params);
    PQsetSingleRowMode(m_conn);
    // Rows stopped midway (the result's limit, a client gone) leave the connection fit
    // for the next statement: the statement is cancelled and what it sent is dropped.
    bool reading = true;
    IncomingRow incoming;
    const auto drain = qScopeGuard([&] {
        if (reading)
            cancel();
        while (pg_result *rest = nextResult(incoming))
            PQclear(rest);
    });
    QList<ColumnInfo> columns;
    QList<ColumnOrigin> origins;
    QVariantList row;
    Result failure(nullptr, PQclear);
    while (Result r{nextResult(incoming), PQclear}) {
        const ExecStatusType status = PQresultStatus(r.get());
        if (failed(r.get()) && !failure)
            failure = std::move(r);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK)
            continue;
        const int n = PQnfields(r.get());
        if (columns.size() != n) {
            columns.clear();
            origins.clear();
            for (int c = 0; c < n; ++c) {
                columns.append(describe(r.get(), c));
                origins.append({PQftable(r.get(), c), PQftablecol(r.get(), c)});
            }
        }
        if (status == PGRES_TUPLES_OK)
            continue;
        for (int c = 0; c < n; ++c)
            row.append(
                PQgetisnull(r.get(), 0, c)
                    ? QVariant()
                    : readValue(PQgetvalue(r.get(), 0, c), PQgetlength(r.get(), 0, c), columns[c]));
        // Each copy of a row goes as soon as the next one is made: a large row is held
        // in as few places at once as can be.
        r.reset();
        rows.row(row);
        row.clear();
    }
    reading = false;
    throwIfAbandoned();
    if (failure) {
        forgetIfStale(sql, failure.get());
        checked(failure.release());
    }
    for (ColumnInfo &c : columns)
        if (c.scale < 0)
            c.scale = 0;
    setTextLengths(columns, origins);
    rows.end(columns);
}

void PgConnection::setTextLengths(QList<ColumnInfo> &columns, const QList<ColumnOrigin> &origins)
{
    QStringList unknown;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const ColumnOrigin &o = origins[c];
        if (columns[c].type != ColumnType::Text || o.table == InvalidOid)
            continue;
        const auto known = m_textLengths.constFind(o.table);
        // A column added since the table was read has a number not seen then.
        if (known == m_textLengths.cend() || (!known->isEmpty() && !known->contains(o.number)))
            unknown << QString::number(o.table);
    }
    if (!unknown.isEmpty()) {
        unknown.removeDuplicates();
        // The names come as computed texts, so this result's columns have no table of
        // their own to look up.
        const ResultSet found =
            query(QStringLiteral("select a.attrelid::int8, a.attnum::int4, c.relname::text, "
                                 "a.attname::text from pg_class c join pg_attribute a "
                                 "on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
                                 "where c.oid = any(cast(:_tables as oid[])) "
                                 "and c.relnamespace = cast(current_schema() as regnamespace)"),
                  {{QStringLiteral("_tables"), QStringLiteral("{%1}").arg(unknown.join(u','))}},
                  16 * 1024 * 1024);
        for (const QString &table : std::as_const(unknown))
            m_textLengths[table.toUInt()].clear();
        for (const QVariantList &r : found.rows) {
            const ColumnDef *c = schema::findColumn(r[2].toString(), r[3].toString());
            m_textLengths[r[0].toUInt()][r[1].toInt()] =
                c && c->kind == ColumnKind::Text ? c->length : 0;
        }
    }
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c].type == ColumnType::Text && columns[c].size == 0)
            columns[c].size = m_textLengths.value(origins[c].table).value(origins[c].number);
}

// The rows of a statement run as a command are read one at a time and dropped, however
// many it returns; only an insert's new key is kept.
ExecResult PgConnection::exec(const QString &text, const SqlParams &params)
{
    const QString sql = withoutFinalSemicolons(text);
    const QString table = insertTarget(sql);
    const QString identity = table.isEmpty() ? QString() : schema::identityColumn(table);
    ExecResult out;
    if (!identity.isEmpty() && !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive)) {
        // The key an insert gave its identity column comes back with the insert itself.
        const Result result = run(sql + QStringLiteral(" returning ") + identity, params,
                                  [&](const pg_result *r, int row) {
                                      out.newId =
                                          readValue(PQgetvalue(r, row, 0), PQgetlength(r, row, 0),
                                                    ColumnInfo{{}, ColumnType::Integer});
                                  });
        out.rowsAffected = QByteArray(PQcmdTuples(result.get())).toLongLong();
        return out;
    }
    const Result result = run(sql, params);
    out.rowsAffected = QByteArray(PQcmdTuples(result.get())).toLongLong();
    return out;
}
