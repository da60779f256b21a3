// Build-time generator of the search-by-initials tables (see hzbmdata.h).
//
//   hzbmgen OtherMappings.bz2 Readings.bz2 wubi86.dict.yaml out.cpp
//
// Reads Unihan's GB2312 positions (kGB0) and modern Mandarin readings
// (kMandarin, kXHC1983, kTGHZ2013) straight from the bzip2 files that Debian's
// unicode-data installs, and rime's wubi-86 dictionary from rime-data-wubi, and
// writes a C++ source holding the 23 level-2 pinyin lists and the wubi table
// in GBK. It needs only the standard library and libbz2, so it runs on any
// machine that can build the project, and a failure stops the build instead of
// leaving a silently incomplete table.

#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The order in which the lists are searched; a character read with several
// initials goes to the earliest of them.
constexpr std::string_view listLetters = "ABCDEFGHJKLMNOPQRSTWXYZ";

// Rows of GB2312's Chinese characters: level 1 is rows 16-55 (B0-D7), level 2
// rows 56-87 (D8-F7).
constexpr int firstLevel1Row = 16;
constexpr int firstLevel2Row = 56;
constexpr int lastLevel2Row = 87;
constexpr int gb2312HanziCount = 6763;

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "hzbmgen: %s\n", message.c_str());
    std::exit(1);
}

std::string readBzip2(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        fail(std::string("cannot open ") + path);
    int error = BZ_OK;
    BZFILE *bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    if (error != BZ_OK)
        fail(std::string("not a bzip2 file: ") + path);
    std::string text;
    char buffer[1 << 16];
    while (error == BZ_OK) {
        int n = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
        if (error == BZ_OK || error == BZ_STREAM_END)
            text.append(buffer, size_t(n));
    }
    if (error != BZ_STREAM_END)
        fail(std::string("corrupt bzip2 data in ") + path);
    BZ2_bzReadClose(&error, bz);
    std::fclose(file);
    return text;
}

std::string readFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(std::string("cannot open ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Decodes one UTF-8 sequence at `at`; returns the code point and advances `at`.
char32_t decodeUtf8(std::string_view s, size_t &at)
{
    unsigned char b = s[at];
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    if (at + size_t(extra) >= s.size())
        fail("truncated UTF-8 sequence");
    for (int i = 1; i <= extra; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[at + size_t(i)]) & 0x3F);
    at += size_t(extra) + 1;
    return cp;
}

// The initial letter of a pinyin syllable written with tone marks. Syllables
// start with a consonant or with a, e, o (or the interjections m, n, ê), which
// may carry a tone mark.
char syllableInitial(std::string_view syllable)
{
    size_t at = 0;
    char32_t cp = decodeUtf8(syllable, at);
    if (cp >= 'a' && cp <= 'z')
        return char(cp - 'a' + 'A');
    switch (cp) {
    case U'ā':
    case U'á':
    case U'ǎ':
    case U'à':
        return 'A';
    case U'ē':
    case U'é':
    case U'ě':
    case U'è':
    case U'ê':
    case U'ế':
    case U'ề':
        return 'E';
    case U'ō':
    case U'ó':
    case U'ǒ':
    case U'ò':
        return 'O';
    case U'ḿ':
        return 'M';
    case U'ń':
    case U'ň':
    case U'ǹ':
        return 'N';
    default:
        fail("unexpected start of a pinyin reading: " + std::string(syllable));
    }
}

struct Hanzi {
    int gbCode = 0;      // lead byte * 256 + trail byte
    std::string letters; // initials of its readings
    std::string wubi;    // shortest wubi-86 code
};

unsigned parseHex(std::string_view s)
{
    return unsigned(std::stoul(std::string(s), nullptr, 16));
}

// "U+4E00\tkGB0\t5027": row 50, column 27 of GB2312.
std::map<char32_t, Hanzi> readGb2312Hanzi(const std::string &otherMappings)
{
    std::map<char32_t, Hanzi> hanzi;
    for (std::string_view line : split(otherMappings, '\n')) {
        auto fields = split(line, '\t');
        if (fields.size() != 3 || fields[1] != "kGB0" || !fields[0].starts_with("U+"))
            continue;
        int position = std::stoi(std::string(fields[2]));
        int row = position / 100, column = position % 100;
        if (row < firstLevel1Row || row > lastLevel2Row)
            continue;
        hanzi[parseHex(fields[0].substr(2))].gbCode = (0xA0 + row) * 256 + 0xA0 + column;
    }
    if (hanzi.size() != gb2312HanziCount)
        fail("expected " + std::to_string(gb2312HanziCount) + " GB2312 characters in kGB0, found " +
             std::to_string(hanzi.size()));
    return hanzi;
}

// kMandarin lists readings separated by blanks; kXHC1983 and kTGHZ2013 give
// "page.position:reading" items. kHanyuPinyin is left out on purpose: it
// carries the classical readings of the Hanyu Da Zidian, which would move many
// characters into the list of a reading nobody types.
void readReadings(const std::string &readings, std::map<char32_t, Hanzi> &hanzi)
{
    for (std::string_view line : split(readings, '\n')) {
        auto fields = split(line, '\t');
        if (fields.size() != 3 || !fields[0].starts_with("U+"))
            continue;
        if (fields[1] != "kMandarin" && fields[1] != "kXHC1983" && fields[1] != "kTGHZ2013")
            continue;
        auto it = hanzi.find(parseHex(fields[0].substr(2)));
        if (it == hanzi.end())
            continue;
        for (std::string_view item : split(fields[2], ' ')) {
            size_t colon = item.rfind(':');
            if (colon != std::string_view::npos)
                item.remove_prefix(colon + 1);
            for (std::string_view syllable : split(item, ',')) {
                if (syllable.empty())
                    continue;
                char letter = syllableInitial(syllable);
                if (it->second.letters.find(letter) == std::string::npos)
                    it->second.letters += letter;
            }
        }
    }
}

// Rime's table lines after the "..." marker: text, code, weight, stem. The
// shortest code of a character is its simple code where it has one (不 "i");
// codes starting with z are rime's symbol entries, not wubi-86. Among codes of
// equal length the first in the file wins.
void readWubi(const std::string &dict, std::map<char32_t, Hanzi> &hanzi)
{
    bool inTable = false;
    for (std::string_view line : split(dict, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!inTable) {
            inTable = line == "...";
            continue;
        }
        if (line.empty() || line.front() == '#')
            continue;
        auto fields = split(line, '\t');
        if (fields.size() < 2)
            continue;
        size_t at = 0;
        char32_t cp = decodeUtf8(fields[0], at);
        if (at != fields[0].size())
            continue; // a phrase
        auto it = hanzi.find(cp);
        std::string_view code = fields[1];
        if (it == hanzi.end() || code.empty() || code.size() > 4 ||
            !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'y'; }))
            continue;
        std::string &best = it->second.wubi;
        if (best.empty() || code.size() < best.size())
            best = code;
    }
    if (!inTable)
        fail("no table in the wubi dictionary");
}

