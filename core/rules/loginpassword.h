#pragma once

#include "loginblowfish.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

// The login's settings from print.ini [Security] beside the program: the password key and
// the administrator's first password have built-in values; a site may replace them here. A missing
// file, key or empty value means the built-in one.
struct LoginSettings {
    static QString defaultPasswordKey();           // "Rq7#vKp2!mZt9xLw4"
    static QString defaultAdministratorPassword(); // "wub"

    // PasswordKey: the key text of the older stored password form.
    QString passwordKey = defaultPasswordKey();
    // AdminPassword: the administrator's password while gs_tz.pass holds none (a company
    // just created); the first login with it stores its hash.
    QString administratorPassword = defaultAdministratorPassword();
    // FailedLoginDelayMs, FailedLoginMaxDelayMs: the wait after a wrong password, doubled
    // with every further wrong one up to the maximum.
    int failedLoginDelayMs = 1000;
    int failedLoginMaxDelayMs = 30000;

    static LoginSettings read(const QString &programFolder);
};

// The older stored password form, kept so that databases of earlier versions still log in:
// Blowfish keyed with the SHA-1 digest of the key text, 8-bit cipher feedback starting from
// the encryption of a zero block, the cipher bytes in Base64. The GBK bytes of the password
// are enciphered one by one, so the empty password gives the empty text.
class LegacyPasswordCipher
{
public:
    explicit LegacyPasswordCipher(const QString &keyText = LoginSettings::defaultPasswordKey());

    QString encipher(const QString &password) const;
    // The password a stored text holds; empty for a text that is not Base64.
    QString decipher(const QString &stored) const;

    // Whether a stored text is this form of `password`. Blanks around the stored text do not
    // count (the column was fixed-width text in old databases).
    bool matches(const QString &stored, const QString &password) const;

private:
    QByteArray feedback(const QByteArray &in, bool encrypting) const;

    Blowfish m_blowfish;
    QByteArray m_initialVector;
};

// The stored form of every password this program writes: an Argon2id hash string of
// libsodium (crypto_pwhash_str), salted, holding its own parameters.
namespace PasswordHash
{

QString make(const QString &password);
bool isHash(QStringView stored);
bool verify(const QString &stored, const QString &password);
// A hash made with weaker parameters than the current ones.
bool needsRehash(const QString &stored);

} // namespace PasswordHash

// A password to store, hashed as it is made. The hash is slow on purpose: it is made before the
// save whose transaction writes it, so that no transaction holds its rows through it.
class NewPassword
{
public:
    explicit NewPassword(const QString &typed) : m_stored(PasswordHash::make(typed)) {}
    const QString &stored() const { return m_stored; }

private:
    QString m_stored;
};

// How a typed password meets a stored one.
enum class PasswordMatch {
    No,
    Yes,
    YesRehash // right, but stored in an old form: store PasswordHash::make() of it now
};

// `stored` is the column's value, null when the column holds none. A null matches only
// `passwordWhenUnset`, and only when that is given (the administrator of a new company).
PasswordMatch matchPassword(const QVariant &stored, const QString &typed,
                            const LegacyPasswordCipher &legacy,
                            const QString *passwordWhenUnset = nullptr);

// The wait imposed after wrong passwords, so that guessing at the login dialog is slow.
// The count lives as long as the program, across logouts.
class LoginDialogThrottle
{
public:
    explicit LoginDialogThrottle(int baseDelayMs = 1000, int maxDelayMs = 30000);

    void failed() { ++m_failures; }
    void succeeded() { m_failures = 0; }
    int failures() const { return m_failures; }
    // The wait before the next attempt: none before the first failure, then the base delay,
    // doubled with each further failure, at most the maximum.
    int delayMs() const;

private:
    int m_baseDelayMs;
    int m_maxDelayMs;
    int m_failures = 0;
};
