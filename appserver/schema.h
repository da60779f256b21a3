#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The base schema of a company database, described once; each backend's DDL
// is generated from this description.

enum class Dialect { Sqlite, Postgres };

// Flags (is_delete, qr, the settlement options) are Integer columns holding 0
// or 1: the SQL texts compare them with numbers ("is_delete=0"), which a
// PostgreSQL boolean refuses.
enum class ColumnKind { Integer, BigInt, Decimal, Text, Date, DateTime };

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Integer;
    int length = 0;     // Text: maximum length in characters; 0 = unbounded
    int precision = 18; // Decimal
    int scale = 0;      // Decimal
    bool notNull = false;
    bool identity = false;
    QString defaultSql; // SQL literal; empty = no default
};

struct ForeignKeyDef {
    QString name;
    QString column;
    QString refTable;
    QString refColumn;
};

// A document number that must not repeat among the documents of a table. Documents the
// program writes itself (a final settlement's closing bills, a loss bill's receipt, a
// write-off's bills) carry a `dj_lx` other than 0 and may share a number; an empty number
// is no number.
struct UniqueKeyDef {
    QString column;
    QString filter; // SQL condition of the rows the key covers, alike on every database
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QStringList indexes; // "column", or "a,b" for one index over several
    QList<ForeignKeyDef> foreignKeys;
    QList<UniqueKeyDef> uniqueKeys;
};

namespace schema
{

const QList<TableDef> &companyTables();
const TableDef &centralInitTable();          // table `init` of the maker's central database
const TableDef *findTable(QStringView name); // case-insensitive
const ColumnDef *findColumn(QStringView table, QStringView column);
QString identityColumn(QStringView table); // empty when the table has none

// Everything a new, empty company database needs: text collation setup,
// tables, keys, indexes. Run in order, each statement as plain text.
QStringList createCompanyStatements(Dialect dialect);
// The maker's central database: the collation setup and table `init`.
QStringList createCentralStatements(Dialect dialect);
// To run on every new connection to a company database.
QStringList sessionStatements(Dialect dialect);
// After rows with explicit identity values were inserted: moves each identity
// sequence past the largest value. SQLite needs nothing.
QStringList resetIdentityStatements(Dialect dialect);

// The changes a schema upgrade makes to an older company database, each as a new database
// has it; run in order. Empty where the backend has nothing to do: SQLite cannot add keys
// to a table that exists. A column cannot be retyped on SQLite: there the statement fails
// exactly when a stored value would not convert, which is when retyping fails elsewhere.
QStringList createTableStatements(const TableDef &table, Dialect dialect);
QStringList addColumnStatements(const TableDef &table, const ColumnDef &column, Dialect dialect);
QStringList addPrimaryKeyStatements(const TableDef &table, const ColumnDef &column,
                                    Dialect dialect);
QStringList addForeignKeyStatements(const TableDef &table, const ForeignKeyDef &key,
                                    Dialect dialect);
QStringList retypeDecimalStatements(const TableDef &table, const ColumnDef &column,
                                    Dialect dialect);
// One of the table's indexes, given by its columns as the table lists them ("a,b,c").
QString createIndexStatement(const TableDef &table, const QString &columns);
// One of the table's unique keys. It fails where stored rows already repeat a number; the
// saves of such a company take the table's row of `djbh_lock` before they check a number.
QString createUniqueKeyStatement(const TableDef &table, const UniqueKeyDef &key);

} // namespace schema
