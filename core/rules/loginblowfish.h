#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>

// The Blowfish block cipher as published: P-array and S-boxes start from the hexadecimal
// digits of pi, the key is taken cyclically four bytes at a time (most significant byte
// first), 16 rounds on a block read as two big-endian 32-bit halves. Only the older
// stored operator passwords need it, so it carries no modes beyond single blocks.
class Blowfish
{
public:
    // 1 to 72 key bytes (the published schedule uses at most 72; 56 is its nominal limit).
    explicit Blowfish(const QByteArray &key);

    void encrypt(quint32 &left, quint32 &right) const;
    void decrypt(quint32 &left, quint32 &right) const;

    // An 8-byte block, halves big-endian.
    QByteArray encryptBlock(const QByteArray &block) const;
    QByteArray decryptBlock(const QByteArray &block) const;

private:
    quint32 f(quint32 x) const;

    std::array<quint32, 18> m_p{};
    std::array<std::array<quint32, 256>, 4> m_s{};
};
