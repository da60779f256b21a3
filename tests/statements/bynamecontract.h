#pragma once

#include "bynamestatement.h"
#include "decimaltext.h"
#include "rentcompany.h"

#include <QDate>
#include <QMetaType>
#include <QStringList>
#include <functional>

// A small contract for the statement by material name: tubes at 0.1 and couplers at 0.01 a
// piece a day (factor 1), timber without a price, a bag price of 1.5, and the statement's
// rows written as text to compare with what a case works out by hand.
namespace bynamecontract
{

struct Contract {
    RentCompany &c;
    int ht = 0;
    int tubeCl = 0;
    int tube = 0;    // specification of 钢管
    int coupler = 0; // specification of 扣件
    int timber = 0;  // specification of 木方, no price

    int bill(StatementBill kind, const QDate &rq, int spec, const char *pieces,
             const BillFees &fees = {})
    {
        return c.bill(kind, ht, rq, {{spec, dec(pieces), {}}}, fees);
    }
    // A charge type with its price for tubes on this contract.
    int charge(const QString &type, const char *price)
    {
        const int bh = c.chargeType(QStringLiteral("维修费"), type);
        c.chargePrice(ht, tubeCl, bh, dec(price));
        return bh;
    }
};

inline Contract make(RentCompany &c, const QString &htbh, bool sublease, int jsfs)
{
    Contract k{c};
    k.ht = c.contract(c.customer(QStringLiteral("名称客户")), htbh, sublease, jsfs, dec("1.5"));
    k.tubeCl = c.material(QStringLiteral("钢管"));
    const int couplerCl = c.material(QStringLiteral("扣件"));
    const int timberCl = c.material(QStringLiteral("木方"));
    c.price(k.ht, k.tubeCl, dec("0.1"));
    c.price(k.ht, couplerCl, dec("0.01"));
    k.tube = c.specification(k.tubeCl, QStringLiteral("Φ48"), dec("1"));
    k.coupler = c.specification(couplerCl, QStringLiteral("十字"), dec("1"));
    k.timber = c.specification(timberCl, QStringLiteral("方木"), dec("1"));
    return k;
}

// What a case puts on its contract.
using Build = std::function<void(Contract &)>;

inline const QDate marchStart(2012, 3, 1);
inline const QDate marchEnd(2012, 3, 31);

inline QDate march(int day)
{
    return QDate(2012, 3, day);
}

inline QString number(const std::optional<Decimal> &d)
{
    return d ? d->toGeneralString() : QString();
}

// "date|name|出借|归还|累计|days|price|rent|运费|装卸费|袋费|charge=amount …", empty cells
// empty; only the charge columns that hold a value are listed.
inline QString rowText(const ByNameStatement &s, const byname::Row &r)
{
    QStringList cells{r.rq.toString(QStringLiteral("yyyy-MM-dd")),
                      r.clmc,
                      number(r.cjs),
                      number(r.ghs),
                      number(r.ljs),
                      r.ts ? QString::number(*r.ts) : QString(),
                      number(r.zjjg),
                      number(r.fy),
                      number(r.yf),
                      number(r.zxf),
                      number(r.df)};
    for (const ByNameStatement::ChargeColumn &column : s.chargeColumns()) {
        const auto at = r.charges.constFind(column.bh);
        if (at != r.charges.cend())
            cells << column.caption + u'=' + at->toGeneralString();
    }
    return cells.join(u'|');
}

inline QStringList rowTexts(const ByNameStatement &s)
{
    QStringList out;
    for (const byname::Row &r : s.rows())
        out << rowText(s, r);
    return out;
}

inline void calculate(ByNameStatement &s, int ht, const QDate &start, const QDate &end)
{
    s.SetContract(ht);
    s.SetStartDate(start);
    s.SetEndDate(end);
    s.Calculate();
}

} // namespace bynamecontract

Q_DECLARE_METATYPE(bynamecontract::Build)
