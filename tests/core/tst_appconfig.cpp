/*
 * Tests how AppConfig reads, creates and rewrites the GBK-encoded configuration file in a fresh
 * temporary folder per test, and how ProgramSettings supplies the cipher key. Each test writes
 * exact bytes through writeConfig or textfiles, then calls ReadConfig, readTakeoverFee,
 * writeConnection or writeDeductRentOnExcessReturn, and compares the result or the bytes on disk.
 * Data-driven rows are built in the matching _data slot and fetched by column name, so row and
 * column order must match. fieldValue turns the struct's members into strings, so one table can
 * cover every key.
 */
#include "appconfig.h"
#include "gbk.h"
#include "testregistry.h"
#include "textfiles.h"

#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// "company12" under the built-in key.
constexpr char kCompany12[] = "8A4E99DCE0060DF0C52640BF9240D9BB";

// Maps a key name to the member holding its value, with numbers formatted by QString::number, so
// rows compare text for text, as "1" for DeductRentOnExcessReturn when dqzf=1.
QString fieldValue(const AppConfig &config, const QString &field)
{
    const QHash<QString, QString> values = {
        {"DeviceName", config.DeviceName},
        {"DataBaseName", config.DataBaseName},
        {"UseId", config.UseId},
        {"Password", config.Password},
        {"dqzf", QString::number(config.DeductRentOnExcessReturn)},
        {"var", config.var},
        {"AppAddr", config.AppAddr},
        {"AppPort", config.AppPort},
        {"AppUser", config.AppUser},
        {"AppSecret", config.AppSecret},
        {"AppTls", QString::number(config.AppTls)},
        {"AppCertSha256", config.AppCertSha256},
    };
    // An unknown field name yields a marker that no expected value equals, so a misspelt field in
    // a row fails visibly instead of matching an empty default.
    return values.value(field, QStringLiteral("<no such field>"));
}

} // namespace

class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsKeyOrDefault_data();
    void readsKeyOrDefault();
    void existingFileIsNotRewritten();
    void createdWhenMissing();
    void createFailureIsReported();
    void chineseValuesInGbk();
    void takeoverFee_data();
    void takeoverFee();
    void writeDeductRent();
    void readableByItsOwnerOnly_data();
    void readableByItsOwnerOnly();
    void connectionProblem_data();
    void connectionProblem();
    void connectionOptions();
    void cipherKeySetting_data();
    void cipherKeySetting();

private:
    // Joins the per-test folder with AppConfig's own file name, so the tests write exactly the
    // file ReadConfig looks for.
    QString configPath() const { return m_dir->filePath(AppConfig::fileName()); }
    // Encodes the text as GBK before writing, because the file on disk is GBK and a UTF-8 file
    // would read Chinese values wrongly.
    void writeConfig(const QString &text) { textfiles::write(configPath(), gbk::encode(text)); }

    // Recreated by init before every test, so each test starts with an empty folder and no file
    // left by the one before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAppConfig::init()
{
    // Replacing the pointer deletes the previous folder with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAppConfig::readsKeyOrDefault_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("line"); // empty: the key is missing
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // Names each row after the field and the line, or "missing", so a failing row shows which key
    // and case it was.
    auto row = [](const char *section, const char *line, const char *field, const char *expected) {
        QTest::addRow("%s %s", field, *line ? line : "missing")
            << QString::fromUtf8(section) << QString::fromUtf8(line) << QString::fromUtf8(field)
            << QString::fromUtf8(expected);
    };
    row("DataBase", "", "DeviceName", ".");
    row("DataBase", "DeviceName=PC-7", "DeviceName", "PC-7");
    row("DataBase", "", "DataBaseName", "pelmok");
    row("DataBase", "DataBaseName=qintra", "DataBaseName", "qintra");
    row("DataBase", "", "UseId", "sa");
    row("DataBase", "UseId=admin", "UseId", "admin");
    row("DataBase", "", "Password", "");
    row("DataBase", "Password=pw", "Password", "pw");
    // A missing dqzf and a non-numeric one both read as 0, while "1" reads as 1.
    row("DataBase", "", "dqzf", "0");
    row("DataBase", "dqzf=1", "dqzf", "1");
    row("DataBase", "dqzf=yes", "dqzf", "0");
    row("DataBase", "", "var", "");
    // The stored var value is uppercased on reading.
    row("DataBase", "var=msde", "var", "MSDE");
    row("AppServer", "", "AppAddr", "127.0.0.1");
    // Surrounding spaces are trimmed from AppAddr, AppPort and AppCertSha256.
    row("AppServer", "AppAddr= 10.0.0.5 ", "AppAddr", "10.0.0.5");
    row("AppServer", "", "AppPort", "8000");
    row("AppServer", "AppPort= 9000 ", "AppPort", "9000");
    row("AppServer", "", "AppUser", "");
    // AppUser is stored enciphered as hex; the full 32 digits read back as a nine-character name,
    // and its first 16 digits alone as the first eight characters.
    row("AppServer", "AppUser=8A4E99DCE0060DF0C52640BF9240D9BB", "AppUser", "company12");
    row("AppServer", "AppUser=8A4E99DCE0060DF0", "AppUser", "company1");
    row("AppServer", "", "AppSecret", "");
    row("AppServer", "AppSecret=2108B4241322D57E", "AppSecret", "pelmok");
    row("AppServer", "", "AppTls", "0");
    row("AppServer", "AppTls=1", "AppTls", "1");
    row("AppServer", "", "AppCertSha256", "");
    row("AppServer", "AppCertSha256= ab:cd ", "AppCertSha256", "ab:cd");
}

