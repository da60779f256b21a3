// A document's delete with 300,000 rows of save keys: each delete takes its document's key row
// as the program deletes a document (DocumentSave::forget inside the delete's transaction,
// through the one save and a real appserver), against the fastest plain way, the same delete
// by (doc_table,doc_id) sent straight to the company database, in the same run; and the plain
// delete again in a copy of the rows without the index, as the key rows were before they had
// one.
//
//   bench_savekey      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend the milliseconds of one delete each way, "ratio NAME: X" (the program's
// delete over the plain one), "ratio: X" for the worst backend and "memory: N MB", the growth
// of the program's resident memory while it deletes.
#include "collation.h"
#include "documentsave.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "statementsave.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateTime>
#include <QHash>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace
{

constexpr int KeyRows = 300000;
// Deletes per timed round: five rounds each way, every delete of a row of its own.
constexpr int IndexedDeletes = 100;
constexpr int ScanningDeletes = 10;
const QStringList tables{QStringLiteral("fldzz"), QStringLiteral("sldzz"), QStringLiteral("htkzb"),
                         QStringLiteral("khsfk"), QStringLiteral("clmc")};

// The key rows of 300,000 new documents, saved over the last month, spread over five tables.
void fill(RemoteConnection &c)
{
    c.begin();
    for (int t = 0; t < tables.size(); ++t)
        c.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n "
                              "where i<%1) insert into save_key(skey,doc_table,doc_id,saved_at) "
                              "select '%2-'||i,:t,i,:at from n")
                   .arg(KeyRows / tables.size())
                   .arg(t),
               {{QStringLiteral("t"), tables[t]},
                {QStringLiteral("at"), QDateTime::currentDateTime().addDays(-t)}});
    c.commit();
}

// The next document of the five tables, each once.
struct Documents {
    int next = 0;
    std::pair<QString, int> take()
    {
        const int n = next++;
        return {tables[n % tables.size()], 1 + n / int(tables.size())};
    }
};

