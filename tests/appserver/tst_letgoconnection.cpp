#include "testregistry.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace
{

constexpr qint64 MiB = 1024 * 1024;
constexpr int PoolSize = 3;

// A row larger than a result may be, and than the network's buffers hold: the server lets
// its connection go as it arrives, while the database still writes it.
const QString HugeRow = QStringLiteral("select repeat('x', 8000000)");

// What a database administrator sees of the company's database while the test runs.
class Watcher
{
public:
    explicit Watcher(const TestServer &server)
        : m_db(server.pgAdminDatabase(QStringLiteral("letgo-watcher")))
    {
    }
    ~Watcher()
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("letgo-watcher"));
    }

    QVariant value(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql) || !q.next())
            qFatal("watcher: %s", qPrintable(q.lastError().text()));
        return q.value(0);
    }
    // The server's connections to the company's database, the test's own left out.
    int backends()
    {
        return value(QStringLiteral("select count(*) from pg_stat_activity "
                                    "where datname = current_database() "
                                    "and backend_type = 'client backend' "
                                    "and pid <> pg_backend_pid()"))
            .toInt();
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            qFatal("watcher: %s", qPrintable(q.lastError().text()));
    }
    bool running(int pid)
    {
        return value(
                   QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid))
                   .toInt() > 0;
    }
    // Updates the row as another operator would, where no one holds its lock: false when
    // someone does.
    bool updateUnheld(int key)
    {
        QSqlQuery q(m_db);
        if (!m_db.transaction())
            qFatal("watcher: %s", qPrintable(m_db.lastError().text()));
        const bool done =
            q.exec(QStringLiteral("select v from held where k = %1 for update nowait").arg(key)) &&
            q.exec(QStringLiteral("update held set v = v + 1 where k = %1").arg(key));
        if (!(done ? m_db.commit() : m_db.rollback()))
            qFatal("watcher: %s", qPrintable(m_db.lastError().text()));
        return done;
    }

private:
    QSqlDatabase m_db;
};

// The server with small results and a small pool the tests let connections go on.
TestServer::Setup letGoSetup()
{
    return withSettings(
        {{QStringLiteral("max_result_bytes"), MiB}, {QStringLiteral("pg_pool_size"), PoolSize}});
}

// A client of `server` with the table `held` of rows 0 to rows - 1 (v = 0).
std::unique_ptr<RemoteConnection> clientWithHeldRows(const TestServer &server, int rows)
{
    auto c = server.connect();
    c->exec(QStringLiteral("create table held (k integer primary key, v integer)"));
    for (int k = 0; k < rows; ++k)
        c->exec(QStringLiteral("insert into held (k, v) values (:k, 0)"), {{"k", k}});
    return c;
}

// A client's transaction that updates row `key` and then meets a row too large: the
// refusal says the transaction is rolled back. Answers the pid of its database connection;
// `askedMs`, when given, gets how long the refusal took to come.
int refusedAfterAnUpdate(RemoteConnection &c, int key, qint64 *askedMs = nullptr)
{
    c.begin();
    c.exec(QStringLiteral("update held set v = v + 1 where k = :k"), {{"k", key}});
    const int pid =
        c.query(QStringLiteral("select pg_backend_pid()")).rows.value(0).value(0).toInt();
    QElapsedTimer asked;
    asked.start();
    const auto took = qScopeGuard([&] {
        if (askedMs)
            *askedMs = asked.elapsed();
    });
    try {
        c.query(HugeRow);
        QTest::qFail("the row too large was served", __FILE__, __LINE__);
    } catch (const RemoteError &e) {
        if (!e.message().contains(QStringLiteral("事务已全部回滚")))
            QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
    }
    return pid;
}

} // namespace

