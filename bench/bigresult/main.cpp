// appserver's peak resident memory while clients fetch a result just under
// `max_result_bytes`: one client, then six at once, on SQLite and on PostgreSQL
// (when QINTRA_TEST_PG is set), against the size of the result itself; and on
// PostgreSQL, while clients' large rows fill `max_results_in_flight_bytes`, against
// that budget; and on SQLite, while 16 clients that stop reading ask for rows of 30 MB
// or build a group_concat of 32 MB each, against a budget of 64 MiB.
//
//   QINTRA_APPSERVER=build/appserver/appserver bench_bigresult [stalled]
// ("stalled" measures the clients that stop reading alone.)
#include "peakmemory.h"
#include "rawclient.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <vector>

namespace
{

constexpr qint64 MiB = 1024 * 1024;
// Smaller than the default limit, so that six results at once stay kind to a
// shared machine; the server's share of memory per result is what is measured.
constexpr qint64 MaxResultBytes = 64 * MiB;
// The server counts a row of the query below as about 112 bytes.
constexpr qint64 RowBytes = 112;
constexpr qint64 Rows = MaxResultBytes * 95 / 100 / RowBytes;
constexpr int Clients = 6;

QString largeQuery()
{
    return QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r "
                          "where n < %1) select n, n * 1.25 as sl, "
                          "'abcdefghijklmnopqrstuvwxyz0123456789' as mc from r")
        .arg(Rows);
}

// The growth of the server's peak resident size over its size when this was made, in MB.
class PeakGrowth
{
public:
    explicit PeakGrowth(const TestServer &server) : m_pid(server.processId())
    {
        if (!peakmemory::resetPeak(m_pid))
            qFatal("cannot reset the peak memory of appserver");
        m_beforeKb = peakmemory::statusKb("VmRSS:", m_pid);
    }
    qint64 mb() const { return (peakmemory::statusKb("VmHWM:", m_pid) - m_beforeKb) / 1024; }

private:
    qint64 m_pid;
    qint64 m_beforeKb = 0;
};

// The growth of the server's peak resident size over its present one while
// `clients` fetch the result at once, in MB.
qint64 serverGrowthMb(const TestServer &server, int clients)
{
    const PeakGrowth peak(server);
    std::vector<std::unique_ptr<QThread>> threads;
    QAtomicInteger<int> failures;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(QThread::create([&server, &failures] {
            try {
                if (server.connect()->query(largeQuery()).rows.size() != Rows)
                    failures.fetchAndAddRelaxed(1);
            } catch (const RemoteError &e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
                failures.fetchAndAddRelaxed(1);
            }
        }));
    for (auto &t : threads)
        t->start();
    for (auto &t : threads)
        t->wait();
    if (failures.loadRelaxed() > 0)
        std::printf("  %d of %d results did not arrive whole\n", failures.loadRelaxed(), clients);
    return peak.mb();
}

void measure(TestServer::Backend backend)
{
    TestServer::Setup setup;
    setup.settings = {{QStringLiteral("max_result_bytes"), MaxResultBytes},
                      {QStringLiteral("max_results_in_flight_bytes"), 16 * 1024 * MiB}};
    TestServer server(backend, setup);
    server.connect()->ping(); // the key derivation and the first session, before measuring
    const QString name = TestServer::backendName(backend);
    const qint64 resultMb = Rows * RowBytes / MiB;
    const qint64 one = serverGrowthMb(server, 1);
    std::printf("%s: one result of %lld rows (%lld MB as the server counts it): appserver "
                "peak +%lld MB, %.2f x the result\n",
                qPrintable(name), Rows, resultMb, one, double(one) / double(resultMb));
    std::printf("memory %s: %lld MB\n", qPrintable(name), one);
    const qint64 six = serverGrowthMb(server, Clients);
    std::printf("%s: %d such results at once: appserver peak +%lld MB, %.2f x the size of one\n",
                qPrintable(name), Clients, six, double(six) / double(resultMb));
    std::printf("memory six %s: %lld MB\n", qPrintable(name), six);
}

// The server's budget of results in flight, set small enough for a shared machine.
constexpr qint64 InFlightBudget = 256 * MiB;
constexpr int InFlightClients = 4;
constexpr int InFlightRounds = 3;
// What the server counts for each byte of a row on its way (IncomingRow::HeldPerByte).
constexpr qint64 CountedPerByte = 6;

