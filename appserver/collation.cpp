/*
 * Builds what both databases need to compare and store text in one order. SQLite gets one
 * collation name registered for two encodings, each handing raw bytes to the shared comparisons.
 * PostgreSQL gets setup statements run once per database (the citext extension, the ICU `pinyin`
 * collation, then mixed citext/text operators) and a trailing-blank trigger per table.
 */
#include "collation.h"

#include <sqlite3.h>

namespace
{

// SQLite passes lengths in bytes, so a UTF-16 text's length is halved into code units: 6 bytes
// become 3 char16_t. The first argument is the unused user-data pointer.
int sqliteCompare(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compareText(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                       QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

int sqliteCompareUtf8(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compareUtf8Text(QByteArrayView(static_cast<const char *>(a), lengthA),
                           QByteArrayView(static_cast<const char *>(b), lengthB));
}

struct ComparisonOperator {
    const char *sql;
    const char *name;
};

// Six operators, each made in both argument orders with two statements apiece: the setup list
// grows from 2 statements to 26.
constexpr ComparisonOperator comparisonOperators[] = {
    {"=", "eq"}, {"<>", "ne"}, {"<", "lt"}, {"<=", "le"}, {">", "gt"}, {">=", "ge"},
};

// One operator between citext and text, in the order given; the body casts
// the text side, so the citext operator does the comparison. Every name is
// qualified: the central table is created with another schema in the search path.
QStringList mixedOperatorStatements(const ComparisonOperator &op, bool citextFirst)
{
    const QString citext = QStringLiteral("public.citext");
    const QString text = QStringLiteral("text");
    const QString left = citextFirst ? citext : text;
    const QString right = citextFirst ? text : citext;
    // For "<" with citext first this gives public.qintra_citext_lt_text(public.citext, text).
    const QString function = QStringLiteral("public.qintra_%1_%2_%3")
                                 .arg(citextFirst ? "citext" : "text", QLatin1String(op.name),
                                      citextFirst ? "text" : "citext");
    // The body sits inside single quotes in the create statement, so it must contain none of its
    // own.
    const QString body = citextFirst
                             ? QStringLiteral("select $1 operator(public.%1) cast($2 as %2)")
                             : QStringLiteral("select cast($1 as %2) operator(public.%1) $2");
    return {
        QStringLiteral("create or replace function %1(%2, %3) returns boolean language sql "
                       "immutable parallel safe as '%4'")
            .arg(function, left, right, body.arg(QLatin1String(op.sql), citext)),
        QStringLiteral("do $$ begin create operator public.%1 (leftarg = %2, rightarg = %3, "
                       "function = %4); exception when duplicate_function then null; end $$")
            .arg(QLatin1String(op.sql), left, right, function),
    };
}

} // namespace

// One comparison per encoding: SQLite takes the one of the texts' own, so a company file
// (UTF-8) is sorted without turning every compared text into UTF-16 first.
void registerSqliteCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, sqliteCollationName, SQLITE_UTF16_ALIGNED, nullptr,
                                sqliteCompare, nullptr);
    sqlite3_create_collation_v2(db, sqliteCollationName, SQLITE_UTF8, nullptr, sqliteCompareUtf8,
                                nullptr);
}

QString postgresTextType()
{
    return QStringLiteral("public.citext collate public.pinyin");
}

QStringList postgresTextSetupStatements()
{
    QStringList out{
        QStringLiteral("create extension if not exists citext schema public"),
        QStringLiteral("create collation if not exists public.pinyin "
                       "(provider = icu, locale = 'zh-u-kr-latn')"),
    };
    for (const ComparisonOperator &op : comparisonOperators) {
        out += mixedOperatorStatements(op, true);
        out += mixedOperatorStatements(op, false);
    }
    return out;
}

QStringList postgresTrimTriggerStatements(const QString &table, const QStringList &textColumns)
{
    // No text column means no function and no trigger.
    if (textColumns.isEmpty())
        return {};
    QString assignments;
    // Two columns name and code give "new.name := rtrim(new.name); new.code := rtrim(new.code); ",
    // and the trailing blank joins "return new;".
    for (const QString &column : textColumns)
        assignments += QStringLiteral("new.%1 := rtrim(new.%1); ").arg(column);
    // The table name is lower-cased only in the function name: table Goods gives
    // qintra_rtrim_goods.
    const QString function = QStringLiteral("qintra_rtrim_%1").arg(table.toLower());
    return {
        QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                       "$$ begin %2return new; end $$")
            .arg(function, assignments),
        QStringLiteral("create trigger qintra_rtrim before insert or update on %1 "
                       "for each row execute function %2()")
            .arg(table, function),
    };
}
