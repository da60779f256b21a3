/*
 * Keeps a document number from repeating within its table in two ways. A do-nothing update on the
 * table's row in djbh_lock makes saves that check or draw a number run one after another. A unique
 * key's refusal, recognised from the error text, becomes a SaveRefused in the operator's words.
 * taken and freeNumber take that lock before they query, so they belong inside the save's
 * transaction, and write wraps the statement that stores the number.
 */
#include "documentnumber.h"

#include "datamodule.h"
#include "remoteconnection.h"

#include <QRegularExpression>

namespace documentnumber
{

void lock(RemoteConnection &rado, const QString &table)
{
    // The update changes nothing but still takes the row's write lock, which the transaction keeps
    // until it ends. A second save checking a number of the same table therefore waits here. Where
    // djbh_lock has no row for the table, no row is updated and nothing is locked.
    rado.exec(QStringLiteral("update djbh_lock set sd=sd where bm=:bm"),
              {{QStringLiteral("bm"), table}});
}

namespace
{

// Whether a document of `table` other than row `id` holds `number`, under a lock taken before.
bool held(RemoteConnection &rado, const QString &table, const QString &column,
          const QString &number, const QString &key = QString(), int id = 0)
{
    // The table and column go into the SQL text as given; only the number and the excluded id are
    // bound as parameters.
    QString sql = QStringLiteral("select 1 from %1 where %2=:_number").arg(table, column);
    SqlParams params{{QStringLiteral("_number"), number}};
    // Without a key column every row counts, as for a new document. With one, row `id` itself is
    // left out, so a re-save keeping its own number is not a repeat.
    if (!key.isEmpty()) {
        sql += QStringLiteral(" and %1<>:_self").arg(key);
        params.insert(QStringLiteral("_self"), id);
    }
    return !rado.query(sql, params).rows.isEmpty();
}

} // namespace

bool taken(RemoteConnection &rado, const QString &table, const QString &column,
           const QString &number, const QString &key, int id)
{
    lock(rado, table);
    return held(rado, table, column, number, key, id);
}

QString freeNumber(RemoteConnection &rado, const QString &table, const QString &column,
                   const QString &first, const std::function<QString(const QString &)> &next)
{
    lock(rado, table);
    QString number = first;
    // Each held number is passed to `next` and checked again. For example, if `first` is 0001 and
    // it is held, next("0001") is tried. The loop ends only when `next` yields a number no row
    // holds.
    while (held(rado, table, column, number))
        number = next(number);
    return number;
}

QString contractNumberRepeated()
{
    return QStringLiteral("合同编号重复，不能保存，请正确填写后再保存！");
}

QString drawnTaken()
{
    return QStringLiteral("对不起，系统给单据取的编号刚被同时保存的单据用了，这次没有保存，"
                          "请再保存一次！");
}

void write(const std::function<void()> &write, const QString &table, const QString &column,
           const QString &repeatedText)
{
    try {
        write();
    } catch (const RemoteError &error) {
        // Only a duplicate on this table and column becomes the operator's refusal; any other
        // error is rethrown unchanged.
        if (repeated(error, table, column))
            throw SaveRefused(repeatedText);
        throw;
    }
}

bool repeated(const RemoteError &error, const QString &table, const QString &column)
{
    // PostgreSQL names the key, SQLite the table and column it covers.
    const QRegularExpression key(
        QStringLiteral("(unique|duplicate key).*(ux_%1_%2|\\b%1\\.%2\\b)")
            .arg(QRegularExpression::escape(table), QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    // Both texts are searched, since the key's name may appear in either. For table orders and
    // column no, it matches "duplicate key ... ux_orders_no" as well as "UNIQUE constraint failed:
    // orders.no".
    return key.match(error.detail()).hasMatch() || key.match(error.message()).hasMatch();
}

} // namespace documentnumber
