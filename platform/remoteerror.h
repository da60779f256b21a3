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
