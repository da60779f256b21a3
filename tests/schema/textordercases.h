#pragma once

// Pairs of texts and their order under the text collation (-1, 0, 1), for
// the comparison function and for both databases.
struct TextOrderCase {
    const char *label;
    const char16_t *a;
    const char16_t *b;
    int order;
};

inline constexpr TextOrderCase textOrderCases[] = {
    {"case ignored", u"abc", u"ABC", 0},
    {"case ignored in Chinese text", u"钢管a", u"钢管A", 0},
    {"trailing blanks ignored", u"abc  ", u"abc", 0},
    {"leading blanks count", u" abc", u"abc", -1},
    {"inner blank counts", u"a b", u"ab", -1},
    {"pinyin a before b", u"阿", u"把", -1},
    {"pinyin b before z", u"把", u"中", -1},
    {"pinyin gang before kou", u"钢管", u"扣件", -1},
    {"second character decides", u"钢管", u"钢模板", -1},
    {"ASCII before Chinese", u"zzz", u"阿", -1},
    {"digits before letters", u"9", u"a", -1},
    {"letters without regard to case", u"Zebra", u"apple", 1},
    {"number text by characters", u"12", u"2", -1},
    {"prefix first", u"钢", u"钢管", -1},
};
