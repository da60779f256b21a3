#include "initials.h"

#include "gbk.h"
#include "hzbmdata.h"
#include "hzbmtable.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace
{

// Bytes copied as they are by the pinyin walk.
constexpr std::array<bool, 256> passThroughSet = [] {
    std::array<bool, 256> set{};
    for (char c = '0'; c <= '9'; ++c)
        set[uchar(c)] = true;
    for (char c = 'a'; c <= 'z'; ++c)
        set[uchar(c)] = set[uchar(c - 'a' + 'A')] = true;
    for (char c : std::string_view("!.#$%()*+-,/[\\|^~`@{}_"))
        set[uchar(c)] = true;
    return set;
}();

// GB2312 level 1 is sorted by pinyin, so each initial is a range of codes.
// There are none for I, U and V.
struct Level1Range {
    char letter;
    int from;
    int to;
};
constexpr Level1Range level1Ranges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

// The walk's answer for every possible byte pair: the level-1 range letter,
// else the letter of the first level-2 list in which the two bytes stand
// side by side, else '!'. Filling it from the lists' adjacent byte pairs, list
// by list, gives exactly what searching the lists in order for the pair would,
// including pairs that straddle a separating blank, in one lookup per pair.
const std::array<char, 65536> &pairLetters()
{
    static const std::unique_ptr<const std::array<char, 65536>> table = [] {
        auto letters = std::make_unique<std::array<char, 65536>>();
        letters->fill('\0');
        for (int i = 0; i < Level2ListCount; ++i) {
            QByteArrayView list = Level2List(i);
            for (qsizetype at = 0; at + 1 < list.size(); ++at) {
                char &slot = (*letters)[uchar(list[at]) << 8 | uchar(list[at + 1])];
                if (slot == '\0')
                    slot = Level2Letters[i];
            }
        }
        for (int code = 0; code < 65536; ++code) {
            char &slot = (*letters)[size_t(code)];
            if (char c = GetGB2312Initial(uchar(code >> 8), uchar(code & 0xFF)))
                slot = c;
            else if (slot == '\0')
                slot = '!';
        }
        return letters;
    }();
    return *table;
}

// GBK of each UTF-16 code unit: below 0x100 a single byte, otherwise lead *
// 256 + trail; '?' for what GBK lacks. Built as the inverse of gbk::decode
// over GBK's whole code space, which costs a few milliseconds once, where
// encoding every code unit would stall the first keystroke (failed
// conversions are slow); the tests hold it to gbk::encode for every unit.
const std::array<quint16, 65536> &gbkOfUnit()
{
    static const std::unique_ptr<const std::array<quint16, 65536>> table = [] {
        auto codes = std::make_unique<std::array<quint16, 65536>>();
        codes->fill('?');
        // Single bytes, including 0x80, which glibc's GBK reads as the euro
        // sign like code page 936; a byte that does not decode gives U+FFFD.
        QByteArray singles;
        for (int b = 0; b <= 0x80; ++b)
            singles.append(char(b));
        const QString singleChars = gbk::decode(singles);
        Q_ASSERT(singleChars.size() == singles.size());
        for (int b = 0; b <= 0x80; ++b) {
            if (singleChars[b] != QChar::ReplacementCharacter)
                (*codes)[singleChars[b].unicode()] = quint16(b);
        }
        // Every lead and trail byte pair, each closed by a line feed so that an
        // undefined pair cannot shift the ones after it.
        QByteArray pairs;
        std::vector<quint16> pairCodes;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                pairs.append(char(lead)).append(char(trail)).append('\n');
                pairCodes.push_back(quint16(lead << 8 | trail));
            }
        }
        const QString pairChars = gbk::decode(pairs);
        qsizetype start = 0;
        for (quint16 code : pairCodes) {
            qsizetype end = pairChars.indexOf(QLatin1Char('\n'), start);
            Q_ASSERT(end >= 0);
            if (end - start == 1 && pairChars[start] != QChar::ReplacementCharacter &&
                (*codes)[pairChars[start].unicode()] == '?')
                (*codes)[pairChars[start].unicode()] = code;
            start = end + 1;
        }
        return codes;
    }();
    return *table;
}

