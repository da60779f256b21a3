// The logins an operator gets through a crowd at the server's door, and what each login
// costs the server's bookkeeping of sessions.
//
// The crowd: sockets at 300 and 600 a second, each from a loopback address never used
// before, that say nothing, or say hello and never prove anything. The operator logs in
// ten times in a row, its proof going 0.3 s or 1 s after the hello's answer (the time its
// machine takes to derive the keys). It logs in as the program does: when the server
// let its connection go meanwhile, once more at once on a new connection, with the keys
// it has; `--one-connection` gives up instead, as the program did before it tried again.
// The same, silent crowd, when the operator's address ended a connection without logging
// in (a port check) and holds 1, 10 or 100 more that say nothing; and 20 and 50 operators
// behind one address logging in at once.
// The bookkeeping: 94,000 logins of one company, then another company's login and what
// the 94,000 left in memory.
//
//   QINTRA_APPSERVER=build/appserver/appserver bench_logins [--one-connection]
#include "freshcrowd.h"
#include "peakmemory.h"
#include "rawclient.h"
#include "sessionledger.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

constexpr int Tries = 10;
const QHostAddress OperatorAddress(QStringLiteral("127.0.0.5"));

// One login as the program logs in: once more at once on a new connection, with the keys it
// has, when the server let its connection go meanwhile (unless `oneConnection`).
bool logsIn(const TestServer &server, const QHostAddress &from, int keysMs, bool oneConnection)
{
    const bool done =
        RawClient(server.port(), from).logIn(server.connectionName(), server.secret(), keysMs);
    return done || (!oneConnection &&
                    RawClient(server.port(), from).logIn(server.connectionName(), server.secret()));
}

// Logins of ten that got in.
int loginsThrough(const TestServer &server, int keysMs, bool oneConnection,
                  const QHostAddress &from = {})
{
    int in = 0;
    for (int i = 0; i < Tries; ++i) {
        in += logsIn(server, from, keysMs, oneConnection) ? 1 : 0;
        QThread::msleep(100);
    }
    return in;
}

// Of `operators` behind one address logging in at once, those that got in.
int loginsTogether(const TestServer &server, int operators, int keysMs, bool oneConnection)
{
    std::atomic<int> in{0};
    std::vector<std::unique_ptr<QThread>> logins;
    for (int i = 0; i < operators; ++i)
        logins.emplace_back(QThread::create([&] {
            if (logsIn(server, OperatorAddress, keysMs, oneConnection))
                ++in;
        }));
    for (auto &login : logins)
        login->start();
    for (auto &login : logins)
        login->wait();
    return in.load();
}

// The worst share of logins got in over every crowd and login time.
double crowds(bool oneConnection)
{
    TestServer::Setup own;
    own.ownServer = true;
    TestServer server(TestServer::Backend::Sqlite, own);
    // The keys are derived once, as the program keeps them for its later logins.
    RawClient(server.port()).logIn(server.connectionName(), server.secret());
    double worst = 1;
    for (const FreshCrowd::Kind kind : {FreshCrowd::Kind::Silent, FreshCrowd::Kind::HelloOnly}) {
        for (const int perSecond : {300, 600}) {
            for (const int keysMs : {300, 1000}) {
                int in = 0;
                int crowd = 0;
                {
                    FreshCrowd sockets(server.port(), perSecond, kind, server.connectionName());
                    QThread::msleep(1000); // the crowd fills the slots
                    in = loginsThrough(server, keysMs, oneConnection);
                    crowd = sockets.opened();
                }
                std::printf(
                    "%-10s crowd %3d/s, login %4d ms: %2d of %d got in (%d crowd sockets)\n",
                    kind == FreshCrowd::Kind::Silent ? "silent" : "hello-only", perSecond, keysMs,
                    in, Tries, crowd);
                std::fflush(stdout);
                worst = std::min(worst, double(in) / Tries);
                QThread::msleep(3500); // the crowd's sockets time out
            }
        }
    }
    return worst;
}

// The worst share of logins got in past a silent crowd over every record the operator's
// address has and every crowd and login time; then of many operators behind one address.
double pastRecords(bool oneConnection)
{
    TestServer::Setup own;
    own.ownServer = true;
    TestServer server(TestServer::Backend::Sqlite, own);
    RawClient(server.port()).logIn(server.connectionName(), server.secret());
    double worst = 1;
    for (const int unfinished : {1, 10, 100}) {
        for (const int perSecond : {300, 600}) {
            for (const int keysMs : {300, 1000}) {
                int in = 0;
                {
                    RawClient(server.port(), OperatorAddress); // a port check
                    std::vector<std::unique_ptr<RawClient>> held;
                    for (int i = 0; i < unfinished; ++i)
                        held.push_back(std::make_unique<RawClient>(server.port(), OperatorAddress));
                    FreshCrowd sockets(server.port(), perSecond, FreshCrowd::Kind::Silent,
                                       server.connectionName());
                    QThread::msleep(1000);
                    in = loginsThrough(server, keysMs, oneConnection, OperatorAddress);
                }
                std::printf("silent     crowd %3d/s, login %4d ms, its address holding %3d "
                            "unfinished: %2d of %d got in\n",
                            perSecond, keysMs, unfinished, in, Tries);
                std::fflush(stdout);
                worst = std::min(worst, double(in) / Tries);
                QThread::msleep(3500);
            }
        }
    }
    for (const int operators : {20, 50}) {
        for (const int keysMs : {300, 1000}) {
            int in = 0;
            {
                FreshCrowd sockets(server.port(), 600, FreshCrowd::Kind::Silent,
                                   server.connectionName());
                QThread::msleep(1000);
                in = loginsTogether(server, operators, keysMs, oneConnection);
            }
            std::printf("silent     crowd 600/s, login %4d ms, %d operators behind one address "
                        "at once: %2d got in\n",
                        keysMs, operators, in);
            std::fflush(stdout);
            worst = std::min(worst, double(in) / operators);
            QThread::msleep(3500);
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
    const qint64 ledgerMb = ledger();
    const double worst = std::min(crowds(oneConnection), pastRecords(oneConnection));
    TestServer::stopIdleServers();
    std::printf("ratio: %.2f\n", worst);
    std::printf("memory: %lld MB\n", ledgerMb);
    return 0;
}
