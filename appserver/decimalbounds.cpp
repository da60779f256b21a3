/*
 * Registers two SQL functions on the connection, creates temporary triggers that call them, and
 * fails any insert or update whose decimal values do not fit the precision in the schema
 * description. The before-update trigger calls remember, which reads the row by its row id and
 * keeps its decimal values in m_before. The after trigger calls check, which takes that snapshot,
 * reads the row again and reports the first column out of bounds, unless the column kept its
 * earlier value. Row statements are prepared once per table and cached in m_tables, and their
 * bounds are rebuilt when the column count changes; every use steps the statement and then resets
 * it.
 */
#include "decimalbounds.h"

#include "remoteerror.h"
#include "schema.h"

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace
{

// The constructor registers these names with 3 and 2 arguments, matching the calls guardTables
// writes into the triggers.
constexpr char FunctionName[] = "appserver_decimal_bounds";
constexpr char BeforeName[] = "appserver_decimal_before";

bool hasDecimals(const TableDef &table)
{
    return std::any_of(table.columns.cbegin(), table.columns.cend(),
                       [](const ColumnDef &c) { return c.kind == ColumnKind::Decimal; });
}

// Whether a stored number would not fit numeric(precision, scale): PostgreSQL rounds it to
// the scale first, then refuses an absolute value of 10^(precision - scale) or more.
bool exceeds(sqlite3_stmt *row, int column, int precision, int scale)
{
    // Example, numeric(5,2): digits is 3. The integer limit is 1000, so 999 fits and 1000 is
    // refused. The float limit is 1000 - 0.005 = 999.995, so 999.994 fits but 999.995 is refused,
    // since it rounds to 1000.00.
    const int digits = precision - scale;
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER: {
        // 10^19 is beyond qint64's range, so every stored integer fits; the loop below would
        // overflow.
        if (digits >= 19)
            return false;
        const qint64 v = sqlite3_column_int64(row, column);
        qint64 limit = 1;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        return v >= limit || v <= -limit;
    }
    case SQLITE_FLOAT: {
        const double limit = std::pow(10.0, digits) - 0.5 * std::pow(10.0, -scale);
        // Written as a negated less-than so that NaN also counts as exceeding.
        return !(std::fabs(sqlite3_column_double(row, column)) < limit);
    }
    default: // NULL, or text that is no number at all
        return false;
    }
}

// The description's table a trigger names: only those are read, so the name never reaches SQL
// as given.
const TableDef *tableNamed(sqlite3_value *name)
{
    // Returns null for any name the description lacks; both SQL functions then return without
    // checking.
    return schema::findTable(
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(name))));
}

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

