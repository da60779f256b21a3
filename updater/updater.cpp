#include "updater.h"

#include "messages.h"
#include "ownfiles.h"
#include "processlist.h"
#include "releasecheck.h"
#include "stagedprogram.h"
#include "updatesignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace
{

constexpr qint64 BlockSize = 4096;
constexpr qint64 ManifestReplyLimit = 4096;

// The temporary file could not be opened: nothing was downloaded, the file stays.
struct TempFileError {
    QString reason;
};

// The temporary file is not the updater's own to write: nothing was written, the file stays.
struct ForeignTempFile {
    QString refusal;
};

void ShowBox(const QString &text, Messages::Icon icon)
{
    Messages::show(nullptr, text, icon, Messages::Buttons::Ok, QStringLiteral("提示"));
}

QString failureReason(Updater::DownloadResult r)
{
    switch (r) {
    case Updater::DownloadResult::Stopped:
        return QStringLiteral("下载已停止。");
    case Updater::DownloadResult::ConnectionLost:
        return QStringLiteral("与更新服务器的连接断开。");
    case Updater::DownloadResult::NoTotal:
        return QStringLiteral("更新服务器没有告知新主程序的大小。");
    case Updater::DownloadResult::Refused:
        return QStringLiteral("更新服务器拒绝了下载请求。");
    case Updater::DownloadResult::NotRanged:
        return QStringLiteral("更新服务器没有按续传的位置回复。");
    case Updater::DownloadResult::WrongSize:
        return QStringLiteral("下载的文件大小与更新服务器告知的不符。");
    case Updater::DownloadResult::Complete:
    case Updater::DownloadResult::OtherSize:
        break;
    }
    return QString();
}

bool acceptedStatus(int status)
{
    return status == 200 || status == 206;
}

// The folder's new name for the program reaches the disk.
bool flushToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

Updater::Updater(UpdateSettings settings) : m_settings(std::move(settings)) {}

QString Updater::applicationTitle()
{
    return QStringLiteral("Qintra建筑租赁管理（单机版）系统自动升级");
}

QString Updater::windowCaption()
{
    return QStringLiteral("Qintra建筑租赁管理（网络版）系统自动升级");
}

QStringList Updater::welcomeLines()
{
    return {QStringLiteral("欢迎使用Qintra建筑租赁管理系统（网络版）"),
            QStringLiteral("本系统为《网络版自动升级系统》"),
            QStringLiteral("点击“升级”，将更新至网络版的最新版本。")};
}

void Updater::addMemo(const QString &line)
{
    m_memo << line;
    if (m_memoChanged)
        m_memoChanged(m_memo);
}

bool Updater::Upgrade()
{
    if (m_settings.publicKey.size() != UpdateSignature::PublicKeySize) {
        ShowBox(QStringLiteral("升级程序没有配置签名公钥，不能升级！"), Messages::Icon::Error);
        return false;
    }
    if (IsProcessRunning(m_settings.programFile())) {
        ShowBox(QStringLiteral("请先退出Qintra建筑租赁管理系统。"), Messages::Icon::Error);
        return false;
    }
    // Where another user may change names, whatever the updater wrote could be led elsewhere.
    if (const QString refusal = OwnFiles::folderRefusal(m_settings.folder); !refusal.isEmpty()) {
        ShowBox(refusal, Messages::Icon::Error);
        return false;
    }
    // What a killed run left goes before anything else is asked.
    StagedProgram::removeLeftOvers(m_settings.folder);
    m_memo.clear();
    m_lastDownload.reset();
    addMemo(QStringLiteral("开始更新......"));
    addMemo(QStringLiteral("开始下载主程序;"));
    const QString tempFile = m_settings.tempFile();
    try {
        const Outcome outcome = fetchAndInstall(m_settings.url(), tempFile);
        // What a broken connection left is resumed by the next run; any other download
        // ends with the file gone, and a run that downloaded nothing leaves it as it was.
        const bool broken =
            m_lastDownload == DownloadResult::ConnectionLost && QFileInfo(tempFile).size() > 0;
        if (m_lastDownload && !broken)
            QFile::remove(tempFile);
        ShowBox(outcome.text, outcome.error ? Messages::Icon::Error : Messages::Icon::Warning);
        return outcome.installed;
    } catch (const TempFileError &e) {
        addMemo(e.reason);
        ShowBox(QStringLiteral("软件升级失败,请检查网络!!"), Messages::Icon::Error);
        return false;
    } catch (const ForeignTempFile &e) {
        ShowBox(e.refusal, Messages::Icon::Error);
        return false;
    }
}

Updater::Outcome Updater::refused(const QString &reason)
{
    return {reason + QStringLiteral("，已拒绝安装！"), true};
}

Updater::Outcome Updater::fetchAndInstall(const QString &url, const QString &tempFile)
{
    const Outcome failed{QStringLiteral("升级失败!")};
    const std::optional<QByteArray> published =
        fetchManifest(UpdateHttp::UrlPath(url), UpdateHttp::UrlHost(url));
    if (!published)
        return failed;
    const std::optional<UpdateManifest> manifest =
        UpdateManifest::open(m_settings.publicKey, *published);
    if (!manifest)
        return refused(QStringLiteral("升级文件签名校验失败"));
    const ProgramMark::Identity &package = manifest->identity;
    if (package.program != m_settings.programName)
        return refused(
            QStringLiteral("升级文件是其他程序（%1）的，不是Qintra建筑租赁管理系统的主程序")
                .arg(package.program));
    const qint64 installed = installedVersion();
    if (package.version <= installed)
        return refused(QStringLiteral("升级文件的版本（%1）不比已安装的版本（%2）新")
                           .arg(package.version)
                           .arg(installed));

    DownloadResult result = Download(url, tempFile, manifest->size);
    // Bytes an earlier run left of another file: they are dropped and fetched again, once.
    if (result == DownloadResult::Complete && m_resumeOffset > 0 &&
        !manifest->describes(tempFile)) {
        addMemo(QStringLiteral("上次留下的临时文件不属于这次升级，重新下载;"));
        QFile stale(tempFile);
        if (!stale.remove())
            throw TempFileError{stale.errorString()};
        result = Download(url, tempFile, manifest->size);
    }
    if (result == DownloadResult::OtherSize)
        return refused(
            QStringLiteral("更新服务器上升级文件的大小（%1 字节）与签名的大小（%2 字节）不符")
                .arg(m_announcedSize)
                .arg(manifest->size));
    if (result != DownloadResult::Complete) {
        addMemo(failureReason(result));
        return failed;
    }
    // From here on the updater works on a copy no one else can change.
    StagedProgram staged(m_settings.folder, m_settings.programName);
    QString error;
    if (!staged.copy(tempFile, installedMode(), &error)) {
        addMemo(QStringLiteral("新主程序不能复制到升级用的文件夹：") + error);
        return failed;
    }
    if (const std::optional<Outcome> refusal = refusalOf(staged, *manifest))
        return *refusal;
    if (!install(staged))
        return failed;
    addMemo(QStringLiteral("更新主程序完成!!"));
    return {QStringLiteral("Qintra建筑租赁管理系统（网络版）升级成功,请重新启动!"), false, true};
}

// The staged copy, checked in the order that tells the operator the first thing that does
// not match: its bytes, then what kind of file it is and what it says of itself; and its bytes
// once more after its trial, as they are installed.
std::optional<Updater::Outcome> Updater::refusalOf(const StagedProgram &staged,
                                                   const UpdateManifest &manifest)
{
    const QString hashRefusal = QStringLiteral("下载的升级文件与签名的摘要（SHA-256）不符");
    if (!manifest.describes(staged.bytes()))
        return refused(hashRefusal);
    const QString file = QStringLiteral("升级文件");
    const ReleaseCheck::Result mark = ReleaseCheck::readMark(staged.bytes());
    if (!mark.ok())
        return refused(mark.reason(file));
    const ProgramMark::Identity &found = mark.identity;
    if (found.program != manifest.identity.program)
        return refused(QStringLiteral("升级文件标记的程序（%1）与签名的程序（%2）不符")
                           .arg(found.program, manifest.identity.program));
    if (found.version != manifest.identity.version)
        return refused(QStringLiteral("升级文件标记的版本（%1）与签名的版本（%2）不符")
                           .arg(found.version)
                           .arg(manifest.identity.version));
    addMemo(QStringLiteral("试启动新主程序;"));
    const ReleaseCheck::Result start = ReleaseCheck::start(staged, found, m_settings.startLimitMs);
    if (!start.ok())
        return refused(start.reason(file));
    addMemo(QStringLiteral("新主程序试启动正常;"));
    if (!manifest.describes(staged.bytes()))
        return refused(hashRefusal);
    return std::nullopt;
}

// A program that carries no mark in its program data was built before programs carried one:
// every package is newer.
qint64 Updater::installedVersion() const
{
    const ElfProgram::Reading mark = ElfProgram::readFile(m_settings.programFile());
    return mark.fault == ElfProgram::Fault::None && mark.identity.program == m_settings.programName
               ? mark.identity.version
               : 0;
}

Updater::DownloadResult Updater::Download(const QString &url, const QString &tempFile,
                                          qint64 signedSize)
{
    m_lastDownload = fetchInto(url, tempFile, signedSize);
    return *m_lastDownload;
}

Updater::DownloadResult Updater::fetchInto(const QString &url, const QString &tempFile,
                                           qint64 signedSize)
{
    m_rangeReply = false;
    m_stopFlag = false;
    // What an earlier run left is kept and appended to.
    QString refusal;
    QString error;
    const int descriptor = OwnFiles::openOwnFile(tempFile, &refusal, &error);
    if (!refusal.isEmpty())
        throw ForeignTempFile{refusal};
    if (descriptor < 0)
        throw TempFileError{error};
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw TempFileError{file.errorString()};
    }
    m_resumeOffset = file.size();
    file.seek(m_resumeOffset);

    const QString path = UpdateHttp::UrlPath(url);
    const QString host = UpdateHttp::UrlHost(url);
    QTcpSocket socket;
    const auto head = exchange(socket, UpdateHttp::headRequest(path, host));
    if (!head)
        return connectionLost();
    const qint64 total = head->contentLength;
    m_announcedSize = total;
    // Another size is another file: no byte of it is fetched.
    if (acceptedStatus(head->status) && total > 0 && total != signedSize)
        return DownloadResult::OtherSize;
    if (acceptedStatus(head->status) && total > 0 && m_resumeOffset >= total) {
        // Whole already (a run ended before it could install it): there is nothing to ask
        // for, and the server would refuse a range at the end. The caller checks it.
        if (m_resumeOffset == total)
            return DownloadResult::Complete;
        // Longer than the file on the server: left of another file.
        if (!file.resize(0))
            throw TempFileError{file.errorString()};
        m_resumeOffset = 0;
    }
    socket.abort();
    const auto get = exchange(socket, UpdateHttp::getRequest(path, host, m_resumeOffset));
    if (!get)
        return connectionLost();
    m_rangeReply = get->contentRange;

    // A file is installed only when it is whole: every reply must say what it holds.
    if (!acceptedStatus(head->status) || !acceptedStatus(get->status))
        return DownloadResult::Refused;
    if (total == 0)
        return DownloadResult::NoTotal;
    if (!m_rangeReply || get->rangeStart != m_resumeOffset)
        return DownloadResult::NotRanged;
    const DownloadResult body = receiveBody(socket, file, total, get->contentLength);
    file.close();
    return body;
}

