#include "commithold.h"

#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>

namespace
{

// The commit held now, if any: the askings of its session's fate still to come before it goes
// on (none: only the test's file lets it go).
struct Held {
    std::mutex mutex;
    std::condition_variable asked;
    bool holding = false;
    int askingsLeft = 0;
};

Held &held()
{
    static Held h;
    return h;
}

const QString &armedFile()
{
    static const QString file = qEnvironmentVariable("QINTRA_TEST_COMMIT_HOLD");
    return file;
}

QString goFile()
{
    return armedFile() + QStringLiteral(".go");
}

// A test that fails before it lets the commit go holds no server for ever.
constexpr auto Longest = std::chrono::minutes(2);
// How often the hold looks for the test's file.
constexpr auto Look = std::chrono::milliseconds(10);

} // namespace

commithold::Scope::Scope(bool outermostCommit, int clientDescriptor)
{
    if (!outermostCommit || armedFile().isEmpty())
        return;
    QFile armed(armedFile());
    if (!armed.open(QIODevice::ReadOnly))
        return;
    const int askings = armed.readAll().trimmed().toInt();
    armed.remove();
    Held &h = held();
    std::unique_lock lock(h.mutex);
    // Known as held before the client can notice the cut and ask.
    h.holding = true;
    h.askingsLeft = askings;
    ::shutdown(clientDescriptor, SHUT_RDWR);
    const auto until = std::chrono::steady_clock::now() + Longest;
    while (!(askings > 0 && h.askingsLeft == 0) && !QFile::exists(goFile()) &&
           std::chrono::steady_clock::now() < until)
        h.asked.wait_for(lock, Look);
    h.holding = false;
    m_held = true;
}

commithold::Scope::~Scope()
{
    if (m_held)
        QFile::remove(goFile());
}

int commithold::settleWaitMs(int normalMs)
{
    {
        Held &h = held();
        const std::lock_guard lock(h.mutex);
        if (h.holding && h.askingsLeft > 0 && --h.askingsLeft == 0) {
            h.asked.notify_all();
            return normalMs;
        }
    }
    bool set = false;
    const int testMs = qEnvironmentVariableIntValue("QINTRA_TEST_SETTLE_WAIT", &set);
    return set ? testMs : normalMs;
}
