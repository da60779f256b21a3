#include "commithold.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <sys/socket.h>

int commithold::settleWaitMs(int normalMs)
{
    bool set = false;
    const int testMs = qEnvironmentVariableIntValue("QINTRA_TEST_SETTLE_WAIT", &set);
    return set ? testMs : normalMs;
}

void commithold::beforeCommit(int clientDescriptor)
{
    static const QString armedFile = qEnvironmentVariable("QINTRA_TEST_COMMIT_HOLD");
    if (armedFile.isEmpty())
        return;
    QFile armed(armedFile);
    if (!armed.open(QIODevice::ReadOnly))
        return;
    const int holdMs = armed.readAll().trimmed().toInt();
    armed.remove();
    ::shutdown(clientDescriptor, SHUT_RDWR);
    QThread::msleep(unsigned(std::max(0, holdMs)));
}
