#pragma once

#include "contractgenerator.h"

#include <QDate>
#include <QString>

// Contracts made up from seeds for the rent properties, with a period over each.
namespace generatedcases
{

// Seeds run: QINTRA_RENT_SEED moves the whole range, to replay or to widen a search.
inline quint64 firstSeed()
{
    const QByteArray env = qgetenv("QINTRA_RENT_SEED");
    return env.isEmpty() ? 20120301 : env.toULongLong();
}

struct Case {
    contractgenerator::Contract contract;
    QDate start;
    QDate end;
};

// A contract and a period over it: now and then the period starts before the first bill,
// and it may end after the last.
inline Case caseOf(quint64 seed)
{
    Case c{contractgenerator::generate(seed), {}, {}};
    quint64 state = seed * 7919;
    const QDate first = c.contract.first;
    c.start = (seed % 4 == 0) ? first.addDays(-10)
                              : contractgenerator::dayBetween(state, first, c.contract.last);
    c.end = contractgenerator::dayBetween(state, c.start, c.contract.last.addDays(60));
    return c;
}

inline QString described(const Case &c, int jsfs)
{
    return QStringLiteral("seed %1, %2, rule %3, period %4 to %5")
        .arg(c.contract.seed)
        .arg(c.contract.sublease ? "sublease" : "lease-out")
        .arg(jsfs)
        .arg(c.start.toString(Qt::ISODate), c.end.toString(Qt::ISODate));
}

} // namespace generatedcases