// The wubi lookup's answer for every GBK code a character can have (a single
// byte below 0x100, else lead * 256 + trail): the third byte of the line that
// THZBMTable::FindPrefix finds for the code's bytes, or '\0' when it finds
// none. Asked once per code that starts a line and per single byte, and
// remembered, so a keystroke costs one lookup per character instead of a
// search by halving, with the same answers.
const std::array<char, 65536> &wubiFirstKeys()
{
    static const std::unique_ptr<const std::array<char, 65536>> table = [] {
        const THZBMTable &wubi = THZBMTable::instance();
        auto keys = std::make_unique<std::array<char, 65536>>();
        keys->fill('\0');
        auto remember = [&](QByteArrayView key, quint16 code) {
            int index = wubi.FindPrefix(key);
            if (index >= 0 && wubi.line(index).size() > 2)
                (*keys)[code] = wubi.line(index)[2];
        };
        for (int b = 0; b < 0x100; ++b) {
            const char byte = char(b);
            remember(QByteArrayView(&byte, 1), quint16(b));
        }
        for (int i = 0; i < wubi.count(); ++i) {
            QByteArrayView line = wubi.line(i);
            if (line.size() >= 2 && uchar(line[0]) >= 0x81)
                remember(line.first(2), quint16(uchar(line[0]) << 8 | uchar(line[1])));
        }
        return keys;
    }();
    return *table;
}

// Calls `visit(code)` for each character of `text` as its GBK code (a byte
// below 0x100, else lead * 256 + trail). A surrogate pair is one character
// outside GBK, like a lone surrogate: '?'.
template <typename Visit> void forEachGbkCode(QStringView text, Visit visit)
{
    const auto &codes = gbkOfUnit();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = text[i].unicode();
        if (QChar::isSurrogate(unit)) {
            if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                QChar::isLowSurrogate(text[i + 1].unicode()))
                ++i;
            visit(quint16('?'));
        } else {
            visit(codes[unit]);
        }
    }
}

using GbkBuffer = QVarLengthArray<char, 256>;

void encodeInto(QStringView text, GbkBuffer &out)
{
    out.reserve(text.size() * 2);
    forEachGbkCode(text, [&out](quint16 code) {
        if (code >= 0x100)
            out.append(char(code >> 8));
        out.append(char(code & 0xFF));
    });
}

template <typename Out> void walkPinyin(const char *bytes, qsizetype size, Out &out)
{
    const auto &letters = pairLetters();
    for (qsizetype at = 0; at < size;) {
        uchar b = uchar(bytes[at]);
        if (passThroughSet[b]) {
            out.append(char(b));
            ++at;
            continue;
        }
        uchar next = at + 1 < size ? uchar(bytes[at + 1]) : 0;
        out.append(letters[size_t(b << 8 | next)]);
        at += 2;
    }
}

} // namespace

char GetGB2312Initial(unsigned char lead, unsigned char trail)
{
    int code = lead * 256 + trail;
    auto range = std::lower_bound(std::begin(level1Ranges), std::end(level1Ranges), code,
                                  [](const Level1Range &r, int c) { return r.to < c; });
    return range != std::end(level1Ranges) && range->from <= code ? range->letter : '\0';
}

QByteArrayView Level2List(int index)
{
    static_assert(Level2ListCount == hzbmdata::level2ListCount);
    Q_ASSERT(index >= 0 && index < Level2ListCount);
    return QByteArrayView(hzbmdata::level2Lists[index]);
}

QByteArray EncodeGbkForSearch(QStringView text)
{
    GbkBuffer bytes;
    encodeInto(text, bytes);
    return QByteArray(bytes.constData(), bytes.size());
}

QByteArray GetPinyinInitialsOfGbk(QByteArrayView gbkText)
{
    QByteArray result;
    result.reserve(gbkText.size());
    walkPinyin(gbkText.data(), gbkText.size(), result);
    return result;
}

QString GetPinyinInitials(const QString &text)
{
    GbkBuffer bytes;
    encodeInto(text, bytes);
    QVarLengthArray<char, 256> letters;
    walkPinyin(bytes.constData(), bytes.size(), letters);
    return QString::fromLatin1(letters.constData(), letters.size());
}

QString GetWubiInitials(const QString &text)
{
    const auto &codes = gbkOfUnit();
    const auto &keys = wubiFirstKeys();
    QString result;
    // Character by character, as the table is keyed: the two halves of a
    // surrogate pair are each outside GBK and find nothing.
    for (QChar c : text) {
        if (char key = keys[c.isSurrogate() ? quint16('?') : codes[c.unicode()]])
            result.append(QLatin1Char(key));
    }
    return result;
}

int FirstLeadBytePos(const QString &text)
{
    int position = 0;
    int found = 0;
    forEachGbkCode(text, [&](quint16 code) {
        if (found == 0 && code >= 0x100)
            found = position + 1;
        position += code >= 0x100 ? 2 : 1;
    });
    return found;
}
