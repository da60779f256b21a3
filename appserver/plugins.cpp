/*
 * Maps a plug-in name to its function through a fixed table built on first use, and runs that
 * function with the caller's context.
 */
#include "plugins.h"

#include "backupplugins.h"
#include "remoteerror.h"

#include <functional>

namespace
{

using Plugin = std::function<QVariantMap(PluginContext &, const QVariantMap &)>;

// Plug-ins by lower-cased name; each server operation registers here.
const QMap<QString, Plugin> &registry()
{
    // A function-local static: C++ runs its initialisation once, on the first call, even when
    // threads race to it.
    static const QMap<QString, Plugin> table{
        {QStringLiteral("zip"), backupplugins::zip},
        {QStringLiteral("backup"), backupplugins::backup},
        {QStringLiteral("use"), backupplugins::use},
        {QStringLiteral("offline"), backupplugins::offline},
        {QStringLiteral("online"), backupplugins::online},
        {QStringLiteral("restore"), backupplugins::restore},
    };
    return table;
}

} // namespace

QVariantMap callPlugin(PluginContext &context, const QString &name, const QVariantMap &params)
{
    // Names match after trimming and lower-casing: " Backup " finds "backup".
    auto it = registry().constFind(name.trimmed().toLower());
    if (it == registry().constEnd())
        throw RemoteError(QStringLiteral("找不到服务器插件 %1").arg(name));
    return it.value()(context, params);
}
