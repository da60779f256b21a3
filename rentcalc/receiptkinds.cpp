/*
 * Holds the fixed names of the receipt kinds, indexed by code less one.
 */
#include "receiptkinds.h"

namespace receiptkinds
{

const QStringList &names()
{
    // Built on the first call and shared afterwards; code 3 sits at index 2, 退押金.
    static const QStringList names = {QStringLiteral("租费"),     QStringLiteral("押金"),
                                      QStringLiteral("退押金"),   QStringLiteral("退折算款"),
                                      QStringLiteral("其它"),     QStringLiteral("让利租费"),
                                      QStringLiteral("让利杂费"), QStringLiteral("让利违约金"),
                                      QStringLiteral("人工费"),   QStringLiteral("进出场费")};
    return names;
}

} // namespace receiptkinds
