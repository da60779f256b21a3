// Round trips through appserver (SQLite behind it) against the same requests
// sent straight to PostgreSQL with Qt's driver, on this machine, in one run;
// the point query once more over TLS; and appserver's resident memory with
// 500 idle authenticated connections; and 100 operators saving at once. Through
// PostgreSQL, appserver is also set against a pgbouncer the run starts of its own
// (Debian's package), the proxy sites put between clients and the database: both
// keep as many database connections as there are clients, every side runs the
// point query prepared, each side's client CPU per query is measured and printed
// apart, and the clients run at a higher priority than the servers (where the run
// may raise it) so that a busy machine slows the servers, not the clients.
//
//   QINTRA_APPSERVER=build/appserver/appserver
//   QINTRA_TEST_PG="host=127.0.0.1 port=5432 user=qintra password=qintra" bench_appserver
// (both set in the environment of the run)
#include "peakmemory.h"
#include "testserver.h"
#include "wireformat.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

constexpr int Rows = 1000;
constexpr int IdleConnections = 500;
// The most clients at once below, and the database connections of appserver's pool and
// of pgbouncer's alike.
constexpr int PoolSize = 32;
const char *CreateTable = "create table bench_rows (k integer primary key, sl numeric(18,4), "
                          "rq date, mc varchar(50))";

// CPU time of the calling thread.
qint64 threadCpuNanos()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The calling thread, a client, runs ahead of the servers while this lives, where the
// run may raise a priority (as root); the servers are started outside it.
class ClientPriority
{
public:
    ClientPriority() : m_before(::getpriority(PRIO_PROCESS, 0))
    {
        // On Linux the calling thread's own: the servers' threads keep theirs.
        m_raised = ::setpriority(PRIO_PROCESS, 0, m_before - 5) == 0;
    }
    ~ClientPriority()
    {
        if (m_raised)
            ::setpriority(PRIO_PROCESS, 0, m_before);
    }
    ClientPriority(const ClientPriority &) = delete;
    ClientPriority &operator=(const ClientPriority &) = delete;
    static const char *state()
    {
        const ClientPriority probe;
        return probe.m_raised ? "clients at nice -5 against the servers"
                              : "clients at the servers' priority (it could not be raised)";
    }

private:
    int m_before;
    bool m_raised = false;
};

// Median microseconds of `runs` calls; `cpuNanos` adds the calling thread's CPU time.
double medianMicros(int runs, const std::function<void()> &call, qint64 *cpuNanos = nullptr)
{
    const qint64 cpuBefore = threadCpuNanos();
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        call();
        times << t.nsecsElapsed();
    }
    if (cpuNanos)
        *cpuNanos += threadCpuNanos() - cpuBefore;
    std::sort(times.begin(), times.end());
    return times[runs / 2] / 1000.0;
}

// Two ways of doing the same work, timed in alternating rounds so that the machine's
// other load falls on both alike: the median of the rounds' ratios, and their spread.
struct Comparison {
    double ratio;
    double lowest;
    double highest;
    double micros;      // median per call, this side
    double otherMicros; // and the plain way
    double clientCpu;   // the client's own CPU per call, this side
    double otherClientCpu;
    void print(const char *name, const char *what, const char *other = "postgres direct") const
    {
        std::printf("%s: appserver %.1f us, %s %.1f us, rounds %.2f to %.2f; client CPU per "
                    "call %.1f us and %.1f us\n",
                    what, micros, other, otherMicros, lowest, highest, clientCpu, otherClientCpu);
        std::printf("ratio %s: %.2f\n", name, ratio);
    }
};

Comparison interleaved(int runs, const std::function<void()> &side,
                       const std::function<void()> &plain)
{
    constexpr int Rounds = 20;
    const int perRound = std::max(3, runs / Rounds);
    const ClientPriority client;
    QList<double> ratios, sideTimes, plainTimes;
    qint64 sideCpu = 0, plainCpu = 0;
    for (int round = 0; round < Rounds; ++round) {
        const double p = medianMicros(perRound, plain, &plainCpu);
        const double s = medianMicros(perRound, side, &sideCpu);
        ratios << s / p;
        sideTimes << s;
        plainTimes << p;
    }
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double calls = 1000.0 * Rounds * perRound;
    return {median(ratios),
            *std::min_element(ratios.cbegin(), ratios.cend()),
            *std::max_element(ratios.cbegin(), ratios.cend()),
            median(sideTimes),
            median(plainTimes),
            sideCpu / calls,
            plainCpu / calls};
}

