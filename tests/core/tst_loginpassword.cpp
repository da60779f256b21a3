/*
 * Checks the password building blocks of the login: the block cipher against fixed vectors, the
 * reversible legacy stored form and its key, the salted argon2id hash, the choice matchPassword
 * makes between these forms, the growing delay after failed logins, and the security settings read
 * from print.ini. Each data-driven slot has a _data twin that adds rows, and QTest runs the plain
 * slot once per row with the columns fetched by name. The tests share no state. settings() gives
 * every row a fresh temporary folder, so no ini written by one row can reach another.
 */
#include "loginblowfish.h"
#include "loginpassword.h"
#include "testregistry.h"
#include "textfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Registers PasswordMatch with the meta-type system so QTest can hold it as a column in match_data
// and fetch it in match.
Q_DECLARE_METATYPE(PasswordMatch)

class TestLoginPassword : public QObject
{
    Q_OBJECT

private slots:
    void blowfishVectors_data();
    void blowfishVectors();
    void legacyForm_data();
    void legacyForm();
    void legacyKeyIsASetting();
    void argon2idHash();
    void match_data();
    void match();
    void throttle_data();
    void throttle();
    void settings_data();
    void settings();
};

// Published test vectors of the cipher (key, plain block, cipher block).
void TestLoginPassword::blowfishVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // Every row is given as hex text and turned into raw bytes by fromHex. The comparison in
    // blowfishVectors converts back with toHex, so a mismatch prints readably.
    auto row = [](const char *name, const char *k, const char *p, const char *c) {
        QTest::newRow(name) << QByteArray::fromHex(k) << QByteArray::fromHex(p)
                            << QByteArray::fromHex(c);
    };
    row("zeros", "0000000000000000", "0000000000000000", "4EF997456198DD78");
    row("ones", "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A");
    row("mixed", "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096");
    row("reversed key", "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D");
    // The key here is three times the length of the other rows' keys, so the key length is not
    // fixed to one block.
    row("24-byte key", "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
        "05044B62FA52D080");
}

void TestLoginPassword::blowfishVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const Blowfish bf(key);
    // Both directions are checked on the same instance. Encrypting must give the expected block,
    // and decrypting the expected block must give back the plain one.
    QCOMPARE(bf.encryptBlock(plain).toHex(), cipher.toHex());
    QCOMPARE(bf.decryptBlock(cipher).toHex(), plain.toHex());
}

// Stored texts made by an independent Blowfish with the same feedback mode and key digest.
void TestLoginPassword::legacyForm_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::newRow("default administrator") << "wub"
                                           << "Ln4f";
    // An empty password has an empty stored form, and deciphering empty text gives the empty
    // password back.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letters and digits") << "abc123"
                                        << "OBku+k3O";
    // Characters beyond ASCII must round-trip unchanged through encipher and decipher.
    QTest::newRow("GBK characters, byte by byte") << "密码8"
                                                  << "mpS7y+o=";
    // The password is longer than one eight-byte block, so the feedback carried from block to
    // block is exercised.
    QTest::newRow("longer than a block") << "Passw0rd!LongerThanEight"
                                         << "CYY9Y+lITGtIFwcyKIofxTwyPY4uRxz2";
}

void TestLoginPassword::legacyForm()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    const LegacyPasswordCipher cipher;
    QCOMPARE(cipher.encipher(password), stored);
    QCOMPARE(cipher.decipher(stored), password);
    // Trailing blanks after the stored text must not stop a match. A typed password with one extra
    // character must not match.
    QVERIFY(cipher.matches(stored + "  ", password));
    QVERIFY(!cipher.matches(stored, password + "x"));
}

void TestLoginPassword::legacyKeyIsASetting()
{
    // The key is a constructor argument. The same password under another key gives another stored
    // form, and a cipher built with the default key must refuse that form.
    const LegacyPasswordCipher other(QStringLiteral("another key"));
    QCOMPARE(other.encipher("wub"), QStringLiteral("8346"));
    QVERIFY(!LegacyPasswordCipher().matches("8346", "wub"));
}

void TestLoginPassword::argon2idHash()
{
    // The same password is hashed twice so the test can show that the two results differ yet both
    // verify.
    const QString a = PasswordHash::make("wub");
    const QString b = PasswordHash::make("wub");
    QVERIFY(a.startsWith("$argon2id$"));
    QVERIFY(a != b); // salted
    QVERIFY(PasswordHash::isHash(a));
    QVERIFY(PasswordHash::verify(a, "wub"));
    QVERIFY(PasswordHash::verify(b, "wub"));
    QVERIFY(!PasswordHash::verify(a, "Wub"));
    // A hash just made with the current parameters must not ask to be rehashed.
    QVERIFY(!PasswordHash::needsRehash(a));
    // A non-ASCII password verifies, and a password made of its first character alone does not.
    const QString chinese = PasswordHash::make("密码");
    QVERIFY(PasswordHash::verify(chinese, "密码"));
    QVERIFY(!PasswordHash::verify(chinese, "密"));
}

