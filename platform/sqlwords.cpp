#include "sqlwords.h"

namespace sqlwords
{

namespace
{

bool startsWord(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Where a quoted part that starts at `at` with `open` ends (past its closing mark); a doubled
// closing mark stands for itself. An unclosed one runs to the end.
qsizetype pastQuoted(const QString &sql, qsizetype at, QChar close, bool backslashEscapes = false)
{
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (backslashEscapes && sql.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (sql.at(i) != close)
            continue;
        if (i + 1 < sql.size() && sql.at(i + 1) == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

qsizetype pastBlockComment(const QString &sql, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at; i + 1 < sql.size(); ++i) {
        if (sql.at(i) == u'/' && sql.at(i + 1) == u'*') {
            ++depth;
            ++i;
        } else if (sql.at(i) == u'*' && sql.at(i + 1) == u'/') {
            ++i;
            if (--depth == 0)
                return i + 1;
        }
    }
    return sql.size();
}

// A dollar-quoted body ($$...$$ or $tag$...$tag$) starting at `at`, or -1 when none starts there.
qsizetype pastDollarQuoted(const QString &sql, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
        ++end;
    if (end >= sql.size() || sql.at(end) != u'$' || (end > at + 1 && sql.at(at + 1).isDigit()))
        return -1;
    const QString tag = sql.mid(at, end - at + 1);
    const qsizetype close = sql.indexOf(tag, end + 1);
    return close < 0 ? sql.size() : close + tag.size();
}

// Whether an opening parenthesis follows `at`, blanks aside.
bool calledAt(const QString &sql, qsizetype at)
{
    while (at < sql.size() && sql.at(at).isSpace())
        ++at;
    return at < sql.size() && sql.at(at) == u'(';
}

} // namespace

QList<Word> of(const QString &sql)
{
    QList<Word> words;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (c == u'-' && next == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (c == u'/' && next == u'*') {
            i = pastBlockComment(sql, i);
        } else if (c == u'\'') {
            i = pastQuoted(sql, i, c);
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = pastQuoted(sql, i, close);
            const qsizetype nameEnd = sql.at(end - 1) == close && end - 1 > i ? end - 1 : end;
            QString name = sql.mid(i + 1, nameEnd - i - 1);
            name.replace(QString(2, close), QString(close));
            words.append({name.toLower(), calledAt(sql, end), true});
            i = end;
        } else if (c == u'$' && pastDollarQuoted(sql, i) >= 0) {
            i = pastDollarQuoted(sql, i);
        } else if (startsWord(c)) {
            const qsizetype start = i;
            while (i < sql.size() && inWord(sql.at(i)))
                ++i;
            Word word{sql.mid(start, i - start).toLower()};
            word.called = calledAt(sql, i);
            // A prefixed text (E'..', N'..', X'..') is one text, not a word and a text; in an
            // E'..' one a backslash escapes the next character, a quote as well.
            if (i < sql.size() && sql.at(i) == u'\'' && word.text.size() == 1)
                i = pastQuoted(sql, i, u'\'', word.text == u"e");
            else
                words.append(word);
        } else {
            ++i;
        }
    }
    return words;
}

} // namespace sqlwords