void appendByte(std::string &out, unsigned char b)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[b >> 4];
    out += digits[b & 15];
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    }
    out += char(0x80 | (cp & 0x3F));
}

// One string literal per line of source, each preceded by a comment showing
// the characters it holds, so the generated file can be read.
struct LiteralWriter {
    std::string out;
    std::string comment, literal;
    int charactersOnLine = 0;

    void flush()
    {
        if (literal.empty())
            return;
        out += "    // " + comment + "\n    \"" + literal + "\"\n";
        comment.clear();
        literal.clear();
        charactersOnLine = 0;
    }
    void add(char32_t cp, int gbCode, std::string_view asciiTail)
    {
        if (charactersOnLine == 16)
            flush();
        appendUtf8(comment, cp);
        comment += asciiTail;
        appendByte(literal, static_cast<unsigned char>(gbCode >> 8));
        appendByte(literal, static_cast<unsigned char>(gbCode & 0xFF));
        // A new literal, or the letters would continue the hex escape.
        if (!asciiTail.empty())
            literal += "\" \"" + std::string(asciiTail);
        ++charactersOnLine;
    }
};

std::string generate(const std::map<char32_t, Hanzi> &hanzi)
{
    std::vector<std::pair<int, char32_t>> byCode;
    for (const auto &[cp, h] : hanzi)
        byCode.emplace_back(h.gbCode, cp);
    std::sort(byCode.begin(), byCode.end());

    std::string out =
        "// Generated at build time by controls/gen/hzbmgen.cpp from Unihan (Unicode, Inc.)\n"
        "// and rime-data-wubi's wubi86.dict.yaml. Do not edit.\n\n"
        "#include \"hzbmdata.h\"\n\nnamespace hzbmdata {\n\n"
        "const char *const level2Lists[level2ListCount] = {\n";
    for (char letter : listLetters) {
        LiteralWriter list;
        bool first = true;
        for (const auto &[code, cp] : byCode) {
            const Hanzi &h = hanzi.at(cp);
            if (code < (0xA0 + firstLevel2Row) * 256 || h.letters.empty())
                continue;
            char earliest =
                *std::min_element(h.letters.begin(), h.letters.end(), [](char a, char b) {
                    return listLetters.find(a) < listLetters.find(b);
                });
            if (listLetters.find(earliest) == std::string_view::npos)
                fail("reading with an initial outside the lists");
            if (earliest != letter)
                continue;
            if (!first) {
                list.literal += ' ';
                list.comment += ' ';
            }
            first = false;
            list.add(cp, code, {});
        }
        list.flush();
        out += "    // " + std::string(1, letter) + "\n" + (first ? "    \"\"\n" : list.out) +
               "    ,\n";
    }
    out += "};\n\nconst char wubiTable[] =\n";
    LiteralWriter table;
    bool first = true;
    for (const auto &[code, cp] : byCode) {
        const Hanzi &h = hanzi.at(cp);
        if (h.wubi.empty()) {
            std::string ch;
            appendUtf8(ch, cp);
            fail("no wubi-86 code for " + ch);
        }
        if (!first)
            table.literal += "\\r\\n";
        first = false;
        table.add(cp, code, h.wubi);
    }
    table.flush();
    out += table.out + "    ;\n\nconst int wubiTableSize = int(sizeof wubiTable) - 1;\n\n"
                       "} // namespace hzbmdata\n";
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        fail("usage: hzbmgen Unihan_OtherMappings.txt.bz2 Unihan_Readings.txt.bz2 "
             "wubi86.dict.yaml out.cpp");
    std::map<char32_t, Hanzi> hanzi = readGb2312Hanzi(readBzip2(argv[1]));
    readReadings(readBzip2(argv[2]), hanzi);
    readWubi(readFile(argv[3]), hanzi);
    std::string source = generate(hanzi);

    // Written under a temporary name first so an interrupted run never leaves
    // a half file that a later build would take as up to date.
    std::string temporary = std::string(argv[4]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << source;
        if (!out)
            fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), argv[4]) != 0)
        fail(std::string("cannot write ") + argv[4]);
    return 0;
}
