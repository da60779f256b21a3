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
qsizetype pastQuoted(const QString &sql, qsizetype at, QChar close)
{
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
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
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            i = pastQuoted(sql, i, c);
        } else if (c == u'[') {
            i = pastQuoted(sql, i, u']');
        } else if (c == u'$' && pastDollarQuoted(sql, i) >= 0) {
            i = pastDollarQuoted(sql, i);
        } else if (startsWord(c)) {
            const qsizetype start = i;
            while (i < sql.size() && inWord(sql.at(i)))
                ++i;
            Word word{sql.mid(start, i - start).toLower()};
            qsizetype after = i;
            while (after < sql.size() && sql.at(after).isSpace())
                ++after;
            word.called = after < sql.size() && sql.at(after) == u'(';
            // A prefixed text (E'..', N'..', X'..') is one text, not a word and a text.
            if (i < sql.size() && sql.at(i) == u'\'' && word.text.size() == 1)
                i = pastQuoted(sql, i, u'\'');
            else
                words.append(word);
        } else {
            ++i;
        }
    }
    return words;
}

} // namespace sqlwords