QString pgKeys()
{
    QString keys = QString::fromLocal8Bit(qgetenv("QINTRA_TEST_PG"));
    return keys.isEmpty() ? QStringLiteral("host=127.0.0.1 port=5432 user=qintra password=qintra")
                          : keys;
}

// One of libpq's keys in `keys`, empty when it is not there.
QString keyOf(const QString &keys, const QString &wanted)
{
    for (const QString &pair : keys.split(u' ', Qt::SkipEmptyParts))
        if (pair.section(u'=', 0, 0) == wanted)
            return pair.section(u'=', 1);
    return {};
}

QSqlDatabase openPostgres(const QString &database, const QString &connection = {},
                          const QString &keys = pgKeys())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                                connection.isEmpty() ? database : connection);
    for (const QString &pair : keys.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0), value = pair.section(u'=', 1);
        if (key == QLatin1String("host"))
            db.setHostName(value);
        if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        if (key == QLatin1String("user"))
            db.setUserName(value);
        if (key == QLatin1String("password"))
            db.setPassword(value);
    }
    db.setDatabaseName(database);
    if (!db.open())
        qFatal("PostgreSQL: %s", qPrintable(db.lastError().text()));
    return db;
}

// A pgbouncer of the benchmark's own in front of the same PostgreSQL, as sites put one
// between their clients and the database: session pooling, on a free port, a server
// connection for each of the clients below.
class Bouncer
{
public:
    Bouncer()
    {
        const QString server = pgKeys();
        QTcpServer probe; // a free port, given back for pgbouncer to take
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        const QString user = keyOf(server, QStringLiteral("user"));
        m_keys = QStringLiteral("host=127.0.0.1 port=%1 user=%2 password=%3")
                     .arg(m_port)
                     .arg(user, keyOf(server, QStringLiteral("password")));
        write(
            QStringLiteral("users.txt"),
            QStringLiteral("\"%1\" \"%2\"\n").arg(user, keyOf(server, QStringLiteral("password"))));
        write(QStringLiteral("pgbouncer.ini"),
              QStringLiteral("[databases]\n* = host=%1 port=%2\n[pgbouncer]\n"
                             "listen_addr = 127.0.0.1\nlisten_port = %3\nunix_socket_dir =\n"
                             "auth_type = trust\nauth_file = %4\npool_mode = session\n"
                             "max_client_conn = 200\ndefault_pool_size = %6\n"
                             "logfile = %5\n")
                  .arg(keyOf(server, QStringLiteral("host")), keyOf(server, QStringLiteral("port")))
                  .arg(m_port)
                  .arg(m_dir.filePath(QStringLiteral("users.txt")),
                       m_dir.filePath(QStringLiteral("pgbouncer.log")))
                  .arg(PoolSize));
        QStringList args{m_dir.filePath(QStringLiteral("pgbouncer.ini"))};
        if (::geteuid() == 0) { // it will not run as root
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::WriteOther | QFile::ExeOther);
            args.prepend(QStringLiteral("postgres"));
            args.prepend(QStringLiteral("-u"));
        }
        m_process.start(QStringLiteral("pgbouncer"), args);
        for (QDeadlineTimer ready(10000); !ready.hasExpired(); QThread::msleep(50)) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(200))
                return;
        }
        qFatal("pgbouncer does not start (Debian package pgbouncer): %s",
               m_process.readAllStandardError().constData());
    }
    ~Bouncer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    QString keys() const { return m_keys; }

private:
    void write(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(f.fileName()));
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_keys;
};

void fillRows(RemoteConnection &c)
{
    c.exec(QString::fromLatin1(CreateTable));
    c.begin();
    for (int k = 1; k <= Rows; ++k)
        c.exec(QStringLiteral("insert into bench_rows values (:k, :sl, :rq, :mc)"),
               {{"k", k},
                {"sl", k * 1.5},
                {"rq", QDate(2026, 1, 1).addDays(k % 365)},
                {"mc", QStringLiteral("钢管规格%1").arg(k)}});
    c.commit();
}

double pointQueryMicros(RemoteConnection &c, int runs)
{
    int k = 0;
    return medianMicros(runs, [&] {
        c.query(QStringLiteral("select k, sl, rq, mc from bench_rows where k = :k"),
                {{"k", ++k % Rows + 1}});
    });
}

// The server's resident memory after its sessions settled for a moment.
qint64 settledResidentKiB(const TestServer &server, int waitMs)
{
    QThread::msleep(waitMs);
    return peakmemory::statusKb("VmRSS:", server.processId());
}

