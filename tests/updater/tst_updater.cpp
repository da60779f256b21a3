#include "fakeupdateserver.h"
#include "processlist.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "updater.h"
#include "updatesite.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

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

// Every box but "连接断开！" is captioned "提示"; errors bear the error icon, the outcome of a
// download the warning icon.
void verifyBoxKinds(const QList<Messages::Shown> &shown)
{
    for (const Messages::Shown &box : shown) {
        const bool plain = box.text == lost;
        const bool error = QStringList{badSignature, noKey, quitFirst, noFile}.contains(box.text);
        QCOMPARE(box.caption, plain ? Updater::applicationTitle() : QStringLiteral("提示"));
        QCOMPARE(box.icon, plain   ? Messages::Icon::None
                           : error ? Messages::Icon::Error
                                   : Messages::Icon::Warning);
        QCOMPARE(box.buttons, Messages::Buttons::Ok);
    }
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

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void upgrade_data();
    void upgrade();
    void stopBetweenBlocks();
    void silentServerEndsWithinTheLimit_data();
    void silentServerEndsWithinTheLimit();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void runningProgramElsewhere();
    void signTool();
};

void TestUpdater::upgrade_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("leftOver"); // bytes of the new program already in "file.tmp"
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<qint64>>("ranges");

    const QList<qint64> fresh{0};
    QTest::newRow("fresh") << Fault::None << -1 << true << QStringList{success} << fresh;
    QTest::newRow("resumed") << Fault::None << 1000 << true << QStringList{success}
                             << QList<qint64>{1000};
    QTest::newRow("lower-case headers")
        << Fault::LowerCaseHeaders << -1 << true << QStringList{success} << fresh;
    QTest::newRow("bad signature")
        << Fault::BadSignature << -1 << true << QStringList{badSignature} << fresh;
    QTest::newRow("missing signature")
        << Fault::NoSignature << -1 << true << QStringList{badSignature} << fresh;
    QTest::newRow("no key") << Fault::None << -1 << false << QStringList{noKey} << QList<qint64>{};
    QTest::newRow("length without blank")
        << Fault::LengthWithoutBlank << -1 << true << QStringList{failed} << fresh;
    QTest::newRow("head without length")
        << Fault::HeadWithoutLength << -1 << true << QStringList{failed} << fresh;
    QTest::newRow("plain 200") << Fault::PlainReply << -1 << true << QStringList{failed} << fresh;
    QTest::newRow("range from the start")
        << Fault::RangeFromStart << 1000 << true << QStringList{failed} << QList<qint64>{1000};
    QTest::newRow("not found") << Fault::NotFound << -1 << true << QStringList{failed} << fresh;
    QTest::newRow("left-over beyond the total")
        << Fault::None << 20001 << true << QStringList{failed} << QList<qint64>{20001};
    QTest::newRow("closed mid-body")
        << Fault::CloseMidBody << -1 << true << QStringList{lost, failed} << fresh;
}

void TestUpdater::upgrade()
{
    QFETCH(Fault, fault);
    QFETCH(int, leftOver);
    QFETCH(bool, withKey);
    QFETCH(QStringList, boxes);
    QFETCH(QList<qint64>, ranges);
    UpdateSite site;
    if (leftOver >= 0)
        UpdateSite::writeFile(site.temp(), (site.newProgram + "extra").left(leftOver));
    FakeUpdateServer server(site.newProgram, site.signature(), fault);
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
    QVERIFY(!QFile::exists(site.temp()));
    const QByteArray program = UpdateSite::readFile(site.program());
    QCOMPARE(program, replaced ? site.newProgram : site.oldProgram);
    QCOMPARE(QFile::permissions(site.program()), oldMode);
    QCOMPARE(updater.memo().contains(QStringLiteral("更新主程序完成!!")), replaced);
    if (replaced) {
        QCOMPARE(gauge.last(), 100);
        QCOMPARE(updater.memo().first(), QStringLiteral("开始更新......"));
    }
}

void TestUpdater::stopBetweenBlocks()
{
    UpdateSite site(100000);
    FakeUpdateServer server(site.newProgram, site.signature());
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
    QTest::newRow("silent header") << Fault::SilentHeaders;
    QTest::newRow("silent body") << Fault::SilentMidBody;
}

void TestUpdater::silentServerEndsWithinTheLimit()
{
    QFETCH(Fault, fault);
    UpdateSite site;
    FakeUpdateServer server(site.newProgram, site.signature(), fault);
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!updater.Upgrade());
    // The limit is 300 ms; a server that never speaks again must not hold the updater.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shown.texts, (QStringList{lost, failed}));
    QCOMPARE(UpdateSite::readFile(site.program()), site.oldProgram);
    QVERIFY(!QFile::exists(site.temp()));
}

void TestUpdater::readOnlyFolder_data()
{
    QTest::addColumn<bool>("leftOver");
    QTest::addColumn<QStringList>("boxes");
    // The left-over file can still be appended to, but no name in the folder can change.
    QTest::newRow("left-over file") << true << QStringList{failed};
    QTest::newRow("no file") << false << QStringList{noFile};
}

void TestUpdater::readOnlyFolder()
{
    QFETCH(bool, leftOver);
    QFETCH(QStringList, boxes);
    UpdateSite site;
    if (leftOver)
        UpdateSite::writeFile(site.temp(), site.newProgram.left(1000));
    FakeUpdateServer server(site.newProgram, site.signature());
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
    // The reason is in the memo after the two opening lines.
    QCOMPARE(updater.memo().size(), 3);
}

void TestUpdater::runningProgramElsewhere()
{
    UpdateSite site;
    QTemporaryDir elsewhere;
    const QString copy = QDir(elsewhere.path()).filePath(site.programName.toUpper());
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), copy));
    QProcess running;
    running.start(copy, {QStringLiteral("60")});
    QVERIFY(running.waitForStarted());
    FakeUpdateServer server(site.newProgram, site.signature());
    Updater updater(site.settings(server.port()));
    ShownMessages shown;
    QVERIFY(IsProcessRunning(site.programName));
    QVERIFY(!updater.Upgrade());
    QCOMPARE(shown.texts, QStringList{quitFirst});
    verifyBoxKinds(shown.shown);
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(UpdateSite::readFile(site.program()), site.oldProgram);

    running.kill();
    running.waitForFinished();
    QVERIFY(!IsProcessRunning(site.programName));
}

void TestUpdater::signTool()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("update.key"));
    const QString file = dir.filePath(QStringLiteral("print-net.dat"));
    UpdateSite::writeFile(file, "the new main program");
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
    const QByteArray signature = UpdateSite::readFile(file + QStringLiteral(".sig"));
    QVERIFY(UpdateSignature::verifyFile(publicKey, file, signature));
    UpdateSite::writeFile(file, "the new main program, changed");
    QVERIFY(!UpdateSignature::verifyFile(publicKey, file, signature));
}

QINTRA_TEST(TestUpdater)
#include "tst_updater.moc"
