// The display tests' own main: the program's windows run on an X server of the test's own, which
// must be there before the application is made. "-class Name" runs one of its classes.
#include "application.h"
#include "checkedrun.h"
#include "testrunner.h"
#include "tst_inputduringwait.h"
#include "tst_pricerows.h"
#include "xvfbdisplay.h"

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
    return testrunner::run(
        {{"TestInputDuringWait", [] { return std::make_unique<TestInputDuringWait>(); }},
         {"TestPriceRows", [] { return std::make_unique<TestPriceRows>(); }}},
        app.arguments());
}