DecimalBounds::DecimalBounds(sqlite3 *db) : m_db(db)
{
    // Each function carries this object as user data, so every trigger call reaches this
    // instance's caches.
    if (sqlite3_create_function_v2(db, FunctionName, 3, SQLITE_UTF8, this, check, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw RemoteError(sqliteError(db));
    if (sqlite3_create_function_v2(db, BeforeName, 2, SQLITE_UTF8, this, remember, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw RemoteError(sqliteError(db));
    guardTables();
}

DecimalBounds::~DecimalBounds()
{
    for (TableRows &t : m_tables)
        sqlite3_finalize(t.row);
}

void DecimalBounds::guardTables()
{
    // Only tables present in the main schema that the description knows and that have decimal
    // columns get triggers.
    QStringList present;
    sqlite3_stmt *list = nullptr;
    if (sqlite3_prepare_v2(m_db, "select name from main.sqlite_master where type='table'", -1,
                           &list, nullptr) != SQLITE_OK)
        throw RemoteError(sqliteError(m_db));
    while (sqlite3_step(list) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    QString triggers;
    for (const QString &name : std::as_const(present)) {
        const TableDef *table = schema::findTable(name);
        if (!table || !hasDecimals(*table))
            continue;
        // For a table t this makes t_bounds_insert and t_bounds_update, passing the table,
        // new.rowid and the event; "if not exists" lets a repeated run skip tables already
        // guarded.
        for (const char *event : {"insert", "update"})
            triggers += QStringLiteral("create temp trigger if not exists %1_bounds_%2 after %2 "
                                       "on main.%1 begin select %3('%1', new.rowid, '%2'); end;")
                            .arg(table->name, QLatin1String(event), QLatin1String(FunctionName));
        triggers += QStringLiteral("create temp trigger if not exists %1_bounds_before before "
                                   "update on main.%1 begin select %2('%1', old.rowid); end;")
                        .arg(table->name, QLatin1String(BeforeName));
    }
    // All triggers go in one exec; on failure the error text is copied before sqlite3_free
    // releases it.
    char *error = nullptr;
    if (sqlite3_exec(m_db, triggers.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw RemoteError(message);
    }
}

// Caches one persistent statement per table. A failed prepare caches nothing, so a later call
// tries again.
DecimalBounds::TableRows *DecimalBounds::rowsOf(const QString &table)
{
    auto it = m_tables.find(table);
    if (it == m_tables.end()) {
        TableRows rows;
        const QByteArray sql =
            QStringLiteral("select * from main.%1 where rowid=?").arg(table).toUtf8();
        // A table renamed away for a while has no rows to check.
        if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &rows.row, nullptr) != SQLITE_OK)
            return nullptr;
        // columns starts at -1, so the first row read always builds the bounds.
        it = m_tables.insert(table, rows);
    }
    return &*it;
}

// On success the statement is left on the row and the caller must reset it; on no row it is reset
// here.
DecimalBounds::TableRows *DecimalBounds::rowOf(const QString &table, qint64 rowId)
{
    TableRows *rows = rowsOf(table);
    if (!rows)
        return nullptr;
    sqlite3_bind_int64(rows->row, 1, rowId);
    if (sqlite3_step(rows->row) != SQLITE_ROW) {
        sqlite3_reset(rows->row);
        return nullptr;
    }
    // Columns added or dropped since the bounds were taken move the others.
    const int columns = sqlite3_column_count(rows->row);
    // Bounds hold column indexes in this read, so they are rebuilt whenever the count differs.
    if (columns != rows->columns) {
        rows->columns = columns;
        rows->bounds.clear();
        for (int i = 0; i < columns; ++i) {
            const ColumnDef *c =
                schema::findColumn(table, QString::fromUtf8(sqlite3_column_name(rows->row, i)));
            if (c && c->kind == ColumnKind::Decimal)
                rows->bounds.append({i, c->name, c->precision, c->scale});
        }
    }
    return rows;
}

DecimalBounds::Stored DecimalBounds::storedAt(sqlite3_stmt *row, int column)
{
    Stored s;
    s.type = sqlite3_column_type(row, column);
    if (s.type == SQLITE_INTEGER)
        s.integer = sqlite3_column_int64(row, column);
    else if (s.type == SQLITE_FLOAT)
        s.real = sqlite3_column_double(row, column);
    return s;
}

bool DecimalBounds::Stored::operator==(const Stored &other) const
{
    // storedAt fills only the field of its type and leaves the other at 0, so an integer 5 and a
    // float 5.0 differ by type.
    return type == other.type && integer == other.integer && real == other.real;
}

// The first column of the row whose value does not fit, as "table.column numeric(p,s)".
QString DecimalBounds::firstOverflow(const QString &table, qint64 rowId, const Snapshot *before)
{
    TableRows *rows = rowOf(table, rowId);
    if (!rows)
        return {};
    QString overflow;
    for (qsizetype i = 0; i < rows->bounds.size(); ++i) {
        const Bound &b = rows->bounds.at(i);
        // The snapshot is used only if its length matches the current bounds; otherwise every
        // decimal column is checked.
        if (before && before->size() == rows->bounds.size() &&
            before->at(i) == storedAt(rows->row, b.column))
            continue;
        if (exceeds(rows->row, b.column, b.precision, b.scale)) {
            // For table t, column c numeric(5,2), this gives "t.c numeric(5,2)".
            overflow = QStringLiteral("%1.%2 numeric(%3,%4)")
                           .arg(table, b.name)
                           .arg(b.precision)
                           .arg(b.scale);
            break;
        }
    }
    sqlite3_reset(rows->row);
    return overflow;
}

void DecimalBounds::remember(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Called by the before-update trigger. A second update of the same row replaces the stored
    // snapshot.
    auto *self = static_cast<DecimalBounds *>(sqlite3_user_data(context));
    const TableDef *table = tableNamed(argv[0]);
    if (!table)
        return;
    const qint64 rowId = sqlite3_value_int64(argv[1]);
    TableRows *rows = self->rowOf(table->name, rowId);
    if (!rows)
        return;
    Snapshot snapshot;
    for (const Bound &b : std::as_const(rows->bounds))
        snapshot << storedAt(rows->row, b.column);
    sqlite3_reset(rows->row);
    self->m_before.insert({table->name, rowId}, snapshot);
}

void DecimalBounds::check(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *self = static_cast<DecimalBounds *>(sqlite3_user_data(context));
    const TableDef *table = tableNamed(argv[0]);
    if (!table)
        return;
    // An insert writes every value; an update's snapshot is taken by the update it belongs to,
    // and one an update left when it failed before its row was written is dropped here.
    const std::pair<QString, qint64> row{table->name, sqlite3_value_int64(argv[1])};
    // take removes the entry, so a snapshot serves one check at most.
    Snapshot before = self->m_before.take(row);
    // For an insert, any snapshot taken is discarded and every column is checked.
    if (qstrcmp(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])), "update") != 0)
        before.clear();
    const QString overflow =
        self->firstOverflow(table->name, row.second, before.isEmpty() ? nullptr : &before);
    if (overflow.isEmpty())
        return;
    const QByteArray message = ("numeric field overflow: " + overflow).toUtf8();
    // An error result from the trigger's select fails the writing statement with this message.
    sqlite3_result_error(context, message.constData(), int(message.size()));
}
