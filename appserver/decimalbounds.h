#pragma once

#include <QHash>
#include <QList>
#include <QString>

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
// schema upgrades and a column dropped or added meanwhile are untouched.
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
    static void check(sqlite3_context *context, int argc, sqlite3_value **argv);
    // The row statement of a company table, its bounds matching its columns now.
    TableRows *rowsOf(const QString &table);
    QString firstOverflow(const QString &table, qint64 rowId);

    sqlite3 *m_db;
    QHash<QString, TableRows> m_tables; // by the description's table name
};
