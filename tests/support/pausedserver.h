#pragma once

#include "testserver.h"

#include <QFile>
#include <QThread>
#include <csignal>
#include <utility>

// The server's process is stopped as a machine stops answering, and goes on when told.
class PausedServer
{
public:
    explicit PausedServer(TestServer &server) : m_process(pid_t(server.processId()))
    {
        ::kill(m_process, SIGSTOP);
        // The signal takes the process's threads in a moment of their own.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process));
        for (int tries = 0; tries < 200; ++tries) {
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                stat.close();
                if (line.mid(line.lastIndexOf(')') + 2, 1) == "T")
                    return;
            }
            QThread::msleep(10);
        }
    }
    ~PausedServer() { resume(); }
    PausedServer(const PausedServer &) = delete;
    PausedServer &operator=(const PausedServer &) = delete;
    void resume()
    {
        if (std::exchange(m_paused, false))
            ::kill(m_process, SIGCONT);
    }

private:
    pid_t m_process;
    bool m_paused = true;
};
