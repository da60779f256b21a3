#pragma once

#include "credentialcipher.h"
#include "decimal.h"
#include "inifile.h"
#include "remoteconnection.h"

#include <QString>
#include <optional>

// print.ini beside the program: values with built-in defaults, kept as settings
// so that a site can replace them. A missing file, key or empty value means the built-in one.
class ProgramSettings
{
public:
    explicit ProgramSettings(const QString &folder);

    static QString fileName() { return QStringLiteral("print.ini"); }
    // [Security] CipherKey: the key of the credential cipher.
    QString cipherKey() const;

private:
    IniFile m_ini;
};

// The final settlement's takeover fee, section "接管费" of Config.dat.
struct TakeoverFeeConfig {
    int TakeoverFeeOn = 0; // is_js: 1 = on
    Money TakeoverFeeRate; // jsbz: fee per piece
    // clmc: the material whose pieces pay the fee; without it there is no takeover-fee line.
    std::optional<QString> TakeoverMaterial;
};

// Config.dat beside the program: where the application server is, under which name it knows
// the company, and a few options. Only the file's own text is held here; nothing is checked
// until a connection is wanted, so a half-filled file never stops the program from reading it.
class AppConfig
{
public:
    static QString fileName() { return QStringLiteral("Config.dat"); }

    // What ReadConfig does when there is no Config.dat: make it, or only take the first-run
    // values (the updater's trial of a new program changes nothing in the program folder).
    enum class Missing { Create, LeaveAlone };

    // Tmain.ReadConfig: reads Config.dat in `folder`, each missing key with its default; a
    // missing file is created with the first-run values. When the new file cannot be written
    // the values are still returned and `error` says why.
    static AppConfig ReadConfig(const QString &folder, const CredentialCipher &cipher,
                                QString *error = nullptr, Missing missing = Missing::Create);

    static TakeoverFeeConfig readTakeoverFee(const QString &folder);
    // Stores the company settings dialog's choice as `dqzf`, creating the file when missing.
    static bool writeDeductRentOnExcessReturn(const QString &folder, int value,
                                              QString *error = nullptr);

    // Points the program at an application server: the address, the port and the
    // connection name and secret (both enciphered), creating the file when missing.
    // Used when a site is set up from the command line.
    static bool writeConnection(const QString &folder, const CredentialCipher &cipher,
                                const QString &address, const QString &port,
                                const QString &connectionName, const QString &secret,
                                QString *error = nullptr);

    // Empty when the values allow a connection attempt, else a message for the operator that
    // names the file, the key and what is wrong with it.
    QString connectionProblem() const;
    // The options of the connection; meaningful only when connectionProblem() is empty.
    ConnectionOptions connectionOptions() const;

    QString path; // the file read

    // Section "DataBase": kept so sites' files read back whole; appserver replaced direct
    // database access, and nothing uses them.
    QString DeviceName;
    QString DataBaseName;
    QString UseId;
    QString Password;
    int DeductRentOnExcessReturn = 0; // dqzf: 1 = deduct rent for material returned in excess
    QString var;                      // upper-cased

    // Section "AppServer".
    QString AppAddr;
    QString AppPort; // decimal text, checked by connectionProblem()
    QString AppUser; // the company's connection name, deciphered
    bool appUserIsCipherText = true;
    QString AppSecret; // the company's connection secret, deciphered
    bool appSecretIsCipherText = true;
    int AppTls = 0;        // 1 = refuse a connection without TLS
    QString AppCertSha256; // hex SHA-256 of the server certificate; empty = no pin
};
