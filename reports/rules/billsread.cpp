/*
 * Names the shared table lists: four loss line tables, and a longer list that adds four more line
 * tables to a fresh copy of the first.
 */
#include "billsread.h"

namespace billsread
{

QStringList lossLines()
{
    return {QStringLiteral("sldxlclmx"), QStringLiteral("zcdxlclmx"), QStringLiteral("zrdxlclmx"),
            QStringLiteral("zrghdxlclmx")};
}

QStringList warehouseLossLines()
{
    return lossLines() << QStringLiteral("sldmxz") << QStringLiteral("zcthdmxz")
                       << QStringLiteral("clzsglmxz") << QStringLiteral("tpdmxz");
}

} // namespace billsread
