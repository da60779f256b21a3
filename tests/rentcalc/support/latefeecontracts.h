#pragma once

#include "contractgenerator.h"
#include "remoteconnection.h"
#include "rentcompany.h"

#include <QStringList>

// The late-fee benchmarks' contracts: generated bills of every kind over up to three years,
// cycles of one to three months due on the 10th at 0.0005 a day, and receipts of rent,
// deposit and discount kinds. Answers their ids, their numbers (`prefix` + a count) in
// `numbers`.
namespace latefeecontracts
{

inline QList<int> fill(RemoteConnection &connection, int count, const QString &prefix,
                       QStringList &numbers)
{
    RentCompany company(connection);
    QList<int> ids;
    connection.begin();
    for (int i = 0; i < count; ++i) {
        const auto contract = contractgenerator::generate(quint64(3500 + i));
        const QString htbh = prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        const int ht = contractgenerator::store(company, contract, htbh);
        connection.exec(QStringLiteral("update htkzb set jszq=:n,znjqsrq=10 where ht_bh=:h"),
                        {{"h", ht}, {"n", 1 + i % 3}});
        connection.exec(QStringLiteral("update htzl set znjbfb=:r where ht_bh=:h"),
                        {{"h", ht}, {"r", QVariant::fromValue(Decimal::fromUnits(5, 4))}});
        for (int kind : {1, 1, 2, 6, 8})
            company.insert(QStringLiteral("jf"),
                           {{"ht_bh", ht},
                            {"jfrq", contract.first.addDays(30 * kind + i)},
                            {"fy_lx", kind},
                            {"szfs", 1},
                            {"fy", QVariant::fromValue(Decimal::fromUnits(100000 + i, 2))}});
        ids << ht;
        numbers << htbh;
    }
    connection.commit();
    return ids;
}

} // namespace latefeecontracts
