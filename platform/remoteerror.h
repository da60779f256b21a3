#pragma once

#include "operatorerror.h"

#include <QString>

// A failure reported by the application server, or a broken connection. The
// message is the operator's; the detail, when there is one, the technical text
// behind it (a socket's or a database's), kept for the log. Both sides of the
// protocol raise it: the server's failures travel to the client as it.
class RemoteError : public OperatorError
{
public:
    explicit RemoteError(const QString &message, const QString &detail = {})
        : OperatorError(message), m_detail(detail)
    {
    }
    QString detail() const { return m_detail; }

private:
    QString m_detail;
};

// The connection broke after a transaction's commit went out and before its answer came: the
// server may have committed it or not. Its message says so; a save that can look its document
// up on the server again tells the operator which it was.
class CommitUnanswered : public RemoteError
{
public:
    // Why no answer came: the connection broke, or it stood and the limit ran out.
    enum Cause { Lost, Late };
    CommitUnanswered(const QString &message, const QString &detail, Cause cause = Lost)
        : RemoteError(message, detail), m_cause(cause)
    {
    }
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// The connection stood but the answer did not come within the limit: what was asked may have
// been done or not, and the operator hears exactly that, in the one text
// (RemoteConnection::lateAnswerMessage) with the warning icon, whatever was asked.
class NoAnswerInTime : public RemoteError
{
public:
    using RemoteError::RemoteError;
};
