#pragma once

#include "messages.h"
#include "testserver.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <functional>

// The main of a benchmark that times a window against plain queries on each backend: runs
// `ratioOn` per backend (offscreen unless a platform is named, messages written to stderr),
// prints "ratio NAME: X" per backend and "ratio: X" for the worst.
inline int printBackendRatios(int argc, char **argv,
                              const std::function<double(TestServer::Backend)> &ratioOn)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setInterceptor([](const Messages::Shown &shown) {
        std::fprintf(stderr, "%s\n", qPrintable(shown.text));
        return Messages::Answer::Ok;
    });
    double worst = 0;
    for (TestServer::Backend backend : TestServer::backends()) {
        const double ratio = ratioOn(backend);
        std::printf("ratio %s: %.2f\n", qPrintable(TestServer::backendName(backend)), ratio);
        std::fflush(stdout);
        worst = std::max(worst, ratio);
    }
    std::printf("ratio: %.2f\n", worst);
    return 0;
}
