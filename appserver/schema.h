#pragma once

#include "tabledefs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Each backend's DDL of a company database, made from the one description of its tables
// (tabledefs.h).

enum class Dialect { Sqlite, Postgres };

namespace schema
{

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
