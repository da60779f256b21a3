/*
 * Turns a list of schema changes into the SQL statements that carry them out for one dialect,
 * checked against the server's schema definitions. Each change is resolved through lookups that
 * throw a RemoteError naming the change and what was missing, so an unknown table, column, key,
 * index or change kind stops the whole list before any statements are returned. Statements come
 * out in the order of the changes, each change contributing zero or more.
 */
#include "upgradestep.h"

#include "remoteerror.h"
#include "wireformat.h"

namespace
{

[[noreturn]] void refuse(const SchemaChange &change, const QString &what)
{
    throw RemoteError(QStringLiteral("应用服务器不能执行这一步数据库结构升级（%1 %2）：%3")
                          .arg(change.what, change.table, what));
}

const TableDef &tableOf(const SchemaChange &change)
{
    const TableDef *table = schema::findTable(change.table);
    if (!table)
        refuse(change, QStringLiteral("数据库结构中没有这个表"));
    return *table;
}

const ColumnDef &columnOf(const SchemaChange &change)
{
    // The table is looked up first so that a missing table is reported as such rather than as a
    // missing column.
    tableOf(change);
    const ColumnDef *column = schema::findColumn(change.table, change.column);
    if (!column)
        refuse(change, QStringLiteral("表中没有列 %1").arg(change.column));
    return *column;
}

const ForeignKeyDef &foreignKeyOf(const SchemaChange &change)
{
    // Foreign keys match on their name, indexes and unique keys on their column text, all without
    // regard to case.
    for (const ForeignKeyDef &key : tableOf(change).foreignKeys)
        if (change.name.compare(key.name, Qt::CaseInsensitive) == 0)
            return key;
    refuse(change, QStringLiteral("表中没有外键 %1").arg(change.name));
}

const QString &indexOf(const SchemaChange &change)
{
    for (const QString &columns : tableOf(change).indexes)
        if (change.column.compare(columns, Qt::CaseInsensitive) == 0)
            return columns;
    refuse(change, QStringLiteral("表中没有索引 %1").arg(change.column));
}

const UniqueKeyDef &uniqueKeyOf(const SchemaChange &change)
{
    for (const UniqueKeyDef &key : tableOf(change).uniqueKeys)
        if (change.column.compare(key.column, Qt::CaseInsensitive) == 0)
            return key;
    refuse(change, QStringLiteral("表中没有唯一索引 %1").arg(change.column));
}

// A date column holds a day. PostgreSQL stores a day in one whatever it is given; an older
// SQLite company may hold a date with its time, which leaves such a row out of a period that
// ends on its day.
QStringList cutDateTimesStatements(const TableDef &table, Dialect dialect)
{
    QStringList out;
    // Only SQLite gets statements; on PostgreSQL this step yields an empty list. A text value of
    // 16 characters, a day followed by its time, keeps its first 10, the day.
    if (dialect != Dialect::Sqlite)
        return out;
    for (const ColumnDef &column : table.columns)
        if (column.kind == ColumnKind::Date)
            out << QStringLiteral("update %1 set %2 = substr(%2, 1, 10) "
                                  "where typeof(%2) = 'text' and length(%2) > 10")
                       .arg(table.name, column.name);
    return out;
}

QStringList statementsOf(const SchemaChange &change, Dialect dialect)
{
    namespace up = wire::upgrade;
    // A raw statement passes through as given; every other kind is built from the schema's
    // definitions.
    if (change.what == up::Statement)
        return {change.sql};
    if (change.what == up::CreateTable)
        return schema::createTableStatements(tableOf(change), dialect);
    if (change.what == up::AddColumn)
        return schema::addColumnStatements(tableOf(change), columnOf(change), dialect);
    if (change.what == up::AddPrimaryKey)
        return schema::addPrimaryKeyStatements(tableOf(change), columnOf(change), dialect);
    if (change.what == up::AddForeignKey)
        return schema::addForeignKeyStatements(tableOf(change), foreignKeyOf(change), dialect);
    if (change.what == up::AddIndex)
        return {schema::createIndexStatement(tableOf(change), indexOf(change))};
    if (change.what == up::AddUniqueKey)
        return {schema::createUniqueKeyStatement(tableOf(change), uniqueKeyOf(change))};
    if (change.what == up::RetypeDecimal) {
        const ColumnDef &column = columnOf(change);
        // Retyping applies only to decimal columns; any other kind is refused before statements
        // are built.
        if (column.kind != ColumnKind::Decimal)
            refuse(change, QStringLiteral("列 %1 不是数值列").arg(change.column));
        return schema::retypeDecimalStatements(tableOf(change), column, dialect);
    }
    if (change.what == up::CutDateTimes)
        return cutDateTimesStatements(tableOf(change), dialect);
    refuse(change, QStringLiteral("不认识这种修改"));
}

} // namespace

QStringList upgradeStepStatements(const QList<SchemaChange> &changes, Dialect dialect)
{
    QStringList out;
    // One change may yield several statements or none, as CutDateTimes does on PostgreSQL.
    for (const SchemaChange &change : changes)
        out += statementsOf(change, dialect);
    return out;
}
