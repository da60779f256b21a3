#include "fakeupdateserver.h"
#include "processlist.h"
#include "releasecheck.h"
#include "shownmessages.h"
#include "stagedprogram.h"
#include "testregistry.h"
#include "updater.h"
#include "updatesite.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using Fault = FakeUpdateServer::Fault;
Q_DECLARE_METATYPE(Fault)

namespace
{

const QString success = QStringLiteral("Qintra建筑租赁管理系统（网络版）升级成功,请重新启动!");
const QString failed = QStringLiteral("升级失败!");
const QString lost = QStringLiteral("连接断开！");
const QString badSignature = QStringLiteral("升级文件签名校验失败，已拒绝安装！");
const QString noKey = QStringLiteral("升级程序没有配置签名公钥，不能升级！");
const QString quitFirst = QStringLiteral("请先退出Qintra建筑租赁管理系统。");
const QString noFile = QStringLiteral("软件升级失败,请检查网络!!");
const QString otherHash = QStringLiteral("下载的升级文件与签名的摘要（SHA-256）不符，已拒绝安装！");
const QByteArray installedAnswer = "print 20120009";
const QByteArray nextAnswer = "print 20120010";

bool refusal(const QString &text)
{
    return text.endsWith(QStringLiteral("已拒绝安装！")) ||
           text.contains(QStringLiteral("不能升级！")) ||
           QStringList{noKey, quitFirst, noFile}.contains(text);
}

// Every box but "连接断开！" is captioned "提示"; errors bear the error icon, the outcome of a
// download the warning icon.
void verifyBoxKinds(const QList<Messages::Shown> &shown)
{
    for (const Messages::Shown &box : shown) {
        const bool plain = box.text == lost;
        const bool error = refusal(box.text);
        QCOMPARE(box.caption, plain ? Updater::applicationTitle() : QStringLiteral("提示"));
        QCOMPARE(box.icon, plain   ? Messages::Icon::None
                           : error ? Messages::Icon::Error
                                   : Messages::Icon::Warning);
        QCOMPARE(box.buttons, Messages::Buttons::Ok);
    }
}

// "file.tmp" holds the first `kept` bytes of the new program; -1: there is no such file.
void verifyKept(const UpdateSite &site, int kept)
{
    QCOMPARE(QFile::exists(site.temp()), kept >= 0);
    if (kept >= 0)
        QCOMPARE(UpdateSite::readFile(site.temp()), site.newProgram.left(kept));
}

// Makes the folder unwritable even for a user whom permissions do not stop; false when
// neither way works here.
bool makeReadOnly(const QString &folder)
{
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    return false;
}

void makeWritable(const QString &folder)
{
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whether the process `pid` has ended: gone, or dead and waiting to be reaped.
bool ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name < 0 || line.mid(name + 2, 1) == "Z";
}

// The process ids the faulty main program wrote where it hung: its own and its child's.
QList<pid_t> hungProcesses(const QString &file)
{
    QList<pid_t> pids;
    for (const QByteArray &word : UpdateSite::readFile(file).simplified().split(' ')) {
        if (!word.isEmpty())
            pids << pid_t(word.toInt());
    }
    return pids;
}

// Ends at the end of the scope what the test made hang, should a failed check leave it.
auto endingHung(const QString &pidsFile)
{
    return qScopeGuard([pidsFile] {
        for (const pid_t pid : hungProcesses(pidsFile)) {
            if (!ended(pid))
                ::kill(pid, SIGKILL);
        }
    });
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList stagingFoldersIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".upgrade-*")},
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

void writeProgram(const QString &path, const QByteArray &bytes)
{
    UpdateSite::writeFile(path, bytes);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Arms the faulty main program (faultyprint/main.cpp) of the programs this process starts
// while it lives: at `step` it does `fault` ("crash" or "hang"); hung, it writes its process
// ids to `pids`. No step: it starts as the main program does.
struct ArmedFault {
    ArmedFault(const QString &step, const QString &fault, const QString &pids)
    {
        qputenv("FAULTY_PRINT_AT", step.toLatin1());
        qputenv("FAULTY_PRINT_DOES", fault.toLatin1());
        qputenv("FAULTY_PRINT_PIDS", QFile::encodeName(pids));
    }
    ~ArmedFault()
    {
        for (const char *name : {"FAULTY_PRINT_AT", "FAULTY_PRINT_DOES", "FAULTY_PRINT_PIDS"})
            qunsetenv(name);
    }
    ArmedFault(const ArmedFault &) = delete;
    ArmedFault &operator=(const ArmedFault &) = delete;
};

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void upgrade_data();
    void upgrade();
    void refusals_data();
    void refusals();
    void swappedDownloadIsNotInstalled();
    void foreignFiles_data();
    void foreignFiles();
    void stagingCopyThroughLink_data();
    void stagingCopyThroughLink();
    void programLinkIsReplacedNotWrittenThrough();
    void stagingFolderSwapped_data();
    void stagingFolderSwapped();
    void faultyStart_data();
    void faultyStart();
    void killedUpdaterLeavesNothingBehind();
    void mainProgram();
    void trialLeavesConfigDatAsItIs_data();
    void trialLeavesConfigDatAsItIs();
    void silentProgramIsEnded();
    void brokenDownloadResumes();
    void stopBetweenBlocks();
    void silentServerEndsWithinTheLimit_data();
    void silentServerEndsWithinTheLimit();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void runningProgram_data();
    void runningProgram();
    void signTool();
};

