#include "operatorwait.h"

#include "remoteconnection.h"

#include <QList>
#include <QString>
#include <algorithm>

namespace operatorwait
{

namespace
{

// Per thread: a test's other operators run programs of their own on threads of their own.
QList<const RemoteConnection *> &watched()
{
    thread_local QList<const RemoteConnection *> connections;
    return connections;
}

bool &checkOn()
{
#ifdef QT_NO_DEBUG
    static bool on = false;
#else
    static bool on = true;
#endif
    return on;
}

} // namespace

void watch(const RemoteConnection &connection)
{
    if (!watched().contains(&connection))
        watched().append(&connection);
}

void unwatch(const RemoteConnection &connection)
{
    watched().removeAll(&connection);
}

bool insideTransaction()
{
    return std::any_of(watched().cbegin(), watched().cend(),
                       [](const RemoteConnection *c) { return c->inTransaction(); });
}

void check(const QString &what)
{
    if (checkOn() && insideTransaction())
        qFatal("the operator is made to wait while a transaction is open: %s", qPrintable(what));
}

void setChecked(bool on)
{
    checkOn() = on;
}

} // namespace operatorwait
