/*
 * Checks the credential cipher against fixed answers. The DES round code is first proven on
 * standard vectors, and then the tests show where the credential rules depart from the standard: a
 * changed key-selection table entry and a dropped final exchange of halves. Text-level tests then
 * pin how GBK bytes are laid into 8-byte blocks with NUL filling, and that blank input gives an
 * empty string. They also cover how hex cipher text is read back and how a key string is cut or
 * filled to eight characters. Each *_data function feeds its rows to the slot of the same name.
 */
#include "credentialcipher.h"
#include "gbk.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// Reads up to 16 hex digits as one 64-bit block, first digit most significant; a malformed string
// gives 0 from Qt's conversion, so the vectors must stay well formed.
quint64 hexBlock(const char *hex)
{
    return QByteArray(hex).toULongLong(nullptr, 16);
}

// Key bit n (1 = most significant bit of the first byte) flipped.
quint64 withKeyBitFlipped(quint64 key, int bit)
{
    // Bit 1 shifts by 63 onto the top bit and bit 64 shifts by 0; bit 21 is a shift of 43, the
    // same position the bitsDiffer check reads.
    return key ^ (quint64(1) << (64 - bit));
}

// Fills with NUL bytes up to the next multiple of the 8-byte block: 13 bytes gain 3, while 8 bytes
// gain none because the outer % 8 turns 8 into 0, and an empty array stays empty.
QByteArray nulPadded(const QByteArray &bytes)
{
    QByteArray padded = bytes;
    padded.append((8 - padded.size() % 8) % 8, '\0');
    return padded;
}

} // namespace

// QTest runs each slot once per row of its *_data table, and the slot reads the columns with
// QFETCH.
class TestCredentialCipher : public QObject
{
    Q_OBJECT

private slots:
    void standardVectors_data();
    void standardVectors();
    // Reuses the standard vectors, so each deviation is judged on keys and blocks whose standard
    // answer is already proven.
    void eachDeviationChangesTheResult_data() { standardVectors_data(); }
    void eachDeviationChangesTheResult();
    void keyBit21IsUnused_data() { standardVectors_data(); }
    void keyBit21IsUnused();
    void knownCipherTexts_data();
    void knownCipherTexts();
    void blockFilling_data();
    void blockFilling();
    void blankTextsGiveNothing_data();
    void blankTextsGiveNothing();
    void textRoundTrip_data();
    void textRoundTrip();
    void cipherTextForm_data();
    void cipherTextForm();
    void keyText_data();
    void keyText();
};

