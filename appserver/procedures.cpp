/*
 * Serves stored-procedure calls from a fixed name-to-function table: callProcedure normalises the
 * name, finds the function and hands it the session and the raw parameters, which each procedure
 * reads through procedureParam. getDjbh is the table's one entry.
 */
#include "procedures.h"

#include "remoteerror.h"

#include <functional>

namespace
{

// Finds a parameter whatever its prefix and case: "@DJLX", ":djlx" and "djlx" all match "djlx".
// The first matching key in map order wins; no match gives an invalid QVariant, which reads as an
// empty text or 0.
QVariant procedureParam(const SqlParams &params, const QString &name)
{
    for (auto it = params.begin(); it != params.end(); ++it) {
        QString key = it.key();
        while (key.startsWith(u'@') || key.startsWith(u':'))
            key.remove(0, 1);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// The next document number of a type: the type as prefix, then a serial that
// fills the number to 12 characters. The counter row is bumped by one statement,
// which the database serialises, so no two callers ever see the same serial.
ProcResult getDjbh(Backend &backend, const SqlParams &params)
{
    const QString type = procedureParam(params, QStringLiteral("djlx")).toString().trimmed();
    const qint64 company = procedureParam(params, QStringLiteral("gsbm")).toLongLong();
    // A type of at most 10 characters leaves room for at least two digits in the 12.
    if (type.isEmpty() || type.size() > 10)
        throw RemoteError(QStringLiteral("单据类型无效：%1").arg(type));
    ResultSet r = backend.drawFromCounter(
        QStringLiteral("insert into djbh_counter (djlx, gsbm, last_no) values (:djlx, :gsbm, 1) "
                       "on conflict (djlx, gsbm) do update set last_no = djbh_counter.last_no + 1 "
                       "returning last_no"),
        {{QStringLiteral("djlx"), type}, {QStringLiteral("gsbm"), company}});
    if (r.rows.isEmpty())
        throw RemoteError(QStringLiteral("无法取得新单据号"));
    const qint64 serial = r.rows[0][0].toLongLong();
    const int width = 12 - int(type.size());
    // rightJustified pads but never cuts: type "XS" leaves 10 digits and serial 42 gives
    // "XS0000000042"; a 10-character type leaves 2, so serial 100 becomes 3 digits and is refused.
    QString digits = QString::number(serial).rightJustified(width, u'0');
    if (digits.size() > width)
        throw RemoteError(QStringLiteral("单据类型 %1 的单据号已用完").arg(type));
    ProcResult result;
    result.outputs.insert(QStringLiteral("@xdjbh"), type + digits);
    result.returnValue = 0;
    return result;
}

using Procedure = std::function<ProcResult(Backend &, const SqlParams &)>;

const QMap<QString, Procedure> &procedures()
{
    static const QMap<QString, Procedure> table{{QStringLiteral("get_djbh"), getDjbh}};
    return table;
}

} // namespace

ProcResult callProcedure(Backend &backend, const QString &name, const SqlParams &params)
{
    QString key = name.trimmed().toLower();
    // A "dbo." prefix is dropped: "DBO.Get_Djbh" finds "get_djbh".
    if (key.startsWith(QLatin1String("dbo.")))
        key = key.mid(4);
    auto it = procedures().constFind(key);
    if (it == procedures().constEnd())
        throw RemoteError(QStringLiteral("找不到存储过程 %1").arg(name));
    return it.value()(backend, params);
}
