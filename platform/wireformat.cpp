#include "wireformat.h"

#include "decimal.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace wire
{

namespace
{
// Private tags: business dates and date-times carry no time zone.
constexpr QCborTag DateTag = QCborTag(40000);
constexpr QCborTag DateTimeTag = QCborTag(40001);
constexpr QCborTag DecimalTag = QCborTag(4); // decimal fraction [exponent, mantissa]
constexpr qint64 MillisPerDay = 86400000;
constexpr qint64 MaxTextSize = 1 << 30; // beyond any declared length

// Dates travel as Julian day numbers, date-times as milliseconds counted from
// Julian day 0: plain integers are far cheaper than formatted text.
qint64 dateTimeMillis(const QDateTime &dt)
{
    return dt.date().toJulianDay() * MillisPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime dateTimeFromMillis(qint64 ms)
{
    return QDateTime(QDate::fromJulianDay(ms / MillisPerDay),
                     QTime::fromMSecsSinceStartOfDay(int(ms % MillisPerDay)));
}

// A decimal whose units need more than 64 bits loses places until they fit; a
// whole number beyond 64 bits cannot travel and throws DecimalOverflow.
Decimal fitting64(Decimal d)
{
    while (d.scale() > 0 && (d.units() > std::numeric_limits<qint64>::max() ||
                             d.units() < std::numeric_limits<qint64>::min()))
        d = d.rounded(d.scale() - 1);
    return d;
}

// Whether the CBOR bytes hold at most `max` values, counted without making any.
// Bytes that are no CBOR are left for the parser to refuse.
bool holdsAtMost(const QByteArray &cbor, qint64 max)
{
    QCborStreamReader r(cbor);
    qint64 count = 0;
    int depth = 0;
    while (r.lastError() == QCborError::NoError) {
        if (!r.hasNext()) {
            if (depth == 0 || !r.leaveContainer())
                return true;
            --depth;
            continue;
        }
        if (++count > max)
            return false;
        if (!r.isContainer()) {
            r.next();
        } else if (r.enterContainer()) {
            ++depth;
        } else {
            return true;
        }
    }
    return true;
}

} // namespace

QByteArray encodeFrame(const QCborMap &message)
{
    QByteArray body = message.toCborValue().toCbor();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

void FrameReader::append(const QByteArray &bytes)
{
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
}

std::optional<QCborMap> FrameReader::next()
{
    if (failed() || buffered() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_start);
    if (qint64(length) > m_maxFrameSize) {
        m_error = QStringLiteral("frame of %1 bytes exceeds the limit of %2")
                      .arg(length)
                      .arg(m_maxFrameSize);
        return std::nullopt;
    }
    if (buffered() < qint64(length) + 4)
        return std::nullopt;
    // Read in place: the values are copied into the tree anyway.
    const QByteArray body =
        QByteArray::fromRawData(m_buffer.constData() + m_start + 4, qsizetype(length));
    if (m_maxValues > 0 && !holdsAtMost(body, m_maxValues)) {
        m_error = QStringLiteral("frame holds more than %1 values").arg(m_maxValues);
        return std::nullopt;
    }
    QCborParserError err;
    const QCborValue value = QCborValue::fromCbor(body, &err);
    m_start += qsizetype(length) + 4;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    if (err.error != QCborError::NoError || !value.isMap()) {
        m_error = QStringLiteral("malformed frame");
        return std::nullopt;
    }
    return value.toMap();
}

QCborValue encodeValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QCborValue(QCborValue::Null);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return QCborValue(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return QCborValue(qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QDate:
        return QCborValue(DateTag, value.toDate().toJulianDay());
    case QMetaType::QDateTime:
        return QCborValue(DateTimeTag, dateTimeMillis(value.toDateTime()));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        Decimal d = fitting64(value.value<Decimal>());
        return QCborValue(DecimalTag, QCborArray{-d.scale(), d.units64()});
    }
    if (value.metaType() == QMetaType::fromType<Money>())
        return encodeValue(QVariant::fromValue(value.value<Money>().toDecimal()));
    return QCborValue(value.toString());
}

QVariant decodeValue(const QCborValue &value)
{
    if (value.isTag()) {
        // Only integers count inside the tags: a double there is no date and
        // may not even fit a 64-bit integer.
        const QCborTag tag = value.tag();
        const QCborValue inner = value.taggedValue();
        if (tag == DateTag && inner.isInteger())
            return QDate::fromJulianDay(inner.toInteger());
        if (tag == DateTimeTag && inner.isInteger())
            return dateTimeFromMillis(inner.toInteger());
        if (tag == DecimalTag && inner.isArray()) {
            const QCborArray a = inner.toArray();
            if (a.size() != 2 || !a.at(0).isInteger() || !a.at(1).isInteger())
                return {};
            const qint64 exponent = a.at(0).toInteger();
            if (exponent > 0 || exponent < -Decimal::MaxScale)
                return {};
            return QVariant::fromValue(Decimal::fromUnits(a.at(1).toInteger(), int(-exponent)));
        }
        return {};
    }
    switch (value.type()) {
    case QCborValue::Integer:
        return QVariant(qint64(value.toInteger()));
    case QCborValue::Double:
        return QVariant(value.toDouble());
    case QCborValue::String:
        return QVariant(value.toString());
    case QCborValue::ByteArray:
        return QVariant(value.toByteArray());
    case QCborValue::True:
        return QVariant(true);
    case QCborValue::False:
        return QVariant(false);
    default:
        return {};
    }
}

QCborMap encodeParams(const QVariantMap &params)
{
    QCborMap map;
    for (auto it = params.begin(); it != params.end(); ++it)
        map.insert(it.key(), encodeValue(it.value()));
    return map;
}

QVariantMap decodeParams(const QCborMap &map)
{
    QVariantMap params;
    for (auto it = map.begin(); it != map.end(); ++it)
        params.insert(it.key().toString(), decodeValue(it.value()));
    return params;
}

namespace
{

void writeValue(QCborStreamWriter &w, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        w.append(nullptr);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
        w.append(value.toLongLong());
        return;
    case QMetaType::Double:
        w.append(value.toDouble());
        return;
    case QMetaType::QString:
        w.append(value.toString());
        return;
    case QMetaType::Bool:
        w.append(value.toBool());
        return;
    case QMetaType::QDate:
        w.append(DateTag);
        w.append(value.toDate().toJulianDay());
        return;
    case QMetaType::QDateTime:
        w.append(DateTimeTag);
        w.append(dateTimeMillis(value.toDateTime()));
        return;
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        Decimal d = fitting64(value.value<Decimal>());
        w.append(DecimalTag);
        w.startArray(2);
        w.append(-d.scale());
        w.append(d.units64());
        w.endArray();
        return;
    }
    encodeValue(value).toCbor(w);
}

// Nothing in a cell nests deeper than a decimal's pair: whatever does is
// skipped, with a bound that keeps a hostile answer off the stack.
constexpr int MaxSkipDepth = 8;

QByteArray readBytes(QCborStreamReader &r)
{
    QByteArray bytes;
    auto chunk = r.readByteArray();
    while (chunk.status == QCborStreamReader::Ok) {
        bytes += chunk.data;
        chunk = r.readByteArray();
    }
    return bytes;
}

// Qt's toInteger() negates the raw value, which overflows for a CBOR integer
// beyond 64 signed bits: such an integer must never reach it.
bool fitsInt64(const QCborStreamReader &r)
{
    if (r.isUnsignedInteger())
        return r.toUnsignedInteger() <= quint64(std::numeric_limits<qint64>::max());
    return r.isNegativeInteger() &&
           quint64(r.toNegativeInteger()) - 1 <= quint64(std::numeric_limits<qint64>::max());
}

QVariant readTagged(QCborStreamReader &r)
{
    const QCborTag tag = r.toTag();
    r.next();
    if ((tag == DateTag || tag == DateTimeTag) && fitsInt64(r)) {
        const qint64 v = r.toInteger();
        r.next();
        return tag == DateTag ? QVariant(QDate::fromJulianDay(v)) : QVariant(dateTimeFromMillis(v));
    }
    if (tag == DecimalTag && r.isArray() && r.isLengthKnown() && r.length() == 2 &&
        r.enterContainer()) {
        const qint64 exponent = fitsInt64(r) ? r.toInteger() : 1;
        r.next(MaxSkipDepth);
        const bool unitsFit = fitsInt64(r);
        const qint64 units = unitsFit ? r.toInteger() : 0;
        r.next(MaxSkipDepth);
        r.leaveContainer();
        if (!unitsFit || exponent > 0 || exponent < -Decimal::MaxScale)
            return {};
        return QVariant::fromValue(Decimal::fromUnits(units, int(-exponent)));
    }
    r.next(MaxSkipDepth); // an unknown tag: skip its value
    return {};
}

QVariant readValue(QCborStreamReader &r)
{
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger: {
        // Beyond 64 signed bits an integer reads as a double, as QCborValue
        // reads it, so both decoders give a cell the same value.
        const QVariant v = fitsInt64(r) ? QVariant(qint64(r.toInteger()))
                           : r.isUnsignedInteger()
                               ? QVariant(double(r.toUnsignedInteger()))
                               : QVariant(-1.0 - double(quint64(r.toNegativeInteger()) - 1));
        r.next();
        return v;
    }
    case QCborStreamReader::Float16:
    case QCborStreamReader::Float:
    case QCborStreamReader::Double: {
        const double v = r.isDouble()  ? r.toDouble()
                         : r.isFloat() ? double(r.toFloat())
                                       : double(float(r.toFloat16()));
        r.next();
        return QVariant(v);
    }
    case QCborStreamReader::String: {
        auto chunk = r.readString();
        QString text = chunk.data;
        while (chunk.status == QCborStreamReader::Ok) {
            chunk = r.readString();
            text += chunk.data;
        }
        return QVariant(text.isNull() ? QString("") : text);
    }
    case QCborStreamReader::ByteArray:
        return QVariant(readBytes(r));
    case QCborStreamReader::Tag:
        return readTagged(r);
    case QCborStreamReader::SimpleType: {
        QCborSimpleType t = r.toSimpleType();
        r.next();
        if (t == QCborSimpleType::True || t == QCborSimpleType::False)
            return QVariant(t == QCborSimpleType::True);
        return {};
    }
    case QCborStreamReader::Invalid:
        return {};
    default: // null, undefined, and containers that have no place in a cell
        r.next(MaxSkipDepth);
        return {};
    }
}

// The head of a CBOR item of major type `major` (its top three bits) and length `count`,
// what it holds to follow as it is.
QByteArray cborHead(quint8 major, quint64 count)
{
    if (count < 24)
        return QByteArray(1, char(major | count));
    const int size = count <= 0xff ? 1 : count <= 0xffff ? 2 : count <= 0xffffffff ? 4 : 8;
    QByteArray head(1 + size, Qt::Uninitialized);
    head[0] = char(major | (size == 1 ? 24 : size == 2 ? 25 : size == 4 ? 26 : 27));
    for (int i = 0; i < size; ++i)
        head[1 + i] = char(count >> (8 * (size - 1 - i)));
    return head;
}

constexpr quint8 CborByteString = 0x40;
constexpr quint8 CborArray = 0x80;
constexpr quint8 CborMap = 0xa0;
// The longest head of an array: a byte and a 64-bit count.
constexpr qsizetype MaxArrayHead = 9;

QByteArray arrayHead(quint64 count)
{
    return cborHead(CborArray, count);
}

// Enters an array of known length that the bytes can hold: every item takes at
// least a byte, so a longer declared length is false. -1 when it is none such.
qint64 enterArray(QCborStreamReader &r, qint64 available, qint64 expected = -1)
{
    if (r.lastError() || !r.isArray() || !r.isLengthKnown() || r.length() > quint64(available))
        return -1;
    const qint64 length = qint64(r.length());
    if ((expected >= 0 && length != expected) || !r.enterContainer())
        return -1;
    return length;
}

// An array of rows appended to `rows`, each as wide as the rows before it, or
// `cells` wide while there are none (any width while it is -1). Stops at the
// first that is not one.
bool readRows(QCborStreamReader &r, qint64 available, qint64 cells, QList<QVariantList> &rows)
{
    const qint64 count = enterArray(r, available);
    if (count < 0)
        return false;
    if (rows.isEmpty())
        rows.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 width = enterArray(r, available, rows.isEmpty() ? cells : rows[0].size());
        if (width < 0)
            return false;
        QVariantList row;
        row.reserve(width);
        for (qint64 c = 0; c < width && !r.lastError(); ++c)
            row.append(readValue(r));
        if (!r.leaveContainer())
            return false;
        rows.append(std::move(row));
    }
    return r.leaveContainer() && !r.lastError();
}

} // namespace

