#pragma once

#include <QString>

// The templates the program ships, built into it: what a site's damaged or missing file
// falls back to, and what the designer can return to.
namespace reporttemplates
{

// The built-in copy of a template file name ("808802.apt"); the path need not exist.
QString shippedPath(const QString &fileName);
inline QString shippedPath(int number)
{
    return shippedPath(QString::number(number) + QStringLiteral(".apt"));
}

} // namespace reporttemplates
