#include "application.h"
#include "checkedrun.h"
#include "testregistry.h"
#include "testserver.h"

#include <QApplication>
#include <QTest>

std::vector<std::pair<const char *, testregistry::Factory>> &testregistry::classes()
{
    static std::vector<std::pair<const char *, Factory>> list;
    return list;
}

// Runs every registered class; "-class Name" limits the run to one of them,
// the remaining arguments go to Qt Test as usual.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    Application app(argc, argv);
    turnChecksOn();
    QStringList args = app.arguments();
    QString only;
    int at = int(args.indexOf(QStringLiteral("-class")));
    if (at > 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }
    int failures = 0;
    bool ran = false;
    for (auto &[name, make] : testregistry::classes()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        ran = true;
        auto object = make();
        failures += QTest::qExec(object.get(), args);
        object.reset();
        // Each class starts from servers of its own.
        failures += TestServer::stopIdleServers();
    }
    // A class that is not built in must not look like a class that passed.
    if (!ran) {
        qCritical("no test class named %s in this program", qPrintable(only));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
