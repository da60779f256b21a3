#pragma once

#include <QString>

// A loopback port a test server keeps for its whole life, stopped or running.
//
// A server that is stopped and started again must find its port free, or the
// clients that knew it lose it. A port the system hands out (port 0, or the local
// end of any outgoing connection) can land on a stopped server's port in between,
// so the port is chosen below the system's range, and a lock file keeps every
// other test process from choosing it while this one holds it.
class TestPort
{
public:
    TestPort(); // reserves one; fatal when none is free
    ~TestPort();
    TestPort(const TestPort &) = delete;
    TestPort &operator=(const TestPort &) = delete;

    quint16 number() const { return m_number; }

private:
    bool take(quint16 number, const QString &lockFolder);

    quint16 m_number = 0;
    int m_lock = -1;
};
