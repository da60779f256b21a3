#include "lineartext.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{

std::string_view textOf(sqlite3_value *v)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return {text ? text : "", size_t(sqlite3_value_bytes(v))};
}

std::string_view blobOf(sqlite3_value *v)
{
    const auto *blob = static_cast<const char *>(sqlite3_value_blob(v));
    return {blob ? blob : "", size_t(sqlite3_value_bytes(v))};
}

bool anyNull(int argc, sqlite3_value **argv)
{
    return std::any_of(argv, argv + argc,
                       [](sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; });
}

// The C library's memmem() finds a needle in time linear in the haystack.
size_t find(std::string_view haystack, std::string_view needle, size_t from = 0)
{
    if (needle.empty())
        return from;
    const void *at =
        ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return at ? size_t(static_cast<const char *>(at) - haystack.data()) : std::string_view::npos;
}

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// instr(X, Y): the first position of Y in X, counted in characters (in bytes when
// both are blobs), from 1; 0 when Y is not in X.
void instrFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return;
    const bool bytes =
        sqlite3_value_type(argv[0]) == SQLITE_BLOB && sqlite3_value_type(argv[1]) == SQLITE_BLOB;
    const std::string_view haystack = bytes ? blobOf(argv[0]) : textOf(argv[0]);
    const std::string_view needle = bytes ? blobOf(argv[1]) : textOf(argv[1]);
    const size_t at = find(haystack, needle);
    if (at == std::string_view::npos) {
        sqlite3_result_int64(context, 0);
        return;
    }
    const auto before = haystack.substr(0, at);
    const size_t position =
        bytes ? at : at - size_t(std::count_if(before.begin(), before.end(), continuationByte));
    sqlite3_result_int64(context, sqlite3_int64(position) + 1);
}

void resultText(sqlite3_context *context, std::string &&text)
{
    const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    if (text.size() > size_t(limit)) {
        sqlite3_result_error_toobig(context);
        return;
    }
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// replace(X, Y, Z): X with every Y in it, from left to right, replaced by Z.
void replaceFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return;
    const std::string_view text = textOf(argv[0]);
    const std::string_view pattern = textOf(argv[1]);
    const std::string_view replacement = textOf(argv[2]);
    if (pattern.empty()) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const size_t limit =
        size_t(sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1));
    std::string out;
    size_t from = 0;
    for (size_t at = find(text, pattern); at != std::string_view::npos && out.size() <= limit;
         at = find(text, pattern, from)) {
        out.append(text.substr(from, at - from)).append(replacement);
        from = at + pattern.size();
    }
    out.append(text.substr(std::min(from, text.size())));
    resultText(context, std::move(out));
}

// The end of the UTF-8 character that starts at `i`: its lead byte and the
// continuation bytes after it.
size_t characterEnd(std::string_view text, size_t i)
{
    size_t end = i + 1;
    while (end < text.size() && continuationByte(text[end]))
        ++end;
    return end;
}

// The characters to trim: their code points in order, and the rare malformed sequence apart.
// Built for every call on every row, so it holds no more than the characters given: a table
// of every code point would be cleared and freed each time.
class CharacterSet
{
public:
    explicit CharacterSet(std::string_view text)
    {
        for (size_t i = 0; i < text.size();) {
            const size_t end = characterEnd(text, i);
            const std::string_view c = text.substr(i, end - i);
            if (const long code = codePoint(c); code >= 0)
                m_codePoints.push_back(code);
            else
                m_odd.insert(c);
            i = end;
        }
        std::sort(m_codePoints.begin(), m_codePoints.end());
        m_codePoints.erase(std::unique(m_codePoints.begin(), m_codePoints.end()),
                           m_codePoints.end());
    }
    bool contains(std::string_view c) const
    {
        const long code = codePoint(c);
        return code >= 0 ? std::binary_search(m_codePoints.begin(), m_codePoints.end(), code)
                         : m_odd.count(c) > 0;
    }

private:
    static constexpr long MaxCodePoint = 0x10ffff;
    // -1 for a sequence that is not one well-formed character of up to four bytes.
    static long codePoint(std::string_view c)
    {
        static constexpr unsigned char LeadMask[] = {0x7f, 0x1f, 0x0f, 0x07};
        if (c.size() > 4)
            return -1;
        long code = static_cast<unsigned char>(c[0]) & LeadMask[c.size() - 1];
        for (size_t k = 1; k < c.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(c[k]) & 0x3f);
        return code <= MaxCodePoint ? code : -1;
    }

