#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

struct sqlite3;

// Text compares and sorts as the original's Chinese case-insensitive
// collation: pinyin order, letters without regard to case, trailing blanks
// ignored.
//
// The order is that of the GBK bytes of the text with its trailing blanks
// removed and its letters in lower case: GBK keeps the common characters in
// pinyin order after ASCII. Texts equal in that form but not in their
// characters (characters outside GBK) are ordered by code point, so only
// texts that differ in case or trailing blanks compare equal.
int compareText(QStringView a, QStringView b);

// The SQLite collation that every text column of the schema names.
inline constexpr char sqliteCollationName[] = "PINYIN";
// Registers compareText as that collation; needed on every connection before
// a statement touches a text column.
void registerSqliteCollation(sqlite3 *db);

// PostgreSQL: text columns are of the case-insensitive type citext under the
// ICU Chinese collation `pinyin` (pinyin order, Latin before Han), so LIKE
// keeps working on them; a trigger per table removes trailing blanks as rows
// are written, so stored texts compare as if trailing blanks were ignored.
QString postgresTextType();
// Once per database, before the first table: the type, the collation and
// comparison operators between citext and text, so that a parameter sent as
// text still compares without regard to case.
QStringList postgresTextSetupStatements();
// The trailing-blank trigger of one table; empty when it has no text column.
QStringList postgresTrimTriggerStatements(const QString &table, const QStringList &textColumns);
