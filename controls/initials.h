#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Search by initials. Operators find a catalogue entry by typing the first
// letter of the pinyin of each character of its name (钢模板 by GMB) or the
// first key of each character's wubi code. The rules work on the name's GBK
// bytes, as stored initials of earlier versions were made, and this is visible in the results: a
// byte that is neither a pass-through character nor part of a Chinese
// character swallows the byte after it (see GetPinyinInitials).
//
// The lookup combo box compares typed letters with these strings position by
// position, which works because every Chinese character gives exactly one
// letter and every letter or digit gives itself.

// The pinyin initials of `text`: each digit, Latin letter (case kept) and each
// of the signs !.#$%()*+-,/[\|^~`@{}_ as itself; any other byte together with
// the byte after it (0 after the last) gives one letter: from the GB2312
// level-1 code ranges, else from the first level-2 list holding the two bytes,
// else "!". So a blank before a letter hides that letter, and "钢 管" gives G!!.
QString GetPinyinInitials(const QString &text);
// The same walk over text already in GBK; the result is ASCII.
QByteArray GetPinyinInitialsOfGbk(QByteArrayView gbkText);

// The letter of the GB2312 level-1 code range (B0A1 to D7F9, sorted by pinyin)
// that holds lead * 256 + trail, or '\0' outside them. Compared as a number,
// so a GBK extension code with a trail byte below A1 gets its range's letter.
char GetGB2312Initial(unsigned char lead, unsigned char trail);

// The first wubi key (a to y) of each character of `text` found in the wubi
// table; characters outside GB2312, letters, digits and signs add nothing.
QString GetWubiInitials(const QString &text);

// The position, counted in GBK bytes from 1, of the first double-byte lead
// byte of `text`, or 0 when the text has none: tells whether typed text holds
// Chinese, which decides whether the combo box tries the initials at all.
int FirstLeadBytePos(const QString &text);

// The GBK bytes of `text`, byte for byte what gbk::encode gives (a character
// outside GBK becomes '?'), from a table built once: the search encodes every
// list entry on every keystroke, which a per-call converter cannot keep up with.
QByteArray EncodeGbkForSearch(QStringView text);

// The letters of the level-2 lists, in the order the lists are searched.
inline constexpr char Level2Letters[] = "ABCDEFGHJKLMNOPQRSTWXYZ";
inline constexpr int Level2ListCount = sizeof(Level2Letters) - 1;
// List `index` (0 to Level2ListCount - 1): the GB2312 level-2 characters read
// with that letter, in GBK, separated by single blanks.
QByteArrayView Level2List(int index);
