// How long the program shows that it waits for an appserver that stopped answering (its
// process stopped, as a machine that hangs) before it tells the operator, against the answer
// limit the README promises (30 s: "An answer that has not come within 30 s is told as a broken
// connection"):
//
//   bench_serverwait [LIMIT_MS]     the limit, 30000 by default; SQLite, and PostgreSQL too
//                                   when QINTRA_TEST_PG is set
//
// Cases: a query; a save whose commit goes unanswered (the question how it ended included);
// a query after the server was started again, so that the connection is made anew to a server
// that then stops. Prints per backend and case "busy NAME: S s" (from the request to the moment
// the operator is told, the sign standing from half a second on) and "ratio: X", the longest
// over the limit: 1.0 and a little more where the limit holds.
#include "pausedserver.h"
#include "serverwait.h"
#include "statementsave.h"
#include "tdata.h"
#include "testserver.h"
#include "voicerecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <optional>

namespace
{

// The program's sign, so that the program waits as it does for the operator: its events run
// once the sign shows.
class Sign : public ServerWaitSign
{
public:
    Sign() { serverwait::setSign(this); }
    ~Sign() override { serverwait::setSign(nullptr); }
    Sign(const Sign &) = delete;
    Sign &operator=(const Sign &) = delete;
    void show(const QString &) override {}
    void hide(bool) override {}
};

struct Case {
    const char *name;
    bool startedAgain; // the server is started again before the case
    // Does what the operator asked, with the server stopped by then; `stop` stops it.
    std::function<void(Tdata &data, TestServer &server, std::optional<PausedServer> &stop)> run;
};

const QList<Case> cases{
    {"query", false,
     [](Tdata &data, TestServer &server, std::optional<PausedServer> &stop) {
         stop.emplace(server);
         data.RADO().query(QStringLiteral("select count(*) from khda"));
     }},
    {"save", false,
     [](Tdata &data, TestServer &server, std::optional<PausedServer> &stop) {
         VoiceRecorder voice;
         StatementSave(data).run({.statements =
                                      [&] {
                                          data.RADO().exec(
                                              QStringLiteral("update gs_tz set gsmc=gsmc"));
                                          stop.emplace(server);
                                      },
                                  .mode = Transaction::Mode::AlwaysBegin},
                                 voice);
     }},
    {"connection made anew", true,
     [](Tdata &data, TestServer &server, std::optional<PausedServer> &stop) {
         stop.emplace(server);
         data.RADO().query(QStringLiteral("select count(*) from khda"));
     }},
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int limitMs = argc > 1 ? QByteArray(argv[1]).toInt() : 30000;
    double worst = 0;
    for (TestServer::Backend backend : TestServer::backends()) {
        for (const Case &c : cases) {
            TestServer server(backend, TestServer::Setup{false, {}, false, true});
            Tdata data;
            ConnectionOptions options = server.options();
            options.timeoutMs = limitMs;
            data.RADO().open(options);
            if (c.startedAgain)
                server.restart();
            const Sign sign;
            std::optional<PausedServer> stop;
            QElapsedTimer clock;
            clock.start();
            try {
                c.run(data, server, stop);
            } catch (const std::exception &) {
                // told to the operator as the connection broken: the case's end
            }
            const qint64 busy = clock.elapsed();
            stop.reset();
            std::printf("busy %s %s: %.1f s\n", qPrintable(TestServer::backendName(backend)),
                        c.name, busy / 1000.0);
            std::fflush(stdout);
            worst = std::max(worst, double(busy) / limitMs);
        }
    }
    std::printf("ratio: %.2f\n", worst);
    return 0;
}
