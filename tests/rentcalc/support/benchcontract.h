/*
 * Builds one large contract through RentCompany for the benchmarks: ten materials of three
 * specifications each, then Days days of issue and return bills, all in one transaction. The bills
 * come from a generator with a fixed seed. A running count per specification keeps a return from
 * taking back more than is out.
 */
#pragma once

#include "remoteconnection.h"
#include "rentcompany.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <random>

// The rent benchmarks' contract: five years of daily movements (about 2,000 bills and 20,000
// lines) of ten material names of three specifications, a bill a day (two now and then) of
// ten lines: issues, and returns of what is out.
namespace benchcontract
{

inline const QDate FirstDay(2019, 1, 1);
constexpr int Days = 5 * 365;

inline int fillContract(RentCompany &company)
{
    RemoteConnection &c = company.connection();
    const int ht =
        company.contract(company.customer(QStringLiteral("基准客户")), "BENCH", false, 0);
    QList<int> specs;
    for (int m = 0; m < 10; ++m) {
        const int cl = company.material(QStringLiteral("材料%1").arg(m));
        // Material m = 2 gets 174 units at scale 5. Spec factors are 10000000, 12500000 or
        // 15000000 units at scale 7.
        company.price(ht, cl, Decimal::fromUnits(100 + 37 * m, 5));
        for (int s = 0; s < 3; ++s)
            specs << company.specification(cl, QStringLiteral("规格%1").arg(s),
                                           Decimal::fromUnits(10000000 + 2500000 * s, 7));
    }
    // With a fixed seed every run writes the same bills, so timings compare like with like.
    std::mt19937_64 random(2012);
    QList<qint64> out(specs.size(), 0);
    c.begin();
    for (int day = 0; day < Days; ++day) {
        const int bills = random() % 10 == 0 ? 2 : 1;
        for (int b = 0; b < bills; ++b) {
            // The first 30 days only issue, so stock exists before returns begin; after that, 55
            // bills in 100 issue.
            const bool issue = day < 30 || random() % 100 < 55;
            const char *header = issue ? "fldzz" : "sldzz";
            const int dj = company.insert(QString::fromLatin1(header),
                                          {{"ht_bh", ht}, {"rq", FirstDay.addDays(day)}});
            QStringList rows;
            SqlParams params;
            for (int l = 0; l < 10; ++l) {
                const int s = int(random() % specs.size());
                // A return is capped at what is out of its spec. With nothing out the draw gives
                // 0, the line is skipped, and its placeholder number is left as a gap.
                const qint64 pieces = issue ? qint64(random() % 200 + 1)
                                            : std::min<qint64>(out[s], random() % 150 + 1);
                if (pieces == 0)
                    continue;
                out[s] += issue ? pieces : -pieces;
                rows << QStringLiteral("(:d%1,:s%1,:q%1%2)")
                            .arg(l)
                            .arg(issue ? QString() : QStringLiteral(",:b%1").arg(l));
                params.insert(QStringLiteral("d%1").arg(l), dj);
                params.insert(QStringLiteral("s%1").arg(l), specs[s]);
                params.insert(QStringLiteral("q%1").arg(l), pieces);
                params.insert(QStringLiteral("b%1").arg(l), l);
            }
            // A return whose picked specs are all empty keeps its header but gets no lines.
            if (!rows.isEmpty())
                c.exec(QStringLiteral("insert into %1 (dj_bh,clgg_bh,sl%2) values %3")
                           .arg(issue ? "fldmxz" : "sldmxz", issue ? "" : ",bh", rows.join(u',')),
                       params);
        }
    }
    c.commit();
    return ht;
}

} // namespace benchcontract