Updater::DownloadResult Updater::receiveBody(QTcpSocket &socket, QFile &file, qint64 total,
                                             qint64 bodyLength)
{
    qint64 received = 0;
    while (!m_stopFlag) {
        if (file.size() >= total)
            break;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(m_settings.blockTimeoutMs))
            return connectionLost();
        const QByteArray block = socket.read(BlockSize);
        // The server sent all it announced; whatever else came is not written.
        if (received >= bodyLength)
            break;
        if (file.write(block) != block.size())
            return connectionLost();
        received += block.size();
        const int percent = int(received * 100 / bodyLength);
        if (m_blockDone && m_blockDone(percent))
            m_stopFlag = true;
    }
    if (m_stopFlag)
        return DownloadResult::Stopped;
    return file.size() == total ? DownloadResult::Complete : DownloadResult::WrongSize;
}

Updater::DownloadResult Updater::connectionLost()
{
    m_stopFlag = true;
    Messages::show(nullptr, QStringLiteral("连接断开！"), Messages::Icon::None,
                   Messages::Buttons::Ok, applicationTitle());
    return DownloadResult::ConnectionLost;
}

bool Updater::connectTo(QTcpSocket &socket) const
{
    socket.connectToHost(m_settings.host, m_settings.port);
    return socket.waitForConnected(m_settings.lineTimeoutMs);
}

