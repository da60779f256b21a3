/*
 * Builds LIKE patterns from what the operator types, putting a backslash before every backslash,
 * percent sign and underscore so they match the escape clause.
 */
#include "searchpattern.h"

namespace SearchPattern
{

QString escapeClause()
{
    return QStringLiteral(" escape '\\'");
}

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // For example, 50%_a becomes 50\%\_a.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString contains(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("%") : u'%' + escaped(text) + u'%';
}

} // namespace SearchPattern
