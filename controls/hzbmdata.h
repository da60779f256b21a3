#pragma once

// Tables of the search by initials, generated at build time by gen/hzbmgen.cpp
// from Unihan and rime's wubi-86 dictionary; all text in GBK.
namespace hzbmdata
{

inline constexpr int level2ListCount = 23;

// For each letter of "ABCDEFGHJKLMNOPQRSTWXYZ", the GB2312 level-2 characters
// read with that initial, separated by single blanks. A character read with
// several initials stands only in the earliest list.
extern const char *const level2Lists[level2ListCount];

// One line per GB2312 character: the character, then its shortest wubi-86
// code; lines separated by CR LF.
extern const char wubiTable[];
extern const int wubiTableSize;

} // namespace hzbmdata
