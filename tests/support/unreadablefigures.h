#pragma once

#include "directconnection.h"

#include <QTest>

#include <iterator>

// The figures that are not finite numbers a person can write into a number column by hand,
// beside the appserver (which refuses them), as each backend takes them: SQLite keeps a text
// or a blank as given and 9e999 as infinity; PostgreSQL's numeric columns keep NaN and refuse
// the others, so that there only NaN can reach a statement.
namespace unreadablefigures
{

struct Kind {
    const char *name;
    const char *sqlite;   // the value as written on SQLite
    const char *postgres; // and on PostgreSQL
};

inline const Kind kinds[] = {
    {"text", "'十二件'", "'十二件'"},    {"blank", "''", "''"},
    {"infinity", "9e999", "'Infinity'"}, {"-infinity", "-9e999", "'-Infinity'"},
    {"NaN", "'NaN'", "'NaN'"},
};

// Whether the backend keeps the kind in a number column.
inline bool held(TestServer::Backend backend, const Kind &kind)
{
    return backend == TestServer::Backend::Sqlite || QByteArray(kind.name) == "NaN";
}

// The first kind the backend keeps: a text on SQLite, NaN on PostgreSQL.
inline const Kind &firstHeld(TestServer::Backend backend)
{
    for (const Kind &kind : kinds)
        if (held(backend, kind))
            return kind;
    return kinds[0];
}

// The "backend" and "kind" columns of a data-driven test: one row per backend of this run and
// kind.
inline void addRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    for (TestServer::Backend b : TestServer::backends())
        for (int k = 0; k < int(std::size(kinds)); ++k)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), kinds[k].name) << b << k;
}

// The same with a third column `column`: one row per backend of this run, kind and case of
// `cases` (their names), the case by its index.
inline void addRows(const char *column, const QStringList &cases)
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>(column);
    for (TestServer::Backend b : TestServer::backends())
        for (int k = 0; k < int(std::size(kinds)); ++k)
            for (int c = 0; c < cases.size(); ++c)
                QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(b)), kinds[k].name,
                              qPrintable(cases[c]))
                    << b << k << c;
}

// Writes the kind into `column` of the rows of `table` that `where` picks; false where the
// backend refuses it, which a test compares with held().
inline bool write(const TestServer &server, const Kind &kind, const QString &table,
                  const QString &column, const QString &where)
{
    const bool sqlite = server.backend() == TestServer::Backend::Sqlite;
    DirectConnection direct(server);
    return direct.tryExec(
        QStringLiteral("update %1 set %2=%3 where %4")
            .arg(table, column, QLatin1String(sqlite ? kind.sqlite : kind.postgres), where));
}

} // namespace unreadablefigures
