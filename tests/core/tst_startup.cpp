/*
 * Drives Startup::Run against a TestServer for each backend, from a temporary program folder. That
 * folder's Config.dat is GBK text holding the server's address, port and
 * CredentialCipher-encrypted user and secret. Boxes installs a Messages interceptor that records
 * every box and supplies its answer. setProcessStarter replaces program launching, so the updater
 * path can be checked without running anything. The tests cover a full load of company settings
 * and report globals, the central VERSION value deciding between running and updating, a stopped
 * server, unusable config files, the exit question and the news rotation.
 */
#include "credentialcipher.h"
#include "fieldvalue.h"
#include "gbk.h"
#include "messages.h"
#include "serverfixture.h"
#include "startup.h"
#include "testregistry.h"
#include "textfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// While a Boxes exists, every message is recorded in `shown` and answered with `answer` instead of
// opening a window. The lambda holds `this`, so the object must stay where it is while installed.
struct Boxes {
    QList<Messages::Shown> shown;
    Messages::Answer answer;
    explicit Boxes(Messages::Answer a = Messages::Answer::Ok) : answer(a)
    {
        Messages::setInterceptor([this](const Messages::Shown &s) {
            shown << s;
            return answer;
        });
    }
    // Clearing the interceptor keeps later messages from reaching a destroyed object.
    ~Boxes() { Messages::setInterceptor({}); }
    // Keeps only the message texts, in the order shown.
    QStringList texts() const
    {
        QStringList out;
        for (const Messages::Shown &s : shown)
            out << s.text;
        return out;
    }
};

// The program folder of a site: Config.dat pointing at the test server.
struct StartupSite {
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
    // The port goes in unchanged so tests can write an empty or non-numeric one. Only the user and
    // secret pass through EncryptStr.
    void writeConfig(const QString &port, const QString &user, const QString &secret, int dqzf = 0)
    {
        const CredentialCipher cipher;
        const QString text = QStringLiteral("[DataBase]\r\ndqzf=%1\r\n[AppServer]\r\n"
                                            "AppAddr=127.0.0.1\r\nAppPort=%2\r\n"
                                            "AppUser=%3\r\nAppSecret=%4\r\n")
                                 .arg(dqzf)
                                 .arg(port, cipher.EncryptStr(user), cipher.EncryptStr(secret));
        // The text is stored as GBK bytes.
        textfiles::write(QDir(folder()).filePath("Config.dat"), gbk::encode(text));
    }
    void writeConfig(const TestServer &server, int dqzf = 0)
    {
        writeConfig(QString::number(server.port()), server.connectionName(), server.secret(), dqzf);
    }
};

// Replaces every central tavo.init row of one variable name with one row per value. An empty list
// leaves the name with no row at all.
void setCentral(const TestServer &server, const QString &name, const QStringList &values)
{
    server.execCentral("delete from tavo.init where variablename = :n", {{"n", name}});
    for (const QString &v : values)
        server.execCentral("insert into tavo.init (variablename, variablevalue) values (:n, :v)",
                           {{"n", name}, {"v", v}});
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void connectsAndLoads_data() { addBackendRows(); }
    void connectsAndLoads();
    void centralVersion_data();
    void centralVersion();
    void stoppedServer_data() { addBackendRows(); }
    void stoppedServer();
    void unusableConfig_data();
    void unusableConfig();
    void exitQuestion_data();
    void exitQuestion();
    void newsTicker();
};