// The delete of a document's key row sent straight to the company database through SQLite's
// library or libpq, prepared once, each delete on its own.
class PlainDelete
{
public:
    explicit PlainDelete(const TestServer &server)
    {
        if (server.backend() == TestServer::Backend::Postgres) {
            m_pg =
                PQconnectdb((qEnvironmentVariable("QINTRA_TEST_PG") + QStringLiteral(" dbname=") +
                             server.pgDatabase(server.connectionName()))
                                .toUtf8()
                                .constData());
            if (PQstatus(m_pg) != CONNECTION_OK)
                qFatal("postgres: %s", PQerrorMessage(m_pg));
            // The statistics a settled database has; SQLite picks the index without.
            exec("analyze save_key");
        } else {
            if (sqlite3_open_v2(server.sqlitePath(server.connectionName()).toUtf8().constData(),
                                &m_sqlite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                qFatal("sqlite: cannot open the company file");
            registerSqliteCollation(m_sqlite);
            sqlite3_busy_timeout(m_sqlite, 30000);
        }
    }
    ~PlainDelete()
    {
        for (sqlite3_stmt *statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        if (m_sqlite)
            sqlite3_close(m_sqlite);
        if (m_pg)
            PQfinish(m_pg);
    }
    PlainDelete(const PlainDelete &) = delete;
    PlainDelete &operator=(const PlainDelete &) = delete;

    // Seconds of one delete from `table` (a median of five rounds of `deletes`), each
    // committed on its own, or with `statementAlone` the round in one transaction: what the
    // statement itself takes.
    double seconds(const QString &table, Documents &documents, int deletes,
                   bool statementAlone = false)
    {
        return medianSeconds([&] {
                   if (statementAlone)
                       exec("begin");
                   for (int i = 0; i < deletes; ++i) {
                       const auto [docTable, id] = documents.take();
                       remove(table, docTable, id);
                   }
                   if (statementAlone)
                       exec("commit");
               }) /
               deletes;
    }

private:
    void exec(const char *sql)
    {
        if (m_pg) {
            PGresult *r = PQexec(m_pg, sql);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                qFatal("postgres: %s", PQerrorMessage(m_pg));
            PQclear(r);
        } else if (sqlite3_exec(m_sqlite, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            qFatal("sqlite: %s", sqlite3_errmsg(m_sqlite));
        }
    }

    void remove(const QString &table, const QString &docTable, int id)
    {
        const QByteArray sql =
            QStringLiteral("delete from %1 where doc_table=$1 and doc_id=$2").arg(table).toUtf8();
        const QByteArray text = docTable.toUtf8();
        if (m_pg) {
            if (!m_prepared.contains(table)) {
                PQclear(PQprepare(m_pg, table.toUtf8().constData(), sql.constData(), 2, nullptr));
                m_prepared << table;
            }
            const QByteArray number = QByteArray::number(id);
            const char *values[] = {text.constData(), number.constData()};
            PGresult *r =
                PQexecPrepared(m_pg, table.toUtf8().constData(), 2, values, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK || qstrcmp(PQcmdTuples(r), "1") != 0)
                qFatal("postgres: %s", PQerrorMessage(m_pg));
            PQclear(r);
            return;
        }
        sqlite3_stmt *&statement = m_statements[table];
        if (!statement && sqlite3_prepare_v2(m_sqlite, sql.constData(), int(sql.size()), &statement,
                                             nullptr) != SQLITE_OK)
            qFatal("sqlite: %s", sqlite3_errmsg(m_sqlite));
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, id);
        if (sqlite3_step(statement) != SQLITE_DONE || sqlite3_changes(m_sqlite) != 1)
            qFatal("sqlite: %s", sqlite3_errmsg(m_sqlite));
        sqlite3_reset(statement);
    }

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    QStringList m_prepared;
};

double run(TestServer::Backend backend)
{
    TestServer server(backend);
    const QString name = TestServer::backendName(backend);
    Tdata data;
    data.RADO().open(server.options());
    fill(data.RADO());
    // The copy the index was dropped in: the key rows as they were before it.
    data.RADO().exec(QStringLiteral("create table save_key_scanned as select * from save_key"));
    PlainDelete plainDelete(server);

    // Each way deletes documents of its own: their rows are all there when it starts.
    Documents program{0}, plain{10 * IndexedDeletes}, scanned{30 * IndexedDeletes};
    StatementSave removal(data);
    double programSeconds = 0;
    const qint64 memory = peakmemory::growthMb([&] {
        programSeconds =
            medianSeconds([&] {
                for (int i = 0; i < IndexedDeletes; ++i) {
                    const auto [table, id] = program.take();
                    if (!removal.run(
                            {.statements = [&] { DocumentSave::forget(data.RADO(), table, id); },
                             .mode = Transaction::Mode::AlwaysBegin},
                            data.voice()))
                        qFatal("the program's delete failed");
                }
            }) /
            IndexedDeletes;
    });
    const double plainSeconds =
        plainDelete.seconds(QStringLiteral("save_key"), plain, IndexedDeletes);
    const double scannedSeconds =
        plainDelete.seconds(QStringLiteral("save_key_scanned"), scanned, ScanningDeletes);
    const double statementSeconds =
        plainDelete.seconds(QStringLiteral("save_key"), plain, IndexedDeletes, true);
    const double scannedStatementSeconds =
        plainDelete.seconds(QStringLiteral("save_key_scanned"), scanned, ScanningDeletes, true);
    std::printf("%s: %d key rows; one delete committed: the program's %.3f ms, plain with the "
                "index %.3f ms, plain without it %.3f ms\n",
                qPrintable(name), KeyRows, programSeconds * 1e3, plainSeconds * 1e3,
                scannedSeconds * 1e3);
    std::printf("%s: the delete statement alone: with the index %.4f ms, without it %.3f ms "
                "(%.0f times as long)\n",
                qPrintable(name), statementSeconds * 1e3, scannedStatementSeconds * 1e3,
                scannedStatementSeconds / statementSeconds);
    // Every delete took its row: the program's as the plain ones.
    const qint64 left = data.RADO()
                            .query(QStringLiteral("select count(*) from save_key"))
                            .rows.value(0)
                            .value(0)
                            .toLongLong();
    if (left != KeyRows - program.next - (plain.next - 10 * IndexedDeletes))
        qFatal("%lld key rows left", left);
    std::printf("memory: %lld MB\n", memory);
    return programSeconds / plainSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
