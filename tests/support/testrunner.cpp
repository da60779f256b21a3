#include "testrunner.h"

#include "testserver.h"

#include <QTest>

int testrunner::run(const Classes &classes, QStringList args)
{
    QString only;
    const int at = int(args.indexOf(QStringLiteral("-class")));
    if (at > 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }
    int failures = 0;
    bool ran = false;
    for (const auto &[name, make] : classes) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        ran = true;
        std::unique_ptr<QObject> object = make();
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
