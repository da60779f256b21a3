/*
 * Runs the backup and restore steps behind the dialogs, using the connection's plug-in calls and
 * file transfer and reporting only through signals and message boxes. A backup has the server
 * write the database's backup, pack it with the Zip plug-in, and download the archive; Single mode
 * then unpacks it here into the chosen file. A restore uploads the file (zipped here first in
 * Single mode), unpacks it on the server, and restores it between Offline and Online. Every run
 * deletes its server files whether it succeeds or fails, and m_busy blocks a second run while one
 * is under way.
 */
#include "backupsteps.h"

#include "clock.h"
#include "messages.h"
#include "remoteconnection.h"
#include "writecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace
{

// The server's folders as the dialogs name them. The server maps each path to the
// file of that name in its transfer folder.
const QString BackupFolderUpper = QStringLiteral("d:\\Download\\");
// Prefix of the paths given to the Zip and Restore plug-ins; the Backup plug-in is given
// BackupFolderUpper instead.
const QString ServerFolder = QStringLiteral("d:\\download\\");
// The session is switched to this database before the company's database is taken offline.
const QString MasterDatabase = QStringLiteral("master");

constexpr zip_uint32_t DeflateLevel = 1; // fast: the operator waits for it
// Size of each read from the archive in LocalUnzip: 1 MiB, allocated once per call.
constexpr qint64 CopyChunk = 1024 * 1024;

// A step on this computer that failed; shown like the server's errors.
struct LocalFailure {
    QString text;
};

// The steps' texts that differ between the two dialogs.
struct ModeTexts {
    QString backupQuestion;
    QString restoreQuestion;
};

// Only the confirmation questions depend on the mode; every other hint and message is the same for
// both dialogs.
ModeTexts textsOf(BackupMode mode)
{
    if (mode == BackupMode::Single)
        return {
            QStringLiteral("你是否需要真的备份成v2010单机版数据吗？"),
            QStringLiteral("你真的需要从v2010单机版数据进行恢复吗？请确保恢复的文件的正确性。")};
    return {QStringLiteral("你是否需要真的备份数据？"),
            QStringLiteral("你真的需要恢复数据？请确保恢复的文件的正确性。")};
}

// Single mode compares case-insensitively, so "x.bak" and "x.Bak" pass; Archive mode compares
// exactly, so "x.THR" is rejected. A name without a dot has an empty extension and fails in both
// modes.
bool hasBackupExtension(BackupMode mode, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    if (mode == BackupMode::Single)
        return extension.toUpper() == QLatin1String(".BAK");
    return extension == QLatin1String(".thr");
}

QString zipError(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Turns the int code that zip_open reports into libzip's text; the zip_error_t must be finished
// again after it is read.
QString zipOpenError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = zipError(&error);
    zip_error_fini(&error);
    return text;
}

// Returns false so that a failing path can set the message and return in one statement.
bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Marks the steps busy while one runs, so the dialog cannot be closed under it.
class BusyScope
{
public:
    // Because the flag is cleared in the destructor, every early return and every exception
    // leaving Backup or Restore frees the steps again.
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }

private:
    bool &m_busy;
};

} // namespace

// The name is trimmed because it goes into file names and plug-in parameters. Backup and Restore
// do nothing until a file chooser is set, and the default program end leaves the event loop with
// code 0.
BackupSteps::BackupSteps(BackupMode mode, RemoteConnection &rado, const QString &databaseName,
                         QWidget *dialog)
    : m_mode(mode), m_rado(rado), m_database(databaseName.trimmed()), m_dialog(dialog),
      m_programFolder(QCoreApplication::applicationDirPath()),
      m_endProgram([] { QCoreApplication::exit(0); })
{
}

QString BackupSteps::backupFolder() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("backup_data")) + u'/';
}

QString BackupSteps::proposedName() const
{
    return m_database + u'_' + Clock::now().toString(QStringLiteral("yyyyMMddHHmm"));
}

BackupFileRequest BackupSteps::fileRequest(BackupDirection direction) const
{
    BackupFileRequest r;
    r.direction = direction;
    r.folder = backupFolder();
    if (direction == BackupDirection::Backup)
        r.proposedName = proposedName();
    if (m_mode == BackupMode::Single) {
        r.filter = QStringLiteral("单机版数据备份文件 (*.BAK *.bak)");
        r.defaultSuffix =
            direction == BackupDirection::Backup ? QStringLiteral("bak") : QStringLiteral("BAK");
    } else {
        r.filter = QStringLiteral("备份文件 (*.thr)");
        r.defaultSuffix = QStringLiteral("thr");
    }
    return r;
}

