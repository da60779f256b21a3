#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The longest statement text a client may send, in characters: the server reads each
// text before the database does.
constexpr qsizetype MaxStatementLength = 1024 * 1024;

// A statement's named parameters (":name") turned into positional ones ("?").
// Names are matched without regard to letter case.
struct PositionalSql {
    QString sql;
    QStringList names; // lower-cased, one per placeholder, in order
};

// Placeholders as "?" for Qt's drivers and SQLite, or "$1", "$2" ... for libpq.
enum class Placeholders { QuestionMarks, Numbered };
PositionalSql toPositional(const QString &sql, Placeholders style = Placeholders::QuestionMarks);
// A parameter's name as placeholders are matched with it: no leading ':' or '@', lower case.
QString parameterName(QString name);
// The values in placeholder order; a name the caller did not send is an error.
QVariantList bindOrder(const PositionalSql &statement, const QVariantMap &params);
// The first word of a statement, lower-cased ("select", "insert", ...).
QString leadingKeyword(const QString &sql);
// Its first `count` words, lower-cased; fewer when it has fewer.
QStringList leadingWords(const QString &sql, int count);
// True when text follows a semicolon outside quotes and comments: PostgreSQL
// would run each of the statements.
bool holdsSeveralStatements(const QString &sql);
// Every word outside quotes and comments, lower-cased, in order.
QStringList bareWords(const QString &sql);
// The table named by "insert into <table>", empty for other statements.
QString insertTarget(const QString &sql);
