#pragma once

#include <QList>
#include <QString>

// The words of an SQL text as the database reads them: comments (line and block, nested as
// PostgreSQL nests them), texts (a backslash escaping within an E'..' one) and dollar-quoted
// bodies are left out, so a word inside one of them never counts as a keyword. A quoted name is
// a word marked as quoted: it names, it is never a keyword. Each word is lower-cased, with
// whether an opening parenthesis follows it (a function's name).
namespace sqlwords
{

struct Word {
    QString text;
    bool called = false; // "(" follows
    bool quoted = false; // a quoted name ("..", `..`, [..])
};

QList<Word> of(const QString &sql);

} // namespace sqlwords