void TestUpdater::upgrade_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("leftOver"); // bytes already in "file.tmp", -1: no such file
    QTest::addColumn<bool>("foreign"); // those bytes are of another file, not the new program
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<qint64>>("ranges");
    QTest::addColumn<int>("kept"); // bytes of the new program left in "file.tmp", -1: none

    const QList<qint64> fresh{0};
    const QList<qint64> none;
    const QStringList ok{success};
    QTest::newRow("fresh") << Fault::None << -1 << false << true << ok << fresh << -1;
    QTest::newRow("resumed") << Fault::None << 1000 << false << true << ok << QList<qint64>{1000}
                             << -1;
    QTest::newRow("lower-case headers")
        << Fault::LowerCaseHeaders << -1 << false << true << ok << fresh << -1;
    QTest::newRow("bad signature")
        << Fault::BadSignature << -1 << false << true << QStringList{badSignature} << none << -1;
    QTest::newRow("missing manifest")
        << Fault::NoManifest << -1 << false << true << QStringList{badSignature} << none << -1;
    QTest::newRow("no key") << Fault::None << -1 << false << false << QStringList{noKey} << none
                            << -1;
    QTest::newRow("length without blank")
        << Fault::LengthWithoutBlank << -1 << false << true << QStringList{failed} << fresh << -1;
    QTest::newRow("head without length")
        << Fault::HeadWithoutLength << -1 << false << true << QStringList{failed} << fresh << -1;
    QTest::newRow("plain 200") << Fault::PlainReply << -1 << false << true << QStringList{failed}
                               << fresh << -1;
    QTest::newRow("range from the start") << Fault::RangeFromStart << 1000 << false << true
                                          << QStringList{failed} << QList<qint64>{1000} << -1;
    QTest::newRow("not found") << Fault::NotFound << -1 << false << true << QStringList{failed}
                               << fresh << -1;
    // A run ended between the download and the copy leaves the whole file: nothing to ask for.
    QTest::newRow("whole left-over") << Fault::None << 80000 << false << true << ok << none << -1;
    // Bytes of another file are dropped and the file fetched again, with no word of tampering.
    QTest::newRow("left-over of another file")
        << Fault::None << 1000 << true << true << ok << QList<qint64>{1000, 0} << -1;
    QTest::newRow("whole left-over of another file")
        << Fault::None << 80000 << true << true << ok << fresh << -1;
    QTest::newRow("left-over beyond the total")
        << Fault::None << 80001 << false << true << ok << fresh << -1;
    QTest::newRow("tampered file")
        << Fault::TamperedFile << -1 << false << true << QStringList{otherHash} << fresh << -1;
    QTest::newRow("tampered file after a left-over")
        << Fault::TamperedFile << 1000 << false << true << QStringList{otherHash}
        << QList<qint64>{1000, 0} << -1;
    // A broken download keeps what came for the next run to resume.
    QTest::newRow("closed mid-body") << Fault::CloseMidBody << -1 << false << true
                                     << QStringList{lost, failed} << fresh << 40000;
}

void TestUpdater::upgrade()
{
    QFETCH(Fault, fault);
    QFETCH(int, leftOver);
    QFETCH(bool, foreign);
    QFETCH(bool, withKey);
    QFETCH(QStringList, boxes);
    QFETCH(QList<qint64>, ranges);
    QFETCH(int, kept);
    UpdateSite site;
    if (leftOver >= 0) {
        const QByteArray bytes =
            foreign ? UpdateSite::randomBytes(7, leftOver) : site.newProgram + "extra";
        UpdateSite::writeFile(site.temp(), bytes.left(leftOver));
    }
    FakeUpdateServer server(site.newProgram, site.manifest(), fault);
    UpdateSettings settings = site.settings(server.port());
    if (!withKey)
        settings.publicKey.clear();
    Updater updater(settings);
    QList<int> gauge;
    updater.setBlockDone([&](int percent) {
        gauge << percent;
        return false;
    });

    const QFile::Permissions oldMode = QFile::permissions(site.program());
    ShownMessages shown;
    const bool replaced = updater.Upgrade();
    QCOMPARE(shown.texts, boxes);
    verifyBoxKinds(shown.shown);
    QCOMPARE(replaced, boxes == QStringList{success});
    QCOMPARE(server.rangeOffsets(), ranges);
    verifyKept(site, kept);
    const QByteArray program = UpdateSite::readFile(site.program());
    QCOMPARE(program, replaced ? site.newProgram : site.oldProgram);
    QCOMPARE(QFile::permissions(site.program()), oldMode);
    QCOMPARE(site.programAnswer(), replaced ? nextAnswer : installedAnswer);
    QCOMPARE(updater.memo().contains(QStringLiteral("更新主程序完成!!")), replaced);
    if (replaced) {
        QCOMPARE(updater.memo().first(), QStringLiteral("开始更新......"));
        if (!ranges.isEmpty())
            QCOMPARE(gauge.last(), 100);
    }
}

enum class Served {
    AsSigned,
    OneByteChanged, // on the way, the length kept
    Longer,         // another file than the one signed, longer
};
Q_DECLARE_METATYPE(Served)

// The release as a tar archive, as a maker might put it on the server by mistake.
QByteArray tarOf(const QByteArray &program)
{
    QTemporaryDir dir;
    UpdateSite::writeFile(dir.filePath(QStringLiteral("print")), program);
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-cf"), QStringLiteral("-"),
                                      QStringLiteral("-C"), dir.path(), QStringLiteral("print")});
    tar.waitForFinished();
    return tar.readAllStandardOutput();
}

// The debug data split from a program, which carries the mark in its debug data only.
QByteArray debugFileOf(const QString &program)
{
    QTemporaryDir dir;
    const QString debug = dir.filePath(QStringLiteral("print.debug"));
    QProcess::execute(QStringLiteral("objcopy"),
                      {QStringLiteral("--only-keep-debug"), program, debug});
    return UpdateSite::readFile(debug);
}

QString refused(const QString &reason)
{
    return reason + QStringLiteral("，已拒绝安装！");
}

