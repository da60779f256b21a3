#include "wireformat.h"

#include "decimal.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QtEndian>
#include <algorithm>

namespace wire {

namespace {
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
    while (d.scale() > 0
           && (d.units() > std::numeric_limits<qint64>::max()
               || d.units() < std::numeric_limits<qint64>::min()))
        d = d.rounded(d.scale() - 1);
    return d;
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
                      .arg(length).arg(m_maxFrameSize);
        return std::nullopt;
    }
    if (buffered() < qint64(length) + 4)
        return std::nullopt;
    QCborParserError err;
    const QCborValue value =
        QCborValue::fromCbor(m_buffer.mid(m_start + 4, qsizetype(length)), &err);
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

namespace {

void writeValue(QCborStreamWriter &w, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        w.append(nullptr);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::LongLong: w.append(value.toLongLong()); return;
    case QMetaType::Double: w.append(value.toDouble()); return;
    case QMetaType::QString: w.append(value.toString()); return;
    case QMetaType::Bool: w.append(value.toBool()); return;
    case QMetaType::QDate:
        w.append(DateTag);
        w.append(value.toDate().toJulianDay());
        return;
    case QMetaType::QDateTime:
        w.append(DateTimeTag);
        w.append(dateTimeMillis(value.toDateTime()));
        return;
    default: break;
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

QVariant readTagged(QCborStreamReader &r)
{
    const QCborTag tag = r.toTag();
    r.next();
    if ((tag == DateTag || tag == DateTimeTag) && r.isInteger()) {
        const qint64 v = r.toInteger();
        r.next();
        return tag == DateTag ? QVariant(QDate::fromJulianDay(v))
                              : QVariant(dateTimeFromMillis(v));
    }
    if (tag == DecimalTag && r.isArray() && r.isLengthKnown() && r.length() == 2
        && r.enterContainer()) {
        const qint64 exponent = r.isInteger() ? r.toInteger() : 1;
        r.next(MaxSkipDepth);
        const qint64 units = r.isInteger() ? r.toInteger() : 0;
        r.next(MaxSkipDepth);
        r.leaveContainer();
        if (exponent > 0 || exponent < -Decimal::MaxScale)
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
        qint64 v = r.toInteger();
        r.next();
        return QVariant(v);
    }
    case QCborStreamReader::Float16:
    case QCborStreamReader::Float:
    case QCborStreamReader::Double: {
        const double v = r.isDouble() ? r.toDouble()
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

} // namespace

QByteArray encodeResult(const ResultSet &result)
{
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    w.startArray(2);
    w.startArray(result.columns.size());
    for (const ColumnInfo &c : result.columns) {
        w.startArray(4);
        w.append(c.name);
        w.append(int(c.type));
        w.append(c.scale);
        w.append(c.size);
        w.endArray();
    }
    w.endArray();
    w.startArray(result.rows.size());
    for (const QVariantList &row : result.rows) {
        w.startArray(row.size());
        for (const QVariant &v : row)
            writeValue(w, v);
        w.endArray();
    }
    w.endArray();
    w.endArray();
    return bytes;
}

ResultSet decodeResult(const QByteArray &bytes, bool *ok)
{
    ResultSet result;
    QCborStreamReader r(bytes);
    // Every column and row takes at least a byte: a longer declared length is false.
    auto enter = [&r, &bytes](qint64 expected = -1) -> qint64 {
        if (r.lastError() || !r.isArray() || !r.isLengthKnown()
            || r.length() > quint64(bytes.size()))
            return -1;
        const qint64 length = qint64(r.length());
        if ((expected >= 0 && length != expected) || !r.enterContainer())
            return -1;
        return length;
    };
    bool whole = false;
    if (enter(2) == 2) {
        const qint64 columns = enter();
        for (qint64 i = 0; i < columns && enter(4) == 4; ++i) {
            ColumnInfo info;
            info.name = readValue(r).toString();
            const qint64 t = readValue(r).toLongLong();
            info.type = (t >= 0 && t <= int(ColumnType::Blob)) ? ColumnType(t) : ColumnType::Text;
            info.scale = int(std::clamp<qint64>(readValue(r).toLongLong(), 0, Decimal::MaxScale));
            info.size = int(std::clamp<qint64>(readValue(r).toLongLong(), 0, MaxTextSize));
            r.leaveContainer();
            result.columns.append(info);
        }
        const qint64 rows = result.columns.size() == columns && r.leaveContainer() ? enter() : -1;
        result.rows.reserve(std::max<qint64>(rows, 0));
        for (qint64 i = 0; i < rows; ++i) {
            const qint64 cells = enter(columns);
            if (cells < 0)
                break;
            QVariantList row;
            row.reserve(cells);
            for (qint64 c = 0; c < cells && !r.lastError(); ++c)
                row.append(readValue(r));
            if (!r.leaveContainer())
                break;
            result.rows.append(std::move(row));
        }
        whole = rows >= 0 && result.rows.size() == rows && r.leaveContainer()
                && r.leaveContainer() && !r.lastError();
    }
    if (ok)
        *ok = whole;
    return result;
}

} // namespace wire