// The published known answers: the same round code with the standard rules must give them.
void TestCredentialCipher::standardVectors_data()
{
    QTest::addColumn<quint64>("key");
    QTest::addColumn<quint64>("plain");
    QTest::addColumn<quint64>("cipher");
    auto row = [](const char *name, const char *key, const char *plain, const char *cipher) {
        QTest::newRow(name) << hexBlock(key) << hexBlock(plain) << hexBlock(cipher);
    };
    row("textbook", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405");
    row("zero key", "0000000000000000", "0000000000000000", "8CA64DE9C1B123A7");
    row("ones", "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58");
    row("single bits", "3000000000000000", "1000000000000001", "958E6E627A05557B");
    row("now is t", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815");
    row("zero result", "0E329232EA6D0D73", "8787878787878787", "0000000000000000");
}

void TestCredentialCipher::standardVectors()
{
    QFETCH(quint64, key);
    QFETCH(quint64, plain);
    QFETCH(quint64, cipher);
    // Both directions are compared, so a mistake shared by encryption and decryption cannot hide
    // behind a round trip.
    const DesBlockCipher des(key, DesRules::fips46());
    QCOMPARE(des.encryptBlock(plain), cipher);
    QCOMPARE(des.decryptBlock(cipher), plain);
}

// The changed entry matters for keys whose bits 21 and 41 differ; leaving out the last
// exchange changes the result unless the final halves are equal.
void TestCredentialCipher::eachDeviationChangesTheResult()
{
    QFETCH(quint64, key);
    QFETCH(quint64, plain);
    QFETCH(quint64, cipher);
    // Reads key bits 21 and 41 with the numbering of withKeyBitFlipped; a key with only bit 21 set
    // gives true.
    auto bitsDiffer = [](quint64 k) { return ((k >> (64 - 21)) & 1) != ((k >> (64 - 41)) & 1); };
    // Flipping bit 21 always toggles whether bits 21 and 41 differ, so across the two passes every
    // vector is tried once with them equal and once with them different, and both outcomes of the
    // keyChoice comparison are exercised.
    for (quint64 variantKey : {key, withKeyBitFlipped(key, 21)}) {
        const DesBlockCipher fips(variantKey, DesRules::fips46());
        const quint64 standard = fips.encryptBlock(plain);
        // Going by the comparisons below, {true, true} carries only the changed table entry,
        // {false, false} only the dropped exchange, and credential() both.
        const DesBlockCipher keyChoice(variantKey, DesRules{true, true});
        const DesBlockCipher noExchange(variantKey, DesRules{false, false});
        const DesBlockCipher credential(variantKey, DesRules::credential());
        QCOMPARE(keyChoice.encryptBlock(plain) != standard, bitsDiffer(variantKey));
        // A block whose halves are equal, the zero block among the vectors, is the same
        // with or without the exchange.
        QCOMPARE(noExchange.encryptBlock(plain) != standard, standard != 0);
        // With both deviations, the result matches the standard only when neither shows: equal
        // halves and equal bits 21 and 41.
        QCOMPARE(credential.encryptBlock(plain) != standard,
                 standard != 0 || bitsDiffer(variantKey));
        // The cipher column is just another input block here; each variant must still undo itself.
        for (const DesBlockCipher *des : {&keyChoice, &noExchange, &credential})
            QCOMPARE(des->decryptBlock(des->encryptBlock(cipher)), cipher);
    }
}

// The changed table entry takes key bit 41 twice and bit 21 never.
void TestCredentialCipher::keyBit21IsUnused()
{
    QFETCH(quint64, key);
    QFETCH(quint64, plain);
    auto encipher = [plain](quint64 withKey, DesRules rules) {
        return DesBlockCipher(withKey, rules).encryptBlock(plain);
    };
    const quint64 credential = encipher(key, DesRules::credential());
    // Flipping bit 21 leaves the credential result alone while flipping 41 changes it, and under
    // the standard rules bit 21 does matter, so the unused bit comes from the changed entry, not
    // from the vector.
    QCOMPARE(encipher(withKeyBitFlipped(key, 21), DesRules::credential()), credential);
    QVERIFY(encipher(withKeyBitFlipped(key, 41), DesRules::credential()) != credential);
    QVERIFY(encipher(withKeyBitFlipped(key, 21), DesRules::fips46()) !=
            encipher(key, DesRules::fips46()));
}

// Values computed by a separate implementation of the described cipher, whose standard rules
// were checked against a published DES library. The built-in key has equal bits 21 and 41, so
// the rows with the other key are the ones that pin the changed table entry.
void TestCredentialCipher::knownCipherTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cipher");
    // The key a default-constructed CredentialCipher uses, as keyText's built-in row also shows.
    const QString builtIn = QString::fromLatin1(CredentialCipher::DefaultKey);
    const QString other = QStringLiteral("muxkewor");
    // EncryptStr gives 16 uppercase hex digits per 8-byte block: "company1" fills one block
    // exactly, "company12" needs a second, NUL-filled one.
    QTest::newRow("short name") << builtIn << "pelmok"
                                << "21542E6DC79A4858";
    QTest::newRow("one block") << builtIn << "company1"
                               << "8A4E99DCE0060DF0";
    // The first 16 digits equal those of "company1": each block is enciphered on its own, with
    // nothing carried into the next.
    QTest::newRow("two blocks") << builtIn << "company12"
                                << "8A4E99DCE0060DF0C52640BF9240D9BB";
    // Four Chinese characters take two GBK bytes each and so fill one block.
    QTest::newRow("chinese") << builtIn << "演示公司"
                             << "038E1F03CEE6C57C";
    // Seven ASCII bytes leave one byte in the first block, so the two-byte character goes whole
    // into the second.
    QTest::newRow("character moved") << builtIn << "abcdefg中"
                                     << "BBA62F3F69BD5DB322EEA23DEF9A039F";
    QTest::newRow("character straddling") << builtIn << "abcdefg丂"
                                          << "F42BAFCD14E72EDAE8AF3E8176E32947";
    QTest::newRow("other key") << other << "company12"
                               << "04E309178C30F1565F5126EE82F43EAE";
    QTest::newRow("other key chinese") << other << "演示公司"
                                       << "F58E3DD89DAF82E5";
}

void TestCredentialCipher::knownCipherTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, cipher);
    const CredentialCipher credentials(key);
    // The text must also decipher back to the same QString, so the NUL filling is dropped on the
    // way back.
    QCOMPARE(credentials.EncryptStr(text), cipher);
    QCOMPARE(credentials.decryptText(cipher), text);
}

