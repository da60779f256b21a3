/*
 * Splits each row of a statement into an integer key and a name, keeping row order.
 */
#include "picklist.h"

#include "remoteconnection.h"

PickList pickListOf(RemoteConnection &db, const QString &sql)
{
    PickList list;
    for (const QVariantList &row : db.query(sql).rows) {
        list.keys << row.value(0).toInt();
        list.names << row.value(1).toString();
    }
    return list;
}
