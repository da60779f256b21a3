#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>

// Which rules of the DES family a block cipher follows. The credential rules are the ones the
// stored Config.dat values were made with; the published rules exist so that the shared round
// code can be checked against the published test vectors.
struct DesRules {
    // Permuted choice 1 takes key bit 41 for its 50th entry, where the standard takes bit 21.
    bool credentialKeyChoice = false;
    // The standard exchanges the halves once more after round 16; the credential cipher does not.
    bool exchangeHalvesAfterLastRound = true;

    static constexpr DesRules fips46() { return {false, true}; }
    static constexpr DesRules credential() { return {true, false}; }
};

// DES on single 64-bit blocks; bit 1 of a block or key is its most significant bit.
class DesBlockCipher
{
public:
    DesBlockCipher(quint64 key, DesRules rules);

    quint64 encryptBlock(quint64 block) const;
    quint64 decryptBlock(quint64 block) const;

private:
    std::array<quint64, 16> m_subkeys{};
    bool m_exchangeHalves;
};

// The cipher that keeps the connection name (and our connection secret) out of plain sight in
// Config.dat: GBK bytes in 8-byte blocks, enciphered one by one, written as uppercase hex.
class CredentialCipher
{
public:
    static constexpr char DefaultKey[] = "mutkewor";

    // The first 8 GBK bytes of the key text; a shorter text is filled up with "x".
    explicit CredentialCipher(const QString &keyText = QString::fromLatin1(DefaultKey));

    // Empty for a text that is empty or holds only blanks and control characters.
    QString EncryptStr(QStringView text) const;
    QString encryptBytes(const QByteArray &plain) const;

    // Every deciphered byte, the NUL padding included. Lowercase hex digits are read like
    // uppercase ones; a text with any other character is not cipher text and gives an empty
    // result, so that a hand-typed or damaged value never turns into a name made of noise.
    QByteArray DecryptStr(QStringView hex) const;
    // The deciphered GBK text, trimmed like the stored values are read. NUL bytes are dropped
    // wherever they stand: the enciphering only ever adds them as filler, also in front of a
    // character that would have crossed a block edge, and the text never holds one.
    QString decryptText(QStringView hex) const;

    static bool isCipherText(QStringView hex);

private:
    DesBlockCipher m_des;
};