void TestLoginPassword::match_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unsetAllowed");
    QTest::addColumn<PasswordMatch>("expected");
    // One hash is made per run of match_data and shared by both hash rows. Because of the salt,
    // its exact text cannot be written into the table ahead of time.
    const QString hash = PasswordHash::make("s3cret");
    using M = PasswordMatch;
    QTest::newRow("hash, right") << QVariant(hash) << "s3cret" << false << M::Yes;
    QTest::newRow("hash, wrong") << QVariant(hash) << "S3cret" << false << M::No;
    // A right password in the legacy form yields YesRehash, telling the caller to replace the
    // stored form with a hash. A right password against a hash yields plain Yes.
    QTest::newRow("legacy, right") << QVariant("OBku+k3O") << "abc123" << false << M::YesRehash;
    QTest::newRow("legacy, wrong") << QVariant("OBku+k3O") << "abc124" << false << M::No;
    // An empty stored string counts as the legacy form of the empty password. Only an empty typed
    // password matches it.
    QTest::newRow("legacy empty") << QVariant("") << "" << false << M::YesRehash;
    QTest::newRow("legacy empty, typed") << QVariant("") << "wub" << false << M::No;
    // A null QVariant means no password was ever stored. The default password counts only then,
    // and only when the caller passes it, which the unsetAllowed column decides in match().
    QTest::newRow("unset, default") << QVariant() << "wub" << true << M::YesRehash;
    QTest::newRow("unset, other") << QVariant() << "" << true << M::No;
    QTest::newRow("unset, operator") << QVariant() << "wub" << false << M::No;
    // Stored text that is no hash and does not decipher to the typed password gives No, even when
    // it equals what was typed.
    QTest::newRow("plain text is no form") << QVariant("wub") << "wub" << false << M::No;
}

void TestLoginPassword::match()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(bool, unsetAllowed);
    QFETCH(PasswordMatch, expected);
    const QString defaultPassword = QStringLiteral("wub");
    // A null pointer for the default tells matchPassword that an unset password opens nothing.
    QCOMPARE(matchPassword(stored, typed, LegacyPasswordCipher(),
                           unsetAllowed ? &defaultPassword : nullptr),
             expected);
}

void TestLoginPassword::throttle_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("max");
    QTest::addColumn<QList<int>>("delays"); // after 0, 1, 2, ... failures
    QTest::newRow("doubling to the cap")
        << 1000 << 30000 << QList<int>{0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    // A base of zero switches the delay off whatever the cap is.
    QTest::newRow("switched off") << 0 << 30000 << QList<int>{0, 0, 0};
    // With base 500, the first doubling (1000) already passes the 700 cap. The second and every
    // later failure wait 700.
    QTest::newRow("cap below double") << 500 << 700 << QList<int>{0, 500, 700, 700};
}

void TestLoginPassword::throttle()
{
    QFETCH(int, base);
    QFETCH(int, max);
    QFETCH(QList<int>, delays);
    LoginDialogThrottle t(base, max);
    QList<int> got;
    // The delay is read before each failure, so got[i] is the delay after i failures. That matches
    // each list starting with 0 for no failures.
    for (int i = 0; i < delays.size(); ++i) {
        got << t.delayMs();
        t.failed();
    }
    QCOMPARE(got, delays);
    // A success resets the failure count, so the delay drops back to zero.
    t.succeeded();
    QCOMPARE(t.delayMs(), 0);
}

void TestLoginPassword::settings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<int>("delay");
    // Without print.ini the built-in defaults apply: a fixed key, the default administrator
    // password and a one-second delay.
    QTest::newRow("no file") << QString() << "Rq7#vKp2!mZt9xLw4"
                             << "wub" << 1000;
    // Keys that are present but empty fall back to the same defaults, not to empty strings.
    QTest::newRow("empty values") << "[Security]\r\nPasswordKey=\r\nAdminPassword=\r\n"
                                  << "Rq7#vKp2!mZt9xLw4"
                                  << "wub" << 1000;
    QTest::newRow("site values")
        << "[Security]\r\nPasswordKey=k2\r\nAdminPassword=Start#1\r\nFailedLoginDelayMs=250\r\n"
        << "k2"
        << "Start#1" << 250;
}

void TestLoginPassword::settings()
{
    QFETCH(QString, ini);
    QFETCH(QString, key);
    QFETCH(QString, admin);
    QFETCH(int, delay);
    QTemporaryDir dir;
    // A null ini means no file is written at all, unlike an empty string. toLatin1 is enough
    // because every row is ASCII.
    if (!ini.isNull())
        textfiles::write(QDir(dir.path()).filePath("print.ini"), ini.toLatin1());
    // read is given the folder and finds print.ini inside it.
    const LoginSettings s = LoginSettings::read(dir.path());
    QCOMPARE(s.passwordKey, key);
    QCOMPARE(s.administratorPassword, admin);
    QCOMPARE(s.failedLoginDelayMs, delay);
}

QINTRA_TEST(TestLoginPassword)
#include "tst_loginpassword.moc"