// A PostgreSQL connection the server lets go in the middle of a row is over at the
// database by the time its client hears of it: its statement stopped, its transaction
// rolled back, its backend gone, so no lock outlives the answer and the company's
// connections stay within its pool.
class TestLetGoConnection : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!TestServer::backends().contains(TestServer::Backend::Postgres))
            QSKIP("PostgreSQL is not configured");
    }

    void nothingOfALetGoConnectionOutlivesItsRefusal()
    {
        TestServer server(TestServer::Backend::Postgres, letGoSetup());
        auto c = clientWithHeldRows(server, 3);
        Watcher watcher(server);
        const int pid = refusedAfterAnUpdate(*c, 1);
        QVERIFY(!watcher.running(pid));
        QVERIFY(watcher.updateUnheld(1));
        c->rollback();
        QCOMPARE(c->query(QStringLiteral("select v from held where k = 1"))
                     .rows.value(0)
                     .value(0)
                     .toInt(),
                 1); // the watcher's update alone
    }

    // The company's own client may end its company's backends, the server's connection that
    // ends let-go backends among them: that connection is opened again, and in each of twelve
    // let-goes the backend is gone, its lock with it, before the client hears the refusal.
    // Before, the let-goes after it found it ended, and a lock could outlive the refusal
    // until another statement's time limit.
    void anEndedHelperIsOpenedAgain()
    {
        TestServer server(TestServer::Backend::Postgres, letGoSetup());
        auto c = clientWithHeldRows(server, 3);
        // Another operator's session keeps the company's pool, and with it that connection.
        auto other = server.connect();
        other->query(QStringLiteral("select 1"));
        Watcher watcher(server);
        refusedAfterAnUpdate(*c, 1);
        c->rollback();
        qint64 slowest = 0;
        for (int round = 0; round < 12; ++round) {
            QVERIFY(c->query(QStringLiteral("select count(pg_terminate_backend(pid)) from "
                                            "pg_stat_activity where usename = current_user "
                                            "and pid <> pg_backend_pid()"))
                        .rows.value(0)
                        .value(0)
                        .toInt() >= 1);
            qint64 askedMs = 0;
            const int pid = refusedAfterAnUpdate(*c, 1, &askedMs);
            QVERIFY2(!watcher.running(pid), qPrintable(QString::number(round)));
            slowest = std::max(slowest, askedMs);
            c->rollback();
        }
        qInfo("each let-go's backend and lock gone before its refusal, which came within %lld ms",
              slowest);
        QVERIFY2(!server.log().contains(QStringLiteral("was not ended")), qPrintable(server.log()));
        QVERIFY(watcher.updateUnheld(1));
    }

    // When no connection can end a let-go backend (here the company's role may open no
    // more), the backend still ends at once by itself: its connection's socket is cut off
    // with a reset, and the write it was blocked in fails. Before, it held its lock until
    // the client rolled back.
    void aLetGoBackendEndsWhenNoConnectionCanEndIt()
    {
        TestServer server(TestServer::Backend::Postgres, letGoSetup());
        auto c = clientWithHeldRows(server, 3);
        Watcher watcher(server);
        const QString role = server.pgDatabase(server.connectionName());
        const auto limitRole = [&](int connections) {
            watcher.exec(
                QStringLiteral("alter role \"%1\" connection limit %2").arg(role).arg(connections));
        };
        const auto unlimited = qScopeGuard([&] { limitRole(-1); });
        limitRole(0); // the connection the client has stays its own
        qint64 askedMs = 0;
        const int pid = refusedAfterAnUpdate(*c, 1, &askedMs);
        QElapsedTimer sinceRefusal;
        sinceRefusal.start();
        // Gone while the client still holds its transaction open, not when it rolls back.
        QVERIFY(QTest::qWaitFor([&] { return !watcher.running(pid); }, 60000));
        qInfo("the refusal came after %lld ms; the backend and its lock were gone %lld ms later",
              askedMs, sinceRefusal.elapsed());
        QVERIFY(server.log().contains(QStringLiteral("was not ended")));
        QVERIFY(watcher.updateUnheld(1));
        limitRole(-1);
        c->rollback();
    }

    // Refusals one after the other, from clients that each keep their session, never
    // leave the company more connections than its pool and its counters' own.
    void refusalsInARowStayWithinThePool()
    {
        TestServer server(TestServer::Backend::Postgres,
                          withSettings({{QStringLiteral("max_result_bytes"), MiB},
                                        {QStringLiteral("pg_pool_size"), PoolSize}}));
        std::vector<std::unique_ptr<RemoteConnection>> clients;
        for (int i = 0; i < 2 * PoolSize; ++i)
            clients.push_back(server.connect());
        clients.front()->exec(
            QStringLiteral("create table held (k integer primary key, v integer)"));
        for (int i = 0; i < 2 * PoolSize; ++i)
            clients.front()->exec(QStringLiteral("insert into held (k, v) values (:k, 0)"),
                                  {{"k", i}});
        Watcher watcher(server);
        int most = 0;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < int(clients.size()); ++i) {
                const int pid = refusedAfterAnUpdate(*clients[i], i);
                QVERIFY(!watcher.running(pid));
                most = std::max(most, watcher.backends());
                clients[i]->rollback();
            }
        }
        QVERIFY2(most <= PoolSize + 1, qPrintable(QString::number(most)));
        QVERIFY(watcher.updateUnheld(0));
    }
};

QINTRA_TEST(TestLetGoConnection)
#include "tst_letgoconnection.moc"
