#pragma once

#include "finalsettlement.h"
#include "rentcompany.h"
#include "serverfixture.h"

#include <QStringList>

// A lease contract of one customer with two materials priced per day and by unit value,
// cycles of one month falling due on the 10th at a late fee of 0.001 a day, and no rent
// increase before 2031. Bills and receipts are added by each test.
struct SettlementServer : ConnectedData {
    RentCompany company;
    int htBh = 0;
    int pipe = 0, coupler = 0;         // cl_bh of 钢管 and 扣件
    int pipeSpec = 0, couplerSpec = 0; // one specification each, factor 1

    explicit SettlementServer(TestServer::Backend backend)
        : ConnectedData(backend, false), company(rado())
    {
        pipe = company.material(QStringLiteral("钢管"));
        coupler = company.material(QStringLiteral("扣件"), QStringLiteral("套"));
        pipeSpec = company.specification(pipe, QStringLiteral("Φ48×3.5×6m"), 1);
        couplerSpec = company.specification(coupler, QStringLiteral("直角"), 1);
        newContract(QStringLiteral("HT-ZJ-01"));
    }

    // Another contract of the same terms and prices, which the tests then work on.
    void newContract(const QString &htbh)
    {
        const int kh = company.customer(QStringLiteral("华东建设集团"));
        htBh = company.contract(kh, htbh, false, 0);
        rado().exec("update htkzb set jszq=1,znjqsrq=10,tzzf=0,lxr='王工' where ht_bh=:h",
                    {{"h", htBh}});
        rado().exec("update htzl set znjbfb=0.001,czsj=:d where ht_bh=:h",
                    {{"h", htBh}, {"d", QDate(2024, 3, 1)}});
        price(pipe, Decimal::fromUnits(1, 2), 20);
        price(coupler, Decimal::fromUnits(5, 3), 5);
    }

    void price(int cl_bh, const Decimal &zjjg, const Decimal &jz)
    {
        const int bh = company.price(htBh, cl_bh, zjjg);
        rado().exec("update zfbz set jz=:jz where bh=:bh",
                    {{"jz", QVariant::fromValue(jz)}, {"bh", bh}});
    }

    int bill(StatementBill kind, const QDate &rq, int ck_bh, const QList<BillLine> &lines,
             const BillFees &fees = {})
    {
        const int dj = company.bill(kind, htBh, rq, lines, fees);
        company.setWarehouse(kind, dj, ck_bh);
        return dj;
    }

    // `szfs` 0 leaves the direction empty.
    void receipt(const QDate &jfrq, int fy_lx, int szfs, const Decimal &fy)
    {
        QVariantMap row{
            {"ht_bh", htBh},
            {"jfrq", jfrq},
            {"fy_lx", fy_lx},
            {"fy", QVariant::fromValue(fy)},
            // a number of its own, by which a receipt is named
            {"bzh",
             QStringLiteral("JF%1-%2").arg(jfrq.toString(QStringLiteral("yyyyMMdd"))).arg(fy_lx)}};
        if (szfs != 0)
            row.insert("szfs", szfs);
        company.insert("jf", row);
    }

    // The contract of the worked statement: two warehouses, a return, storage in both, a
    // sale, a purchase, a loss bill, a write-off fee, a suspension and receipts of six kinds.
    void workedContract()
    {
        bill(StatementBill::Issue, QDate(2024, 3, 1), 1, {{pipeSpec, 100, {}}}, {50, {}, {}, 0});
        bill(StatementBill::Issue, QDate(2024, 3, 1), 2, {{couplerSpec, 200, {}}});
        bill(StatementBill::Return, QDate(2024, 4, 1), 1, {{pipeSpec, 40, {}}});
        bill(StatementBill::Storage, QDate(2024, 4, 10), 1, {{pipeSpec, 10, {}}});
        bill(StatementBill::Storage, QDate(2024, 4, 10), 2, {{couplerSpec, 20, {}}});
        bill(StatementBill::Sale, QDate(2024, 4, 12), 2, {{couplerSpec, 10, 4}});
        bill(StatementBill::Purchase, QDate(2024, 4, 12), 1, {{pipeSpec, 5, 15}});
        company.lostMaterial(htBh, QDate(2024, 4, 15), pipeSpec, 3, 20);
        company.writeOff(htBh, QDate(2024, 4, 16), 30);
        company.suspension(htBh, QDate(2024, 4, 17), pipe, -8);
        receipt(QDate(2024, 3, 1), 2, 1, 500);
        receipt(QDate(2024, 3, 20), 1, 1, 100);
        receipt(QDate(2024, 4, 5), 6, 1, 10);
        receipt(QDate(2024, 4, 6), 7, 2, 5);
        receipt(QDate(2024, 4, 7), 8, 1, 2);
        receipt(QDate(2024, 4, 20), 3, 2, 200);
        receipt(QDate(2024, 5, 3), 1, 1, 999); // after the settlement day
    }

    finalsettlement::Statement settle(const QDate &S, const finalsettlement::Options &o,
                                      const TakeoverFeeConfig &takeover = {})
    {
        finalsettlement::Calculator calculator(rado(), 0, takeover);
        if (!calculator.pick(htBh))
            qFatal("contract missing");
        return calculator.settle(S, o);
    }

    int count(const QString &sql) { return scalar(sql, {{"h", htBh}}).toInt(); }
};

// A statement line as one text: group, kind, name, quantity or date, price, shown, counted.
inline QStringList lineTexts(const finalsettlement::Statement &s)
{
    QStringList out;
    for (const finalsettlement::Line &l : s.lines)
        out << QStringList{l.sz,
                           l.lb,
                           l.clmc,
                           l.strsl,
                           l.dj ? l.dj->toGeneralString() : QString(),
                           l.jh.toString(),
                           l.hj.toString()}
                   .join(u'|');
    return out;
}
