#include "collatedtext.h"

#include "gbk.h"

#include <QVarLengthArray>

#include <algorithm>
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

using Folded = QVarLengthArray<char32_t, 64>;
using SortKey = QVarLengthArray<uchar, 128>;

// The text as the collation sees it: trailing blanks removed, letters lower case.
Folded fold(QStringView text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    Folded out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.append(QChar::toLower(c));
    }
    return out;
}

SortKey gbkKey(const Folded &text)
{
    const GbkCodes &codes = GbkCodes::instance();
    SortKey key;
    for (char32_t c : text) {
        const quint16 code = c < 0x80 ? quint16(c) : codes.code(c);
        if (code > 0xFF)
            key.append(uchar(code >> 8));
        key.append(uchar(code & 0xFF));
    }
    return key;
}

template <typename Sequence> int compareSequences(const Sequence &a, const Sequence &b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia != a.end() && ib != b.end())
        return *ia < *ib ? -1 : 1;
    return ia != a.end() ? 1 : (ib != b.end() ? -1 : 0);
}

} // namespace

int compareText(QStringView a, QStringView b)
{
    const Folded foldedA = fold(a);
    const Folded foldedB = fold(b);
    if (int order = compareSequences(gbkKey(foldedA), gbkKey(foldedB)))
        return order;
    return compareSequences(foldedA, foldedB);
}