void TestUpdater::refusals_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<Served>("served");
    // What the signing tool says after the file's name when it refuses; empty: it signs.
    QTest::addColumn<QString>("toolRefusal");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<qint64>>("ranges");
    const QList<qint64> none;
    const QList<qint64> fresh{0};
    const QByteArray next = UpdateSite::marked(QStringLiteral("next"));
    const QString notThisMachine = QStringLiteral("不是本机可运行的程序");
    const QString noMark = QStringLiteral("的程序数据里没有程序标记");
    const QString exits = QStringLiteral("在本机不能启动（退出码 3）");
    const QString lies =
        QStringLiteral("启动后回答的版本（print 20120011）与程序标记（print 20120010）不符");
    const QString crashes = QStringLiteral("在本机不能启动（异常结束，信号 4）");
    QTest::newRow("text file with the mark line")
        << QByteArray("#!/bin/sh\n# qintra-program-mark print 20120010\necho not a program\n")
        << Served::AsSigned << notThisMachine << refused("升级文件" + notThisMachine) << fresh;
    QTest::newRow("tar of the release") << tarOf(next) << Served::AsSigned << notThisMachine
                                        << refused("升级文件" + notThisMachine) << fresh;
    QTest::newRow("split debug file")
        << debugFileOf(QStringLiteral(QINTRA_MARKED_PROGRAMS "/next")) << Served::AsSigned << noMark
        << refused("升级文件" + noMark) << fresh;
    QTest::newRow("program that ends with an error")
        << UpdateSite::marked(QStringLiteral("failing")) << Served::AsSigned << exits
        << refused("升级文件" + exits) << fresh;
    // It answers its version before it makes its application, and dies at the start.
    QTest::newRow("program that crashes at its start")
        << UpdateSite::marked(QStringLiteral("crashing")) << Served::AsSigned << crashes
        << refused("升级文件" + crashes) << fresh;
    QTest::newRow("program that answers another version")
        << UpdateSite::marked(QStringLiteral("lying")) << Served::AsSigned << lies
        << refused("升级文件" + lies) << fresh;
    QTest::newRow("another program")
        << UpdateSite::marked(QStringLiteral("other")) << Served::AsSigned << QString()
        << refused("升级文件是其他程序（appserver）的，不是Qintra建筑租赁管理系统的主程序") << none;
    QTest::newRow("older version")
        << UpdateSite::marked(QStringLiteral("older")) << Served::AsSigned << QString()
        << refused("升级文件的版本（20120008）不比已安装的版本（20120009）新") << none;
    QTest::newRow("the installed version")
        << UpdateSite::marked(QStringLiteral("installed")) << Served::AsSigned << QString()
        << refused("升级文件的版本（20120009）不比已安装的版本（20120009）新") << none;
    QTest::newRow("another hash") << next << Served::OneByteChanged << QString() << otherHash
                                  << fresh;
    // Told from the server's announcement, before a byte of the file is asked for.
    QTest::newRow("another size")
        << next << Served::Longer << QString()
        << refused(
               QStringLiteral("更新服务器上升级文件的大小（%1 字节）与签名的大小（%2 字节）不符")
                   .arg(next.size() + 5)
                   .arg(next.size()))
        << none;
}

// Every package the maker's tool signs that is not a newer version of this program, and every
// file the tool refuses to sign when it reaches the updater signed all the same (as the tool
// signed any file with a mark in its bytes before it checked programs), is refused with what
// did not match; the installed program stays as it was and still starts.
void TestUpdater::refusals()
{
    QFETCH(QByteArray, package);
    QFETCH(Served, served);
    QFETCH(QString, toolRefusal);
    QFETCH(QString, box);
    QFETCH(QList<qint64>, ranges);
    UpdateSite site;
    QString said;
    QByteArray manifest = site.sign(package, &said);
    if (toolRefusal.isEmpty()) {
        QVERIFY2(!manifest.isEmpty(), qPrintable(said));
    } else {
        QVERIFY(manifest.isEmpty());
        QCOMPARE(said, site.maker.filePath(QStringLiteral("print-net.dat")) + toolRefusal +
                           QStringLiteral("，不签名。"));
        QVERIFY(!QFile::exists(site.maker.filePath(QStringLiteral("print-net.dat.manifest"))));
        manifest = UpdateManifest::describing({QStringLiteral("print"), 20120010}, package)
                       .signedWith(site.keys.secretKey);
    }
    QVERIFY(package.contains(UpdateSite::mark(QStringLiteral("print"), 20120010)) ||
            toolRefusal.isEmpty());
    FakeUpdateServer server(package + (served == Served::Longer ? "extra" : ""), manifest,
                            served == Served::OneByteChanged ? Fault::TamperedFile : Fault::None);
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    QVERIFY(!updater.Upgrade());
    QCOMPARE(shown.texts, QStringList{box});
    verifyBoxKinds(shown.shown);
    QCOMPARE(server.rangeOffsets(), ranges);
    QCOMPARE(UpdateSite::readFile(site.program()), site.oldProgram);
    QCOMPARE(site.programAnswer(), installedAnswer);
    QVERIFY(!QFile::exists(site.temp()));
}