std::optional<UpdateHttp::ReplyHead> Updater::exchange(QTcpSocket &socket,
                                                       const QByteArray &request) const
{
    if (!connectTo(socket) || socket.write(request) != request.size())
        return std::nullopt;
    UpdateHttp::ReplyHead head;
    const QByteArray statusLine = UpdateHttp::ReadUntil(socket, m_settings.lineTimeoutMs, "\r\n");
    if (statusLine.isEmpty())
        return std::nullopt;
    head.status = UpdateHttp::statusCode(statusLine);
    for (;;) {
        const QByteArray line = UpdateHttp::ReadUntil(socket, m_settings.lineTimeoutMs, "\r\n");
        if (line.isEmpty() || !UpdateHttp::readHeaderLine(line, head))
            return std::nullopt;
        if (line == "\r\n")
            return head;
    }
}

std::optional<QByteArray> Updater::fetchManifest(const QString &path, const QString &host)
{
    QTcpSocket socket;
    const auto head = exchange(socket, UpdateHttp::manifestRequest(path, host));
    if (!head) {
        connectionLost();
        return std::nullopt;
    }
    if (head->status != 200)
        return QByteArray();
    QByteArray body;
    while (body.size() <= ManifestReplyLimit &&
           (head->contentLength == 0 || body.size() < head->contentLength)) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(m_settings.blockTimeoutMs))
            break;
        body += socket.read(ManifestReplyLimit + 1 - body.size());
    }
    return body.size() <= ManifestReplyLimit ? body : QByteArray();
}

// The installed program's mode, so that the new one starts beside it as it will.
std::filesystem::perms Updater::installedMode() const
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status old =
        fs::status(QFile::encodeName(m_settings.programFile()).toStdString(), error);
    return fs::exists(old) ? old.permissions()
                           : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
}

bool Updater::install(StagedProgram &staged)
{
    // The one step that replaces the old program: until here it stays whole.
    QString error;
    if (!staged.install(m_settings.programFile(), &error)) {
        addMemo(QStringLiteral("替换主程序失败：") + error);
        return false;
    }
    flushToDisk(m_settings.folder);
    return true;
}
