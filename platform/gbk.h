#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Stored text is measured in the GBK code page (ini files, byte-counted limits,
// the cipher's blocks, the search by initials): files and databases of earlier
// versions hold it so.
namespace gbk
{

QByteArray encode(QStringView text);     // characters outside GBK become '?'
QString decode(const QByteArray &bytes); // invalid sequences become U+FFFD
int byteLength(QStringView text);
// The longest prefix of `text` that fits in `maxBytes` GBK bytes, never cut
// inside a character.
QString truncateToBytes(QStringView text, int maxBytes);
inline bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

} // namespace gbk