// What is checked is what is installed: a file put in the download's place while the new
// program is tried is not installed, and nothing of the updater's own copy is left.
void TestUpdater::swappedDownloadIsNotInstalled()
{
    UpdateSite site;
    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    const QString other = site.dir.filePath(QStringLiteral("other"));
    UpdateSite::writeFile(other, UpdateSite::marked(QStringLiteral("crashing")));
    bool swapped = false;
    updater.setMemoChanged([&](const QStringList &lines) {
        if (lines.last() == QStringLiteral("试启动新主程序;"))
            swapped = std::rename(qPrintable(other), qPrintable(site.temp())) == 0;
    });
    ShownMessages shown;
    QVERIFY(updater.Upgrade());
    QVERIFY(swapped);
    QCOMPARE(shown.texts, QStringList{success});
    QCOMPARE(UpdateSite::readFile(site.program()), site.newProgram);
    QCOMPARE(site.programAnswer(), nextAnswer);
    QCOMPARE(
        QDir(site.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{site.programName});
}

// What another user could have put in the program folder before the updater runs.
enum class Foreign {
    LinkToOwnersFile,       // "file.tmp" a link to a short file of the program's owner
    LinkToOwnersLargerFile, // to one longer than the new program
    DanglingLink,           // to where the owner has no file yet
    OthersFile,             // "file.tmp" another user's
    OthersMayWrite,         // "file.tmp" the owner's, which others may write
    HardLink,               // "file.tmp" another name of a file of the owner
    FolderOthersMayWrite,
    FolderOfOthers,
};
Q_DECLARE_METATYPE(Foreign)

void TestUpdater::foreignFiles_data()
{
    QTest::addColumn<Foreign>("foreign");
    QTest::addColumn<QString>("fault"); // what the box says of the file or folder
    const QString link = QStringLiteral("是一个链接");
    QTest::newRow("link to a file of the owner") << Foreign::LinkToOwnersFile << link;
    QTest::newRow("link to a longer file of the owner") << Foreign::LinkToOwnersLargerFile << link;
    QTest::newRow("dangling link") << Foreign::DanglingLink << link;
    QTest::newRow("another user's file") << Foreign::OthersFile << QStringLiteral("属于其他用户");
    QTest::newRow("a file others may write")
        << Foreign::OthersMayWrite << QStringLiteral("其他用户也可以写入");
    QTest::newRow("a hard link") << Foreign::HardLink << QStringLiteral("还有别的名字（硬链接）");
    QTest::newRow("folder others may write")
        << Foreign::FolderOthersMayWrite << QStringLiteral("其他用户也可以写入");
    QTest::newRow("folder of another user")
        << Foreign::FolderOfOthers << QStringLiteral("属于其他用户");
}

// The updater writes only files it made, in a folder no one else can change: "file.tmp" as a
// link, another user's or others' to write, and a program folder others may write or own, are
// refused with the reason; nothing is written through the link nor to the file, and the
// program stays as it was.
void TestUpdater::foreignFiles()
{
    QFETCH(Foreign, foreign);
    QFETCH(QString, fault);
    const bool asRoot = ::geteuid() == 0;
    if (!asRoot && (foreign == Foreign::OthersFile || foreign == Foreign::FolderOfOthers))
        QSKIP("only root can give a file to another user");
    UpdateSite site;
    const QString owners = site.maker.filePath(QStringLiteral("owners"));
    const bool onFolder =
        foreign == Foreign::FolderOthersMayWrite || foreign == Foreign::FolderOfOthers;
    QByteArray ownersBytes;
    if (foreign == Foreign::LinkToOwnersFile || foreign == Foreign::HardLink)
        ownersBytes = "owner's secret\n";
    else if (foreign == Foreign::LinkToOwnersLargerFile)
        ownersBytes = UpdateSite::randomBytes(3, int(site.newProgram.size()) * 2);
    if (!ownersBytes.isEmpty()) {
        UpdateSite::writeFile(owners, ownersBytes);
        QFile::setPermissions(owners, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray left = site.newProgram.left(1000);
    const QByteArray tempPath = QFile::encodeName(site.temp());
    const QByteArray folderPath = QFile::encodeName(site.dir.path());
    switch (foreign) {
    case Foreign::LinkToOwnersFile:
    case Foreign::LinkToOwnersLargerFile:
    case Foreign::DanglingLink:
        QVERIFY(QFile::link(owners, site.temp()));
        break;
    case Foreign::HardLink:
        QVERIFY(::link(QFile::encodeName(owners).constData(), tempPath.constData()) == 0);
        break;
    case Foreign::OthersFile:
        UpdateSite::writeFile(site.temp(), left);
        QVERIFY(::chown(tempPath.constData(), 65534, 65534) == 0);
        break;
    case Foreign::OthersMayWrite:
        UpdateSite::writeFile(site.temp(), left);
        QVERIFY(::chmod(tempPath.constData(), 0666) == 0);
        break;
    case Foreign::FolderOthersMayWrite:
        QVERIFY(::chmod(folderPath.constData(), 0777) == 0);
        break;
    case Foreign::FolderOfOthers:
        QVERIFY(::chown(folderPath.constData(), 65534, 65534) == 0);
        break;
    }
    const QString named = onFolder ? QStringLiteral("程序文件夹") + site.dir.path()
                                   : QStringLiteral("临时文件") + site.temp();
    const QString advice =
        onFolder ? QStringLiteral("升级程序只在别人不能改动的文件夹里写文件，请让管理员把它改为"
                                  "只有运行升级程序的用户可以写入后再升级。")
                 : QStringLiteral("升级程序只写自己建立的文件，请删除它后再升级。");

    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    const bool replaced = updater.Upgrade();
    ::chmod(folderPath.constData(), 0700);
    QVERIFY(!replaced);
    QCOMPARE(shown.texts, QStringList{named + fault + QStringLiteral("，不能升级！") + advice});
    verifyBoxKinds(shown.shown);
    QCOMPARE(server.rangeOffsets(), QList<qint64>());
    QCOMPARE(server.requests().isEmpty(), onFolder);
    QCOMPARE(UpdateSite::readFile(site.program()), site.oldProgram);
    QCOMPARE(site.programAnswer(), installedAnswer);
    // Nothing written through the link, nor to the file left there.
    QCOMPARE(QFile::exists(owners), !ownersBytes.isEmpty());
    QCOMPARE(UpdateSite::readFile(owners), ownersBytes);
    QCOMPARE(QFileInfo(site.temp()).isSymLink(), fault == QStringLiteral("是一个链接"));
    if (foreign == Foreign::OthersFile || foreign == Foreign::OthersMayWrite)
        QCOMPARE(UpdateSite::readFile(site.temp()), left);
    if (onFolder)
        QCOMPARE(entriesOf(site.dir.path()), QStringList{site.programName});
}

void TestUpdater::stagingCopyThroughLink_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("to a file of the user") << false;
    QTest::newRow("to where the user has no file") << true;
}

// The staging copy is a new file: a link at its name is not written through.
void TestUpdater::stagingCopyThroughLink()
{
    QFETCH(bool, dangling);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString owners = elsewhere.filePath(QStringLiteral("owners"));
    if (!dangling)
        UpdateSite::writeFile(owners, "owner's secret\n");
    StagedProgram staged(folder.path(), QStringLiteral("print"));
    const QString staging = stagingFoldersIn(folder.path()).value(0);
    QVERIFY(!staging.isEmpty());
    QVERIFY(QFile::link(owners, QDir(folder.path()).filePath(staging + QStringLiteral("/print"))));
    QString error;
    QVERIFY(!staged.copy(QStringLiteral(QINTRA_MARKED_PROGRAMS "/next"),
                         std::filesystem::perms::owner_all, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(staged.bytes().isEmpty());
    QCOMPARE(QFile::exists(owners), !dangling);
    if (!dangling)
        QCOMPARE(UpdateSite::readFile(owners), QByteArray("owner's secret\n"));
}

// A program that is a link is replaced by the new program, its target left as it was.
void TestUpdater::programLinkIsReplacedNotWrittenThrough()
{
    UpdateSite site;
    const QString owners = site.maker.filePath(QStringLiteral("owners"));
    writeProgram(owners, site.oldProgram);
    QFile::remove(site.program());
    QVERIFY(QFile::link(owners, site.program()));
    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    QVERIFY(updater.Upgrade());
    QCOMPARE(shown.texts, QStringList{success});
    QVERIFY(!QFileInfo(site.program()).isSymLink());
    QCOMPARE(UpdateSite::readFile(site.program()), site.newProgram);
    QCOMPARE(UpdateSite::readFile(owners), site.oldProgram);
}

enum class Swap {
    NamedFolderCrashes, // the folder put under the staging folder's name holds a program
                        // that crashes at its start
    HeldCopyReplaced,   // it holds the published file, and the copy in the updater's own
                        // folder is replaced by the crashing program
};
Q_DECLARE_METATYPE(Swap)

void TestUpdater::stagingFolderSwapped_data()
{
    QTest::addColumn<QString>("moment"); // the memo line at which the folders are swapped
    QTest::addColumn<Swap>("swap");
    QTest::addColumn<bool>("installed");
    const QString beforeTrial = QStringLiteral("试启动新主程序;");
    const QString afterTrial = QStringLiteral("新主程序试启动正常;");
    QTest::newRow("before the trial") << beforeTrial << Swap::NamedFolderCrashes << true;
    QTest::newRow("after the trial") << afterTrial << Swap::NamedFolderCrashes << true;
    QTest::newRow("after the trial, the held copy replaced")
        << afterTrial << Swap::HeldCopyReplaced << false;
}

// What is checked is what is installed: the staging folder renamed away and another put under
// its name, at the trial or between the trial and the install, changes nothing of what the
// updater hashes, starts and installs; a copy replaced in the updater's own folder (which only
// its user can do) is refused. The updater's folder goes, under its new name; the other is
// left as it was.
void TestUpdater::stagingFolderSwapped()
{
    QFETCH(QString, moment);
    QFETCH(Swap, swap);
    QFETCH(bool, installed);
    UpdateSite site;
    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    QDir folder(site.dir.path());
    const QByteArray crashing = UpdateSite::marked(QStringLiteral("crashing"));
    const QByteArray named = swap == Swap::HeldCopyReplaced ? site.newProgram : crashing;
    QString staging;
    updater.setMemoChanged([&](const QStringList &lines) {
        if (lines.last() != moment)
            return;
        staging = stagingFoldersIn(folder.path()).value(0);
        const QString moved = QStringLiteral(".moved-away");
        if (staging.isEmpty() || !folder.rename(staging, moved) || !folder.mkdir(staging) ||
            !QFile::setPermissions(folder.filePath(staging),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            staging.clear();
            return;
        }
        writeProgram(folder.filePath(staging + QStringLiteral("/print")), named);
        if (swap == Swap::HeldCopyReplaced) {
            const QString held = folder.filePath(moved + QStringLiteral("/print"));
            QFile::remove(held);
            writeProgram(held, crashing);
        }
    });
    ShownMessages shown;
    QCOMPARE(updater.Upgrade(), installed);
    QVERIFY(!staging.isEmpty());
    QCOMPARE(shown.texts, QStringList{installed ? success : failed});
    QCOMPARE(UpdateSite::readFile(site.program()), installed ? site.newProgram : site.oldProgram);
    QCOMPARE(site.programAnswer(), installed ? nextAnswer : installedAnswer);
    if (!installed)
        QVERIFY2(updater.memo().last().startsWith(QStringLiteral("替换主程序失败：")),
                 qPrintable(updater.memo().last()));
    QCOMPARE(entriesOf(folder.path()), (QStringList{staging, site.programName}));
    QCOMPARE(UpdateSite::readFile(folder.filePath(staging + QStringLiteral("/print"))), named);
}

void TestUpdater::faultyStart_data()
{
    QTest::addColumn<QString>("step"); // of the start where the program fails; empty: none
    QTest::addColumn<QString>("fault");
    QTest::newRow("whole start") << QString() << QString();
    for (const char *step : {"main-window", "menu", "login-settings"}) {
        for (const char *fault : {"crash", "hang"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(step, fault))) << step << fault;
    }
    // The main window's creation, up to where it would first ask the server.
    for (const char *step : {"form-create", "read-config"})
        QTest::newRow(qPrintable(QStringLiteral("%1 crash").arg(step))) << step << "crash";
}

// The main program that crashes or hangs in a step of its start that runs before any server
// is asked (the main window's making, its menu, the reading of the login settings, the start
// of the main window's creation and its reading of Config.dat) does not
// pass its trial: the maker's tool does not sign it, the updater does not install it, the old
// program stays and starts, and nothing of the trial runs on. Unarmed, the same program
// passes and is installed.
void TestUpdater::faultyStart()
{
    QFETCH(QString, step);
    QFETCH(QString, fault);
    const bool hangs = fault == QLatin1String("hang");
    // Long enough for the whole start on a loaded machine; a hung trial is waited for so long.
    const int hangLimitMs = 5000;
    UpdateSite site;
    const QString pids = site.maker.filePath(QStringLiteral("pids"));
    const auto ending = endingHung(pids);
    const ArmedFault armed(step, fault, pids);
    const QByteArray faulty = UpdateSite::marked(QStringLiteral("faulty"));
    const QString crashes = QStringLiteral("在本机不能启动（异常结束，信号 4）");
    // The tool waits its own limit for a hung program; the updater's limit is set here.
    QByteArray manifest;
    if (hangs) {
        manifest = UpdateManifest::describing({QStringLiteral("print"), 20120010}, faulty)
                       .signedWith(site.keys.secretKey);
    } else {
        QString said;
        manifest = site.sign(faulty, &said);
        QCOMPARE(said, step.isEmpty() ? QString()
                                      : site.maker.filePath(QStringLiteral("print-net.dat")) +
                                            crashes + QStringLiteral("，不签名。"));
        if (!step.isEmpty()) {
            QVERIFY(manifest.isEmpty());
            manifest = UpdateManifest::describing({QStringLiteral("print"), 20120010}, faulty)
                           .signedWith(site.keys.secretKey);
        }
    }
    FakeUpdateServer server(faulty, manifest);
    UpdateSettings settings = site.settings(server.port());
    // The program is megabytes, not the site's few blocks: a loaded machine may keep the
    // server from sending for longer than the site's short limits, which no row here tries.
    settings.lineTimeoutMs = settings.blockTimeoutMs = UpdateSettings().blockTimeoutMs;
    if (hangs)
        settings.startLimitMs = hangLimitMs;
    Updater updater(settings);
    ShownMessages shown;
    const bool replaced = updater.Upgrade();
    const QString silent = QStringLiteral("启动后没有在%1秒内回答版本").arg(hangLimitMs / 1000);
    QCOMPARE(shown.texts, QStringList{step.isEmpty() ? success
                                                     : refused(QStringLiteral("升级文件") +
                                                               (hangs ? silent : crashes))});
    QCOMPARE(replaced, step.isEmpty());
    QCOMPARE(UpdateSite::readFile(site.program()), step.isEmpty() ? faulty : site.oldProgram);
    QCOMPARE(site.programAnswer(), step.isEmpty() ? nextAnswer : installedAnswer);
    QCOMPARE(entriesOf(site.dir.path()), QStringList{site.programName});
    if (hangs) {
        // It hung where it was made to, and neither it nor its child runs on.
        const QList<pid_t> hung = hungProcesses(pids);
        QCOMPARE(hung.size(), 2);
        for (const pid_t pid : hung)
            QTRY_VERIFY(ended(pid));
    }
}

// An updater killed while its trial hangs takes the trial with it. The next run ends what
// still runs from the staging folder the killed one left (here the hung trial's child) and
// removes the folder, and leaves alone every other: a live updater's, one that is not its
// user's alone, one of another name.
void TestUpdater::killedUpdaterLeavesNothingBehind()
{
    UpdateSite site;
    const QDir folder(site.dir.path());
    const QString pids = site.maker.filePath(QStringLiteral("pids"));
    const auto ending = endingHung(pids);
    QProcess killed;
    {
        const ArmedFault armed(QStringLiteral("menu"), QStringLiteral("hang"), pids);
        killed.start(QStringLiteral(QINTRA_STAGING_RUN),
                     {folder.path(), QStringLiteral(QINTRA_MARKED_PROGRAMS "/faulty")});
        QVERIFY(killed.waitForStarted());
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pids), 60000);
    const QList<pid_t> hung = hungProcesses(pids);
    QCOMPARE(hung.size(), 2);
    const QStringList left = stagingFoldersIn(folder.path());
    QCOMPARE(left.size(), 1);

    // Made while the killed updater lives: its folder is not taken for one left behind.
    QVERIFY(folder.mkdir(QStringLiteral(".upgrade-Shared")));
    QFile::setPermissions(folder.filePath(QStringLiteral(".upgrade-Shared")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadOther | QFile::ExeOther);
    QVERIFY(folder.mkdir(QStringLiteral(".upgrade-longer-name")));
    QFile::setPermissions(folder.filePath(QStringLiteral(".upgrade-longer-name")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A link of that name to a folder of this user's alone is no folder left behind.
    QTemporaryDir linked;
    QFile::setPermissions(linked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UpdateSite::writeFile(linked.filePath(QStringLiteral("print")), "kept");
    QVERIFY(QFile::link(linked.path(), folder.filePath(QStringLiteral(".upgrade-Linked"))));
    // Another user's (where this one may make it so).
    if (::geteuid() == 0) {
        const QString others = folder.filePath(QStringLiteral(".upgrade-Others"));
        QVERIFY(folder.mkdir(QStringLiteral(".upgrade-Others")));
        QVERIFY(::chmod(QFile::encodeName(others).constData(), S_IRWXU) == 0);
        QVERIFY(::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0);
    }
    const StagedProgram live(folder.path(), site.programName);
    QStringList kept = stagingFoldersIn(folder.path());
    QCOMPARE(kept.size(), ::geteuid() == 0 ? 6 : 5);
    kept.removeOne(left.first());

    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished());
    QTRY_VERIFY(ended(hung[0]));
    QVERIFY(!ended(hung[1]));
    QVERIFY(QFile::exists(folder.filePath(left.first() + QStringLiteral("/print"))));

    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    QVERIFY(updater.Upgrade());
    QCOMPARE(shown.texts, QStringList{success});
    QTRY_VERIFY(ended(hung[1]));
    QCOMPARE(stagingFoldersIn(folder.path()), kept);
    QCOMPARE(UpdateSite::readFile(linked.filePath(QStringLiteral("print"))), QByteArray("kept"));
    QCOMPARE(UpdateSite::readFile(site.program()), site.newProgram);
}

// The main program as built: its mark lies in its program data, it starts for its trial
// without a display, and its split debug data, which holds the mark too, is no program.
void TestUpdater::mainProgram()
{
    const QString print = QStringLiteral(QINTRA_MAIN_PROGRAM);
    QTemporaryDir folder;
    StagedProgram staged(folder.path(), QStringLiteral("print"));
    QString error;
    QVERIFY2(staged.copy(print, std::filesystem::perms::owner_all, &error), qPrintable(error));
    const ReleaseCheck::Result check = ReleaseCheck::examine(staged, ReleaseCheck::StartLimitMs);
    QVERIFY2(check.ok(), qPrintable(check.reason(print)));
    QCOMPARE(check.identity.program, QStringLiteral("print"));
    QVERIFY(check.identity.version >= UpdateSite::InstalledVersion);
    const QByteArray debug = debugFileOf(print);
    QVERIFY(debug.contains(UpdateSite::mark(QStringLiteral("print"), check.identity.version)));
    QCOMPARE(ElfProgram::read(debug).fault, ElfProgram::Fault::NoMark);
}

void TestUpdater::trialLeavesConfigDatAsItIs_data()
{
    QTest::addColumn<QByteArray>("configDat"); // empty: there is none
    QTest::newRow("none") << QByteArray();
    // Keys missing, which the operator's first start fills in.
    QTest::newRow("a site's file") << QByteArray("[AppServer]\r\nAppAddr=10.0.0.5\r\n");
}

// The trial reads Config.dat in the program folder as the operator's start does, and neither
// makes nor changes it.
void TestUpdater::trialLeavesConfigDatAsItIs()
{
    QFETCH(QByteArray, configDat);
    const QString print = QStringLiteral(QINTRA_MAIN_PROGRAM);
    QTemporaryDir folder;
    const QString config = QDir(folder.path()).filePath(QStringLiteral("Config.dat"));
    if (!configDat.isEmpty())
        UpdateSite::writeFile(config, configDat);
    StagedProgram staged(folder.path(), QStringLiteral("print"));
    QString error;
    QVERIFY2(staged.copy(print, std::filesystem::perms::owner_all, &error), qPrintable(error));
    const ReleaseCheck::Result check = ReleaseCheck::examine(staged, ReleaseCheck::StartLimitMs);
    QVERIFY2(check.ok(), qPrintable(check.reason(print)));
    QCOMPARE(QFile::exists(config), !configDat.isEmpty());
    if (!configDat.isEmpty())
        QCOMPARE(UpdateSite::readFile(config), configDat);
}

// A program that never answers (as one that waits for a window would) is ended at the limit
// and refused, in the updater's words and the tool's alike.
void TestUpdater::silentProgramIsEnded()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("silent"));
    UpdateSite::writeFile(program, UpdateSite::marked(QStringLiteral("silent")));
    StagedProgram staged(dir.path(), QStringLiteral("print"));
    QString error;
    QVERIFY2(staged.copy(program, std::filesystem::perms::owner_all, &error), qPrintable(error));
    const ReleaseCheck::Result check = ReleaseCheck::examine(staged, 300);
    QCOMPARE(check.fault, ReleaseCheck::Fault::Silent);
    QCOMPARE(check.reason(QStringLiteral("升级文件")),
             QStringLiteral("升级文件启动后没有在0.3秒内回答版本"));
    // Ended, not left behind: nothing runs the file any more.
    QCOMPARE(ownProcessesRunningFrom(dir.path()), QList<pid_t>());
}

void TestUpdater::brokenDownloadResumes()
{
    UpdateSite site;
    {
        FakeUpdateServer broken(site.newProgram, site.manifest(), Fault::CloseMidBody);
        Updater updater(site.settings(broken.port()));
        ShownMessages shown;
        QVERIFY(!updater.Upgrade());
        QCOMPARE(shown.texts, (QStringList{lost, failed}));
    }
    const qint64 received = QFileInfo(site.temp()).size();
    QVERIFY(received > 0 && received < site.newProgram.size());
    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    QVERIFY(updater.Upgrade());
    QCOMPARE(shown.texts, QStringList{success});
    QCOMPARE(server.rangeOffsets(), QList<qint64>{received});
    QCOMPARE(UpdateSite::readFile(site.program()), site.newProgram);
    QVERIFY(!QFile::exists(site.temp()));
}

void TestUpdater::stopBetweenBlocks()
{
    UpdateSite site(100000);
    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    int blocks = 0;
    updater.setBlockDone([&](int) { return ++blocks == 2; });
    ShownMessages shown;
    QVERIFY(!updater.Upgrade());
    QCOMPARE(blocks, 2);
    QCOMPARE(shown.texts, QStringList{failed});
    QVERIFY(updater.StopFlag());
    QCOMPARE(UpdateSite::readFile(site.program()), site.oldProgram);
    QVERIFY(!QFile::exists(site.temp()));
    QVERIFY(!updater.memo().contains(QStringLiteral("更新主程序完成!!")));
}

void TestUpdater::silentServerEndsWithinTheLimit_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("leftOver"); // bytes of the new program already in "file.tmp"
    QTest::addColumn<int>("kept");     // bytes of it there afterwards, -1: no file
    QTest::newRow("silent header") << Fault::SilentHeaders << -1 << -1;
    QTest::newRow("silent header, left-over kept") << Fault::SilentHeaders << 1000 << 1000;
    QTest::newRow("silent body") << Fault::SilentMidBody << -1 << 40000;
}

void TestUpdater::silentServerEndsWithinTheLimit()
{
    QFETCH(Fault, fault);
    QFETCH(int, leftOver);
    QFETCH(int, kept);
    UpdateSite site;
    if (leftOver >= 0)
        UpdateSite::writeFile(site.temp(), site.newProgram.left(leftOver));
    FakeUpdateServer server(site.newProgram, site.manifest(), fault);
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    // A server that never speaks again does not hold the updater: it gives up at its limit.
    QVERIFY(!updater.Upgrade());
    QCOMPARE(shown.texts, (QStringList{lost, failed}));
    QCOMPARE(UpdateSite::readFile(site.program()), site.oldProgram);
    verifyKept(site, kept);
}

void TestUpdater::readOnlyFolder_data()
{
    QTest::addColumn<bool>("leftOver");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("reason"); // the memo's last line begins so
    // The left-over file can still be appended to, but no name in the folder can change: the
    // updater cannot make its own copy there, which it would try and install.
    QTest::newRow("left-over file")
        << true << QStringList{failed} << QStringLiteral("新主程序不能复制到升级用的文件夹：");
    QTest::newRow("no file") << false << QStringList{noFile} << QString();
}

void TestUpdater::readOnlyFolder()
{
    QFETCH(bool, leftOver);
    QFETCH(QStringList, boxes);
    QFETCH(QString, reason);
    UpdateSite site;
    if (leftOver)
        UpdateSite::writeFile(site.temp(), site.newProgram.left(1000));
    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    if (!makeReadOnly(site.dir.path())) {
        makeWritable(site.dir.path());
        QSKIP("this user writes into a read-only folder and chattr is not available");
    }
    ShownMessages shown;
    const bool replaced = updater.Upgrade();
    makeWritable(site.dir.path());
    QVERIFY(!replaced);
    QCOMPARE(shown.texts, boxes);
    verifyBoxKinds(shown.shown);
    QCOMPARE(UpdateSite::readFile(site.program()), site.oldProgram);
    // The reason is in the memo after the opening lines.
    QVERIFY(updater.memo().size() > 2);
    QVERIFY2(updater.memo().last().startsWith(reason), qPrintable(updater.memo().last()));
}

void TestUpdater::runningProgram_data()
{
    QTest::addColumn<bool>("thisProgram");
    QTest::addColumn<QStringList>("boxes");
    // Another user's program of the same name, from another folder, is not this one.
    QTest::newRow("same name in another folder") << false << QStringList{success};
    QTest::newRow("the program this updater replaces") << true << QStringList{quitFirst};
}

void TestUpdater::runningProgram()
{
    QFETCH(bool, thisProgram);
    QFETCH(QStringList, boxes);
    UpdateSite site;
    QTemporaryDir elsewhere;
    const QString running =
        thisProgram ? site.program() : QDir(elsewhere.path()).filePath(site.programName);
    QFile::remove(running);
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), running));
    const QByteArray installed = UpdateSite::readFile(site.program());
    QProcess process;
    process.start(running, {QStringLiteral("60")});
    QVERIFY(process.waitForStarted());
    FakeUpdateServer server(site.newProgram, site.manifest());
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    QCOMPARE(IsProcessRunning(site.program()), thisProgram);
    QCOMPARE(updater.Upgrade(), !thisProgram);
    QCOMPARE(shown.texts, boxes);
    verifyBoxKinds(shown.shown);
    QCOMPARE(server.requests().isEmpty(), thisProgram);
    QCOMPARE(UpdateSite::readFile(site.program()), thisProgram ? installed : site.newProgram);

    process.kill();
    process.waitForFinished();
    QVERIFY(!IsProcessRunning(site.program()));
}

void TestUpdater::signTool()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("update.key"));
    const QString file = dir.filePath(QStringLiteral("print-net.dat"));
    const QString manifestFile = file + QStringLiteral(".manifest");
    UpdateSite::writeFile(file, UpdateSite::marked(QStringLiteral("next")));
    QProcess keygen;
    keygen.start(QStringLiteral(QINTRA_SIGN_TOOL), {QStringLiteral("keygen"), secret});
    QVERIFY(keygen.waitForFinished());
    QCOMPARE(keygen.exitCode(), 0);
    const QByteArray publicKey = QByteArray::fromHex(keygen.readAllStandardOutput().trimmed());
    QCOMPARE(QFile::permissions(secret) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // A second keygen never overwrites the maker's secret key.
    QCOMPARE(
        QProcess::execute(QStringLiteral(QINTRA_SIGN_TOOL), {QStringLiteral("keygen"), secret}), 1);
    QCOMPARE(
        QProcess::execute(QStringLiteral(QINTRA_SIGN_TOOL), {QStringLiteral("sign"), secret, file}),
        0);
    const auto manifest = UpdateManifest::open(publicKey, UpdateSite::readFile(manifestFile));
    QVERIFY(manifest);
    QCOMPARE(manifest->identity, (ProgramMark::Identity{QStringLiteral("print"), 20120010}));
    QVERIFY(manifest->describes(file));
    UpdateSite::writeFile(file, UpdateSite::readFile(file) + "changed");
    QVERIFY(!manifest->describes(file));

    // The maker's file is signed as it is, and nothing of its staging is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"print-net.dat", "print-net.dat.manifest", "update.key"}));

    // A file without a program's mark is not signed at all.
    QFile::remove(manifestFile);
    UpdateSite::writeFile(file, "a text file\n");
    QCOMPARE(
        QProcess::execute(QStringLiteral(QINTRA_SIGN_TOOL), {QStringLiteral("sign"), secret, file}),
        1);
    QVERIFY(!QFile::exists(manifestFile));
}

QINTRA_TEST(TestUpdater)
#include "tst_updater.moc"
