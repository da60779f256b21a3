/*
 * Plugin handlers for zipping, backing up, switching database, taking offline, bringing online and
 * restoring, each taking a PluginContext and a parameter map and answering {Result: true} or
 * throwing RemoteError. A client's path is cut to its last name and resolved in the transfer
 * folder, so no handler reaches a file outside it. Handlers that name a database accept only the
 * session's own company and need a GuardedBackend. A restore needs this session to hold the
 * company offline first, so the order is offline, restore, online.
 */
#include "backupplugins.h"

#include "backupstore.h"
#include "backupzip.h"
#include "companyguard.h"
#include "remoteerror.h"

#include <QFile>
#include <QFileInfo>

namespace
{

const QString MasterDatabase = QStringLiteral("master");

// Parameter names match without regard to letter case.
QVariant param(const QVariantMap &params, const QString &name)
{
    // Scans in key order and the first key equal ignoring case wins. A missing name gives an
    // invalid QVariant, so toString is empty and toInt reports not numeric.
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

QVariantMap done()
{
    return {{QStringLiteral("Result"), true}};
}

// The transfer folder's file that a client's server path names.
QString serverFile(const PluginContext &context, const QString &clientPath)
{
    const QString path = clientPath.trimmed();
    // Takes whichever separator comes last: "C:\bak\a.zip" has its last backslash at 6, so mid(7)
    // gives "a.zip". With neither separator the max is -1 and the whole name is kept.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return context.transfer.resolve(path.mid(cut + 1));
}

GuardedBackend &guarded(PluginContext &context)
{
    // Only a GuardedBackend carries the session that can back up, restore or go offline; any other
    // backend is refused.
    auto *backend = dynamic_cast<GuardedBackend *>(&context.backend);
    if (!backend)
        throw RemoteError(QStringLiteral("此连接不能备份或恢复数据"));
    return *backend;
}

// A session works on its own company only: the name is checked, never looked up.
GuardedBackend &ownDatabase(PluginContext &context, const QVariantMap &params)
{
    const QString name = param(params, QStringLiteral("Database")).toString().trimmed();
    if (name.compare(context.company.name, Qt::CaseInsensitive) != 0)
        throw RemoteError(
            QStringLiteral("只能备份或恢复当前连接的数据库%1").arg(context.company.name));
    return guarded(context);
}

} // namespace

QVariantMap backupplugins::zip(PluginContext &context, const QVariantMap &params)
{
    const QVariant mode = param(params, QStringLiteral("ZipMode"));
    bool numeric = false;
    // A missing or non-numeric ZipMode leaves numeric false and falls to the error branch.
    const int zipMode = mode.toInt(&numeric);
    const QString archive =
        serverFile(context, param(params, QStringLiteral("ZipFile")).toString());
    if (numeric && zipMode == 0) {
        QStringList files;
        const QString lines = param(params, QStringLiteral("AddFiles")).toString();
        // Blank lines are skipped; serverFile trims each line, so lines ending in CRLF also work.
        for (const QString &line : lines.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                files << serverFile(context, line);
        }
        if (files.isEmpty())
            throw RemoteError(QStringLiteral("没有要压缩的文件"));
        backupzip::pack(archive, files, context.transfer);
    } else if (numeric && zipMode == 1) {
        // Whatever folder the client names, the files land in the transfer folder.
        if (!QFileInfo(archive).isFile())
            throw RemoteError(
                QStringLiteral("找不到压缩文件%1").arg(QFileInfo(archive).fileName()));
        // The names unpacked go back too: the caller removes them afterwards, also
        // when they are not the names it expected.
        QVariantMap answer = done();
        answer.insert(QStringLiteral("Files"),
                      backupzip::unpack(archive, context.transfer).join(u'\n'));
        return answer;
    } else {
        throw RemoteError(QStringLiteral("压缩方式无效：%1").arg(mode.toString()));
    }
    return done();
}

QVariantMap backupplugins::backup(PluginContext &context, const QVariantMap &params)
{
    GuardedBackend &backend = ownDatabase(context, params);
    backend.session().requireConnected();
    // Two operators backing up under one name in the same minute get two files.
    const QString file = context.transfer.reserveUnique(
        QFileInfo(serverFile(context, param(params, QStringLiteral("FileName")).toString()))
            .fileName());
    // If writing or trimming to the room throws, the reserved file is removed and the error is
    // rethrown, whatever its type.
    try {
        backupstore::write(context.company, backend.server().limits, file, context.transfer.room());
        context.transfer.keepWithinRoom(file);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
    QVariantMap answer = done();
    // Answers the name actually reserved, which may differ from the one asked for.
    answer.insert(QStringLiteral("FileName"), QFileInfo(file).fileName());
    return answer;
}

QVariantMap backupplugins::use(PluginContext &context, const QVariantMap &params)
{
    const QString name = param(params, QStringLiteral("Database")).toString().trimmed();
    // "master" switches the session without the own-company check; every other name must be the
    // session's own company.
    if (name.compare(MasterDatabase, Qt::CaseInsensitive) == 0) {
        guarded(context).session().useMaster();
        return done();
    }
    ownDatabase(context, params).session().useCompany();
    return done();
}

QVariantMap backupplugins::offline(PluginContext &context, const QVariantMap &params)
{
    GuardedBackend &backend = ownDatabase(context, params);
    // The server's busy timeout is the bound handed to takeOffline.
    backend.session().takeOffline(int(backend.server().limits.busyTimeoutMs));
    return done();
}

QVariantMap backupplugins::online(PluginContext &context, const QVariantMap &params)
{
    ownDatabase(context, params).session().bringOnline();
    return done();
}

QVariantMap backupplugins::restore(PluginContext &context, const QVariantMap &params)
{
    GuardedBackend &backend = ownDatabase(context, params);
    if (!backend.session().holdsOffline())
        throw RemoteError(
            QStringLiteral("恢复数据之前必须先将数据库%1设置为离线").arg(context.company.name));
    const QString file = serverFile(context, param(params, QStringLiteral("FileName")).toString());
    if (!QFileInfo(file).isFile())
        throw RemoteError(QStringLiteral("找不到备份文件%1").arg(QFileInfo(file).fileName()));
    backupstore::restore(context.company, backend.server().limits, file);
    return done();
}