// Each idle client costs the server its thread, socket and session; its
// database connection only while in use, since an idle one is let go.
void measureIdleConnections()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    TestServer::Setup setup;
    setup.settings = {{QStringLiteral("db_release_idle_s"), 1}};
    TestServer server(TestServer::Backend::Sqlite, setup);
    server.connect()->ping(); // the key derivation, done once for all below
    const qint64 before = settledResidentKiB(server, 500);
    std::vector<std::unique_ptr<RemoteConnection>> clients;
    for (int i = 0; i < IdleConnections; ++i)
        clients.push_back(server.connect());
    const qint64 loggedIn = settledResidentKiB(server, 500);
    for (auto &c : clients)
        c->query(QStringLiteral("select count(*) from khda"));
    const qint64 queried = settledResidentKiB(server, 200);
    const qint64 released = settledResidentKiB(server, 3000);
    auto perConnection = [&](qint64 kib) { return double(kib - before) / IdleConnections; };
    std::printf("%d idle connections: appserver %lld KiB before, per connection %.1f KiB "
                "logged in, %.1f KiB with the database open, %.1f KiB idle (goal <= 200)\n",
                IdleConnections, before, perConnection(loggedIn), perConnection(queried),
                perConnection(released));
    std::printf("memory idle: %.0f KiB\n", perConnection(queried));
}

struct Throughput {
    double perSecond;
    double clientCpu; // microseconds of the clients' own CPU per query
};

// Queries per second of `clients` threads, each calling what `makeCall` gives it (made in
// its own thread, as connections must be) for `ms`.
Throughput queriesPerSecond(int clients, int ms,
                            const std::function<std::function<void()>(int)> &makeCall)
{
    QAtomicInteger<qint64> calls, cpuNanos;
    QDeadlineTimer end;
    QAtomicInt ready, go;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            const ClientPriority client;
            std::function<void()> call = makeCall(i);
            ready.ref();
            while (!go.loadAcquire())
                QThread::usleep(100);
            const qint64 cpuBefore = threadCpuNanos();
            qint64 n = 0;
            for (; !end.hasExpired(); ++n)
                call();
            cpuNanos.fetchAndAddRelaxed(threadCpuNanos() - cpuBefore);
            calls.fetchAndAddRelaxed(n);
        }));
    }
    for (auto &t : threads)
        t->start();
    while (ready.loadAcquire() < clients)
        QThread::msleep(1);
    QElapsedTimer t;
    t.start();
    end = QDeadlineTimer(ms);
    go.storeRelease(1);
    for (auto &thread : threads)
        thread->wait();
    return {calls.loadRelaxed() * 1000.0 / t.elapsed(),
            cpuNanos.loadRelaxed() / 1000.0 / std::max<qint64>(1, calls.loadRelaxed())};
}

// Point queries from many clients at once through appserver on each backend, against
// the same queries sent straight to PostgreSQL by as many connections.
void measureThroughput(const QString &pgDatabase, TestServer &sqliteServer, TestServer &pgServer,
                       const Bouncer &bouncer)
{
    const QString point = QStringLiteral("select k, sl, rq, mc from bench_rows where k = :k");
    const auto through = [&](TestServer &server) {
        return [&, point](int) -> std::function<void()> {
            auto c = std::make_shared<RemoteConnection>();
            c->open(server.options());
            return [c, point, k = 0]() mutable { c->query(point, {{"k", ++k % Rows + 1}}); };
        };
    };
    const auto straight = [&](const QString &keys) {
        return [&, keys](int i) -> std::function<void()> {
            struct Held {
                QString name;
                QSqlQuery query;
                ~Held()
                {
                    query = QSqlQuery();
                    QSqlDatabase::removeDatabase(name);
                }
            };
            auto held = std::make_shared<Held>();
            held->name = QStringLiteral("throughput-%1").arg(i);
            held->query = QSqlQuery(openPostgres(pgDatabase, held->name, keys));
            held->query.setForwardOnly(true);
            held->query.prepare(QStringLiteral("select k, sl, rq, mc from bench_rows where k = ?"));
            return [held, k = 0]() mutable {
                held->query.addBindValue(++k % Rows + 1);
                held->query.exec();
                while (held->query.next())
                    for (int c = 0; c < 4; ++c)
                        held->query.value(c);
            };
        };
    };
    const auto direct = straight(pgKeys());
    constexpr int Ms = 3000;
    for (int clients : {8, PoolSize}) {
        const Throughput plain = queriesPerSecond(clients, Ms, direct);
        const Throughput sqlite = queriesPerSecond(clients, Ms, through(sqliteServer));
        const Throughput pg = queriesPerSecond(clients, Ms, through(pgServer));
        std::printf("%d clients: postgres direct %.0f q/s, appserver with sqlite %.0f q/s, "
                    "with postgres %.0f q/s (goal >= 0.5 x direct); client CPU per query "
                    "%.1f, %.1f, %.1f us\n",
                    clients, plain.perSecond, sqlite.perSecond, pg.perSecond, plain.clientCpu,
                    sqlite.clientCpu, pg.clientCpu);
        std::printf("ratio throughput%d sqlite: %.2f\n", clients,
                    sqlite.perSecond / plain.perSecond);
        std::printf("ratio throughput%d postgres: %.2f\n", clients, pg.perSecond / plain.perSecond);
        if (clients != PoolSize)
            continue;
        const Throughput bounced = queriesPerSecond(clients, Ms, straight(bouncer.keys()));
        std::printf("%d clients: through pgbouncer %.0f q/s, %.2f x direct; client CPU per "
                    "query %.1f us\n",
                    clients, bounced.perSecond, bounced.perSecond / plain.perSecond,
                    bounced.clientCpu);
        std::printf("ratio throughput%d vs pgbouncer: %.2f\n", clients,
                    pg.perSecond / bounced.perSecond);
    }
}

