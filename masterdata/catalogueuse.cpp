/*
 * Answers whether a unit or a payment method is still named by other records. Each question is one
 * existence query sent through the remote connection, and any row returned means the row is in
 * use.
 */
#include "catalogueuse.h"

#include "remoteconnection.h"

namespace
{

// True when the query returns at least one row. The callers end their union with limit 1, so no
// more than one row is fetched.
bool anyRow(RemoteConnection &db, const QString &sql, const SqlParams &params)
{
    return !db.query(sql, params).rows.isEmpty();
}

} // namespace

namespace catalogueuse
{

bool unitInUse(RemoteConnection &db, qint64 unitKey, const QString &unitName)
{
    // The unit's name is matched against both unit columns of clmc, and its key against
    // xlbz.dw_bh. Both parameters are bound in this one call.
    return anyRow(db,
                  QStringLiteral("select 1 from clmc where fldw=:mc or jsdw=:mc "
                                 "union all select 1 from xlbz where dw_bh=:bh limit 1"),
                  {{QStringLiteral("mc"), unitName}, {QStringLiteral("bh"), unitKey}});
}

bool paymentMethodInUse(RemoteConnection &db, qint64 methodKey)
{
    return anyRow(db,
                  QStringLiteral("select 1 from jf where sffs=:bh "
                                 "union all select 1 from dev_ice where fkfs=:bh limit 1"),
                  {{QStringLiteral("bh"), methodKey}});
}

} // namespace catalogueuse
