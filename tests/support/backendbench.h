#pragma once

#include "testserver.h"

#include <QCoreApplication>

// The main of a benchmark without windows: `run` once per backend of this run.
inline int runBackendBench(int argc, char **argv, void (*run)(TestServer::Backend))
{
    QCoreApplication app(argc, argv);
    for (TestServer::Backend backend : TestServer::backends())
        run(backend);
    return 0;
}
