// Round trips through appserver (SQLite behind it) against the same requests
// sent straight to PostgreSQL with Qt's driver, on this machine, in one run;
// the point query once more over TLS; and appserver's resident memory with
// 500 idle authenticated connections.
//
//   QINTRA_APPSERVER=build/appserver/appserver
//   QINTRA_TEST_PG="host=127.0.0.1 port=5432 user=qintra password=qintra" bench_appserver
// (both set in the environment of the run)
#include "testserver.h"
#include "wireformat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int Rows = 1000;
constexpr int IdleConnections = 500;
const char *CreateTable = "create table bench_rows (k integer primary key, sl numeric(18,4), "
                          "rq date, mc varchar(50))";

// Median microseconds of `runs` calls.
double medianMicros(int runs, const std::function<void()> &call)
{
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        call();
        times << t.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    return times[runs / 2] / 1000.0;
}

QString pgKeys()
{
    QString keys = QString::fromLocal8Bit(qgetenv("QINTRA_TEST_PG"));
    return keys.isEmpty() ? QStringLiteral("host=127.0.0.1 port=5432 user=qintra password=qintra")
                          : keys;
}

QSqlDatabase openPostgres(const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), database);
    for (const QString &pair : pgKeys().split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0), value = pair.section(u'=', 1);
        if (key == QLatin1String("host")) db.setHostName(value);
        if (key == QLatin1String("port")) db.setPort(value.toInt());
        if (key == QLatin1String("user")) db.setUserName(value);
        if (key == QLatin1String("password")) db.setPassword(value);
    }
    db.setDatabaseName(database);
    if (!db.open())
        qFatal("PostgreSQL: %s", qPrintable(db.lastError().text()));
    return db;
}

void fillRows(RemoteConnection &c)
{
    c.exec(QString::fromLatin1(CreateTable));
    c.begin();
    for (int k = 1; k <= Rows; ++k)
        c.exec(QStringLiteral("insert into bench_rows values (:k, :sl, :rq, :mc)"),
               {{"k", k}, {"sl", k * 1.5}, {"rq", QDate(2026, 1, 1).addDays(k % 365)},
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

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The server's resident memory after its sessions settled for a moment.
qint64 settledResidentKiB(const TestServer &server, int waitMs)
{
    QThread::msleep(waitMs);
    return residentKiB(server.processId());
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
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 400;

    TestServer server(TestServer::Backend::Sqlite);
    auto remote = server.connect();
    fillRows(*remote);
    TestServer::Setup tls;
    tls.tls = true;
    TestServer tlsServer(TestServer::Backend::Sqlite, tls);
    auto tlsRemote = tlsServer.connect();
    fillRows(*tlsRemote);

    const QString database = QStringLiteral("qintra_bench_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = openPostgres(QStringLiteral("postgres"));
        QSqlQuery(admin).exec(QStringLiteral("create database %1").arg(database));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("postgres"));
    double pgPoint = 0, pgFetch = 0;
    {
        QSqlDatabase pg = openPostgres(database);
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
        QSqlQuery point(pg), all(pg);
        point.setForwardOnly(true);
        all.setForwardOnly(true);
        point.prepare(QStringLiteral("select k, sl, rq, mc from bench_rows where k = ?"));
        all.prepare(QStringLiteral("select k, sl, rq, mc from bench_rows"));
        int k = 0;
        pgPoint = medianMicros(runs, [&] {
            point.addBindValue(++k % Rows + 1);
            point.exec();
            while (point.next())
                for (int c = 0; c < 4; ++c)
                    point.value(c);
        });
        pgFetch = medianMicros(runs / 4, [&] {
            all.exec();
            while (all.next())
                for (int c = 0; c < 4; ++c)
                    all.value(c);
        });
    }
    QSqlDatabase::removeDatabase(database);
    {
        QSqlDatabase admin = openPostgres(QStringLiteral("postgres"));
        QSqlQuery(admin).exec(QStringLiteral("drop database %1").arg(database));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("postgres"));

    const double asPoint = pointQueryMicros(*remote, runs);
    const double tlsPoint = pointQueryMicros(*tlsRemote, runs);
    const double asFetch = medianMicros(runs / 4, [&] {
        remote->query(QStringLiteral("select k, sl, rq, mc from bench_rows"));
    });

    // Where the time of a fetch goes: the same result decoded here alone.
    const ResultSet sample = remote->query(QStringLiteral("select k, sl, rq, mc from bench_rows"));
    const QByteArray encoded = wire::encodeResult(sample);
    const double decodeOnly = medianMicros(runs / 4, [&] { wire::decodeResult(encoded); });
    const double encodeOnly = medianMicros(runs / 4, [&] { wire::encodeResult(sample); });
    std::printf("1000-row result: %lld bytes, encode %.1f us, decode %.1f us\n",
                qint64(encoded.size()), encodeOnly, decodeOnly);
    std::printf("point query   appserver %8.1f us   postgres %8.1f us   ratio %.2f (goal <= 1.5)\n",
                asPoint, pgPoint, asPoint / pgPoint);
    std::printf("1000-row fetch appserver %8.1f us   postgres %8.1f us   ratio %.2f (goal <= 1.5)\n",
                asFetch, pgFetch, asFetch / pgFetch);
    std::printf("point query over TLS %8.1f us   ratio to postgres %.2f, to plain %.2f\n",
                tlsPoint, tlsPoint / pgPoint, tlsPoint / asPoint);
    measureIdleConnections();
    return 0;
}
