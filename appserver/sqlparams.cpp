/*
 * Rewrites a statement's named parameters as positional placeholders and lines the caller's values
 * up with them, and reads statement text without running it: its leading words, whether it holds
 * several statements, its bare words and the table an insert names. The readers share one set of
 * scanners (comments, quoted text, dollar-quoted text, blanks) so that words inside quotes or
 * comments are never taken for keywords. toPositional keeps its own simpler pass that copies
 * quotes and comments through unchanged.
 */
#include "sqlparams.h"

#include "remoteerror.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace
{

bool isNameChar(QChar c)
{
    // Besides letters, digits and '_', the characters '@', '$' and '#' continue a name, so ":a#b"
    // is one parameter.
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'$' || c == u'#';
}

} // namespace

QString parameterName(QString name)
{
    // Every leading ':' and '@' is stripped, so ":Name", "@name" and "name" all become "name".
    while (!name.isEmpty() && (name[0] == u':' || name[0] == u'@'))
        name.remove(0, 1);
    return name.toLower();
}

PositionalSql toPositional(const QString &sql, Placeholders style)
{
    PositionalSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = sql[i];
        // Quoted text and identifiers, and comments, pass through untouched.
        if (c == u'\'' || c == u'"' || c == u'[') {
            QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            out.sql += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // The newline itself is not consumed here; it is copied as an ordinary character on the
        // next pass.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // Both colons are consumed together, so in "x::int" the second colon never starts a
        // parameter.
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') { // a cast, not a parameter
            out.sql += QStringLiteral("::");
            i += 2;
            continue;
        }
        // A name must begin with a letter or '_', so ":1" is copied as text. Each occurrence gets
        // its own placeholder: ":a + :a" yields names [a, a] and "? + ?", or "$1 + $2" when
        // numbered.
        if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.names.append(parameterName(sql.mid(i + 1, j - i - 1)));
            if (style == Placeholders::Numbered)
                out.sql += u'$' + QString::number(out.names.size());
            else
                out.sql += u'?';
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

QVariantList bindOrder(const PositionalSql &statement, const QVariantMap &params)
{
    // Caller keys are normalised like placeholder names; when two keys normalise alike, the later
    // one in the map's sorted order replaces the earlier.
    QVariantMap byName;
    for (auto it = params.begin(); it != params.end(); ++it)
        byName.insert(parameterName(it.key()), it.value());
    QVariantList values;
    values.reserve(statement.names.size());
    // One value per placeholder, repeats included; values no placeholder names are ignored.
    for (const QString &name : statement.names) {
        auto it = byName.constFind(name);
        if (it == byName.constEnd())
            throw RemoteError(QStringLiteral("参数 :%1 没有提供值").arg(name));
        values.append(it.value());
    }
    return values;
}

namespace
{

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

bool startsAt(QStringView sql, qsizetype i, QLatin1StringView text)
{
    // The length check comes first so sliced never reads past the end.
    return sql.size() - i >= text.size() && sql.sliced(i, text.size()) == text;
}

// The end of a comment starting at `i`, or `i` when none starts there. Block
// comments nest on PostgreSQL: a word inside one is no keyword.
qsizetype commentEnd(QStringView sql, qsizetype i)
{
    if (startsAt(sql, i, "--"_L1)) {
        const qsizetype end = sql.indexOf(u'\n', i);
        // A line comment's end includes its newline; with no newline it runs to the end of the
        // text.
        return end < 0 ? sql.size() : end + 1;
    }
    if (!startsAt(sql, i, "/*"_L1))
        return i;
    int depth = 0;
    do {
        if (startsAt(sql, i, "/*"_L1))
            ++depth, i += 2;
        else if (startsAt(sql, i, "*/"_L1))
            --depth, i += 2;
        else
            ++i;
    } while (depth > 0 && i < sql.size());
    return i;
}

// The end of a quoted text starting at `i`, where the quote doubled stands for
// itself and, when `backslash`, a backslash escapes the next character.
qsizetype quotedEnd(QStringView sql, qsizetype i, bool backslash)
{
    const QChar quote = sql[i];
    for (++i; i < sql.size(); ++i) {
        // A doubled quote is skipped as one character pair; an unterminated text ends at the
        // text's end.
        if (backslash && sql[i] == u'\\')
            ++i;
        else if (sql[i] == quote && i + 1 < sql.size() && sql[i + 1] == quote)
            ++i;
        else if (sql[i] == quote)
            return i + 1;
    }
    return sql.size();
}

// The end of a dollar-quoted text ($tag$ ... $tag$) starting at `i`, or `i`. The tag
// is read by hand: each position of a long text is looked at a bounded number of times.
qsizetype dollarQuotedEnd(QStringView sql, qsizetype i)
{
    // A '$' right after a word character (as in "a$b$") starts no quote. The tag is empty ("$$")
    // or begins with a letter or '_', so "$1" is a positional parameter, not a tag.
    if (sql[i] != u'$' || (i > 0 && isWordChar(sql[i - 1])))
        return i;
    qsizetype j = i + 1;
    if (j < sql.size() && (sql[j].isLetter() || sql[j] == u'_'))
        while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
            ++j;
    if (j >= sql.size() || sql[j] != u'$')
        return i;
    const QStringView tag = sql.sliced(i, j - i + 1);
    // The closing tag is searched for after the opening one, so "$$" cannot close itself.
    const qsizetype close = sql.indexOf(tag, j + 1);
    return close < 0 ? sql.size() : close + tag.size();
}

// Where the next token starts: after blanks and comments.
qsizetype skipBlanks(QStringView sql, qsizetype i)
{
    while (i < sql.size()) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (qsizetype end = commentEnd(sql, i); end != i) {
            i = end;
        } else {
            break;
        }
    }
    return i;
}

} // namespace