QByteArray partFrameHead(qint64 id, qint64 pieceBytes)
{
    QByteArray body = cborHead(CborMap, 2);
    body += QCborValue(QStringLiteral("id")).toCbor();
    body += QCborValue(id).toCbor();
    body += QCborValue(QStringLiteral("part")).toCbor();
    body += cborHead(CborByteString, quint64(pieceBytes));
    QByteArray head(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size() + pieceBytes), head.data());
    return head + body;
}

ResultWriter::ResultWriter() = default;

ResultWriter::~ResultWriter() = default;

void ResultWriter::addRow(const QVariantList &cells)
{
    if (!m_writer) {
        // The rows are written behind room for the head of their array, so that a piece
        // (a large row among them) is not copied to put the head before it.
        m_rows = QByteArray(MaxArrayHead, Qt::Uninitialized);
        m_device = std::make_unique<QBuffer>(&m_rows);
        m_device->open(QIODevice::WriteOnly);
        m_device->seek(MaxArrayHead);
        m_writer = std::make_unique<QCborStreamWriter>(m_device.get());
    }
    m_writer->startArray(cells.size());
    for (const QVariant &v : cells)
        writeValue(*m_writer, v);
    m_writer->endArray();
    ++m_pendingRows;
    ++m_rowCount;
}

