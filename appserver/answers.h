#pragma once

#include <QCborMap>
#include <QString>

// The answers to a request: {id, ok: true, ...what it brings} and {id, ok: false, error},
// the error in the operator's words.
namespace answers
{

inline QCborMap done(qint64 id, QCborMap body)
{
    body.insert(QStringLiteral("id"), id);
    body.insert(QStringLiteral("ok"), true);
    return body;
}

inline QCborMap refused(qint64 id, const QString &message)
{
    QCborMap body;
    body.insert(QStringLiteral("id"), id);
    body.insert(QStringLiteral("ok"), false);
    body.insert(QStringLiteral("error"), message);
    return body;
}

} // namespace answers
