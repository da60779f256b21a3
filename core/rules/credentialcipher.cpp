/*
 * Enciphers text with a DES block cipher whose first key permutation can be the changed credential
 * table, and writes the result as uppercase hex. EncryptStr GBK-encodes the text, and blockText
 * cuts it into NUL-padded 8-byte blocks. Each block is enciphered on its own with the subkeys
 * DesBlockCipher built once in its constructor. DecryptStr reverses this block by block, and
 * decryptText also drops NUL bytes, decodes GBK and trims controls. CredentialCipher's key is the
 * first eight GBK bytes of its key text.
 */
#include "credentialcipher.h"

#include "gbk.h"

#include <utility>

namespace
{

// The tables of FIPS 46-3, entries numbered from 1 at the most significant bit.
constexpr std::array<quint8, 64> kInitialPermutation = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::array<quint8, 64> kFinalPermutation = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

constexpr std::array<quint8, 48> kExpansion = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::array<quint8, 32> kPermutation = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                                 26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                                 3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::array<quint8, 56> kPermutedChoice1 = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::array<quint8, 48> kPermutedChoice2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// Each round rotates both 28-bit key halves by the count at its index.
constexpr std::array<quint8, 16> kLeftShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each selection function as 4 rows of 16 columns.
constexpr std::array<std::array<quint8, 64>, 8> kSelection = {{
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
}};

// The credential cipher's one changed table entry: entry 50 of permuted choice 1 takes key
// bit 41 (already taken by entry 3), so key bit 21 never reaches a subkey.
constexpr std::array<quint8, 56> credentialKeyChoice()
{
    auto table = kPermutedChoice1;
    // Entries number from 1, so entry 50 sits at index 49.
    table[50 - 1] = 41;
    return table;
}
constexpr std::array<quint8, 56> kCredentialPermutedChoice1 = credentialKeyChoice();

constexpr quint32 kHalfMask28 = 0x0FFFFFFF;

template <std::size_t N>
quint64 permute(quint64 input, int inputBits, const std::array<quint8, N> &table)
{
    // Output bits are appended most significant first, one per table entry, giving N bits; entry p
    // takes input bit p counted from the top, e.g. p = 58 of 64 input bits shifts right by 6.
    quint64 output = 0;
    for (quint8 position : table)
        output = (output << 1) | ((input >> (inputBits - position)) & 1);
    return output;
}

quint32 rotateLeft28(quint32 half, int count)
{
    // Bits pushed past bit 27 are masked off and come back at the bottom: 0x8000000 rotated by 1
    // gives 1.
    return ((half << count) | (half >> (28 - count))) & kHalfMask28;
}

quint32 roundFunction(quint32 right, quint64 subkey)
{
    const quint64 mixed = permute(right, 32, kExpansion) ^ subkey;
    quint32 selected = 0;
    for (int box = 0; box < 8; ++box) {
        // Box 0 reads the top six of the 48 bits (shift 42), box 7 the lowest six (shift 0).
        const int six = int(mixed >> (42 - 6 * box)) & 0x3F;
        // The outer two bits pick the row and the middle four the column: 100101 gives row 3,
        // column 2, entry 50.
        const int row = ((six >> 4) & 0x2) | (six & 0x1);
        const int column = (six >> 1) & 0xF;
        selected = (selected << 4) | kSelection[box][row * 16 + column];
    }
    return quint32(permute(selected, 32, kPermutation));
}

quint64 joinHalves(quint32 left, quint32 right)
{
    return (quint64(left) << 32) | right;
}

// The bytes in 8-byte blocks. A two-byte character is never cut at a block edge, except one
// whose second byte is below 0x7F (so it is no GBK lead byte as stored files count it); the
// padding at the end is NUL bytes.
QByteArray blockText(const QByteArray &plain)
{
    QByteArray blocks;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto byte = quint8(plain[i]);
        // A byte below 0x7F is a single-byte character and goes in as it is.
        if (byte < 0x7F) {
            blocks += char(byte);
            continue;
        }
        const char partner = i + 1 < plain.size() ? plain[i + 1] : '\0';
        // Only block position 7 can split a pair: after seven ASCII bytes, a pair of high bytes
        // gets a NUL at position 7 and lands at positions 8 and 9; a lead byte ending the text
        // gets a NUL partner.
        if (blocks.size() % 8 == 7 && quint8(partner) >= 0x7F)
            blocks += '\0';
        blocks += char(byte);
        blocks += partner;
        ++i;
    }
    // Padding completes the last block: 10 bytes become 16.
    if (blocks.size() % 8 != 0)
        blocks.append(8 - blocks.size() % 8, '\0');
    return blocks;
}

bool isBlank(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (quint8(c) > 0x20)
            return false;
    }
    return true;
}

