#include "wireformat.h"

#include "decimal.h"

#include <QCborArray>
#include <QDate>
#include <QDateTime>
#include <QtEndian>

namespace wire {

namespace {
// Private tags: business dates and date-times carry no time zone.
constexpr QCborTag DateTag = QCborTag(40000);
constexpr QCborTag DateTimeTag = QCborTag(40001);
constexpr QCborTag DecimalTag = QCborTag(4); // decimal fraction [exponent, mantissa]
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
        return QCborValue(DateTag, value.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return QCborValue(DateTimeTag,
                          value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        Decimal d = value.value<Decimal>();
        // A mantissa beyond 64 bits loses places until it fits.
        while (d.units() > std::numeric_limits<qint64>::max()
               || d.units() < std::numeric_limits<qint64>::min())
            d = d.rounded(d.scale() - 1);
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
            return QDate::fromString(inner.toString(), Qt::ISODate);
        if (tag == DateTimeTag)
            return QDateTime::fromString(inner.toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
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

QCborMap encodeResult(const ResultSet &result)
{
    QCborArray cols;
    for (const ColumnInfo &c : result.columns)
        cols.append(QCborArray{c.name, int(c.type), c.scale});
    QCborArray rows;
    for (const QVariantList &row : result.rows) {
        QCborArray r;
        for (const QVariant &v : row)
            r.append(encodeValue(v));
        rows.append(r);
    }
    QCborMap map;
    map.insert(QStringLiteral("cols"), cols);
    map.insert(QStringLiteral("rows"), rows);
    return map;
}

ResultSet decodeResult(const QCborMap &map)
{
    ResultSet result;
    const QCborArray cols = map.value(QStringLiteral("cols")).toArray();
    for (const QCborValue &c : cols) {
        QCborArray a = c.toArray();
        ColumnInfo info;
        info.name = a.at(0).toString();
        qint64 t = a.at(1).toInteger();
        info.type = (t >= 0 && t <= int(ColumnType::Blob)) ? ColumnType(t) : ColumnType::Text;
        info.scale = int(a.at(2).toInteger());
        result.columns.append(info);
    }
    const QCborArray rows = map.value(QStringLiteral("rows")).toArray();
    result.rows.reserve(rows.size());
    for (const QCborValue &r : rows) {
        const QCborArray a = r.toArray();
        QVariantList row;
        row.reserve(a.size());
        for (const QCborValue &v : a)
            row.append(decodeValue(v));
        result.rows.append(row);
    }
    return result;
}

} // namespace wire
