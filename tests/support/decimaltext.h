#pragma once
#include "decimal.h"

#include <QString>
#include <QVariant>

// An exact amount written as the test's text ("12.50"); a text that is no amount is a
// fault of the test itself.
inline Decimal dec(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// The same amount as a cell's value.
inline QVariant decimalValue(const char *text)
{
    return QVariant::fromValue(dec(text));
}
