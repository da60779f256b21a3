#include "collatedtext.h"

#include "gbk.h"

#include <vector>

namespace
{

// GBK code of every character of the Basic Multilingual Plane ('?' where GBK
// has none), built once: sorting calls the comparison very often.
class GbkCodes
{
public:
    static const GbkCodes &instance()
    {
        static const GbkCodes codes;
        return codes;
    }
    quint16 code(char32_t c) const { return c < m_codes.size() ? m_codes[c] : u'?'; }

private:
    GbkCodes() : m_codes(0x10000)
    {
        for (char32_t c = 0; c < m_codes.size(); ++c)
            m_codes[c] = codeOf(c);
    }

    static quint16 codeOf(char32_t c)
    {
        if (QChar::isSurrogate(c))
            return u'?';
        const char16_t unit = char16_t(c);
        const QByteArray bytes = gbk::encode(QStringView(&unit, 1));
        if (bytes.size() == 2)
            return quint16(uchar(bytes[0]) << 8 | uchar(bytes[1]));
        return bytes.size() == 1 ? uchar(bytes[0]) : u'?';
    }

    std::vector<quint16> m_codes;
};

// The code points of a UTF-16 text, its trailing blanks left out; a lone surrogate stands
// for itself.
class Utf16Cursor
{
public:
    explicit Utf16Cursor(QStringView text) : m_at(text.begin()), m_end(text.end())
    {
        while (m_end != m_at && *(m_end - 1) == u' ')
            --m_end;
    }
    bool next(char32_t &c)
    {
        if (m_at == m_end)
            return false;
        c = m_at->unicode();
        ++m_at;
        if (QChar::isHighSurrogate(c) && m_at != m_end && m_at->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), m_at->unicode());
            ++m_at;
        }
        return true;
    }

private:
    const QChar *m_at;
    const QChar *m_end;
};

// The code points of a UTF-8 text as SQLite reads them when it hands the text over as UTF-16
// (the lead byte's bits and every continuation byte after it; a surrogate, a non-character
// U+FFFE/U+FFFF or an overlong form is U+FFFD), its trailing blanks left out.
class Utf8Cursor
{
public:
    explicit Utf8Cursor(QByteArrayView text)
        : m_at(reinterpret_cast<const uchar *>(text.data())), m_end(m_at + text.size())
    {
        while (m_end != m_at && *(m_end - 1) == ' ')
            --m_end;
    }
    bool next(char32_t &c)
    {
        if (m_at == m_end)
            return false;
        c = *m_at++;
        if (c < 0xc0)
            return true;
        c &= c < 0xe0   ? 0x1f
             : c < 0xf0 ? 0x0f
             : c < 0xf8 ? 0x07
             : c < 0xfc ? 0x03
             : c < 0xfe ? 0x01
                        : 0;
        while (m_at != m_end && (*m_at & 0xc0) == 0x80)
            c = (c << 6) + (*m_at++ & 0x3f);
        if (c < 0x80 || (c & 0xfffff800) == 0xd800 || (c & 0xfffffffe) == 0xfffe)
            c = 0xfffd;
        else if (c > 0xffff) // as its surrogate pair carries it
            c = ((c - 0x10000) & 0xfffff) + 0x10000;
        return true;
    }

private:
    const uchar *m_at;
    const uchar *m_end;
};

// The GBK code of a character in lower case: comparing the codes character by character
// orders as the GBK bytes do, since a one-byte code is below every lead byte.
quint16 gbkCode(char32_t folded)
{
    return folded < 0x80 ? quint16(folded) : GbkCodes::instance().code(folded);
}

// By the GBK codes of the folded characters; texts equal so, by the folded code points.
// Sorting calls this very often, so it reads both texts in place.
template <typename Cursor> int compareFolded(const Cursor &a, const Cursor &b)
{
    for (const bool byCode : {true, false}) {
        Cursor x = a, y = b;
        for (;;) {
            char32_t cx, cy;
            const bool hasX = x.next(cx), hasY = y.next(cy);
            if (!hasX || !hasY) {
                if (hasX != hasY)
                    return hasX ? 1 : -1;
                break;
            }
            cx = QChar::toLower(cx);
            cy = QChar::toLower(cy);
            const char32_t kx = byCode ? gbkCode(cx) : cx, ky = byCode ? gbkCode(cy) : cy;
            if (kx != ky)
                return kx < ky ? -1 : 1;
        }
    }
    return 0;
}

} // namespace

int compareText(QStringView a, QStringView b)
{
    return compareFolded(Utf16Cursor(a), Utf16Cursor(b));
}

int compareUtf8Text(QByteArrayView a, QByteArrayView b)
{
    return compareFolded(Utf8Cursor(a), Utf8Cursor(b));
}
