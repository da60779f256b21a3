// The logins operators get through a crowd at the server's door, and what each login
// costs the server's bookkeeping of sessions.
//
// The crowds: sockets at 300 and 600 a second, each from a loopback address never used
// before (127.1.x.y), that say nothing, say hello and never prove anything, or prove a
// wrong secret. The operator logs in ten times in a row, its proof going 1 s after the
// hello's answer (the time its machine takes to derive the keys), as the program does: when
// the server let its connection go meanwhile, once more at once on a new connection, with
// the keys it has; `--one-connection` gives up instead. The operator's address is marked:
// it ended a connection without logging in (a port check) and holds ten more that say
// nothing. Past the crowds at 600 a second: an operator whose hello arrives in pieces over
// 200 ms, one behind a forward that connects to the server before the client's bytes
// arrive, one over a link of 100 ms round trips, and 50 operators behind one address
// logging in at once. Each line prints the operators in of the tries, the slowest login, the
// crowd's sockets opened and refused a connection, and the server's CPU time per crowd
// socket.
// The door under crowds that cost the server work: TLS handshakes (an RSA certificate), each
// with a hello after it, at 300, 600 and 1,200 a second, and plain hellos at 4,000 and 8,000
// a second, from fresh addresses in four threads. The operator logs in ten times over the
// program's own connection (its keys derived once before); each line prints its logins, the
// slowest, the server's CPU while the crowd ran (in cores), its memory at the crowd's end with
// the clients it held then, and its memory a few seconds after the crowd, with the machine's
// load.
// The bookkeeping: 94,000 logins of one company, then another company's login and what
// the 94,000 left in memory.
//
//   QINTRA_APPSERVER=build/appserver/appserver bench_logins [--one-connection] [--door]
// `--door` runs the door's crowds alone.
#include "forward.h"
#include "freshcrowd.h"
#include "peakmemory.h"
#include "rawclient.h"
#include "remoteconnection.h"
#include "sessionledger.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int Tries = 10;
constexpr int KeysMs = 1000;
const QHostAddress OperatorAddress(QStringLiteral("127.0.0.5"));

struct Login {
    bool in = false;
    qint64 ms = 0;
};

// One login as the program logs in, to `port` (the server's or a forward's): once more at
// once on a new connection, with the keys it has, when the server let its connection go
// meanwhile (unless `oneConnection`).
Login logIn(const TestServer &server, quint16 port, const QHostAddress &from, bool oneConnection)
{
    QElapsedTimer clock;
    clock.start();
    bool in = RawClient(port, from).logIn(server.connectionName(), server.secret(), KeysMs);
    if (!in && !oneConnection)
        in = RawClient(port, from).logIn(server.connectionName(), server.secret());
    return {in, clock.elapsed()};
}

struct Outcome {
    int in = 0;
    int tries = 0;
    qint64 slowestMs = 0;
    void add(const Login &login)
    {
        ++tries;
        in += login.in ? 1 : 0;
        slowestMs = std::max(slowestMs, login.ms);
    }
};

Outcome oneAfterAnother(const TestServer &server, quint16 port, bool oneConnection)
{
    Outcome outcome;
    for (int i = 0; i < Tries; ++i) {
        outcome.add(logIn(server, port, OperatorAddress, oneConnection));
        QThread::msleep(100);
    }
    return outcome;
}

// `operators` behind one address logging in at once.
Outcome together(const TestServer &server, int operators, bool oneConnection)
{
    std::vector<Login> logins(operators);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < operators; ++i)
        threads.emplace_back(QThread::create(
            [&, i] { logins[i] = logIn(server, server.port(), OperatorAddress, oneConnection); }));
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        thread->wait();
    Outcome outcome;
    for (const Login &login : logins)
        outcome.add(login);
    return outcome;
}

// The CPU time the process has spent, in milliseconds.
double cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command's name, which may hold blanks: utime and stime are the
    // 12th and 13th of them.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return 1000.0 * double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           double(::sysconf(_SC_CLK_TCK));
}

const char *kindName(FreshCrowd::Kind kind)
{
    switch (kind) {
    case FreshCrowd::Kind::Silent:
        return "silent";
    case FreshCrowd::Kind::HelloOnly:
        return "hello-only";
    case FreshCrowd::Kind::WrongSecret:
        return "wrong-secret";
    }
    return "";
}

