#pragma once

#include <QString>

// What the operator types into a search edit is bound as a LIKE pattern, never pasted into the
// statement; its own '%', '_' and '\' are escaped so that they match themselves. Every statement
// that takes such a pattern writes `like :param escape '\'` (SearchPattern::escapeClause()).
namespace SearchPattern
{

// " escape '\'": what follows each LIKE whose pattern comes from here.
QString escapeClause();
// The text with its wildcard characters escaped.
QString escaped(const QString &text);
// "%" + the escaped text + "%": every value that holds the text; "%" for an empty text.
QString contains(const QString &text);

} // namespace SearchPattern
