#pragma once

#include <QByteArrayView>
#include <QStringView>

// Text compares and sorts by a Chinese case-insensitive collation: pinyin
// order, letters without regard to case, trailing blanks ignored. The server's databases
// sort by it, and the client where it orders rows itself, so both agree.
//
// The order is that of the GBK bytes of the text with its trailing blanks removed and its
// letters in lower case: GBK keeps the common characters in pinyin order after ASCII. Texts
// equal in that form but not in their characters (characters outside GBK) are ordered by
// code point, so only texts that differ in case or trailing blanks compare equal.
int compareText(QStringView a, QStringView b);
// The same order for UTF-8 texts, read as SQLite turns them into UTF-16.
int compareUtf8Text(QByteArrayView a, QByteArrayView b);
