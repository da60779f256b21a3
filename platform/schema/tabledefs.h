#pragma once

#include "figure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The tables of a company database as one description: the server makes each backend's DDL
// from it, and the windows read from it what a column holds.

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
    Figure figure = Figure::None;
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
// What the column of the first of `tables` that has it holds; None where none has it.
Figure figureOf(const QStringList &tables, QStringView column);
QString identityColumn(QStringView table); // empty when the table has none

} // namespace schema