// Each key read from a file that holds only it, and with the file holding neither it nor its
// section: a missing AppServer section means 127.0.0.1, port 8000 and no connection name.
void TestAppConfig::readsKeyOrDefault()
{
    QFETCH(QString, section);
    QFETCH(QString, line);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // For a missing key the file still exists but holds only an unrelated section, so ReadConfig
    // neither creates the file nor finds the key and must fall back to the default.
    writeConfig(line.isEmpty() ? QStringLiteral("[Other]\r\nx=1\r\n")
                               : QStringLiteral("[%1]\r\n%2\r\n").arg(section, line));
    // A default-constructed CredentialCipher is the one that enciphered kCompany12 and the AppUser
    // and AppSecret rows above.
    const AppConfig config = AppConfig::ReadConfig(m_dir->path(), CredentialCipher());
    QCOMPARE(fieldValue(config, field), expected);
    // The returned path is the full file path, later used in error texts.
    QCOMPARE(config.path, configPath());
}

void TestAppConfig::existingFileIsNotRewritten()
{
    // A comment line, Chinese text and bare LF line endings would all change if ReadConfig rewrote
    // the file; equal bytes afterwards show that an existing file is only read.
    const QByteArray bytes = gbk::encode(QStringLiteral("; 手工填写\n[AppServer]\nAppPort=7\n"));
    textfiles::write(configPath(), bytes);
    AppConfig::ReadConfig(m_dir->path(), CredentialCipher());
    QCOMPARE(textfiles::read(configPath()), bytes);
}

void TestAppConfig::createdWhenMissing()
{
    QString error;
    // With no file, ReadConfig writes one and leaves the error string empty on success.
    const AppConfig config = AppConfig::ReadConfig(m_dir->path(), CredentialCipher(), &error);
    QCOMPARE(error, QString());
    // The new file uses CRLF, puts the host name in DeviceName and leaves the three AppServer keys
    // empty; no AppSecret, AppTls or AppCertSha256 line is written.
    const QString expected = QStringLiteral("[DataBase]\r\nDeviceName=%1\r\nDataBaseName=pelmok\r\n"
                                            "UseId=sa\r\nPassword=\r\ndqzf=0\r\nvar=MSDE\r\n"
                                            "[AppServer]\r\nAppAddr=\r\nAppPort=\r\nAppUser=\r\n")
                                 .arg(QSysInfo::machineHostName());
    QCOMPARE(textfiles::read(configPath()), gbk::encode(expected));
    QCOMPARE(config.DeviceName, QSysInfo::machineHostName());
    QCOMPARE(config.DataBaseName, QStringLiteral("pelmok"));
    QCOMPARE(config.UseId, QStringLiteral("sa"));
    QCOMPARE(config.DeductRentOnExcessReturn, 0);
    QCOMPARE(config.AppAddr, QString());
    QCOMPARE(config.AppPort, QString());
    QCOMPARE(config.AppUser, QString());

    // The next start finds the keys present and empty, so their defaults do not apply.
    const AppConfig reread = AppConfig::ReadConfig(m_dir->path(), CredentialCipher());
    QCOMPARE(reread.AppAddr, QString());
    QCOMPARE(reread.AppPort, QString());
    QCOMPARE(reread.var, QStringLiteral("MSDE"));
    // An empty AppPort is a connection problem, so a created file must be filled in before
    // connecting.
    QVERIFY(reread.connectionProblem().contains(u"AppPort"));
}

