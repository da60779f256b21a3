#pragma once

#include <QString>

// A failed save or delete as the operator hears it: the window's own words ("删除客户失败！"),
// then the reason the server or the database gave, on a line of its own, so a server away is
// told as such. Either may be empty.
inline QString failureText(const QString &failure, const QString &reason)
{
    if (failure.isEmpty() || reason.isEmpty())
        return failure + reason;
    return failure.endsWith(u'\n') ? failure + reason : failure + u'\n' + reason;
}
