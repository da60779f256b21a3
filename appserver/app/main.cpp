#include "admin.h"
#include "secretproof.h"
#include "server.h"
#include "serverconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

namespace {

void stopOnSignal(int)
{
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString iniPath = QDir::current().absoluteFilePath(QStringLiteral("appserver.ini"));
    if (int i = int(args.indexOf(QStringLiteral("--config"))); i >= 0) {
        iniPath = QFileInfo(args.value(i + 1)).absoluteFilePath();
        args.remove(i, 2);
    }
    if (!secretproof::initialise()) {
        std::fprintf(stderr, "appserver: the crypto library cannot start\n");
        return 1;
    }
    ServerConfig config = ServerConfig::load(iniPath);
    if (!args.isEmpty() && args.first() != QLatin1String("serve"))
        return runAdminCommand(config, args);

    Server server(config);
    if (!server.listen()) {
        std::fprintf(stderr, "appserver: cannot listen on %s:%d: %s\n",
                     qPrintable(config.address), config.port, qPrintable(server.errorString()));
        return 1;
    }
    std::printf("appserver listening on %s:%d\n", qPrintable(config.address), int(server.serverPort()));
    std::fflush(stdout);
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
    return app.exec();
}
