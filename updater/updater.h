#pragma once

#include "updatehttp.h"
#include "updatemanifest.h"
#include "updatesettings.h"

#include <QStringList>
#include <filesystem>
#include <functional>

class QFile;
class StagedProgram;
class QTcpSocket;

// The updater's work without its window: makes sure the main program is not running and that
// no one but its user can change names in the program folder (OwnFiles), fetches the maker's
// signed manifest and refuses a package of another program, of a version not newer than the
// installed one or of another size than the server announces, downloads the new program beside
// the old one into a temporary file of its own (resuming what an earlier run left), copies it
// where no one else can change it (StagedProgram), checks the copy against the manifest, makes
// sure it is a program of this machine that carries the manifest's mark and starts there for a
// trial, answering its version, and only then puts that copy in place of the old one.
// The window shows the memo lines and the gauge, and answers after every block whether the
// operator pressed "停止".
class Updater
{
public:
    // Called after every body block with the gauge's value; true stops the download.
    using BlockDone = std::function<bool(int percent)>;
    using MemoChanged = std::function<void(const QStringList &lines)>;

    enum class DownloadResult {
        Complete,
        Stopped,        // the operator pressed "停止"
        ConnectionLost, // refused, closed or silent connection, or a file write failed
        NoTotal,        // the HEAD reply named no length
        Refused,        // a status other than 200 or 206
        NotRanged,      // no Content-Range, or a range that does not start at the offset
        WrongSize,      // the file ended shorter or longer than the announced total
        OtherSize,      // the server announced another size than the signed one
    };

    explicit Updater(UpdateSettings settings);

    void setBlockDone(BlockDone f) { m_blockDone = std::move(f); }
    void setMemoChanged(MemoChanged f) { m_memoChanged = std::move(f); }

    // "升级": true when the main program was replaced. Every outcome has had its box.
    bool Upgrade();
    // Brings the temporary file to the whole new program of `signedSize` bytes: resumes what
    // it holds, asks for nothing when it is whole already, starts afresh when it is longer,
    // and asks for no byte when the server announces another size.
    DownloadResult Download(const QString &url, const QString &tempFile, qint64 signedSize);

    bool StopFlag() const { return m_stopFlag; }
    bool RangeReply() const { return m_rangeReply; }
    qint64 ResumeOffset() const { return m_resumeOffset; }
    const QStringList &memo() const { return m_memo; }

    // Captions and texts the window shares.
    static QString applicationTitle();
    static QString windowCaption();
    static QStringList welcomeLines();

private:
    // The box that ends an upgrade.
    struct Outcome {
        QString text;
        bool error = false;
        bool installed = false;
    };
    // A package the updater will not install, told by what did not match.
    static Outcome refused(const QString &reason);
    Outcome fetchAndInstall(const QString &url, const QString &tempFile);
    // None when the downloaded file may replace the installed program.
    std::optional<Outcome> refusalOf(const StagedProgram &staged, const UpdateManifest &manifest);
    qint64 installedVersion() const;
    DownloadResult fetchInto(const QString &url, const QString &tempFile, qint64 signedSize);
    bool connectTo(QTcpSocket &socket) const;
    std::optional<UpdateHttp::ReplyHead> exchange(QTcpSocket &socket,
                                                  const QByteArray &request) const;
    DownloadResult receiveBody(QTcpSocket &socket, QFile &file, qint64 total, qint64 bodyLength);
    DownloadResult connectionLost();
    // None with "连接断开！" shown when the server could not be asked; an empty reply when it
    // has no manifest to give.
    std::optional<QByteArray> fetchManifest(const QString &path, const QString &host);
    std::filesystem::perms installedMode() const;
    bool install(StagedProgram &staged);
    void addMemo(const QString &line);

    UpdateSettings m_settings;
    BlockDone m_blockDone;
    MemoChanged m_memoChanged;
    QStringList m_memo;
    bool m_stopFlag = false;
    bool m_rangeReply = false;
    qint64 m_resumeOffset = 0;
    qint64 m_announcedSize = 0; // by the last HEAD reply
    std::optional<DownloadResult> m_lastDownload;
};
