#pragma once

#include "collatedtext.h"

#include <QString>
#include <QStringList>
#include <QStringView>

struct sqlite3;

// The SQLite collation that every text column of the schema names.
inline constexpr char sqliteCollationName[] = "PINYIN";
// Registers compareText (compareUtf8Text for UTF-8 texts) as that collation;
// needed on every connection before a statement touches a text column.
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
