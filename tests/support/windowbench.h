#pragma once

#include "testserver.h"

#include <QApplication>

// The main of a benchmark that shows windows: on the offscreen platform unless another is
// asked for, `run` once per backend of this run.
inline int runWindowBench(int argc, char **argv, void (*run)(TestServer::Backend))
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (TestServer::Backend backend : TestServer::backends())
        run(backend);
    return 0;
}
