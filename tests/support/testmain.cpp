#include "application.h"
#include "checkedrun.h"
#include "testregistry.h"
#include "testrunner.h"

#include <QApplication>

std::vector<std::pair<const char *, testregistry::Factory>> &testregistry::classes()
{
    static std::vector<std::pair<const char *, Factory>> list;
    return list;
}

// Runs every registered class; "-class Name" limits the run to one of them.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    Application app(argc, argv);
    turnChecksOn();
    return testrunner::run(testregistry::classes(), app.arguments());
}
