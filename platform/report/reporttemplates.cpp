/*
 * Maps a template file name into the program's built-in resources.
 */
#include "reporttemplates.h"

namespace reporttemplates
{

QString shippedPath(const QString &fileName)
{
    return QStringLiteral(":/report/") + fileName;
}

} // namespace reporttemplates