// What deciphering gives back shows where the enciphering put the NUL bytes.
void TestCredentialCipher::blockFilling_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("deciphered");
    QTest::addColumn<int>("hexDigits");
    using namespace Qt::Literals::StringLiterals;
    // Eight bytes fill one block with no filling; nine spill one byte into a second block padded
    // with 7 NULs, giving 32 digits.
    QTest::newRow("8 ascii") << "abcdefgh"_ba
                             << "abcdefgh"_ba << 16;
    QTest::newRow("9 ascii") << "abcdefghi"_ba
                             << "abcdefghi\0\0\0\0\0\0\0"_ba << 32;
    // A pair on bytes 7 and 8 ends exactly at the edge and stays.
    QTest::newRow("pair fits") << "abcdef\xD6\xD0"_ba
                               << "abcdef\xD6\xD0"_ba << 16;
    // A pair starting on the 8th byte would cross the edge, so one NUL goes before it and it opens
    // the second block: 7 + 1 + 2 + 6 filler = 16 bytes, 32 digits.
    QTest::newRow("pair at 8th byte moves") << "abcdefg\xD6\xD0"_ba
                                            << "abcdefg\0\xD6\xD0\0\0\0\0\0\0"_ba << 32;
    // With a second byte of 0x40 the pair is left across the edge; every moved pair here has a
    // second byte of 0x80 or more.
    QTest::newRow("low second byte straddles") << "abcdefg\x81\x40"_ba
                                               << "abcdefg\x81\x40\0\0\0\0\0\0\0"_ba << 32;
    // The same move at the second edge: 15 + 1 + 2 + 6 = 24 bytes, 48 digits.
    QTest::newRow("pair at 16th byte moves") << "0123456789abcde\xB8\xD6"_ba
                                             << "0123456789abcde\0\xB8\xD6\0\0\0\0\0\0"_ba << 48;
    QTest::newRow("trailing lead byte") << "abc\xB0"_ba
                                        << "abc\xB0\0\0\0\0"_ba << 16;
    // Alone in the 8th place, the lead byte stays put yet a whole block of 8 NULs follows, so 8
    // input bytes give 32 digits.
    QTest::newRow("trailing lead byte at 8th") << "abcdefg\xB0"_ba
                                               << "abcdefg\xB0\0\0\0\0\0\0\0\0"_ba << 32;
    // The lead byte takes the ASCII 'z' as its partner; no edge is near, so the bytes come back
    // unchanged.
    QTest::newRow("lead takes ascii partner") << "a\x81zb"_ba
                                              << "a\x81zb\0\0\0\0"_ba << 16;
    // 0x7F counts as a lead byte, so 0x7F 0x80 on the 8th byte moves like a Chinese pair.
    QTest::newRow("7F is a lead byte") << "abcdefg\x7F\x80"_ba
                                       << "abcdefg\0\x7F\x80\0\0\0\0\0\0"_ba << 32;
    // Leading blanks are kept when other content follows, unlike the all-blank rows of
    // blankTextsGiveNothing.
    QTest::newRow("blank inside") << "  a"_ba
                                  << "  a\0\0\0\0\0"_ba << 16;
}

void TestCredentialCipher::blockFilling()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, deciphered);
    QFETCH(int, hexDigits);
    // Default-constructed, so the built-in key is used.
    const CredentialCipher credentials;
    const QString cipher = credentials.encryptBytes(plain);
    QCOMPARE(cipher.size(), hexDigits);
    QCOMPARE(cipher, cipher.toUpper());
    QCOMPARE(credentials.DecryptStr(cipher), deciphered);
}

void TestCredentialCipher::blankTextsGiveNothing_data()
{
    QTest::addColumn<QByteArray>("plain");
    using namespace Qt::Literals::StringLiterals;
    // Empty, blanks within and beyond one block, control characters and NULs all encipher to an
    // empty string rather than to filling.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("spaces") << "        "_ba;
    QTest::newRow("nine spaces") << "         "_ba;
    QTest::newRow("controls") << "\t\r\n\x01"_ba;
    QTest::newRow("nul bytes") << "\0\0"_ba;
}

