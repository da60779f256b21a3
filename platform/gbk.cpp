#include "gbk.h"

#include <QList>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace gbk
{

namespace
{

// One conversion's descriptor, opened once a thread: opening one reads the system's table of
// conversions, which costs more than converting a cell's text.
class Descriptor
{
public:
    Descriptor(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Descriptor()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Converts with iconv, replacing what cannot convert by `replacement`; the
// conversion is restarted after each bad unit so one bad character costs one.
QByteArray convert(iconv_t cd, const QByteArray &in, int unit, const QByteArray &replacement)
{
    if (cd == iconv_t(-1))
        return {};
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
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
    return out;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QByteArray encode(QStringView text)
{
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray utf32(reinterpret_cast<const char *>(ucs4.constData()), qsizetype(ucs4.size() * 4));
    thread_local const Descriptor toGbk("GBK", "UTF-32LE");
    return convert(toGbk.get(), utf32, 4, QByteArray("?"));
}

QString decode(const QByteArray &bytes)
{
    thread_local const Descriptor fromGbk("UTF-8", "GBK");
    return QString::fromUtf8(convert(fromGbk.get(), bytes, 1, QByteArray("\xEF\xBF\xBD")));
}

int byteLength(QStringView text)
{
    // A character of ASCII is a byte of its own in GBK.
    if (isAscii(text))
        return int(text.size());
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
        int bytes = byteLength(ch);
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        result += ch;
        i += len;
    }
    return result;
}

} // namespace gbk