    std::vector<long> m_codePoints;
    std::unordered_set<std::string_view> m_odd;
};

enum Sides { Left = 1, Right = 2, Both = Left | Right };

// trim(X[, Y]) and its one-sided kinds: X without the characters of Y (blanks when
// Y is not given) at its start and end.
template <int sides> void trimFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return;
    const std::string_view text = textOf(argv[0]);
    const CharacterSet trimmed(argc > 1 ? textOf(argv[1]) : " ");
    size_t begin = 0, end = text.size();
    while ((sides & Left) && begin < end) {
        const size_t next = characterEnd(text, begin);
        if (!trimmed.contains(text.substr(begin, next - begin)))
            break;
        begin = next;
    }
    while ((sides & Right) && end > begin) {
        size_t start = end - 1;
        while (start > begin && continuationByte(text[start]))
            --start;
        if (!trimmed.contains(text.substr(start, end - start)))
            break;
        end = start;
    }
    sqlite3_result_text64(context, text.data() + begin, end - begin, SQLITE_TRANSIENT, SQLITE_UTF8);
}

// LIKE and GLOB try their pattern at every position of the text, so one call costs up
// to the text's length times the pattern's. The library's own matching runs while that
// product stays within about a second of work; past it the call is refused.
constexpr double MatchBudget = 1 << 30;

// Answers false, with the error set, when the pattern may not be matched against the
// text; a null pattern or text leaves the answer null, as SQLite's own functions do.
bool matchable(sqlite3_context *context, sqlite3_value *pattern, sqlite3_value *text)
{
    sqlite3 *db = sqlite3_context_db_handle(context);
    const int patternBytes = sqlite3_value_bytes(pattern);
    if (patternBytes > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return false;
    }
    if (!sqlite3_value_text(pattern) || !sqlite3_value_text(text))
        return false;
    if (double(patternBytes) * sqlite3_value_bytes(text) > MatchBudget) {
        sqlite3_result_error(context, "LIKE 或 GLOB 的文本太长、模式太复杂，语句没有执行", -1);
        return false;
    }
    return true;
}

// like(Y, X[, E]): X LIKE Y [ESCAPE E], letters compared without regard to case.
void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    unsigned escape = 0;
    if (argc == 3) {
        const std::string_view e = textOf(argv[2]);
        if (!sqlite3_value_text(argv[2]))
            return;
        // The library's matching takes '%' and '_' as wildcards, even as the escape.
        if (e.empty() || characterEnd(e, 0) != e.size() || e == "%" || e == "_") {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = static_cast<unsigned char>(e[0]) & (e.size() == 1 ? 0x7f : 0x3f >> (e.size() - 1));
        for (size_t k = 1; k < e.size(); ++k)
            escape = (escape << 6) | (static_cast<unsigned char>(e[k]) & 0x3f);
    }
    if (!matchable(context, argv[0], argv[1]))
        return;
    sqlite3_result_int(context,
                       sqlite3_strlike(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                       reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                       escape) == 0);
}

// glob(Y, X): X GLOB Y.
void globFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (!matchable(context, argv[0], argv[1]))
        return;
    sqlite3_result_int(
        context, sqlite3_strglob(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                 reinterpret_cast<const char *>(sqlite3_value_text(argv[1]))) == 0);
}

struct Function {
    const char *name;
    int arguments;
    void (*call)(sqlite3_context *, int, sqlite3_value **);
};

const Function Functions[] = {
    {"instr", 2, instrFunction},       {"replace", 3, replaceFunction},
    {"trim", 1, trimFunction<Both>},   {"trim", 2, trimFunction<Both>},
    {"ltrim", 1, trimFunction<Left>},  {"ltrim", 2, trimFunction<Left>},
    {"rtrim", 1, trimFunction<Right>}, {"rtrim", 2, trimFunction<Right>},
    {"like", 2, likeFunction},         {"like", 3, likeFunction},
    {"glob", 2, globFunction},
};

} // namespace

void registerLinearTextFunctions(sqlite3 *db)
{
    for (const Function &f : Functions)
        sqlite3_create_function_v2(db, f.name, f.arguments,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   f.call, nullptr, nullptr, nullptr);
}
