#include "admin.h"
#include "pgpool.h"
#include "pgtempfiles.h"
#include "processhooks.h"
#include "secretproof.h"
#include "server.h"
#include "serverconfig.h"
#include "tlssetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <openssl/crypto.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

int signalPipe[2] = {-1, -1};

// Only a write is safe in a signal handler; the event loop reads the pipe and
// quits, so the server ends its sessions in order.
void stopOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
}

// Each session holds a socket and its database files open: take every file
// descriptor the system allows, not the small default.
void raiseFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Each session's thread keeps a cache of the small blocks it freed (the C
// library's tcache: seven of each size, some 150 KiB a thread once a database
// connection was opened and closed there), and hundreds of idle sessions add
// it up. One block of each size keeps the cache's speed for the to and fro of
// a request at a fraction of the memory. It is a start-up setting of the C
// library, so the server starts itself once more with it.
void restartWithSmallThreadCaches(char **argv)
{
    constexpr const char *SmallCache = "glibc.malloc.tcache_count=1";
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.tcache_count"))
        return;
    const std::string value =
        tunables && *tunables ? std::string(tunables) + ':' + SmallCache : std::string(SmallCache);
    ::setenv("GLIBC_TUNABLES", value.c_str(), 1);
    ::execv("/proc/self/exe", argv); // returns only when it failed: run as started
}

// A request's result is freed at its end, and the allocator hands the top of the
// thread's heap back to the system as soon as more than 128 KiB lie free there: the
// next result of the same size faults every page in anew, which took half the time
// of a 1,000-row fetch. What a wave of sessions frees still goes back (the server
// trims after it).
constexpr int HeapTopKept = 4 * 1024 * 1024;

// Hundreds of session threads starting at once would each get a heap of the allocator's
// own (up to eight a core), every one with its part-used pages; as many heaps as cores
// keep the requests running side by side at a fifth less memory a connection.
int heapsWanted()
{
    return int(std::max(2U, std::thread::hardware_concurrency()));
}

void printWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        std::fprintf(stderr, "appserver: %s\n", qPrintable(warning));
}

} // namespace

int main(int argc, char **argv)
{
    // The crypto library frees its global state when the process ends; a session thread
    // that has just finished may still be clearing its own state in that library then
    // (its connection to PostgreSQL over TLS), and would meet freed memory. The process's
    // end frees everything anyway.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    // Each session's thread runs Qt's own event loop rather than GLib's, which costs
    // every request more system calls and every thread a context of its own.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    // Every file the server makes holds a company's data (databases, their logs,
    // backups, uploads): its own user's only.
    ::umask(077);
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
    // Before anything uses SQLite or reads a socket: the bounds rest on both.
    if (const QString refusal = processhooks::install(config.limits); !refusal.isEmpty()) {
        std::fprintf(stderr, "appserver: 无法启动：%s\n", qPrintable(refusal));
        return 1;
    }
    if (!args.isEmpty() && args.first() != QLatin1String("serve")) {
        printWarnings(config.warnings);
        return runAdminCommand(config, args);
    }
    if (const QString exposure = config.exposure(); !exposure.isEmpty()) {
        std::fprintf(stderr, "appserver: %s\n", qPrintable(exposure));
        return 1;
    }
    restartWithSmallThreadCaches(argv);
    printWarnings(config.warnings); // by the process that goes on, once
    ::mallopt(M_TRIM_THRESHOLD, HeapTopKept);
    ::mallopt(M_ARENA_MAX, heapsWanted());

    std::optional<QSslConfiguration> tls;
    if (config.usesTls()) {
        // A named certificate that cannot be used stops the server: falling
        // back to plain connections would expose what TLS was asked to hide.
        QString error;
        tls = tlssetup::load(config, &error);
        if (!tls) {
            std::fprintf(stderr, "appserver: TLS: %s\n", qPrintable(error));
            return 1;
        }
    }
    raiseFileLimit();
    QStringList poolWarnings;
    fitPoolsToDatabaseServers(config, poolWarnings);
    printWarnings(poolWarnings);
    printWarnings(temporaryFileLimits(config, true));
    Server server(config, tls);
    if (!server.listen()) {
        std::fprintf(stderr, "appserver: cannot listen on %s:%d: %s\n", qPrintable(config.address),
                     config.port, qPrintable(server.errorString()));
        return 1;
    }
    // Whoever waits for the line below may stop the server at once: it must
    // already end in order then.
    quitOnSignals(app);
    if (tls)
        std::printf("appserver TLS certificate sha-256 %s\n",
                    qPrintable(tlssetup::fingerprint(tls->localCertificate())));
    std::printf("appserver listening on %s:%d\n", qPrintable(config.address),
                int(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
