#include "operatorwait.h"

#include "checkedbuild.h"
#include "remoteconnection.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <algorithm>
#include <thread>

namespace operatorwait
{

namespace
{

// The connections of every thread, each with its thread: a test's other operators run programs
// of their own on threads of their own, and only the transactions of the thread that would wait
// count. One list for all threads, never destroyed: a connection held by a static (a test's
// server kept for the whole run) is unwatched after the program's own statics are gone.
struct Watched {
    const RemoteConnection *connection;
    std::thread::id thread;
};

struct Registry {
    QMutex lock;
    QList<Watched> connections;
};

Registry &registry()
{
    static Registry *const watched = new Registry;
    return *watched;
}

bool &checkOn()
{
    static bool on = checkedBuild();
    return on;
}

} // namespace

void watch(const RemoteConnection &connection)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.connections.append({&connection, std::this_thread::get_id()});
}

void unwatch(const RemoteConnection &connection)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.connections.removeIf([&](const Watched &w) { return w.connection == &connection; });
}

bool insideTransaction()
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    const std::thread::id thread = std::this_thread::get_id();
    return std::any_of(r.connections.cbegin(), r.connections.cend(), [&](const Watched &w) {
        return w.thread == thread && w.connection->inTransaction();
    });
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
