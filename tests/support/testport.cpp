#include "testport.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// The ports the system hands out on its own; tests keep out of them.
std::pair<int, int> systemRange()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = file.readAll().simplified().split(' ');
        if (bounds.size() == 2)
            return {bounds[0].toInt(), bounds[1].toInt()};
    }
    return {32768, 60999};
}

// The ports tests choose from: below the system's range when there is room, above it
// otherwise.
std::pair<int, int> testRange()
{
    const auto [low, high] = systemRange();
    if (low - 1024 >= 4096)
        return {std::max(1024, low - 16384), low - 1};
    return {high + 1, 65535};
}

QString lockFolder()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("qintra-test-ports"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TestPort::TestPort()
{
    const auto [first, last] = testRange();
    const int count = last - first + 1;
    const int start = int(QRandomGenerator::global()->bounded(count));
    const QString folder = lockFolder();
    for (int i = 0; i < count; ++i)
        if (take(quint16(first + (start + i) % count), folder))
            return;
    qFatal("no free loopback port for a test server in %d-%d", first, last);
}

TestPort::~TestPort()
{
    if (m_lock >= 0)
        ::close(m_lock); // the lock goes with the descriptor
}

bool TestPort::take(quint16 number, const QString &lockFolder)
{
    const QByteArray path = QFile::encodeName(lockFolder + QStringLiteral("/%1").arg(number));
    const int lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return false;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return false;
    }
    // Another program may listen there without asking.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, number)) {
        ::close(lock);
        return false;
    }
    probe.close();
    m_number = number;
    m_lock = lock;
    return true;
}