QString BackupSteps::baseName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // The last four characters are taken to be the extension: "data.thr" and "data.BAK" both give
    // "data"; a name shorter than four characters gives an empty string.
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}

int BackupSteps::downloadProgress(qint64 done, qint64 total)
{
    // A download fills 20 to 80: 50 of 100 bytes gives 20 + 30 = 50. When the total is unknown
    // (0), the result is 80.
    return 20 + (total > 0 ? int(60 * done / total) : 60);
}

int BackupSteps::uploadProgress(qint64 done, qint64 total)
{
    // An upload fills 0 to 60: 25 of 100 bytes gives 15. When the total is unknown, the result is
    // 60.
    return total > 0 ? int(60 * done / total) : 60;
}

void BackupSteps::hint(const QString &text)
{
    emit hintChanged(text);
    // The steps run on the GUI thread between blocking server calls; processing events here lets
    // the label and bar repaint before the next call.
    QCoreApplication::processEvents();
}

void BackupSteps::progress(int value)
{
    emit progressChanged(value);
    QCoreApplication::processEvents();
}

void BackupSteps::buttons(bool actionEnabled, bool closeEnabled)
{
    emit buttonsChanged(actionEnabled, closeEnabled);
}

bool BackupSteps::ask(const QString &question)
{
    return Messages::askYesNo(m_dialog, question);
}

void BackupSteps::tell(const QString &message)
{
    Messages::show(m_dialog, message);
}

void BackupSteps::showError(const QString &text)
{
    Messages::show(m_dialog, text, Messages::Icon::Error);
}

QVariantMap BackupSteps::serverStatement(const QString &plugin, const QVariantMap &params)
{
    return m_rado.pluginCall(plugin, params);
}

QString BackupSteps::backupStatement(const QString &base)
{
    const QVariantMap answer = serverStatement(
        QStringLiteral("Backup"), {{QStringLiteral("Database"), m_database},
                                   {QStringLiteral("FileName"), BackupFolderUpper + base}});
    // The server gives the file a name of its own when another backup has the name.
    const QString name = answer.value(QStringLiteral("FileName")).toString();
    // An empty answer means the server kept the requested name.
    return name.isEmpty() ? base : name;
}

void BackupSteps::useStatement(const QString &database)
{
    serverStatement(QStringLiteral("Use"), {{QStringLiteral("Database"), database}});
}

bool BackupSteps::ServerZip(const QString &source, const QString &archive)
{
    try {
        const QVariantMap answer =
            m_rado.pluginCall(QStringLiteral("Zip"), {{QStringLiteral("ZipMode"), 0},
                                                      {QStringLiteral("ZipFile"), archive},
                                                      {QStringLiteral("AddFiles"), source}});
        // A RemoteError counts as a plain failure here; the caller only reports a generic failure
        // hint.
        return answer.value(QStringLiteral("Result")).toBool();
    } catch (const RemoteError &) {
        return false;
    }
}

