#include "gbk.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace gbk
{

namespace
{

// Converts with iconv, replacing what cannot convert by `replacement`; the
// conversion is restarted after each bad unit so one bad character costs one.
QByteArray convert(const char *to, const char *from, const QByteArray &in, int unit,
                   const QByteArray &replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    QByteArray out;
    std::vector<char> buf(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char *dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), qsizetype(dst - buf.data()));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: skip one unit of input.
            size_t skip = std::min<size_t>(srcLeft, size_t(unit));
            src += skip;
            srcLeft -= skip;
            out.append(replacement);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray encode(QStringView text)
{
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray utf32(reinterpret_cast<const char *>(ucs4.constData()), qsizetype(ucs4.size() * 4));
    return convert("GBK", "UTF-32LE", utf32, 4, QByteArray("?"));
}

QString decode(const QByteArray &bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, 1, QByteArray("\xEF\xBF\xBD")));
}

int byteLength(QStringView text)
{
    return int(encode(text).size());
}

QString tooLongMessage(const QString &caption, int maxBytes)
{
    return QStringLiteral("“%1”的内容太长，最多%2个字节（一个汉字占2个字节）！")
        .arg(caption)
        .arg(maxBytes);
}

QString truncateToBytes(QStringView text, int maxBytes)
{
    QString result;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringView ch = text.mid(i, len);
        int bytes = int(encode(ch).size());
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        result += ch;
        i += len;
    }
    return result;
}

} // namespace gbk
