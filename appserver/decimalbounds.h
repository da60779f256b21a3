#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

// SQLite keeps any number in a decimal column, where PostgreSQL refuses a value beyond the
// column's declared precision ("numeric field overflow") and nothing of the statement is
// written. On a company's SQLite connection, a temporary trigger on each company table with
// decimal columns checks every row written against the precisions of the schema description
// and fails the statement the same way. The triggers live in the connection's temporary
// schema and name no column (they read the row back by its row id), so the company file, its
// schema upgrades and a column dropped or added meanwhile are untouched. An update is refused
// for the values it writes: a column that keeps the value it held (a row taken by setting a
// column to itself, beside a figure stored beyond the bounds by other means) is left as
// PostgreSQL leaves a column an update does not assign.
class DecimalBounds
{
public:
    explicit DecimalBounds(sqlite3 *db);
    ~DecimalBounds();
    DecimalBounds(const DecimalBounds &) = delete;
    DecimalBounds &operator=(const DecimalBounds &) = delete;

    // Guards the company tables the file holds now; run again after tables were created.
    void guardTables();

private:
    struct Bound {
        int column; // in the row read back
        QString name;
        int precision;
        int scale;
    };
    struct TableRows {
        sqlite3_stmt *row = nullptr; // the row by its row id, all columns
        int columns = -1;            // the count the bounds were taken for
        QList<Bound> bounds;
    };
    // A decimal column's value as stored: its SQLite type and number.
    struct Stored {
        int type = 0;
        qint64 integer = 0;
        double real = 0;
        bool operator==(const Stored &other) const;
    };
    using Snapshot = QList<Stored>; // by the bounds of the row's table, in their order
    static void check(sqlite3_context *context, int argc, sqlite3_value **argv);
    static void remember(sqlite3_context *context, int argc, sqlite3_value **argv);
    // The row statement of a company table, its bounds matching its columns now.
    TableRows *rowsOf(const QString &table);
    // Steps the row statement to row `rowId` of `table`; null when there is none.
    TableRows *rowOf(const QString &table, qint64 rowId);
    static Stored storedAt(sqlite3_stmt *row, int column);
    // The first column of the row that does not fit, left out one keeping its value in
    // `before` (the row as it was before the update writing it).
    QString firstOverflow(const QString &table, qint64 rowId, const Snapshot *before);

    sqlite3 *m_db;
    QHash<QString, TableRows> m_tables; // by the description's table name
    // The rows under update, by table and row id, as they were before it.
    QHash<std::pair<QString, qint64>, Snapshot> m_before;
};