void TestAppConfig::createFailureIsReported()
{
    // ReadConfig does not create the missing folder, so writing the file fails.
    const QString folder = m_dir->filePath(QStringLiteral("missing-folder"));
    QString error;
    const AppConfig config = AppConfig::ReadConfig(folder, CredentialCipher(), &error);
    // The error names the file in native separators, and the defaults are still returned.
    QVERIFY(error.contains(QDir::toNativeSeparators(config.path)));
    QCOMPARE(config.DataBaseName, QStringLiteral("pelmok"));
    QVERIFY(!QFile::exists(config.path));
}

void TestAppConfig::chineseValuesInGbk()
{
    writeConfig(QStringLiteral("[DataBase]\r\nDeviceName=财务室电脑\r\n"));
    QCOMPARE(AppConfig::ReadConfig(m_dir->path(), CredentialCipher()).DeviceName,
             QStringLiteral("财务室电脑"));

    // One cipher enciphers and deciphers, so the Chinese name must survive GBK on disk and the hex
    // round trip.
    const CredentialCipher cipher;
    writeConfig(QStringLiteral("[AppServer]\r\nAppUser=%1\r\n")
                    .arg(cipher.EncryptStr(QStringLiteral("青岛租赁公司"))));
    QCOMPARE(AppConfig::ReadConfig(m_dir->path(), cipher).AppUser, QStringLiteral("青岛租赁公司"));

    // The file holds no [DataBase] section at this point, so the write adds one with the key in
    // CRLF form.
    QVERIFY(AppConfig::writeDeductRentOnExcessReturn(m_dir->path(), 1));
    const QByteArray onDisk = textfiles::read(configPath());
    QVERIFY(onDisk.contains("[DataBase]\r\ndqzf=1\r\n"));
    // The Chinese name is only in the file as hex, and the rewrite must not add it back in plain
    // UTF-8.
    QVERIFY(!onDisk.contains(QStringLiteral("青岛").toUtf8()));
}

void TestAppConfig::takeoverFee_data()
{
    QTest::addColumn<QString>("text"); // empty: no Config.dat at all
    QTest::addColumn<int>("on");
    QTest::addColumn<qint64>("rateUnits");
    QTest::addColumn<bool>("hasMaterial");
    QTest::addColumn<QString>("material");
    // Row order in each newRow must match the columns: text, on, rateUnits, hasMaterial, material.
    QTest::newRow("no file") << "" << 0 << qint64(0) << false << "";
    QTest::newRow("no section") << "[DataBase]\r\ndqzf=1\r\n" << 0 << qint64(0) << false << "";
    // The rate is kept in ten-thousandths: 0.35 is 3500 units and 2 is 20000.
    QTest::newRow("all keys") << "[接管费]\r\nis_js=1\r\njsbz=0.35\r\nclmc=钢管\r\n"
                              << 1 << qint64(3500) << true << "钢管";
    // Without a clmc key the material is absent rather than empty.
    QTest::newRow("no material, no line") << "[接管费]\r\nis_js=1\r\njsbz=2\r\n"
                                          << 1 << qint64(20000) << false << "";
    // The material is trimmed: " 扣件 " reads as 扣件.
    QTest::newRow("material kept as written") << "[接管费]\r\nclmc= 扣件 \r\n"
                                              << 0 << qint64(0) << true << "扣件";
    // 0.00025 is 2.5 units; rounding half to even gives 2, not 3.
    QTest::newRow("rate to four places, ties to even") << "[接管费]\r\njsbz=0.00025\r\n"
                                                       << 0 << qint64(2) << false << "";
    // A rate that does not parse reads as 0 units.
    QTest::newRow("rate that is no number") << "[接管费]\r\njsbz=abc\r\n"
                                            << 0 << qint64(0) << false << "";
}

void TestAppConfig::takeoverFee()
{
    QFETCH(QString, text);
    QFETCH(int, on);
    QFETCH(qint64, rateUnits);
    QFETCH(bool, hasMaterial);
    QFETCH(QString, material);
    // The "no file" row writes nothing, so readTakeoverFee must cope with Config.dat not existing.
    if (!text.isEmpty())
        writeConfig(text);
    const TakeoverFeeConfig fee = AppConfig::readTakeoverFee(m_dir->path());
    QCOMPARE(fee.TakeoverFeeOn, on);
    QCOMPARE(fee.TakeoverFeeRate.units(), rateUnits);
    QCOMPARE(fee.TakeoverMaterial.has_value(), hasMaterial);
    if (hasMaterial)
        QCOMPARE(*fee.TakeoverMaterial, material);
}

