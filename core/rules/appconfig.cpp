/*
 * Reads and writes Config.dat and reads print.ini. ReadConfig reads an existing file, filling each
 * absent key with its default. With no file, it takes first-run values and writes them as a new
 * file unless told to leave the folder alone. The static writers each open the file themselves and
 * save through IniFile::savePrivate. connectionProblem checks the AppServer values as text, and
 * connectionOptions turns them into ConnectionOptions with the pin normalised.
 */
#include "appconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace
{

constexpr QStringView kDataBase = u"DataBase";
constexpr QStringView kAppServer = u"AppServer";
constexpr QStringView kTakeoverFee = u"接管费";
// 256 bits written as hex, four bits per digit.
constexpr int kSha256HexDigits = 64;

// The pin as lowercase hex digits, the pairs optionally separated by colons as certificate
// tools print them; empty when the text is no SHA-256 digest.
QByteArray normalizedPin(const QString &text)
{
    QString digits = text;
    // Colons are removed first, so a 95-character pin of 32 pairs and 31 colons becomes 64 digits.
    digits.remove(u':');
    if (digits.size() != kSha256HexDigits)
        return {};
    for (QChar c : digits) {
        // Compared in lower case, so upper-case digits pass and are lowered on return.
        const char16_t u = c.toLower().unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return {};
    }
    return digits.toLower().toLatin1();
}

bool isPortNumber(const QString &text)
{
    // At most five characters, all digits, so signs, spaces and "123456" are refused before toInt.
    // "0" and "65536" fail the range check; "8000" passes.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

void readExisting(AppConfig &config, const IniFile &ini, const CredentialCipher &cipher)
{
    config.DeviceName = ini.readString(kDataBase, u"DeviceName", QStringLiteral("."));
    config.DataBaseName = ini.readString(kDataBase, u"DataBaseName", QStringLiteral("pelmok"));
    config.UseId = ini.readString(kDataBase, u"UseId", QStringLiteral("sa"));
    config.Password = ini.readString(kDataBase, u"Password");
    config.DeductRentOnExcessReturn = ini.readInteger(kDataBase, u"dqzf", 0);
    config.var = ini.readString(kDataBase, u"var").toUpper();

    config.AppAddr = ini.readString(kAppServer, u"AppAddr", QStringLiteral("127.0.0.1")).trimmed();
    config.AppPort = ini.readString(kAppServer, u"AppPort", QStringLiteral("8000")).trimmed();
    const QString user = ini.readString(kAppServer, u"AppUser");
    // Deciphered for use; whether the stored text was ciphertext is kept for connectionProblem.
    config.AppUser = cipher.decryptText(user);
    config.appUserIsCipherText = CredentialCipher::isCipherText(user);
    const QString secret = ini.readString(kAppServer, u"AppSecret");
    config.AppSecret = cipher.decryptText(secret);
    config.appSecretIsCipherText = CredentialCipher::isCipherText(secret);
    config.AppTls = ini.readInteger(kAppServer, u"AppTls", 0);
    config.AppCertSha256 = ini.readString(kAppServer, u"AppCertSha256").trimmed();
}

// The first-run values. The server's address, port and name stay empty for the site to fill in.
void firstRunValues(AppConfig &config)
{
    // The local machine name serves as the first-run device name.
    config.DeviceName = QSysInfo::machineHostName();
    config.DataBaseName = QStringLiteral("pelmok");
    config.UseId = QStringLiteral("sa");
    config.var = QStringLiteral("MSDE");
}

// The first-run file. Our own keys are not written, so the file keeps the layout every site's
// copy has.
bool createFile(const AppConfig &config, IniFile &ini, const CredentialCipher &cipher,
                QString *error)
{
    ini.writeString(kDataBase, u"DeviceName", config.DeviceName);
    ini.writeString(kDataBase, u"DataBaseName", config.DataBaseName);
    ini.writeString(kDataBase, u"UseId", config.UseId);
    ini.writeString(kDataBase, u"Password", config.Password);
    ini.writeInteger(kDataBase, u"dqzf", config.DeductRentOnExcessReturn);
    ini.writeString(kDataBase, u"var", config.var);
    ini.writeString(kAppServer, u"AppAddr", config.AppAddr);
    ini.writeString(kAppServer, u"AppPort", config.AppPort);
    // AppSecret, AppTls and AppCertSha256 are not written, so they read back with their defaults.
    ini.writeString(kAppServer, u"AppUser", cipher.EncryptStr(config.AppUser));
    return ini.savePrivate(error);
}

} // namespace

ProgramSettings::ProgramSettings(const QString &folder) : m_ini(QDir(folder).filePath(fileName()))
{
}

QString ProgramSettings::cipherKey() const
{
    const QString key = m_ini.readString(u"Security", u"CipherKey");
    // A missing or empty CipherKey falls back to CredentialCipher::DefaultKey.
    return key.isEmpty() ? QString::fromLatin1(CredentialCipher::DefaultKey) : key;
}

AppConfig AppConfig::ReadConfig(const QString &folder, const CredentialCipher &cipher,
                                QString *error, Missing missing)
{
    AppConfig config;
    config.path = QDir(folder).filePath(fileName());
    IniFile ini(config.path);
    // An existing file is only read, never rewritten here.
    if (QFileInfo::exists(config.path)) {
        readExisting(config, ini, cipher);
        return config;
    }
    firstRunValues(config);
    if (missing == Missing::LeaveAlone)
        return config;
    QString reason;
    // The values are returned whether or not the file was written; error is set only when the
    // caller passed a pointer.
    if (!createFile(config, ini, cipher, &reason) && error)
        *error = QStringLiteral("无法创建配置文件 %1：%2")
                     .arg(QDir::toNativeSeparators(config.path), reason);
    return config;
}

TakeoverFeeConfig AppConfig::readTakeoverFee(const QString &folder)
{
    const IniFile ini(QDir(folder).filePath(fileName()));
    TakeoverFeeConfig fee;
    fee.TakeoverFeeOn = ini.readInteger(kTakeoverFee, u"is_js", 0);
    // The rate is set only when jsbz parses as a decimal; otherwise it stays the default Money.
    if (const auto rate = Decimal::parse(ini.readString(kTakeoverFee, u"jsbz")))
        fee.TakeoverFeeRate = Money::fromDecimal(*rate);
    // An absent clmc leaves no material, while a present but empty value gives an empty string.
    if (ini.hasKey(kTakeoverFee, u"clmc"))
        fee.TakeoverMaterial = ini.readString(kTakeoverFee, u"clmc");
    return fee;
}

bool AppConfig::writeDeductRentOnExcessReturn(const QString &folder, int value, QString *error)
{
    IniFile ini(QDir(folder).filePath(fileName()));
    ini.writeInteger(kDataBase, u"dqzf", value);
    return ini.savePrivate(error);
}

bool AppConfig::writeConnection(const QString &folder, const CredentialCipher &cipher,
                                const QString &address, const QString &port,
                                const QString &connectionName, const QString &secret,
                                QString *error)
{
    // Reading first creates a missing file with every key in its usual order.
    ReadConfig(folder, cipher, error);
    IniFile ini(QDir(folder).filePath(fileName()));
    ini.writeString(kAppServer, u"AppAddr", address);
    ini.writeString(kAppServer, u"AppPort", port);
    // Both the name and the secret are enciphered before storage, matching what readExisting
    // deciphers.
    ini.writeString(kAppServer, u"AppUser", cipher.EncryptStr(connectionName));
    ini.writeString(kAppServer, u"AppSecret", cipher.EncryptStr(secret));
    return ini.savePrivate(error);
}

QString AppConfig::connectionProblem() const
{
    QStringList problems;
    if (AppAddr.isEmpty())
        problems << QStringLiteral("AppAddr 没有填写应用服务器的地址。");
    if (AppPort.isEmpty())
        problems << QStringLiteral("AppPort 没有填写应用服务器的端口号。");
    else if (!isPortNumber(AppPort))
        problems << QStringLiteral("AppPort 的值“%1”不是有效的端口号，应为 1 到 65535 之间的整数。")
                        .arg(AppPort);
    if (!appUserIsCipherText)
        problems << QStringLiteral("AppUser 的值不是加密后的连接名（应为十六进制数字）。");
    if (!appSecretIsCipherText)
        problems << QStringLiteral("AppSecret 的值不是加密后的连接密码（应为十六进制数字）。");
    // An empty pin is allowed and means no pinning; only a non-empty, malformed one is reported.
    if (!AppCertSha256.isEmpty() && normalizedPin(AppCertSha256).isEmpty())
        problems << QStringLiteral("AppCertSha256 的值不是有效的 SHA-256 证书指纹，"
                                   "应为 64 位十六进制数字。");
    // One line per value, so that a site fixes them all in one go.
    const QString where =
        QStringLiteral("配置文件 %1 中 [AppServer] ").arg(QDir::toNativeSeparators(path));
    // Each line names the file and the section before its key.
    for (QString &problem : problems)
        problem.prepend(where);
    // Joined by newlines. With no problems the result is empty, which means a connection may be
    // attempted.
    return problems.join(u'\n');
}

ConnectionOptions AppConfig::connectionOptions() const
{
    ConnectionOptions options;
    options.host = AppAddr;
    // Meaningful only after connectionProblem passed; a non-numeric port would give 0 here.
    options.port = quint16(AppPort.toUInt());
    options.connectionName = AppUser;
    options.secret = AppSecret;
    // Any value other than 1 leaves TLS optional.
    options.requireTls = AppTls == 1;
    // A malformed pin becomes empty here, as if unpinned, so connectionProblem must be checked
    // first.
    options.pinnedCertificateSha256 = normalizedPin(AppCertSha256);
    return options;
}
