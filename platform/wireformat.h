#pragma once

#include "resultset.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QLatin1String>
#include <memory>
#include <optional>

class QBuffer;
class QCborStreamWriter;

// Frames on the wire: a 4-byte big-endian length, then one CBOR map.
namespace wire
{

// The requests, by the names client and server both know them under.
namespace op
{
inline constexpr QLatin1String Hello("hello");
inline constexpr QLatin1String Login("login");
inline constexpr QLatin1String Query("query");
inline constexpr QLatin1String Exec("exec");
inline constexpr QLatin1String Proc("proc");
inline constexpr QLatin1String Begin("begin");
inline constexpr QLatin1String Commit("commit");
inline constexpr QLatin1String Rollback("rollback");
inline constexpr QLatin1String Plugin("plugin");
inline constexpr QLatin1String Download("download");
inline constexpr QLatin1String Upload("upload");
inline constexpr QLatin1String Delete("delete");
inline constexpr QLatin1String Ping("ping");
inline constexpr QLatin1String Upgrade("upgrade");
inline constexpr QLatin1String Settle("settle");
} // namespace op

// The version of the protocol, told in the login answer. A server that tells none speaks
// version 1, which knows no upgrade request: it would close the connection on one.
inline constexpr int ProtocolVersion = 3;
inline constexpr QLatin1String ProtocolField("protocol");
inline constexpr int FirstVersionWithUpgrade = 2;

// From version 3 the login answer names the client's session (bytes under "session"). A client
// that lost the answer to its commit names that session from a new connection ("settle", the
// session's bytes under "session"): the server ends the lost session, waits until it is over,
// and answers how its last transaction ended under "fate". Older servers give no session.
inline constexpr QLatin1String SessionField("session");
inline constexpr int FirstVersionWithSettle = 3;
namespace settle
{
inline constexpr QLatin1String Fate("fate");
inline constexpr QLatin1String Committed("committed");
inline constexpr QLatin1String RolledBack("rolled back");
inline constexpr QLatin1String Unknown("unknown");
// The session's last request was still running when the server stopped waiting for it.
inline constexpr QLatin1String Running("running");
} // namespace settle

// One step of a schema upgrade, sent as a list of changes under "changes", each a map with
// the kind of change under "do". Tables, columns and keys are named as the server's company
// schema names them, and the server makes them as a new company database has them: the
// client knows neither the database nor its types. The server makes the changes of a step
// in one transaction and answers whether they took effect ("applied") or, when not, the
// database's reason ("failure").
namespace upgrade
{
inline constexpr QLatin1String CreateTable("create table");      // table
inline constexpr QLatin1String AddColumn("add column");          // table, column
inline constexpr QLatin1String AddPrimaryKey("add primary key"); // table, column
inline constexpr QLatin1String AddForeignKey("add foreign key"); // table, name
inline constexpr QLatin1String RetypeDecimal("retype decimal");  // table, column
inline constexpr QLatin1String AddIndex("add index");            // table, column: "a,b,c"
inline constexpr QLatin1String AddUniqueKey("add unique key");   // table, column
inline constexpr QLatin1String CutDateTimes("cut date times");   // table: its date columns
inline constexpr QLatin1String Statement("statement");           // sql, alike on every database

inline constexpr QLatin1String Changes("changes");
inline constexpr QLatin1String Do("do");
inline constexpr QLatin1String Table("table");
inline constexpr QLatin1String Column("column");
inline constexpr QLatin1String Name("name");
inline constexpr QLatin1String Sql("sql");
inline constexpr QLatin1String Applied("applied");
inline constexpr QLatin1String Failure("failure");
} // namespace upgrade

QByteArray encodeFrame(const QCborMap &message);
// The frame of a piece of a result ({"id": id, "part": the piece}) up to the piece's own
// bytes, which follow it as they are: a large piece is sent without a copy of it.
QByteArray partFrameHead(qint64 id, qint64 pieceBytes);

// Collects bytes and hands out whole frames. A frame longer than the limit,
// or one that is not a CBOR map, is a protocol error: the reader stops.
class FrameReader
{
public:
    explicit FrameReader(qint64 maxFrameSize) : m_maxFrameSize(maxFrameSize) {}
    void setMaxFrameSize(qint64 bytes) { m_maxFrameSize = bytes; }
    // The values a frame may hold, map keys and those inside lists and maps counted,
    // before any is read (as a tree of values, each takes several times its bytes).
    void setMaxValues(qint64 count) { m_maxValues = count; }
    void append(const QByteArray &bytes);
    // The next whole frame, or nullopt when more bytes are needed or an error occurred.
    std::optional<QCborMap> next();
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    qint64 buffered() const { return m_buffer.size() - m_start; }

private:
    // Frames are taken from m_start on; the bytes before it are dropped only
    // now and then, so many small frames in one read cost no repeated copying.
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qint64 m_maxFrameSize;
    qint64 m_maxValues = 0; // 0: any number
    QString m_error;
};

QCborValue encodeValue(const QVariant &value);
QVariant decodeValue(const QCborValue &value);
QCborMap encodeParams(const QVariantMap &params);
QVariantMap decodeParams(const QCborMap &map);
// Results travel as byte strings written and read as a CBOR stream: large
// results then cost no tree of CBOR values on either side. A query's answer may
// come in several frames, so that neither side holds a large result more than
// once: pieces {id, part} of rows as the server reads them, then the answer
// {id, ok: true, result, rowCount}, whose result holds the columns (their types
// settled by all the rows) and the last rows. An answer {id, ok: false, error}
// after pieces means the result failed: the pieces before it count for nothing.
// A failure's error is the operator's text; a `detail` beside it, when there is
// one, is the database's or a library's own, for the log.
//
// A piece is a CBOR array of rows, each an array of cells; a result is an array
// of two: the array of columns, the array of rows.
class ResultWriter
{
public:
    ResultWriter();
    ~ResultWriter();
    void addRow(const QVariantList &cells);
    qint64 buffered() const; // bytes not taken yet
    // The rows added since the last piece, as a piece.
    QByteArray takePiece();
    // The result: the columns and the rows not taken in pieces.
    QByteArray finish(const QList<ColumnInfo> &columns);
    qint64 rowCount() const { return m_rowCount; } // all rows, pieces included

private:
    QByteArray m_rows;
    std::unique_ptr<QBuffer> m_device;           // m_rows, behind room for a head
    std::unique_ptr<QCborStreamWriter> m_writer; // writing m_device
    qint64 m_pendingRows = 0;
    qint64 m_rowCount = 0;
};

// Puts a result together from its pieces and its closing result bytes. Each step
// says whether its bytes were what they claim to be; nothing is read past them.
class ResultReader
{
public:
    bool addPiece(const QByteArray &piece);
    bool finish(const QByteArray &result);
    qint64 rowCount() const { return m_result.rows.size(); }
    ResultSet take() { return std::move(m_result); }

private:
    ResultSet m_result;
};

QByteArray encodeResult(const ResultSet &result);
// *ok tells whether the bytes held one whole result; what could be read is
// returned either way.
ResultSet decodeResult(const QByteArray &bytes, bool *ok = nullptr);

} // namespace wire
