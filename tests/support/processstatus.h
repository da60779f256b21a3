#pragma once

#include <QByteArray>
#include <QFile>

// Figures of this process's /proc status for the benchmarks' memory lines.

// A figure in kB ("VmRSS:" the resident size, "VmHWM:" its peak); 0 where there is none.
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
