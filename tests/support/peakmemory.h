#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <algorithm>

// The process's resident memory for the benchmarks' "memory:" lines (Linux /proc).
namespace peakmemory
{

// A file of the process's /proc folder; pid 0 is this process.
inline QString procFile(qint64 pid, const char *name)
{
    return (pid ? QStringLiteral("/proc/%1/").arg(pid) : QStringLiteral("/proc/self/")) +
           QLatin1String(name);
}

// A line of the process's status in kB; -1 where it cannot be read, so that a figure
// never looks smaller than it was.
inline qint64 statusKb(const char *key, qint64 pid = 0)
{
    QFile f(procFile(pid, "status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Resets the peak resident size so that VmHWM measures what comes next.
inline bool resetPeak(qint64 pid = 0)
{
    QFile f(procFile(pid, "clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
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