bool BackupSteps::ServerUnzip(const QString &folder, const QString &archive, QString *error)
{
    try {
        const QVariantMap answer =
            m_rado.pluginCall(QStringLiteral("Zip"), {{QStringLiteral("ZipMode"), 1},
                                                      {QStringLiteral("ZipFile"), archive},
                                                      {QStringLiteral("ExtractPath"), folder}});
        // The list is taken before Result is checked, so that cleanup also removes files an
        // unpacking wrote before it reported failure.
        m_unpacked =
            answer.value(QStringLiteral("Files")).toString().split(u'\n', Qt::SkipEmptyParts);
        return answer.value(QStringLiteral("Result")).toBool();
    } catch (const RemoteError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

void BackupSteps::download(const QString &serverName, const QString &localPath)
{
    progress(15);
    // The bar is set to 15 first and ends at 80 whatever the callback reported last.
    m_rado.download(serverName, localPath,
                    [this](qint64 done, qint64 total) { progress(downloadProgress(done, total)); });
    progress(80);
}

void BackupSteps::upload(const QString &localPath, const QString &serverName)
{
    progress(15);
    m_rado.upload(localPath, serverName,
                  [this](qint64 done, qint64 total) { progress(uploadProgress(done, total)); });
    progress(80);
}

// Server copies of the company's data are not left behind in the transfer folder,
// which every company of the server shares; a file that is gone already is no error.
void BackupSteps::deleteServerFiles(const QStringList &names)
{
    for (const QString &name : names) {
        try {
            // Each name is deleted on its own, so one missing file does not stop the deletion of
            // the others.
            m_rado.deleteFile(name);
        } catch (const RemoteError &) {
        }
    }
}

QString BackupSteps::scratchFile(const QString &chosen, const QString &base) const
{
    // Beside the chosen file: "/x/data.bak" with base "data" gives "/x/data.tmp".
    return QDir(QFileInfo(chosen).absolutePath()).filePath(base + QStringLiteral(".tmp"));
}

// Whatever the failed backup left here and on the server goes; then the error.
void BackupSteps::failedBackup(const QString &base, const QString &serverBase,
                               const QString &chosen, const QString &error)
{
    // Both the server's backup file and its archive are deleted, because a failure may come before
    // or after the zip step.
    deleteServerFiles({serverBase, serverBase + QStringLiteral(".zip")});
    QFile::remove(chosen + QStringLiteral(".part"));
    if (m_mode == BackupMode::Single)
        QFile::remove(scratchFile(chosen, base));
    showError(error);
    buttons(true, true);
}

void BackupSteps::Backup()
{
    // A second click while a run is under way, or a missing chooser, returns without any question.
    if (m_busy || !m_chooseFile)
        return;
    const QString path = m_chooseFile(m_dialog, fileRequest(BackupDirection::Backup));
    // Cancelling the file box or answering no leaves no trace: nothing is marked busy yet.
    if (path.isEmpty() || !ask(textsOf(m_mode).backupQuestion))
        return;
    BusyScope busy(m_busy);
    hint(QStringLiteral("开始备份......."));
    buttons(false, false);
    const QString base = baseName(path);
    const QString scratch = scratchFile(path, base);
    hint(QStringLiteral("开始备份............."));
    // Starts as the base name so that, if the Backup statement itself throws, cleanup still has a
    // name to delete.
    QString serverBase = base; // the name of the server's files
    try {
        serverBase = backupStatement(base);
        const QString archive = serverBase + QStringLiteral(".zip");
        progress(20);
        // Only the server's backup file exists at this point, so only that file is removed; the
        // operator gets the hint and no message box.
        if (!ServerZip(ServerFolder + serverBase, ServerFolder + archive)) {
            deleteServerFiles({serverBase});
            buttons(true, true);
            hint(QStringLiteral("备份失败，请检查原因。"));
            return;
        }
        if (m_mode == BackupMode::Archive) {
            // Fetched beside the chosen name and renamed when whole: a broken transfer
            // never leaves a ".thr" that looks like a backup.
            download(archive, path + QStringLiteral(".part"));
            // QFile::rename does not overwrite an existing file, so an older file under the chosen
            // name is removed first.
            QFile::remove(path);
            if (!QFile::rename(path + QStringLiteral(".part"), path))
                throw LocalFailure{QStringLiteral("无法写入文件%1").arg(path)};
            deleteServerFiles({serverBase, archive});
        } else {
            download(archive, scratch);
            // The server's copy is no longer needed once the archive is here; the archive itself
            // goes only after the local unpacking succeeds.
            deleteServerFiles({serverBase});
            QString error;
            if (!LocalUnzip(scratch, path, &error))
                throw LocalFailure{error};
            deleteServerFiles({archive});
            QFile::remove(scratch);
        }
    } catch (const RemoteError &e) {
        failedBackup(base, serverBase, path, e.message());
        return;
    } catch (const LocalFailure &e) {
        failedBackup(base, serverBase, path, e.text);
        return;
    }
    // The buttons are enabled again before the success message box, which blocks until the
    // operator answers it.
    buttons(true, true);
    progress(100);
    hint(QStringLiteral("备份完成!"));
    tell(QStringLiteral("数据备份成功！"));
    emit finished();
}

void BackupSteps::Restore()
{
    if (m_busy || !m_chooseFile)
        return;
    const QString path = m_chooseFile(m_dialog, fileRequest(BackupDirection::Restore));
    if (path.isEmpty() || !ask(textsOf(m_mode).restoreQuestion))
        return;
    // The extension is checked only after the confirmation, and before anything is marked busy or
    // uploaded.
    if (!hasBackupExtension(m_mode, path)) {
        tell(QStringLiteral("不是备份文件格式，请检查"));
        return;
    }
    BusyScope busy(m_busy);
    hint(QStringLiteral("开始恢复数据............."));
    buttons(false, false);
    const QString base = baseName(path);
    const QString archive = base + QStringLiteral(".zip");
    const QString scratch = scratchFile(path, base);
    // The server unpacks the backup under the name the archive holds it by: the
    // base name of a ".thr", the whole file name of a ".BAK".
    const QString backupName = m_mode == BackupMode::Archive ? base : QFileInfo(path).fileName();
    hint(QStringLiteral("正在上传数据文件......"));
    // Cleared so that cleanup never deletes names left from an earlier run.
    m_unpacked.clear();
    // A renamed archive unpacks under its old name: that file goes too.
    auto cleanUp = [&] {
        deleteServerFiles(QStringList{backupName, archive} + m_unpacked);
        if (m_mode == BackupMode::Single)
            QFile::remove(scratch);
    };
    try {
        if (m_mode == BackupMode::Archive) {
            // A ".thr" already is a zip archive and is uploaded as it is, under the ".zip" name
            // the server unpacks.
            upload(path, archive);
        } else {
            QString error;
            if (!LocalZip(path, scratch, &error))
                throw LocalFailure{error};
            upload(scratch, archive);
        }
        progress(80);
        hint(QStringLiteral("正在解压缩数据......"));
        QString unzipError;
        // ServerUnzip reports failure through the result or through an error text, without
        // throwing, so this branch has its own cleanup.
        if (!ServerUnzip(ServerFolder, ServerFolder + archive, &unzipError)) {
            hint(QStringLiteral("恢复失败!"));
            cleanUp();
            progress(0);
            // Nothing was overwritten: the operator reads why and may choose another file,
            // named as it was chosen, not as the server's copy of it is.
            if (!unzipError.isEmpty())
                showError(unzipError.replace(archive, QFileInfo(path).fileName()));
            buttons(true, true);
            return;
        }
        progress(90);
        // Throws RemoteError after bringing the database back online itself; the handler below
        // then cleans up and reports.
        restoreFrom(backupName);
    } catch (const RemoteError &e) {
        cleanUp();
        progress(0);
        showError(e.message());
        buttons(true, true);
        return;
    } catch (const LocalFailure &e) {
        cleanUp();
        progress(0);
        showError(e.text);
        buttons(true, true);
        return;
    }
    // The uploaded and unpacked files are removed on success as well.
    cleanUp();
    progress(100);
    tell(QStringLiteral("数据恢复完成，点击确定后关闭系统。请重新登录！"));
    // Everything the program holds belongs to the data before the restore.
    emit finished();
    // Runs after finished(), so the dialog closes before the program ends.
    m_endProgram();
}

// Offline, restore, online. Whatever fails, the database is brought online again
// before the error is reported, so that no failed restore leaves it offline.
void BackupSteps::restoreFrom(const QString &backupName)
{
    // The same parameters serve the Offline and Online statements.
    const QVariantMap database{{QStringLiteral("Database"), m_database}};
    hint(QStringLiteral("将数据库设置离线状态，请等待......"));
    try {
        // The session leaves the company's database before that database is taken offline.
        useStatement(MasterDatabase);
        serverStatement(QStringLiteral("Offline"), database);
        if (m_mode == BackupMode::Single)
            progress(90);
        hint(QStringLiteral("将备份库的文件复制到系统中，请等待......"));
        // The backup takes the company's place whole, outside any transaction: its upkeep.
        const writecheck::Upkeep upkeep(m_rado);
        serverStatement(QStringLiteral("Restore"),
                        {{QStringLiteral("Database"), m_database},
                         {QStringLiteral("FileName"), ServerFolder + backupName}});
    } catch (const RemoteError &) {
        hint(QStringLiteral("将数据库设置在线状态，请等待......"));
        try {
            serverStatement(QStringLiteral("Online"), database);
            useStatement(m_database);
        } catch (const RemoteError &) {
            // the first error is the one to report; a session that is gone is online anyway
        }
        buttons(true, false);
        // Rethrows the first error unchanged for Restore to report.
        throw;
    }
    hint(QStringLiteral("将数据库设置在线状态，请等待......"));
    // Outside the try: a failure of Online or Use here reaches Restore's handler without a second
    // Online attempt.
    serverStatement(QStringLiteral("Online"), database);
    useStatement(m_database);
    buttons(true, true);
    hint(QStringLiteral("恢复完成!"));
}

bool BackupSteps::LocalZip(const QString &source, const QString &archive, QString *error)
{
    // A folder or a missing path fails before any archive is touched.
    if (!QFileInfo(source).isFile())
        return failWith(error, QStringLiteral("找不到文件%1").arg(source));
    QFile::remove(archive);
    int code = 0;
    // Any older archive is removed and the archive is truncated, so it holds only this one file.
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return failWith(error,
                        QStringLiteral("无法建立压缩文件%1：%2").arg(archive, zipOpenError(code)));
    // Start 0 and length -1 read the whole source file.
    zip_source_t *file = zip_source_file(zip, QFile::encodeName(source).constData(), 0, -1);
    const zip_int64_t index =
        file ? zip_file_add(zip, QFileInfo(source).fileName().toUtf8().constData(), file,
                            ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
             : -1;
    // When adding fails, the source has not been taken over by the archive and must be freed here.
    if (index < 0) {
        if (file)
            zip_source_free(file);
        const QString text = zipError(zip_get_error(zip));
        zip_discard(zip);
        return failWith(error, QStringLiteral("无法压缩文件%1：%2").arg(source, text));
    }
    // Compression is set per entry after adding; the data is only read and deflated during
    // zip_close.
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, DeflateLevel);
    // A failed zip_close leaves the archive open, so it is discarded and the partial file is
    // removed.
    if (zip_close(zip) != 0) {
        const QString text = zipError(zip_get_error(zip));
        zip_discard(zip);
        QFile::remove(archive);
        return failWith(error, QStringLiteral("无法建立压缩文件%1：%2").arg(archive, text));
    }
    return true;
}

bool BackupSteps::LocalUnzip(const QString &archive, const QString &target, QString *error)
{
    int code = 0;
    zip_t *zip =
        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return failWith(error,
                        QStringLiteral("压缩文件%1已损坏：%2").arg(archive, zipOpenError(code)));
    // Only the first entry is unpacked; an empty archive fails with the archive's error text.
    zip_file_t *in = zip_get_num_entries(zip, 0) > 0 ? zip_fopen_index(zip, 0, 0) : nullptr;
    if (!in) {
        const QString text = zipError(zip_get_error(zip));
        zip_discard(zip);
        return failWith(error, QStringLiteral("压缩文件%1中没有可用的文件：%2").arg(archive, text));
    }
    // Written beside the target and renamed when whole, so a damaged archive
    // never leaves a half file under the chosen name.
    const QString part = target + QStringLiteral(".part");
    QFile out(part);
    // If the .part file cannot be opened, the loop never runs and the reason is taken from the
    // file's error.
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray buffer(CopyChunk, Qt::Uninitialized);
    zip_int64_t n = 0;
    // Stops at the end of the data (0), on a read error (negative) or on a short write.
    while (ok && (n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
        ok = out.write(buffer.constData(), n) == n;
    // A write failure is reported before a read failure; when neither happened, the reason stays
    // empty.
    QString reason =
        !ok ? out.errorString() : (n < 0 ? zipError(zip_file_get_error(in)) : QString());
    // zip_fclose also reports a checksum mismatch that the reads did not show; it only sets the
    // reason when none is set yet.
    if (zip_fclose(in) != 0 && reason.isEmpty())
        reason = QStringLiteral("校验失败");
    // Opened read-only, so the archive is discarded rather than closed.
    zip_discard(zip);
    out.close();
    if (reason.isEmpty()) {
        // QFile::rename does not overwrite, so the old target goes first; on failure the .part
        // file is removed below.
        QFile::remove(target);
        if (!QFile::rename(part, target))
            reason = QStringLiteral("无法写入%1").arg(target);
    }
    if (!reason.isEmpty()) {
        QFile::remove(part);
        return failWith(error, QStringLiteral("无法解压缩%1：%2").arg(archive, reason));
    }
    return true;
}
