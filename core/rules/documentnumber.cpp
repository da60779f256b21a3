#include "documentnumber.h"

#include "datamodule.h"
#include "remoteconnection.h"

#include <QRegularExpression>

namespace documentnumber
{

void lock(RemoteConnection &rado, const QString &table)
{
    rado.exec(QStringLiteral("update djbh_lock set sd=sd where bm=:bm"),
              {{QStringLiteral("bm"), table}});
}

void write(const std::function<void()> &write, const QString &table, const QString &column,
           const QString &repeatedText)
{
    try {
        write();
    } catch (const RemoteError &error) {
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
    return key.match(error.detail()).hasMatch() || key.match(error.message()).hasMatch();
}

} // namespace documentnumber
