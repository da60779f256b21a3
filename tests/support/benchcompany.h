#pragma once

#include "remoteconnection.h"
#include "tdata.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <cstdio>
#include <functional>

// A benchmark's company: a fresh appserver of one backend, reached as the administrator,
// filled by `fill`; the time the filling took is printed under the backend's name, saying
// `what` was written.
struct BenchCompany {
    TestServer server;
    Tdata data;
    QString name;

    BenchCompany(TestServer::Backend backend, const std::function<void(RemoteConnection &)> &fill,
                 const QString &what = QStringLiteral("data"))
        : server(backend), name(TestServer::backendName(backend))
    {
        data.RADO().open(server.options());
        data.loginState().setAdministrator();
        QElapsedTimer filling;
        filling.start();
        fill(data.RADO());
        std::printf("%s: %s written in %.1f s\n", qPrintable(name), qPrintable(what),
                    filling.elapsed() / 1e3);
    }
};
