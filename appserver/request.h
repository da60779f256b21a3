#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <limits>

// A frame that breaks the protocol: the connection that sent it is closed.
struct ProtocolError {
    QString reason;
};

// A request of the right shape that asks more than the server takes: it is answered
// with the reason, for the operator, and the connection goes on.
struct RequestRefused : ProtocolError {
    qint64 id = 0;
};

// What one request's parameters may be: how many, and what they take once decoded
// (texts take twice their bytes, each name and value a place of its own).
struct RequestBounds {
    qint64 maxParams = std::numeric_limits<qint64>::max();
    qint64 maxDecodedBytes = std::numeric_limits<qint64>::max();
};

enum class Op {
    Hello,
    Login,
    Query,
    Exec,
    Proc,
    Begin,
    Commit,
    Rollback,
    Plugin,
    Download,
    Upload,
    Delete,
    Ping,
    Upgrade,
    Settle
};

// One change of a schema upgrade step, as the client names it (wire::upgrade).
struct SchemaChange {
    QString what;
    QString table;
    QString column;
    QString name;
    QString sql;
};

// A client's request, its shape checked before anything acts on it.
struct Request {
    qint64 id = 0;
    Op op = Op::Ping;
    QString opName;
    QString text;       // hello: connection name; query, exec: SQL; others: a name
    QByteArray bytes;   // hello: client nonce; login: proof; upload: the chunk; settle: a session
    qint64 offset = 0;  // download, upload
    bool last = false;  // upload
    QVariantMap params; // query, exec, proc, plugin
    QList<SchemaChange> changes; // upgrade
};

// Throws ProtocolError for an unknown request or a field of the wrong type, and
// RequestRefused for parameters beyond the bounds.
Request parseRequest(const QCborMap &frame, const RequestBounds &bounds = {});