enum class Way { Marked, HelloInPieces, ForwardFirst, RoundTrips100, FiftyOperators };

struct Case {
    Way way;
    FreshCrowd::Kind kind;
    int perSecond;
};

const char *wayName(Way way)
{
    switch (way) {
    case Way::Marked:
        return "marked address";
    case Way::HelloInPieces:
        return "hello in pieces over 200 ms";
    case Way::ForwardFirst:
        return "forward that connects first";
    case Way::RoundTrips100:
        return "100 ms round trips";
    case Way::FiftyOperators:
        return "50 operators behind one address";
    }
    return "";
}

std::optional<Forward::Link> linkOf(Way way)
{
    switch (way) {
    case Way::HelloInPieces:
        return Forward::Link{0, 200, 0};
    case Way::ForwardFirst:
        return Forward::Link{300, 0, 0};
    case Way::RoundTrips100:
        return Forward::Link{0, 0, 50};
    case Way::Marked:
    case Way::FiftyOperators:
        break;
    }
    return std::nullopt;
}

QList<Case> cases()
{
    using K = FreshCrowd::Kind;
    QList<Case> all;
    for (const K kind : {K::Silent, K::HelloOnly, K::WrongSecret})
        for (const int perSecond : {300, 600})
            all.append({Way::Marked, kind, perSecond});
    for (const Way way : {Way::HelloInPieces, Way::ForwardFirst, Way::RoundTrips100})
        for (const K kind : {K::Silent, K::HelloOnly})
            all.append({way, kind, 600});
    for (const K kind : {K::Silent, K::HelloOnly, K::WrongSecret})
        all.append({Way::FiftyOperators, kind, 600});
    return all;
}

// The worst share of logins got in over every case.
double crowds(bool oneConnection)
{
    TestServer::Setup own;
    own.ownServer = true;
    TestServer server(TestServer::Backend::Sqlite, own);
    // The keys are derived once, as the program keeps them for its later logins.
    RawClient(server.port()).logIn(server.connectionName(), server.secret());
    double worst = 1;
    for (const Case &c : cases()) {
        Outcome outcome;
        int opened = 0, failed = 0;
        const double cpuBefore = cpuMs(server.processId());
        {
            RawClient(server.port(), OperatorAddress); // a port check
            std::vector<std::unique_ptr<RawClient>> held;
            for (int i = 0; i < 10; ++i)
                held.push_back(std::make_unique<RawClient>(server.port(), OperatorAddress));
            FreshCrowd sockets(server.port(), c.perSecond, c.kind, server.connectionName());
            QThread::msleep(1000); // the crowd reaches the door
            if (c.way == Way::FiftyOperators) {
                outcome = together(server, 50, oneConnection);
            } else if (const std::optional<Forward::Link> link = linkOf(c.way)) {
                Forward forward(server.port(), OperatorAddress, *link);
                outcome = oneAfterAnother(server, forward.port(), oneConnection);
            } else {
                outcome = oneAfterAnother(server, server.port(), oneConnection);
            }
            opened = sockets.opened();
            failed = sockets.failed();
        }
        const double cpuPerSocket = (cpuMs(server.processId()) - cpuBefore) / std::max(1, opened);
        std::printf("%-31s %-12s crowd %3d/s: %2d of %2d got in, slowest login %5lld ms "
                    "(%d crowd sockets, %d refused a connection, server CPU %.2f ms each)\n",
                    wayName(c.way), kindName(c.kind), c.perSecond, outcome.in, outcome.tries,
                    outcome.slowestMs, opened, failed, cpuPerSocket);
        std::fflush(stdout);
        worst = std::min(worst, double(outcome.in) / outcome.tries);
        QThread::msleep(3500); // the crowd's sockets time out
    }
    return worst;
}

// The machine's load over the last minute.
QString machineLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0))
                                       : QString();
}

qint64 residentMb(const TestServer &server)
{
    return peakmemory::statusKb("VmRSS:", server.processId()) / 1024;
}