void TestAppConfig::writeDeductRent()
{
    // The file already has a dqzf key under [DataBase] and a GBK section name after it, so the
    // write has to change one value in place.
    const QString text = QStringLiteral("[DataBase]\r\nDeviceName=PC\r\ndqzf=0\r\nvar=MSDE\r\n"
                                        "[接管费]\r\nclmc=钢管\r\n");
    writeConfig(text);
    QVERIFY(AppConfig::writeDeductRentOnExcessReturn(m_dir->path(), 1));
    QString after = text;
    // The expected file differs from the written one only in that value; every other byte, CRLF
    // and the GBK section name included, must be unchanged.
    after.replace(QStringLiteral("dqzf=0"), QStringLiteral("dqzf=1"));
    QCOMPARE(textfiles::read(configPath()), gbk::encode(after));
    // Reading the file back confirms that the new value is the one ReadConfig sees.
    QCOMPARE(AppConfig::ReadConfig(m_dir->path(), CredentialCipher()).DeductRentOnExcessReturn, 1);
}

// The file holds the company's connection secret: however it is written, and whatever
// mode it had, nobody but its owner reads it afterwards.
void TestAppConfig::readableByItsOwnerOnly_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("created") << "create";
    QTest::newRow("connection written") << "connection";
    QTest::newRow("rent deduction written") << "dqzf";
}

void TestAppConfig::readableByItsOwnerOnly()
{
    QFETCH(QString, write);
    const QString folder = m_dir->path();
    const CredentialCipher cipher;
    if (write != QLatin1String("create")) {
        // The file exists, with group and others allowed to read it, before the write, so the test
        // shows that a write takes read access away from them.
        writeConfig(QStringLiteral("[DataBase]\r\ndqzf=0\r\n[AppServer]\r\nAppPort=8000\r\n"));
        QVERIFY(QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ReadGroup | QFile::ReadOther));
    }
    if (write == QLatin1String("connection"))
        QVERIFY(AppConfig::writeConnection(folder, cipher, QStringLiteral("127.0.0.1"),
                                           QStringLiteral("8000"), QStringLiteral("company12"),
                                           QStringLiteral("secret")));
    else if (write == QLatin1String("dqzf"))
        QVERIFY(AppConfig::writeDeductRentOnExcessReturn(folder, 1));
    else
        AppConfig::ReadConfig(folder, cipher);
    // After any of the three writes, no group or other read or write bit may remain.
    QCOMPARE(QFile::permissions(configPath()) &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // The owner must still be able to read the file, or the next start could not load it.
    QVERIFY(QFile::permissions(configPath()) & QFile::ReadOwner);
}

void TestAppConfig::connectionProblem_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("mentions"); // empty: no problem
    // A valid address and an enciphered connection name, so each row below fails only on the key
    // it adds.
    const QString good = QStringLiteral("AppAddr=10.0.0.5\r\nAppUser=%1\r\n").arg(kCompany12);
    QTest::newRow("defaults") << "" << QStringList();
    QTest::newRow("port given") << good + "AppPort=8001" << QStringList();
    // Valid ports run from 1 to 65535; 0, 65536 and -1 are refused, as is any text with
    // non-digits.
    QTest::newRow("highest port") << good + "AppPort=65535" << QStringList();
    // The message quotes the bad value, so rows expect the key name and the value in quotation
    // marks.
    QTest::newRow("letters") << good + "AppPort=abc" << QStringList({"AppPort", "“abc”"});
    QTest::newRow("digits then letters")
        << good + "AppPort=80a" << QStringList({"AppPort", "“80a”"});
    QTest::newRow("zero") << good + "AppPort=0" << QStringList({"AppPort", "“0”"});
    QTest::newRow("too high") << good + "AppPort=65536" << QStringList({"AppPort", "“65536”"});
    QTest::newRow("negative") << good + "AppPort=-1" << QStringList({"AppPort", "“-1”"});
    // An empty port or address gets its own message instead of a quoted empty value.
    QTest::newRow("empty port") << good + "AppPort=" << QStringList({"AppPort", "端口号"});
    QTest::newRow("empty address")
        << "AppAddr=\r\nAppPort=8000" << QStringList({"AppAddr", "地址"});
    QTest::newRow("both empty") << "AppAddr=\r\nAppPort=" << QStringList({"AppAddr", "AppPort"});
    // Values that are not hex are reported as not enciphered.
    QTest::newRow("name not enciphered")
        << "AppUser=company1" << QStringList({"AppUser", "十六进制"});
    QTest::newRow("secret not enciphered")
        << "AppSecret=geheim!" << QStringList({"AppSecret", "十六进制"});
    // A pin must have 64 hex digits; colons between byte pairs are allowed, as in 32 pairs with 31
    // colons.
    QTest::newRow("short pin") << "AppCertSha256=abcd" << QStringList({"AppCertSha256", "64"});
    QTest::newRow("pin with colons")
        << "AppCertSha256=" + QStringLiteral("AB:").repeated(31) + "AB" << QStringList();
}

