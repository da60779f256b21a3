#include "billsread.h"

#include "stockrule.h"

namespace billsread
{

QStringList stockLines()
{
    const StockRule rule;
    QStringList lines;
    for (const StockRule::Member &m : rule.members())
        if (!lines.contains(m.lines))
            lines << m.lines;
    return lines;
}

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
