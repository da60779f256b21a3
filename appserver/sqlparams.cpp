#include "sqlparams.h"

#include "remoteconnection.h"

#include <QRegularExpression>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'$' || c == u'#';
}

QString normaliseName(QString name)
{
    while (!name.isEmpty() && (name[0] == u':' || name[0] == u'@'))
        name.remove(0, 1);
    return name.toLower();
}

} // namespace

PositionalSql toPositional(const QString &sql)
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
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') { // a cast, not a parameter
            out.sql += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.names.append(normaliseName(sql.mid(i + 1, j - i - 1)));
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
    QVariantMap byName;
    for (auto it = params.begin(); it != params.end(); ++it)
        byName.insert(normaliseName(it.key()), it.value());
    QVariantList values;
    values.reserve(statement.names.size());
    for (const QString &name : statement.names) {
        auto it = byName.constFind(name);
        if (it == byName.constEnd())
            throw RemoteError(QStringLiteral("参数 :%1 没有提供值").arg(name));
        values.append(it.value());
    }
    return values;
}

QString leadingKeyword(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\w+)"));
    auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString insertTarget(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*insert\\s+into\\s+(?:\\w+\\.)?\\[?(\\w+)\\]?"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}