// A login as the program's own connection makes it, once more on a new connection when the
// server let the first go; each answer awaited 10 s, so a door that keeps it out costs the
// run no more than that.
Login programLogIn(ConnectionOptions options)
{
    constexpr int AnswerWaitMs = 10000;
    options.timeoutMs = AnswerWaitMs;
    QElapsedTimer clock;
    clock.start();
    bool in = true;
    try {
        RemoteConnection c;
        c.open(options);
    } catch (const RemoteError &) {
        in = false;
    }
    return {in, clock.elapsed()};
}

// The door's crowds, TLS and plain; answers the worst share of logins that got in.
double doorCrowds()
{
    constexpr int CrowdThreads = 4;
    double worst = 1;
    for (const bool tls : {true, false}) {
        TestServer::Setup setup;
        setup.ownServer = true;
        setup.tls = tls;
        setup.rsaKey = tls;
        TestServer server(TestServer::Backend::Sqlite, setup);
        programLogIn(server.options()); // the keys derived once
        const QList<int> rates = tls ? QList<int>{300, 600, 1200} : QList<int>{4000, 8000};
        for (const int perSecond : rates) {
            const double cpuBefore = cpuMs(server.processId());
            QElapsedTimer wall;
            wall.start();
            Outcome outcome;
            int opened = 0, failed = 0;
            qint64 held = 0, duringMb = 0;
            {
                std::vector<std::unique_ptr<FreshCrowd>> crowd;
                for (int i = 0; i < CrowdThreads; ++i)
                    crowd.push_back(std::make_unique<FreshCrowd>(
                        server.port(), perSecond / CrowdThreads, FreshCrowd::Kind::HelloOnly,
                        server.connectionName(), tls, 0x7f000000 + (quint32(i + 1) << 20)));
                QThread::msleep(1000); // the crowd reaches the door
                for (int i = 0; i < Tries; ++i) {
                    outcome.add(programLogIn(server.options()));
                    QThread::msleep(100);
                }
                held = server.connectionsHeld();
                duringMb = residentMb(server);
                for (const auto &c : crowd) {
                    opened += c->opened();
                    failed += c->failed();
                }
            }
            const double cores = (cpuMs(server.processId()) - cpuBefore) / double(wall.elapsed());
            QThread::msleep(3500); // the crowd's sockets time out
            std::printf("door %-5s hello crowd %4d/s: %2d of %2d got in, slowest login %5lld ms "
                        "(%d crowd sockets, %d refused a connection; server %.2f cores, %lld MB "
                        "holding %lld clients, %lld MB after; load %s)\n",
                        tls ? "TLS" : "plain", perSecond, outcome.in, outcome.tries,
                        outcome.slowestMs, opened, failed, cores, duringMb, held,
                        residentMb(server), qPrintable(machineLoad()));
            std::fflush(stdout);
            worst = std::min(worst, double(outcome.in) / outcome.tries);
        }
    }
    return worst;
}

// Another company's login after 94,000 of one company, and the memory those left.
qint64 ledger()
{
    constexpr int Logins = 94000;
    SessionLedger ledger;
    const qint64 before = peakmemory::statusKb("VmRSS:");
    for (int i = 0; i < Logins; ++i)
        ledger.left(ledger.enter(QStringLiteral("busy"), [] {}), TransactionFate::Committed);
    const qint64 grownKb = peakmemory::statusKb("VmRSS:") - before;
    constexpr int Samples = 2000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Samples; ++i)
        ledger.left(ledger.enter(QStringLiteral("other"), [] {}), TransactionFate::Committed);
    std::printf("session ledger: %d logins kept %lld kB more; another company's login then "
                "costs %.4f ms of bookkeeping\n",
                Logins, grownKb, double(t.nsecsElapsed()) / 1e6 / Samples);
    return grownKb / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool oneConnection = app.arguments().contains(QStringLiteral("--one-connection"));
    const bool doorAlone = app.arguments().contains(QStringLiteral("--door"));
    const qint64 ledgerMb = doorAlone ? 0 : ledger();
    double worst = doorCrowds();
    if (!doorAlone)
        worst = std::min(worst, crowds(oneConnection));
    TestServer::stopIdleServers();
    std::printf("ratio: %.2f\n", worst);
    std::printf("memory: %lld MB\n", ledgerMb);
    return 0;
}