void TestAppConfig::connectionProblem()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, mentions);
    writeConfig(QStringLiteral("[AppServer]\r\n%1\r\n").arg(lines));
    const QString problem =
        AppConfig::ReadConfig(m_dir->path(), CredentialCipher()).connectionProblem();
    // Any problem text counts as a problem; an empty text means none.
    QCOMPARE(problem.isEmpty(), mentions.isEmpty());
    if (mentions.isEmpty())
        return;
    // Every problem names the file and the section, so the operator knows where to look.
    QVERIFY2(problem.contains(QDir::toNativeSeparators(configPath())), qPrintable(problem));
    QVERIFY2(problem.contains(u"[AppServer]"), qPrintable(problem));
    for (const QString &mention : mentions)
        QVERIFY2(problem.contains(mention), qPrintable(problem));
}

void TestAppConfig::connectionOptions()
{
    const CredentialCipher cipher;
    // A host name rather than an IP is accepted, and the leading space before 8443 is trimmed.
    writeConfig(QStringLiteral("[AppServer]\r\nAppAddr=server.local\r\nAppPort= 8443\r\n"
                               "AppUser=%1\r\nAppSecret=%2\r\nAppTls=1\r\nAppCertSha256=%3\r\n")
                    .arg(kCompany12, cipher.EncryptStr(u"连接密码"),
                         QStringLiteral("0F:").repeated(31) + "0F"));
    const AppConfig config = AppConfig::ReadConfig(m_dir->path(), cipher);
    QCOMPARE(config.connectionProblem(), QString());
    const ConnectionOptions options = config.connectionOptions();
    QCOMPARE(options.host, QStringLiteral("server.local"));
    QCOMPARE(options.port, quint16(8443));
    QCOMPARE(options.connectionName, QStringLiteral("company12"));
    // The secret is deciphered with the same cipher that enciphered it.
    QCOMPARE(options.secret, QStringLiteral("连接密码"));
    QVERIFY(options.requireTls);
    // The pin is returned as lowercase hex digits without colons: 31 colons are removed and "0F"
    // becomes "0f".
    QCOMPARE(options.pinnedCertificateSha256, QByteArray("0f").repeated(32));
}

void TestAppConfig::cipherKeySetting_data()
{
    QTest::addColumn<QString>("settings"); // empty: no print.ini
    QTest::addColumn<QString>("key");
    // With no file, no key or an empty key, the built-in key applies.
    QTest::newRow("no file") << ""
                             << "mutkewor";
    QTest::newRow("no key") << "[Security]\r\nOther=1\r\n"
                            << "mutkewor";
    QTest::newRow("empty key") << "[Security]\r\nCipherKey=\r\n"
                               << "mutkewor";
    // Section and key names are found regardless of case.
    QTest::newRow("site key") << "[security]\r\ncipherkey=sitekey1\r\n"
                              << "sitekey1";
}

// A site that replaced the key reads the values enciphered with its own key.
void TestAppConfig::cipherKeySetting()
{
    QFETCH(QString, settings);
    QFETCH(QString, key);
    if (!settings.isEmpty())
        textfiles::write(m_dir->filePath(ProgramSettings::fileName()), gbk::encode(settings));
    const ProgramSettings program(m_dir->path());
    QCOMPARE(program.cipherKey(), key);
    writeConfig(QStringLiteral("[AppServer]\r\nAppUser=%1\r\n")
                    .arg(CredentialCipher(key).EncryptStr(u"company12")));
    const CredentialCipher cipher(program.cipherKey());
    QCOMPARE(AppConfig::ReadConfig(m_dir->path(), cipher).AppUser, QStringLiteral("company12"));
}

QINTRA_TEST(TestAppConfig)
#include "tst_appconfig.moc"