void TestCredentialCipher::blankTextsGiveNothing()
{
    QFETCH(QByteArray, plain);
    const CredentialCipher credentials;
    QCOMPARE(credentials.encryptBytes(plain), QString());
    // fromLatin1 maps each byte to one character, so the text route sees the same characters, NULs
    // included.
    QCOMPARE(credentials.EncryptStr(QString::fromLatin1(plain)), QString());
}

void TestCredentialCipher::textRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::newRow("ascii") << "Qintra" << true;
    QTest::newRow("ascii with inner blanks") << "my company 01" << true;
    QTest::newRow("chinese") << "青岛建筑租赁公司" << false;
    QTest::newRow("mixed across edges") << "A钢管B扣件C" << false;
}

// The deciphered bytes are the text's GBK bytes with NUL bytes only added, never changed.
void TestCredentialCipher::textRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    const CredentialCipher credentials;
    const QString cipher = credentials.EncryptStr(text);
    QCOMPARE(credentials.decryptText(cipher), text);
    const QByteArray bytes = credentials.DecryptStr(cipher);
    QCOMPARE(bytes.size() % 8, 0);
    // replace works on a copy so bytes keeps its NULs; removing them must leave exactly the GBK
    // encoding, in order.
    QCOMPARE(QByteArray(bytes).replace('\0', QByteArray()), gbk::encode(text));
    if (ascii)
        QCOMPARE(bytes, nulPadded(text.toLatin1()));
}

// Lowercase digits are read like uppercase; other characters make the text no cipher text.
void TestCredentialCipher::cipherTextForm_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("deciphered");
    QTest::newRow("uppercase") << "8A4E99DCE0060DF0" << true << QByteArray("company1");
    QTest::newRow("lowercase") << "8a4e99dce0060df0" << true << QByteArray("company1");
    // A trailing odd digit, or any part short of a full 16-digit block, is dropped when
    // deciphering: 18 digits give one block, 15 give nothing, yet both count as cipher text.
    QTest::newRow("odd digits ignored") << "8A4E99DCE0060DF0C5" << true << QByteArray("company1");
    QTest::newRow("under one block") << "8A4E99DCE0060DF" << true << QByteArray();
    QTest::newRow("empty") << "" << true << QByteArray();
    // Invalid text deciphers to an empty array.
    QTest::newRow("letter beyond F") << "8A4E99DCE0060DFG" << false << QByteArray();
    QTest::newRow("inner blank") << "8A4E99DC E0060DF0" << false << QByteArray();
    QTest::newRow("plain name") << "company1company1" << false << QByteArray();
}

void TestCredentialCipher::cipherTextForm()
{
    QFETCH(QString, hex);
    QFETCH(bool, valid);
    QFETCH(QByteArray, deciphered);
    QCOMPARE(CredentialCipher::isCipherText(hex), valid);
    QCOMPARE(CredentialCipher().DecryptStr(hex), deciphered);
}

void TestCredentialCipher::keyText_data()
{
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sameAs");
    // The built-in key enciphers like the key text "mutkewor"; longer keys keep their first 8
    // characters, shorter ones are filled with 'x', and an empty key becomes eight of them.
    QTest::newRow("built-in") << true << QString() << "mutkewor";
    QTest::newRow("longer key uses 8 bytes") << false << "mutkeworld"
                                             << "mutkewor";
    QTest::newRow("shorter key filled with x") << false << "abc"
                                               << "abcxxxxx";
    QTest::newRow("empty key all x") << false << ""
                                     << "xxxxxxxx";
}

void TestCredentialCipher::keyText()
{
    QFETCH(bool, builtIn);
    QFETCH(QString, key);
    QFETCH(QString, sameAs);
    const CredentialCipher cipher = builtIn ? CredentialCipher() : CredentialCipher(key);
    const QString text = QStringLiteral("company12");
    // Equality with the sameAs key shows how the key text was cut or filled.
    QCOMPARE(cipher.EncryptStr(text), CredentialCipher(sameAs).EncryptStr(text));
    // A different key must give different text, or the equality above would pass for any key.
    QVERIFY(cipher.EncryptStr(text) !=
            CredentialCipher(QStringLiteral("otherkey")).EncryptStr(text));
}

QINTRA_TEST(TestCredentialCipher)
#include "tst_credentialcipher.moc"
