// The display tests' own main: the program's windows run on an X server of the test's own, which
// must be there before the application is made.
#include "application.h"
#include "checkedrun.h"
#include "testserver.h"
#include "tst_inputduringwait.h"
#include "xvfbdisplay.h"

#include <QTest>

int main(int argc, char **argv)
{
    XvfbDisplay display;
    if (display.name().isEmpty()) {
        qCritical("Xvfb did not start");
        return 1;
    }
    display.useForThisProgram();
    Application app(argc, argv);
    turnChecksOn();
    int failures = 0;
    {
        TestInputDuringWait test;
        failures = QTest::qExec(&test, argc, argv);
    }
    failures += TestServer::stopIdleServers();
    return failures == 0 ? 0 : 1;
}
