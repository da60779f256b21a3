#include "collation.h"

#include "gbk.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace
{

// GBK code of every character of the Basic Multilingual Plane ('?' where GBK
// has none), built once: sorting calls the comparison very often.
class GbkCodes
{
public:
    static const GbkCodes &instance()
    {
        static const GbkCodes codes;
        return codes;
    }
    quint16 code(char32_t c) const { return c < m_codes.size() ? m_codes[c] : u'?'; }

private:
    GbkCodes() : m_codes(0x10000)
    {
        for (char32_t c = 0; c < m_codes.size(); ++c)
            m_codes[c] = codeOf(c);
    }

    static quint16 codeOf(char32_t c)
    {
        if (QChar::isSurrogate(c))
            return u'?';
        const char16_t unit = char16_t(c);
        const QByteArray bytes = gbk::encode(QStringView(&unit, 1));
        if (bytes.size() == 2)
            return quint16(uchar(bytes[0]) << 8 | uchar(bytes[1]));
        return bytes.size() == 1 ? uchar(bytes[0]) : u'?';
    }

    std::vector<quint16> m_codes;
};

using Folded = QVarLengthArray<char32_t, 64>;
using SortKey = QVarLengthArray<uchar, 128>;

// The text as the collation sees it: trailing blanks removed, letters lower case.
Folded fold(QStringView text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    Folded out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.append(QChar::toLower(c));
    }
    return out;
}

SortKey gbkKey(const Folded &text)
{
    const GbkCodes &codes = GbkCodes::instance();
    SortKey key;
    for (char32_t c : text) {
        const quint16 code = c < 0x80 ? quint16(c) : codes.code(c);
        if (code > 0xFF)
            key.append(uchar(code >> 8));
        key.append(uchar(code & 0xFF));
    }
    return key;
}

template <typename Sequence> int compareSequences(const Sequence &a, const Sequence &b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia != a.end() && ib != b.end())
        return *ia < *ib ? -1 : 1;
    return ia != a.end() ? 1 : (ib != b.end() ? -1 : 0);
}

int sqliteCompare(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compareText(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                       QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

struct ComparisonOperator {
    const char *sql;
    const char *name;
};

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
    const QString function = QStringLiteral("public.qintra_%1_%2_%3")
                                 .arg(citextFirst ? "citext" : "text", QLatin1String(op.name),
                                      citextFirst ? "text" : "citext");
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

int compareText(QStringView a, QStringView b)
{
    const Folded foldedA = fold(a);
    const Folded foldedB = fold(b);
    if (int order = compareSequences(gbkKey(foldedA), gbkKey(foldedB)))
        return order;
    return compareSequences(foldedA, foldedB);
}

void registerSqliteCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, sqliteCollationName, SQLITE_UTF16_ALIGNED, nullptr,
                                sqliteCompare, nullptr);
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
    if (textColumns.isEmpty())
        return {};
    QString assignments;
    for (const QString &column : textColumns)
        assignments += QStringLiteral("new.%1 := rtrim(new.%1); ").arg(column);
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
