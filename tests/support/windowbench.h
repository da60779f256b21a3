#pragma once

#include "messages.h"
#include "testserver.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <type_traits>

// The main of a benchmark that shows windows: on the offscreen platform unless another is
// asked for, every message box answered "OK" and its text written to the error output (all
// but `expected`, the one the benchmark's windows show on each run), `run` once per backend of
// this run, then `after`. A `run` that answers its backend's ratio gets "ratio NAME: X" printed
// per backend and "ratio: X" for the worst.
template <typename Run>
int runWindowBench(int argc, char **argv, Run run, const QString &expected = {},
                   const std::function<void()> &after = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setInterceptor([expected](const Messages::Shown &shown) {
        if (expected.isEmpty() || shown.text != expected)
            std::fprintf(stderr, "%s\n", qPrintable(shown.text));
        return Messages::Answer::Ok;
    });
    if constexpr (std::is_same_v<std::invoke_result_t<Run, TestServer::Backend>, double>) {
        double worst = 0;
        for (TestServer::Backend backend : TestServer::backends()) {
            const double ratio = run(backend);
            std::printf("ratio %s: %.2f\n", qPrintable(TestServer::backendName(backend)), ratio);
            worst = std::max(worst, ratio);
        }
        std::printf("ratio: %.2f\n", worst);
    } else {
        for (TestServer::Backend backend : TestServer::backends())
            run(backend);
    }
    std::fflush(stdout);
    if (after)
        after();
    return 0;
}
