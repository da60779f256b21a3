/*
 * Both fields here take the figure kind the schema declares for a stored column, zfbz.zjjg or
 * clbz.cs.
 */
#include "resultfields.h"

#include "tabledefs.h"

namespace resultfield
{

ResultField dayRent(const char *name)
{
    return {QString::fromLatin1(name), schema::figureOf({QStringLiteral("zfbz")}, u"zjjg")};
}

ResultField factor(const char *name)
{
    return {QString::fromLatin1(name), schema::figureOf({QStringLiteral("clbz")}, u"cs")};
}

} // namespace resultfield