void TestStartup::connectsAndLoads()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, true);
    {
        // The admin connection lives only in this block, so it is closed before Startup connects.
        auto admin = server.connect();
        setCentral(server, "NEWS", {"第一条新闻", "第二条新闻"});
        // A value of its own in every settings column, so each field is seen to come from it.
        admin->exec("update gs_tz set gsbh = 7, gsmc = :mc, gsdz = :dz, gsdh = :dh, jsfs = 2, "
                    "tzzf = 0.25, yjbfb = 0.35, znj = 0.0006, znjkssj = 11, zdtzfs = 3, "
                    "ywtcfbfb = 0.04, ywtcfjsfs = 1, jszq = 2, clyf = 31, scf = 12, xcf = 13, "
                    "df = 1.5, yszddw = 6, kscl = 4, is_csh = 0, tzqsrq = 1, djgx = 1, htgx = 1",
                    {{"mc", "恒通租赁"}, {"dz", "建材路18号"}, {"dh", "025-1"}});
        // An older database: the start upgrades it before the settings are read.
        admin->exec("alter table gs_tz drop column htgx");
    }
    StartupSite site;
    // dqzf 1 here is expected back as DeductRentOnExcessReturn 1.
    site.writeConfig(server, 1);
    Tdata data;
    data.loginState().setAdministrator();
    Startup startup(data, site.folder());
    bool started = false;
    // The starter records any call through the assignment. With a matching version Startup must
    // launch nothing.
    startup.setProcessStarter([&](const QString &) { return started = true; });
    Boxes boxes;
    QVERIFY(startup.Run());
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(!started);
    QVERIFY(data.RADO().isOpen());
    // The report folder is "report" under the program folder, with a trailing slash.
    QCOMPARE(data.ReportDir(), QDir(site.folder()).filePath("report") + "/");
    QCOMPARE(startup.NewsList, (QStringList{"第一条新闻", "第二条新闻"}));
    // The news rotation starts at the first line.
    QCOMPARE(startup.NewsIndex, 0);

    const CompanySettings &s = data.companySettings();
    const CompanyContractDefaults &d = s.ContractDefaults;
    auto dec = [](const char *text) { return *Decimal::parse(QString::fromLatin1(text)); };
    QCOMPARE(s.CompanyId, 7);
    QCOMPARE(s.CompanyName, QStringLiteral("恒通租赁"));
    QCOMPARE(s.CompanyAddress, QStringLiteral("建材路18号"));
    QCOMPARE(s.CompanyPhone, QStringLiteral("025-1"));
    QCOMPARE(d.jsfs, 2);
    QCOMPARE(d.tzzf, dec("0.25"));
    QCOMPARE(d.yjbfb, dec("0.35"));
    QCOMPARE(d.znj, dec("0.0006"));
    QCOMPARE(d.znjkssj, 11);
    QCOMPARE(d.zdtzfs, 3);
    QCOMPARE(d.ywtcfbfb, dec("0.04"));
    QCOMPARE(d.ywtcfjsfs, 1);
    QCOMPARE(d.jszq, 2);
    QCOMPARE(d.clyf, Money::fromDecimal(dec("31")));
    QCOMPARE(d.scf, Money::fromDecimal(dec("12")));
    QCOMPARE(d.xcf, Money::fromDecimal(dec("13")));
    QCOMPARE(d.df, dec("1.5"));
    QCOMPARE(d.yszddw, dec("6"));
    QCOMPARE(d.kscl, 4);
    QCOMPARE(s.InitialisedFlag, 0);
    QCOMPARE(s.RaiseStartRule, 1);
    QCOMPARE(s.BillEditRight, 1);
    // The htgx value set before the column was dropped is lost.
    QCOMPARE(s.ContractEditRight, 0); // the column the upgrade added
    QCOMPARE(s.DeductRentOnExcessReturn, 1);

    const ReportVariables &globals = data.reports().globalVariables();
    QCOMPARE(globals.names(), (QStringList{"公司名称", "公司地址", "联系电话", "开票人"}));
    QCOMPARE(globals.value("公司名称").toString(), QStringLiteral("恒通租赁"));
    QCOMPARE(globals.value("公司地址").toString(), QStringLiteral("建材路18号"));
    QCOMPARE(globals.value("联系电话").toString(), QStringLiteral("025-1"));
    // The invoicing name comes from the administrator login set before Run.
    QCOMPARE(globals.value("开票人").toString(), QStringLiteral("系统管理员"));
}

void TestStartup::centralVersion_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QStringList>("version");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("updater");
    QTest::addColumn<bool>("failureMessage");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray n = TestServer::backendName(b).toLatin1();
        // A central value equal to or below 20120009 lets the start run. 20120010 stops it and
        // launches the updater. A non-numeric value or no row stops it with the connection failure
        // message.
        QTest::newRow(n + " same") << b << QStringList{"20120009"} << true << false << false;
        QTest::newRow(n + " older") << b << QStringList{"20110001"} << true << false << false;
        QTest::newRow(n + " newer") << b << QStringList{"20120010"} << false << true << false;
        QTest::newRow(n + " not a number") << b << QStringList{"2012a"} << false << false << true;
        QTest::newRow(n + " no row") << b << QStringList{} << false << false << true;
    }
}