quint64 keyBlock(const QString &keyText)
{
    // GBK bytes past the eighth are dropped and a shorter key is filled with 'x': a 3-byte key
    // gets 5, packed big-endian into the block.
    QByteArray key = gbk::encode(keyText).left(8);
    key.append(8 - key.size(), 'x');
    quint64 block = 0;
    for (char c : key)
        block = (block << 8) | quint8(c);
    return block;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Trims every character up to the blank, NUL included, as stored files were written.
QString trimControls(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

DesBlockCipher::DesBlockCipher(quint64 key, DesRules rules)
    : m_exchangeHalves(rules.exchangeHalvesAfterLastRound)
{
    // The chosen 56 bits split into C, the top 28, and D, the low 28; rotations accumulate from
    // round to round, and permuted choice 2 takes each 48-bit subkey from C followed by D.
    const quint64 chosen = rules.credentialKeyChoice ? permute(key, 64, kCredentialPermutedChoice1)
                                                     : permute(key, 64, kPermutedChoice1);
    quint32 c = quint32(chosen >> 28) & kHalfMask28;
    quint32 d = quint32(chosen) & kHalfMask28;
    for (std::size_t i = 0; i < m_subkeys.size(); ++i) {
        c = rotateLeft28(c, kLeftShifts[i]);
        d = rotateLeft28(d, kLeftShifts[i]);
        m_subkeys[i] = permute((quint64(c) << 28) | d, 56, kPermutedChoice2);
    }
}

quint64 DesBlockCipher::encryptBlock(quint64 block) const
{
    const quint64 permuted = permute(block, 64, kInitialPermutation);
    quint32 left = quint32(permuted >> 32), right = quint32(permuted);
    for (quint64 subkey : m_subkeys) {
        // Feistel round: the new right half is the old left mixed with f of the old right, and the
        // old right becomes the left.
        const quint32 next = left ^ roundFunction(right, subkey);
        left = right;
        right = next;
    }
    // With m_exchangeHalves the halves go out swapped, as standard DES does after its last round;
    // without it they go out in the order the last round left them.
    if (m_exchangeHalves)
        std::swap(left, right);
    return permute(joinHalves(left, right), 64, kFinalPermutation);
}

quint64 DesBlockCipher::decryptBlock(quint64 block) const
{
    const quint64 permuted = permute(block, 64, kInitialPermutation);
    quint32 left = quint32(permuted >> 32), right = quint32(permuted);
    // The swap is undone first, then the rounds run with subkeys from last to first, each
    // recovering the earlier left half as right ^ f(left), which reverses encryptBlock's rounds.
    if (m_exchangeHalves)
        std::swap(left, right);
    for (auto subkey = m_subkeys.rbegin(); subkey != m_subkeys.rend(); ++subkey) {
        const quint32 previous = right ^ roundFunction(left, *subkey);
        right = left;
        left = previous;
    }
    return permute(joinHalves(left, right), 64, kFinalPermutation);
}

CredentialCipher::CredentialCipher(const QString &keyText)
    : m_des(keyBlock(keyText), DesRules::credential())
{
}

QString CredentialCipher::EncryptStr(QStringView text) const
{
    return encryptBytes(gbk::encode(text));
}

QString CredentialCipher::encryptBytes(const QByteArray &plain) const
{
    const QByteArray blocks = blockText(plain);
    // Text that is empty, or holds only blanks and control bytes, gives an empty result rather
    // than ciphertext.
    if (isBlank(blocks))
        return {};
    QByteArray cipher;
    for (qsizetype at = 0; at < blocks.size(); at += 8) {
        quint64 block = 0;
        for (qsizetype i = at; i < at + 8; ++i)
            block = (block << 8) | quint8(blocks[i]);
        block = m_des.encryptBlock(block);
        for (int shift = 56; shift >= 0; shift -= 8)
            cipher += char(block >> shift);
    }
    // Each 8-byte block becomes 16 hex digits, so the result is twice as long as the padded byte
    // count.
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QByteArray CredentialCipher::DecryptStr(QStringView hex) const
{
    // Any non-hex character yields an empty result; empty input passes the check and also gives an
    // empty result.
    if (!isCipherText(hex))
        return {};
    QByteArray plain;
    // Only whole 16-digit groups are read; trailing digits that do not fill a group are ignored.
    for (qsizetype at = 0; at + 16 <= hex.size(); at += 16) {
        quint64 block = 0;
        // Each digit adds four bits; hexValue cannot be negative here, since the input was checked
        // above.
        for (qsizetype i = at; i < at + 16; ++i)
            block = (block << 4) | quint64(hexValue(hex[i]));
        block = m_des.decryptBlock(block);
        for (int shift = 56; shift >= 0; shift -= 8)
            plain += char(block >> shift);
    }
    return plain;
}

QString CredentialCipher::decryptText(QStringView hex) const
{
    // Removing NUL bytes before decoding drops the end padding and any NUL blockText put in to
    // keep a character within one block; the decoded text is then trimmed.
    return trimControls(gbk::decode(DecryptStr(hex).replace('\0', QByteArray())));
}

bool CredentialCipher::isCipherText(QStringView hex)
{
    for (QChar c : hex) {
        // Upper- and lower-case digits are both accepted, though encryption writes upper case.
        if (hexValue(c) < 0)
            return false;
    }
    return true;
}
