#include "vehicleplates.h"

#include "remoteconnection.h"
#include "savetypes.h"

namespace vehicleplates
{

QString taken(const QString &plate)
{
    return QStringLiteral("对不起，车牌号“%1”已经存在，不能保存！").arg(plate);
}

void refuseTaken(RemoteConnection &db, const QVariantMap &values)
{
    QString plate;
    qint64 key = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().compare(QLatin1String("cph"), Qt::CaseInsensitive) == 0)
            plate = it.value().toString();
        else if (it.key().compare(QLatin1String("cl_bh"), Qt::CaseInsensitive) == 0)
            key = it.value().toLongLong();
    }
    // A new plate has no row to take: the fleet's rows are taken whole, every save in the
    // same order of the table, and the look that follows sees what the save waited for.
    db.exec(QStringLiteral("update yscl set cph=cph"));
    if (!db.query(QStringLiteral("select 1 from yscl where cph=:p and cl_bh<>:k"),
                  {{QStringLiteral("p"), plate}, {QStringLiteral("k"), key}})
             .rows.isEmpty())
        throw SaveRefused(taken(plate));
}

} // namespace vehicleplates