qint64 ResultWriter::buffered() const
{
    return std::max<qint64>(0, m_rows.size() - MaxArrayHead);
}

QByteArray ResultWriter::takePiece()
{
    m_writer.reset(); // it writes at its own place in the bytes taken
    m_device.reset();
    const QByteArray head = arrayHead(std::exchange(m_pendingRows, 0));
    QByteArray piece = std::exchange(m_rows, QByteArray());
    if (piece.isEmpty())
        return head;
    const qsizetype start = MaxArrayHead - head.size();
    std::copy(head.cbegin(), head.cend(), piece.begin() + start);
    piece.remove(0, start); // the bytes stay where they are
    return piece;
}

QByteArray ResultWriter::finish(const QList<ColumnInfo> &columns)
{
    QByteArray result;
    QCborStreamWriter w(&result); // it writes from the start of the bytes
    w.startArray(columns.size());
    for (const ColumnInfo &c : columns) {
        w.startArray(4);
        w.append(c.name);
        w.append(int(c.type));
        w.append(c.scale);
        w.append(c.size);
        w.endArray();
    }
    w.endArray();
    return arrayHead(2) + result + takePiece();
}

bool ResultReader::addPiece(const QByteArray &piece)
{
    QCborStreamReader r(piece);
    return readRows(r, piece.size(), -1, m_result.rows) && r.currentOffset() == piece.size();
}