// Operators saving as fast as they can on one SQLite company: how long the longest
// save waited, and how evenly the saves were shared out among them.
void measureWriterFairness()
{
    constexpr int Writers = 100;
    constexpr int Seconds = 15;
    TestServer::Setup setup; // every writer logs in at once
    setup.settings = {{QStringLiteral("max_login_places"), Writers},
                      {QStringLiteral("max_login_places_per_address"), Writers}};
    TestServer server(TestServer::Backend::Sqlite, setup);
    server.connect()->exec(QStringLiteral("create table fair (writer integer, seq integer)"));
    QList<int> commits(Writers, 0), refused(Writers, 0);
    QList<qint64> longestMs(Writers, 0);
    QDeadlineTimer end(Seconds * 1000);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back(QThread::create([&, w] {
            RemoteConnection c;
            c.open(server.options());
            while (!end.hasExpired()) {
                QElapsedTimer t;
                t.start();
                try {
                    c.begin();
                    c.exec(QStringLiteral("insert into fair (writer, seq) values (:w, :s)"),
                           {{"w", w}, {"s", commits[w]}});
                    c.commit();
                    ++commits[w];
                } catch (const RemoteError &) {
                    ++refused[w];
                }
                longestMs[w] = std::max(longestMs[w], t.elapsed());
            }
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();
    std::sort(commits.begin(), commits.end());
    std::printf("%d SQLite writers for %d s: longest wait %.2f s (goal < 2), commits per client "
                "min %d median %d max %d, %lld refused\n",
                Writers, Seconds, *std::max_element(longestMs.cbegin(), longestMs.cend()) / 1000.0,
                commits.first(), commits[Writers / 2], commits.last(),
                qint64(std::accumulate(refused.cbegin(), refused.cend(), 0)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 400;
    std::printf("%s\n", ClientPriority::state());

    TestServer server(TestServer::Backend::Sqlite);
    auto remote = server.connect();
    fillRows(*remote);
    TestServer::Setup tls;
    tls.tls = true;
    TestServer tlsServer(TestServer::Backend::Sqlite, tls);
    auto tlsRemote = tlsServer.connect();
    fillRows(*tlsRemote);

    const QString database =
        QStringLiteral("qintra_bench_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = openPostgres(QStringLiteral("postgres"));
        QSqlQuery(admin).exec(QStringLiteral("create database %1").arg(database));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("postgres"));
    QSqlDatabase pg = openPostgres(database);
    {
        QSqlQuery q(pg);
        q.exec(QString::fromLatin1(CreateTable));
        pg.transaction();
        q.prepare(QStringLiteral("insert into bench_rows values (?, ?, ?, ?)"));
        for (int k = 1; k <= Rows; ++k) {
            q.addBindValue(k);
            q.addBindValue(k * 1.5);
            q.addBindValue(QDate(2026, 1, 1).addDays(k % 365));
            q.addBindValue(QStringLiteral("钢管规格%1").arg(k));
            q.exec();
        }
        pg.commit();
    }
    QSqlQuery point(pg), all(pg);
    point.setForwardOnly(true);
    all.setForwardOnly(true);
    point.prepare(QStringLiteral("select k, sl, rq, mc from bench_rows where k = ?"));
    all.prepare(QStringLiteral("select k, sl, rq, mc from bench_rows"));
    int pgKey = 0;
    const auto pgPoint = [&] {
        point.addBindValue(++pgKey % Rows + 1);
        point.exec();
        while (point.next())
            for (int c = 0; c < 4; ++c)
                point.value(c);
    };
    const auto pgFetch = [&] {
        all.exec();
        while (all.next())
            for (int c = 0; c < 4; ++c)
                all.value(c);
    };
    int asKey = 0;
    const auto asPoint = [&] {
        remote->query(QStringLiteral("select k, sl, rq, mc from bench_rows where k = :k"),
                      {{"k", ++asKey % Rows + 1}});
    };
    const auto asFetch = [&] {
        remote->query(QStringLiteral("select k, sl, rq, mc from bench_rows"));
    };
    const Comparison pointRatio = interleaved(runs, asPoint, pgPoint);
    const Comparison fetchRatio = interleaved(runs / 4, asFetch, pgFetch);
    const double tlsPoint = pointQueryMicros(*tlsRemote, runs);

    // Where the time of a fetch goes: the same result decoded here alone.
    const ResultSet sample = remote->query(QStringLiteral("select k, sl, rq, mc from bench_rows"));
    const QByteArray encoded = wire::encodeResult(sample);
    const double decodeOnly = medianMicros(runs / 4, [&] { wire::decodeResult(encoded); });
    const double encodeOnly = medianMicros(runs / 4, [&] { wire::encodeResult(sample); });
    std::printf("1000-row result: %lld bytes, encode %.1f us, decode %.1f us\n",
                qint64(encoded.size()), encodeOnly, decodeOnly);
    pointRatio.print("point", "point query, goal <= 1.5");
    fetchRatio.print("fetch", "1000-row fetch, goal <= 1.5");
    std::printf("point query over TLS %8.1f us   ratio to postgres %.2f, to plain %.2f\n", tlsPoint,
                tlsPoint / pointRatio.otherMicros, tlsPoint / pointRatio.micros);

    // As many database connections as pgbouncer keeps below.
    TestServer pgServer(TestServer::Backend::Postgres,
                        withSettings({{QStringLiteral("pg_pool_size"), PoolSize}}));
    auto pgRemote = pgServer.connect();
    fillRows(*pgRemote);
    int pgAsKey = 0;
    const auto asPgPoint = [&] {
        pgRemote->query(QStringLiteral("select k, sl, rq, mc from bench_rows where k = :k"),
                        {{"k", ++pgAsKey % Rows + 1}});
    };
    interleaved(runs, asPgPoint, pgPoint)
        .print("point postgres", "point query through appserver to postgres, goal <= 1.5");
    interleaved(
        runs / 4, [&] { pgRemote->query(QStringLiteral("select k, sl, rq, mc from bench_rows")); },
        pgFetch)
        .print("fetch postgres", "1000-row fetch through appserver to postgres, goal <= 1.5");
    // The same point query through a pgbouncer, prepared as above.
    const Bouncer bouncer;
    {
        QSqlDatabase bounced = openPostgres(database, QStringLiteral("bounced"), bouncer.keys());
        QSqlQuery viaBouncer(bounced);
        viaBouncer.setForwardOnly(true);
        viaBouncer.prepare(QStringLiteral("select k, sl, rq, mc from bench_rows where k = ?"));
        int bouncerKey = 0;
        interleaved(runs, asPgPoint,
                    [&] {
                        viaBouncer.addBindValue(++bouncerKey % Rows + 1);
                        viaBouncer.exec();
                        while (viaBouncer.next())
                            for (int c = 0; c < 4; ++c)
                                viaBouncer.value(c);
                    })
            .print("point vs pgbouncer",
                   "point query through appserver to postgres against pgbouncer, goal <= 1.0",
                   "pgbouncer");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bounced"));
    measureThroughput(database, server, pgServer, bouncer);
    point = QSqlQuery();
    all = QSqlQuery();
    pg = QSqlDatabase();
    QSqlDatabase::removeDatabase(database);
    {
        QSqlDatabase admin = openPostgres(QStringLiteral("postgres"));
        QSqlQuery(admin).exec(QStringLiteral("drop database %1").arg(database));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("postgres"));

    measureIdleConnections();
    measureWriterFairness();
    return 0;
}
