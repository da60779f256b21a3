#pragma once

#include <QFile>
#include <QList>
#include <QStringList>

// The kernel's TCP sockets as `process` ("self", or a process id) sees them, IPv4 and IPv6:
// each row its columns, from the slot on: local and remote address, state, the queues
// ("sending:received"), ..., the inode.
inline QList<QStringList> tcpSockets(const QString &process)
{
    QList<QStringList> rows;
    for (const char *table : {"tcp", "tcp6"}) {
        QFile file(QStringLiteral("/proc/%1/net/%2").arg(process, QLatin1String(table)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the columns' names
        while (!file.atEnd()) {
            const QStringList columns =
                QString::fromLatin1(file.readLine()).split(u' ', Qt::SkipEmptyParts);
            if (columns.size() > 9)
                rows.append(columns);
        }
    }
    return rows;
}