bool ResultReader::finish(const QByteArray &bytes)
{
    QCborStreamReader r(bytes);
    if (enterArray(r, bytes.size(), 2) != 2)
        return false;
    const qint64 columns = enterArray(r, bytes.size());
    for (qint64 i = 0; i < columns && enterArray(r, bytes.size(), 4) == 4; ++i) {
        ColumnInfo info;
        info.name = readValue(r).toString();
        const qint64 t = readValue(r).toLongLong();
        info.type = (t >= 0 && t <= int(ColumnType::Blob)) ? ColumnType(t) : ColumnType::Text;
        info.scale = int(std::clamp<qint64>(readValue(r).toLongLong(), 0, Decimal::MaxScale));
        info.size = int(std::clamp<qint64>(readValue(r).toLongLong(), 0, MaxTextSize));
        r.leaveContainer();
        m_result.columns.append(info);
    }
    if (columns < 0 || m_result.columns.size() != columns || !r.leaveContainer() ||
        (!m_result.rows.isEmpty() && m_result.rows[0].size() != columns))
        return false;
    if (!readRows(r, bytes.size(), columns, m_result.rows) || !r.leaveContainer() || r.lastError())
        return false;
    wholeNumbersAsDecimals(m_result);
    return true;
}

QByteArray encodeResult(const ResultSet &result)
{
    ResultWriter writer;
    for (const QVariantList &row : result.rows)
        writer.addRow(row);
    return writer.finish(result.columns);
}

ResultSet decodeResult(const QByteArray &bytes, bool *ok)
{
    ResultReader reader;
    const bool whole = reader.finish(bytes);
    if (ok)
        *ok = whole;
    return reader.take();
}

} // namespace wire
