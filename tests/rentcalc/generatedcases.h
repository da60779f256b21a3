#pragma once

#include "contractgenerator.h"
#include "rentcompany.h"

#include <QByteArray>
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

// Generated contracts written through a server, each with its id and its description.
struct StoredCase {
    Case c;
    int ht_bh = 0;
    QString what;
};

inline QList<StoredCase> storeCases(RentCompany &company, quint64 base, int count,
                                    const QString &prefix)
{
    QList<StoredCase> cases;
    for (quint64 seed = base; seed < base + quint64(count); ++seed) {
        const Case c = caseOf(seed);
        cases.append({c,
                      contractgenerator::store(company, c.contract, prefix + QString::number(seed)),
                      described(c, c.contract.jsfs)});
    }
    return cases;
}

} // namespace generatedcases
