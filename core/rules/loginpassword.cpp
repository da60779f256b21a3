/*
 * Implements the login's password handling: the [Security] settings read from print.ini, the older
 * Blowfish cipher-feedback form, Argon2id hashes through libsodium, and the growing wait after
 * wrong passwords. matchPassword joins them. A null column matches only the password given for an
 * unset one, a hash string is verified, and any other text is compared with the legacy encryption
 * of the typed password. A legacy match, an unset match or a weak hash answers YesRehash, so the
 * caller stores a fresh hash. libsodium is initialised once, on the first hashing call.
 */
#include "loginpassword.h"

#include "gbk.h"
#include "inifile.h"

#include <QCryptographicHash>
#include <QDir>
#include <sodium.h>
#include <stdexcept>

namespace
{

bool sodiumReady()
{
    // The function-local static calls sodium_init only once and keeps its result. sodium_init
    // returns 0 or 1 when the library is ready and -1 when it fails, so later calls reuse that
    // outcome.
    static const int result = sodium_init();
    return result >= 0;
}

QByteArray passwordBytes(const QString &password)
{
    // Hashes take the password's UTF-8 bytes, while the legacy form takes its GBK bytes.
    return password.toUtf8();
}

} // namespace

QString LoginSettings::defaultPasswordKey()
{
    return QStringLiteral("Rq7#vKp2!mZt9xLw4");
}

QString LoginSettings::defaultAdministratorPassword()
{
    return QStringLiteral("wub");
}

LoginSettings LoginSettings::read(const QString &programFolder)
{
    const IniFile ini(QDir(programFolder).filePath(QStringLiteral("print.ini")));
    LoginSettings settings;
    const QString key = ini.readString(u"Security", u"PasswordKey");
    // An empty value keeps the built-in one, so a blank entry cannot set an empty key or password.
    if (!key.isEmpty())
        settings.passwordKey = key;
    const QString admin = ini.readString(u"Security", u"AdminPassword");
    if (!admin.isEmpty())
        settings.administratorPassword = admin;
    // The delay is kept at 0 or more, and the maximum at no less than the delay. For example, a
    // delay of 5000 with a maximum of 2000 gives a maximum of 5000.
    settings.failedLoginDelayMs =
        qMax(0, ini.readInteger(u"Security", u"FailedLoginDelayMs", settings.failedLoginDelayMs));
    settings.failedLoginMaxDelayMs =
        qMax(settings.failedLoginDelayMs, ini.readInteger(u"Security", u"FailedLoginMaxDelayMs",
                                                          settings.failedLoginMaxDelayMs));
    return settings;
}

// m_blowfish is declared before m_initialVector, so it is built first, as the vector's initialiser
// needs. Its key is the 20-byte SHA-1 digest of the key text's GBK bytes.
LegacyPasswordCipher::LegacyPasswordCipher(const QString &keyText)
    : m_blowfish(QCryptographicHash::hash(gbk::encode(keyText), QCryptographicHash::Sha1)),
      m_initialVector(m_blowfish.encryptBlock(QByteArray(8, '\0')))
{
}

// 8-bit cipher feedback: each byte is mixed with the first byte of the encrypted register,
// then the cipher byte is shifted into the register. The register starts afresh for every
// password, so equal passwords always give equal texts (which is how earlier versions found
// them with an SQL comparison).
QByteArray LegacyPasswordCipher::feedback(const QByteArray &in, bool encrypting) const
{
    QByteArray shiftRegister = m_initialVector;
    QByteArray out(in.size(), '\0');
    for (qsizetype i = 0; i < in.size(); ++i) {
        // One block encryption is made per input byte, and only its first byte is used.
        const char key = m_blowfish.encryptBlock(shiftRegister).at(0);
        const char result = char(key ^ in.at(i));
        out[i] = result;
        // The register always takes the cipher byte: the output when encrypting, the input when
        // decrypting. This keeps both directions in step.
        const char cipherByte = encrypting ? result : in.at(i);
        // Dropping the front byte and appending one keeps the register at 8 bytes.
        shiftRegister.remove(0, 1);
        shiftRegister.append(cipherByte);
    }
    return out;
}

QString LegacyPasswordCipher::encipher(const QString &password) const
{
    return QString::fromLatin1(feedback(gbk::encode(password), true).toBase64());
}

QString LegacyPasswordCipher::decipher(const QString &stored) const
{
    // AbortOnBase64DecodingErrors turns malformed text into a failed decode, which answers the
    // empty string.
    const auto decoded = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return gbk::decode(feedback(*decoded, false));
}

bool LegacyPasswordCipher::matches(const QString &stored, const QString &password) const
{
    // The typed password is enciphered and compared, which works because equal passwords always
    // give equal texts.
    return stored.trimmed() == encipher(password);
}

namespace PasswordHash
{

QString make(const QString &password)
{
    if (!sodiumReady())
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray bytes = passwordBytes(password);
    char hash[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str writes a NUL-terminated string that fits in crypto_pwhash_STRBYTES, so
    // fromLatin1 reads it up to the terminator. A nonzero result means the memory limit could not
    // be met.
    if (crypto_pwhash_str(hash, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool isHash(QStringView stored)
{
    return stored.trimmed().startsWith(u"$argon2id$");
}

bool verify(const QString &stored, const QString &password)
{
    // A text that is not an Argon2id string never verifies here; matchPassword sends such texts to
    // the legacy form instead.
    if (!sodiumReady() || !isHash(stored))
        return false;
    const QByteArray hash = stored.trimmed().toLatin1();
    const QByteArray bytes = passwordBytes(password);
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) ==
           0;
}

bool needsRehash(const QString &stored)
{
    // Anything that is not an Argon2id string also reports that it needs a rehash.
    if (!sodiumReady() || !isHash(stored))
        return true;
    const QByteArray hash = stored.trimmed().toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace PasswordHash

PasswordMatch matchPassword(const QVariant &stored, const QString &typed,
                            const LegacyPasswordCipher &legacy, const QString *passwordWhenUnset)
{
    if (stored.isNull()) {
        // When no password for an unset column is given, a null never matches, whatever is typed.
        if (passwordWhenUnset && typed == *passwordWhenUnset)
            return PasswordMatch::YesRehash;
        return PasswordMatch::No;
    }
    const QString text = stored.toString();
    if (PasswordHash::isHash(text)) {
        if (!PasswordHash::verify(text, typed))
            return PasswordMatch::No;
        return PasswordHash::needsRehash(text) ? PasswordMatch::YesRehash : PasswordMatch::Yes;
    }
    // A legacy match always asks for a rehash, so the next successful login replaces the old form.
    return legacy.matches(text, typed) ? PasswordMatch::YesRehash : PasswordMatch::No;
}

LoginDialogThrottle::LoginDialogThrottle(int baseDelayMs, int maxDelayMs)
    : m_baseDelayMs(qMax(0, baseDelayMs)), m_maxDelayMs(qMax(m_baseDelayMs, maxDelayMs))
{
}

int LoginDialogThrottle::delayMs() const
{
    // With no failures, or a base delay of 0, there is no wait.
    if (m_failures == 0 || m_baseDelayMs == 0)
        return 0;
    qint64 delay = m_baseDelayMs;
    // The delay doubles once for each failure after the first and stops growing once it reaches
    // the maximum. With base 1000 and maximum 30000, failures 1 to 6 give 1000, 2000, 4000, 8000,
    // 16000 and 30000 (32000 clamped). qint64 holds the doubled value above int's range.
    for (int i = 1; i < m_failures && delay < m_maxDelayMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, m_maxDelayMs));
}
