#include "wireformat.h"

#include "decimal.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QtEndian>

namespace wire {

namespace {
// Private tags: business dates and date-times carry no time zone.
constexpr QCborTag DateTag = QCborTag(40000);
constexpr QCborTag DateTimeTag = QCborTag(40001);
constexpr QCborTag DecimalTag = QCborTag(4); // decimal fraction [exponent, mantissa]
constexpr qint64 MillisPerDay = 86400000;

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

// A decimal whose units need more than 64 bits loses places until they fit.
Decimal fitting64(Decimal d)
{
    while (d.units() > std::numeric_limits<qint64>::max()
           || d.units() < std::numeric_limits<qint64>::min())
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

std::optional<QCborMap> FrameReader::next()
{
    if (failed() || m_buffer.size() < 4)
        return std::nullopt;
    quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    if (qint64(length) > m_maxFrameSize) {
        m_error = QStringLiteral("frame of %1 bytes exceeds the limit of %2")
                      .arg(length).arg(m_maxFrameSize);
        return std::nullopt;
    }
    if (m_buffer.size() < qint64(length) + 4)
        return std::nullopt;
    QCborParserError err;
    QCborValue value = QCborValue::fromCbor(m_buffer.mid(4, length), &err);
    m_buffer.remove(0, qsizetype(length) + 4);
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
        return QCborValue(DecimalTag, QCborArray{-d.scale(), qint64(d.units())});
    }
    if (value.metaType() == QMetaType::fromType<Money>())
        return encodeValue(QVariant::fromValue(value.value<Money>().toDecimal()));
    return QCborValue(value.toString());
}

QVariant decodeValue(const QCborValue &value)
{
    if (value.isTag()) {
        QCborTag tag = value.tag();
        QCborValue inner = value.taggedValue();
        if (tag == DateTag)
            return QDate::fromJulianDay(inner.toInteger());
        if (tag == DateTimeTag)
            return dateTimeFromMillis(inner.toInteger());
        if (tag == DecimalTag && inner.isArray()) {
            QCborArray a = inner.toArray();
            int exponent = int(a.at(0).toInteger());
            if (exponent > 0 || exponent < -Decimal::MaxScale)
                return {};
            return QVariant::fromValue(Decimal::fromUnits(a.at(1).toInteger(), -exponent));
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
        w.append(qint64(d.units()));
        w.endArray();
        return;
    }
    encodeValue(value).toCbor(w);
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
    case QCborStreamReader::Double: {
        double v = r.toDouble();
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
    case QCborStreamReader::Tag: {
        const QCborTag tag = r.toTag();
        r.next();
        if ((tag == DateTag || tag == DateTimeTag) && r.isInteger()) {
            const qint64 v = r.toInteger();
            r.next();
            return tag == DateTag ? QVariant(QDate::fromJulianDay(v))
                                  : QVariant(dateTimeFromMillis(v));
        }
        if (tag == DecimalTag && r.isArray() && r.isLengthKnown() && r.length() == 2) {
            r.enterContainer();
            const qint64 exponent = r.isInteger() ? r.toInteger() : 1;
            r.next();
            const qint64 units = r.isInteger() ? r.toInteger() : 0;
            r.next();
            r.leaveContainer();
            if (exponent > 0 || exponent < -Decimal::MaxScale)
                return {};
            return QVariant::fromValue(Decimal::fromUnits(units, int(-exponent)));
        }
        QCborValue::fromCbor(r); // an unknown tag: skip its value
        return {};
    }
    case QCborStreamReader::SimpleType: {
        QCborSimpleType t = r.toSimpleType();
        r.next();
        if (t == QCborSimpleType::True || t == QCborSimpleType::False)
            return QVariant(t == QCborSimpleType::True);
        return {};
    }
    default:
        return decodeValue(QCborValue::fromCbor(r));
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
        w.startArray(3);
        w.append(c.name);
        w.append(int(c.type));
        w.append(c.scale);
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

ResultSet decodeResult(const QByteArray &bytes)
{
    ResultSet result;
    QCborStreamReader r(bytes);
    auto enter = [&r]() -> qint64 {
        if (!r.isArray() || !r.isLengthKnown())
            return -1;
        qint64 n = qint64(r.length());
        r.enterContainer();
        return n;
    };
    if (enter() != 2)
        return result;
    qint64 columns = enter();
    for (qint64 i = 0; i < columns; ++i) {
        enter();
        ColumnInfo info;
        info.name = readValue(r).toString();
        qint64 t = readValue(r).toLongLong();
        info.type = (t >= 0 && t <= int(ColumnType::Blob)) ? ColumnType(t) : ColumnType::Text;
        info.scale = int(readValue(r).toLongLong());
        r.leaveContainer();
        result.columns.append(info);
    }
    if (columns >= 0)
        r.leaveContainer();
    qint64 rows = enter();
    result.rows.reserve(rows);
    for (qint64 i = 0; i < rows && !r.lastError(); ++i) {
        qint64 cells = enter();
        QVariantList row;
        row.reserve(cells);
        for (qint64 c = 0; c < cells && !r.lastError(); ++c)
            row.append(readValue(r));
        r.leaveContainer();
        result.rows.append(std::move(row));
    }
    return result;
}

} // namespace wire
