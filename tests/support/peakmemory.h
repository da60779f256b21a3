#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <algorithm>

// The process's resident memory for the benchmarks' "memory:" lines (Linux /proc).
namespace peakmemory
{

// A line of /proc/self/status in kB.
inline qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Resets the peak resident size so that VmHWM measures what comes next.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The growth of the peak resident size over the present one while `call` runs, in MB.
template <typename Call> qint64 growthMb(Call &&call)
{
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    call();
    return std::max<qint64>(0, statusKb("VmHWM:") - before) / 1024;
}

} // namespace peakmemory
