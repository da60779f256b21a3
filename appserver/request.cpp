/*
 * Turns a decoded CBOR frame into a Request, checking each field against the shape its op calls
 * for before any of it is used. parseRequest reads id and op, looks the op up in Shapes, then
 * takes only the fields that shape names; parameters go through decodedParams, which counts and
 * measures them against the bounds, and upgrade changes go through schemaChanges. Wrong types and
 * unknown ops raise ProtocolError; parameters beyond the bounds raise RequestRefused carrying the
 * request's id.
 */
#include "request.h"

#include "valuesize.h"
#include "wireformat.h"

#include <QCborArray>
#include <QCborValue>

namespace
{

// The fields each request carries; an empty key: none of that kind.
struct Shape {
    QLatin1String name;
    Op op;
    const char *textKey;
    const char *bytesKey;
    // The frame must carry a non-negative integer "offset".
    bool offset;
    // The frame may carry a boolean "last"; if it is absent, it reads as false.
    bool last;
    // An optional map "params", decoded under the bounds.
    bool params;
    // A required list "changes".
    bool changes;
};

// Found by a linear search on the op's wire name.
const Shape Shapes[] = {
    {wire::op::Hello, Op::Hello, "conn", "nonce", false, false, false, false},
    {wire::op::Login, Op::Login, "", "proof", false, false, false, false},
    {wire::op::Query, Op::Query, "sql", "", false, false, true, false},
    {wire::op::Exec, Op::Exec, "sql", "", false, false, true, false},
    {wire::op::Proc, Op::Proc, "name", "", false, false, true, false},
    {wire::op::Begin, Op::Begin, "", "", false, false, false, false},
    {wire::op::Commit, Op::Commit, "", "", false, false, false, false},
    {wire::op::Rollback, Op::Rollback, "", "", false, false, false, false},
    {wire::op::Plugin, Op::Plugin, "name", "", false, false, true, false},
    {wire::op::Download, Op::Download, "name", "", true, false, false, false},
    {wire::op::Upload, Op::Upload, "name", "data", true, true, false, false},
    {wire::op::Delete, Op::Delete, "name", "", false, false, false, false},
    {wire::op::Ping, Op::Ping, "", "", false, false, false, false},
    {wire::op::Upgrade, Op::Upgrade, "", "", false, false, false, true},
    {wire::op::Settle, Op::Settle, "", "session", false, false, false, false},
};

// A missing key yields an undefined value, which fails every type test, so an absent required
// field is reported as being of the wrong type.
QCborValue field(const QCborMap &m, const char *key, bool (QCborValue::*is)() const,
                 const char *what)
{
    QCborValue v = m.value(QLatin1String(key));
    if (!(v.*is)())
        throw ProtocolError{
            QStringLiteral("field '%1' must be %2").arg(QLatin1String(key), QLatin1String(what))};
    return v;
}

// Every field of a change is text; what it names is checked when the step is made.
QList<SchemaChange> schemaChanges(const QCborMap &frame)
{
    const QCborValue changes = frame.value(wire::upgrade::Changes);
    if (!changes.isArray())
        throw ProtocolError{QStringLiteral("field 'changes' must be a list")};
    QList<SchemaChange> out;
    for (const QCborValue &item : changes.toArray()) {
        if (!item.isMap())
            throw ProtocolError{QStringLiteral("a schema change must be a map")};
        const QCborMap change = item.toMap();
        // An absent field becomes an empty text; one that is present but not text is refused.
        auto text = [&change](QLatin1String key) {
            const QCborValue v = change.value(key);
            if (!v.isUndefined() && !v.isString())
                throw ProtocolError{
                    QStringLiteral("field '%1' of a schema change must be text").arg(key)};
            return v.toString();
        };
        out << SchemaChange{text(wire::upgrade::Do), text(wire::upgrade::Table),
                            text(wire::upgrade::Column), text(wire::upgrade::Name),
                            text(wire::upgrade::Sql)};
    }
    return out;
}

// What a decoded parameter takes beside its name's and its value's own bytes.
constexpr qint64 ParamOverhead = 64;

// The parameters, counted before they are decoded and measured as they are.
QVariantMap decodedParams(const QCborMap &map, const RequestBounds &bounds, qint64 id)
{
    // The count is checked before any value is decoded, so an overlong map costs no decoding.
    if (map.size() > bounds.maxParams)
        throw RequestRefused{{QStringLiteral("一次请求最多只能带 %1 个参数").arg(bounds.maxParams)},
                             id};
    QVariantMap params;
    qint64 bytes = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
        QString name = it.key().toString();
        QVariant value = wire::decodeValue(it.value());
        // What the server cannot read is no NULL: a decimal whose units need more than 64
        // bits, a tag or simple value of no known kind, a list or map.
        if (!value.isValid() && !it.value().isNull() && !it.value().isUndefined())
            throw RequestRefused{
                {QStringLiteral("参数 :%1 的值无法识别，没有执行").arg(name.left(40))}, id};
        // Texts count two bytes a character, so a name "qty" adds 64 + 6 bytes before its value's
        // own size. The running total is checked after each parameter, so the one that crosses the
        // bound is refused before it is stored.
        bytes += ParamOverhead + 2 * name.size() + approximateSize(value);
        if (bytes > bounds.maxDecodedBytes)
            throw RequestRefused{
                {QStringLiteral("请求的参数过大：解码后最多 %1 字节").arg(bounds.maxDecodedBytes)},
                id};
        params.insert(std::move(name), std::move(value));
    }
    return params;
}

} // namespace

Request parseRequest(const QCborMap &frame, const RequestBounds &bounds)
{
    Request r;
    // The id is read first so that a refusal of the parameters can answer this request.
    r.id = field(frame, "id", &QCborValue::isInteger, "an integer").toInteger();
    r.opName = field(frame, "op", &QCborValue::isString, "text").toString();
    const Shape *shape = nullptr;
    for (const Shape &s : Shapes)
        if (r.opName == s.name)
            shape = &s;
    if (!shape)
        throw ProtocolError{QStringLiteral("unknown request '%1'").arg(r.opName.left(40))};
    r.op = shape->op;
    // A non-zero first character tells a field this shape carries from the empty key.
    if (*shape->textKey)
        r.text = field(frame, shape->textKey, &QCborValue::isString, "text").toString();
    if (*shape->bytesKey)
        r.bytes = field(frame, shape->bytesKey, &QCborValue::isByteArray, "bytes").toByteArray();
    if (shape->offset) {
        r.offset = field(frame, "offset", &QCborValue::isInteger, "an integer").toInteger();
        if (r.offset < 0)
            throw ProtocolError{QStringLiteral("field 'offset' must not be negative")};
    }
    if (shape->last) {
        const QCborValue last = frame.value(QStringLiteral("last"));
        if (!last.isUndefined() && !last.isBool())
            throw ProtocolError{QStringLiteral("field 'last' must be true or false")};
        r.last = last.isTrue();
    }
    if (shape->params) {
        const QCborValue params = frame.value(QStringLiteral("params"));
        // params may be absent: an undefined value's toMap() is empty, so the request then has no
        // parameters.
        if (!params.isUndefined() && !params.isMap())
            throw ProtocolError{QStringLiteral("field 'params' must be a map")};
        r.params = decodedParams(params.toMap(), bounds, r.id);
    }
    if (shape->changes)
        r.changes = schemaChanges(frame);
    return r;
}