QString leadingKeyword(const QString &sql)
{
    // value(0) gives an empty string when the text has no word at all.
    return leadingWords(sql, 1).value(0);
}

QStringList leadingWords(const QString &sql, int count)
{
    QStringList words;
    qsizetype i = 0;
    // Only blanks and comments are skipped between words: in "select*from" the '*' stops the loop
    // after "select".
    while (words.size() < count) {
        const qsizetype start = skipBlanks(sql, i);
        qsizetype end = start;
        while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_'))
            ++end;
        if (end == start)
            break;
        words << sql.mid(start, end - start).toLower();
        i = end;
    }
    return words;
}

bool holdsSeveralStatements(const QString &text)
{
    const QStringView sql(text);
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        // A semicolon counts only when something other than blanks, comments or more semicolons
        // follows: "select 1; -- end" and "select 1;;" give false, "a; b" gives true.
        if (c == u';') {
            i = skipBlanks(sql, i + 1);
            if (i < sql.size() && sql[i] != u';')
                return true;
        } else if (qsizetype end = commentEnd(sql, i); end != i) {
            i = end;
        } else if (c == u'\'') {
            // A backslash escapes only in an E'...' string, where the 'e' stands alone rather than
            // ending a longer word such as "name'".
            const bool escapes =
                i > 0 && sql[i - 1].toLower() == u'e' && !(i > 1 && isWordChar(sql[i - 2]));
            i = quotedEnd(sql, i, escapes);
        } else if (c == u'"') {
            i = quotedEnd(sql, i, false);
        } else if (qsizetype end = dollarQuotedEnd(sql, i); end != i) {
            i = end;
        } else {
            ++i;
        }
    }
    return false;
}

QString insertTarget(const QString &sql)
{
    // An optional schema prefix and square brackets are allowed around the captured name: "insert
    // into main.[orders]" gives "orders"; a double-quoted name does not match and gives empty.
    static const QRegularExpression re(
        QStringLiteral("^\\s*insert\\s+into\\s+(?:\\w+\\.)?\\[?(\\w+)\\]?"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList bareWords(const QString &text)
{
    const QStringView sql(text);
    QStringList words;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (qsizetype end = commentEnd(sql, i); end != i) {
            i = end;
        } else if (c == u'\'' || c == u'"') {
            const bool escapes = c == u'\'' && i > 0 && sql[i - 1].toLower() == u'e' &&
                                 !(i > 1 && isWordChar(sql[i - 2]));
            i = quotedEnd(sql, i, escapes);
        } else if (qsizetype end = dollarQuotedEnd(sql, i); end != i) {
            i = end;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < sql.size() && isWordChar(sql[i]))
                ++i;
            words << sql.sliced(start, i - start).toString().toLower();
        } else {
            ++i;
        }
    }
    return words;
}