// Four clients each read one large row at a time, a few times over, while the server's
// peak growth is measured against its budget of results in flight. Rows the budget has
// no room for are refused.
void measureInFlight(const QByteArray &name, qint64 rowBytes)
{
    TestServer::Setup setup;
    setup.settings = {{QStringLiteral("max_results_in_flight_bytes"), InFlightBudget}};
    TestServer server(TestServer::Backend::Postgres, setup);
    server.connect()->ping();
    const PeakGrowth peak(server);
    QAtomicInteger<int> delivered, refused;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < InFlightClients; ++i)
        threads.emplace_back(QThread::create([&] {
            auto c = server.connect();
            for (int round = 0; round < InFlightRounds; ++round) {
                try {
                    c->query(QStringLiteral("select repeat('x', %1)").arg(rowBytes));
                    delivered.fetchAndAddRelaxed(1);
                } catch (const RemoteError &) {
                    refused.fetchAndAddRelaxed(1);
                }
            }
        }));
    for (auto &t : threads)
        t->start();
    for (auto &t : threads)
        t->wait();
    const qint64 growth = peak.mb();
    const qint64 budgetMb = InFlightBudget / MiB;
    std::printf("postgres: %d clients reading rows of %.1f MB against a budget of results in "
                "flight of %lld MB: %d delivered, %d refused for room, appserver peak +%lld MB\n",
                InFlightClients, double(rowBytes) / MiB, budgetMb, delivered.loadRelaxed(),
                refused.loadRelaxed(), growth);
    std::printf("memory %s postgres: %lld MB\n", name.constData(), growth);
    std::printf("ratio %s postgres: %.2f\n", name.constData(), double(growth) / double(budgetMb));
}

// The budget of results in flight, and the clients that stop reading, of the SQLite shape.
constexpr qint64 StalledBudget = 64 * MiB;
constexpr int StalledClients = 16;

// Sixteen clients each ask for one result of `sql` and never read it: the growth of the
// server's peak memory while their rows wait, with how many were refused.
void measureStalledReaders(const QByteArray &name, const QString &sql)
{
    TestServer::Setup setup;
    setup.settings = {{QStringLiteral("max_results_in_flight_bytes"), StalledBudget}};
    TestServer server(TestServer::Backend::Sqlite, setup);
    server.connect()->ping();
    const PeakGrowth peak(server);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < StalledClients; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.port()));
        if (!clients.back()->logIn(server.connectionName(), server.secret()))
            qFatal("a client cannot log in");
        clients.back()->stopReading();
        clients.back()->sendRequest(QStringLiteral("query"), statementBody(sql));
    }
    QThread::msleep(15000); // every row made, sent as far as it goes, or refused
    const qint64 growth = peak.mb();
    clients.clear();
    std::printf("sqlite: %d clients that stop reading, %s, against a budget of results in flight "
                "of %lld MB: appserver peak +%lld MB\n",
                StalledClients, name.constData(), StalledBudget / MiB, growth);
    std::printf("memory stalled %s sqlite: %lld MB\n", name.constData(), growth);
    std::printf("ratio stalled %s sqlite: %.2f\n", name.constData(),
                double(growth) / double(StalledBudget / MiB));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool stalledOnly = argc > 1 && qstrcmp(argv[1], "stalled") == 0;
    for (TestServer::Backend backend : TestServer::backends())
        if (!stalledOnly)
            measure(backend);
    measureStalledReaders("rows of 30 MB", QStringLiteral("select printf('%.*c', 30000000, 'x')"));
    measureStalledReaders("a group_concat of 32 MB each",
                          QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 "
                                         "from r where n < 640000) select "
                                         "group_concat(printf('%049d', n)) from r"));
    if (!stalledOnly && TestServer::backends().contains(TestServer::Backend::Postgres)) {
        // Four rows at once fill the budget as the server counts them.
        measureInFlight("in-flight peak", InFlightBudget / InFlightClients / CountedPerByte);
        // Four rows at once as large as the budget was once counted to fit (two bytes
        // a byte): it has room for one at a time.
        measureInFlight("in-flight peak large rows", InFlightBudget / InFlightClients / 2);
    }
    return 0;
}