void TestStartup::centralVersion()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QStringList, version);
    QFETCH(bool, runs);
    QFETCH(bool, updater);
    QFETCH(bool, failureMessage);
    TestServer server(backend, false);
    setCentral(server, "VERSION", version);
    StartupSite site;
    site.writeConfig(server);
    Tdata data;
    Startup startup(data, site.folder());
    QStringList started;
    startup.setProcessStarter([&](const QString &program) {
        started << program;
        return true;
    });
    Boxes boxes;
    QCOMPARE(startup.Run(), runs);
    // The updater is launched once, by the path Startup::updaterPath derives from the program
    // folder.
    QCOMPARE(started, updater ? QStringList{Startup::updaterPath(site.folder())} : QStringList{});
    QCOMPARE(startup.updaterStarted(), updater);
    QCOMPARE(boxes.texts(),
             failureMessage ? QStringList{Startup::connectionFailureMessage()} : QStringList{});
    // The connection stays open only when the start goes on.
    QCOMPARE(data.RADO().isOpen(), runs);
}

void TestStartup::stoppedServer()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, false);
    StartupSite site;
    // The config holds the live port, and the server is stopped afterwards, so the connection is
    // refused at a real address.
    site.writeConfig(server);
    server.stop();
    Tdata data;
    Startup startup(data, site.folder());
    Boxes boxes;
    QVERIFY(!startup.Run());
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("尊敬的用户您好，本系统没有正常启动，请检查一下原因:\n"
                                        "1、请检查您的网络是否连接正常，是否能正常登陆互联网")});
    // The box has no icon and the program title as caption.
    QCOMPARE(boxes.shown[0].icon, Messages::Icon::None);
    QCOMPARE(boxes.shown[0].caption, Messages::programTitle());
    QVERIFY(!data.RADO().isOpen());
}

void TestStartup::unusableConfig_data()
{
    // Without a server: the file's own values stop the start, with the file and key named.
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("keys");
    // The message must name Config.dat by its native path plus the listed words: both address keys
    // for a missing file, the key and the bad value for "80a0", and the key alone for an empty
    // port.
    QTest::newRow("missing file") << false << "" << QStringList{"AppAddr", "AppPort"};
    QTest::newRow("port not a number") << true << "80a0" << QStringList{"AppPort", "80a0"};
    QTest::newRow("port empty") << true << "" << QStringList{"AppPort"};
}

void TestStartup::unusableConfig()
{
    QFETCH(bool, writeFile);
    QFETCH(QString, port);
    QFETCH(QStringList, keys);
    StartupSite site;
    if (writeFile)
        site.writeConfig(port, "test", "test-secret");
    Tdata data;
    Startup startup(data, site.folder());
    Boxes boxes;
    QVERIFY(!startup.Run());
    QCOMPARE(boxes.shown.size(), 1);
    const QString text = boxes.shown[0].text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(QDir(site.folder()).filePath("Config.dat"))),
             qPrintable(text));
    for (const QString &key : std::as_const(keys))
        QVERIFY2(text.contains(key), qPrintable(text));
    // Config.dat exists afterwards in every row, including the one that started without it.
    QVERIFY(QFile::exists(QDir(site.folder()).filePath("Config.dat")));
    QVERIFY(!data.RADO().isOpen());
}

void TestStartup::exitQuestion_data()
{
    QTest::addColumn<Messages::Answer>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("yes") << Messages::Answer::Yes << true;
    QTest::newRow("no") << Messages::Answer::No << false;
}

void TestStartup::exitQuestion()
{
    QFETCH(Messages::Answer, answer);
    QFETCH(bool, ends);
    Tdata data;
    // The system temporary folder serves as program folder; the exit question needs no server or
    // config.
    Startup startup(data, QDir::tempPath());
    Boxes boxes(answer);
    // Yes ends the program, No keeps it running.
    QCOMPARE(startup.ConfirmExit(), ends);
    QCOMPARE(boxes.texts(), QStringList{"确实要退出Qintra建筑租赁管理系统吗？"});
    QCOMPARE(boxes.shown[0].buttons, Messages::Buttons::YesNo);
}

void TestStartup::newsTicker()
{
    Tdata data;
    Startup startup(data, QDir::tempPath());
    // With no news lines the ticker gives an empty string.
    QCOMPARE(startup.nextNewsLine(), QString());
    startup.NewsList = {"一", "二"};
    QStringList seen;
    // Five calls over two lines wrap back to the first after the last.
    for (int i = 0; i < 5; ++i)
        seen << startup.nextNewsLine();
    QCOMPARE(seen, (QStringList{"一", "二", "一", "二", "一"}));
}

QINTRA_TEST(TestStartup)
#include "tst_startup.moc"
