#include "arrearssummary.h"
#include "arrearstable.h"
#include "clock.h"
#include "htzfjs.h"
#include "penaltydetail.h"
#include "rentcases.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// A contract whose only charge is a freight of 100 on a bill on the 15th of March and on
// the first of April, May and June: a one-month cycle, due on the 10th, 0.001 a day.
int freightContract(RentCompany &company, const QString &htbh)
{
    const int ht =
        company.contract(company.customer(htbh + QStringLiteral("客户")), htbh, false, 0);
    const int cl = company.material(htbh + QStringLiteral("管"));
    const int gg = company.specification(cl, QStringLiteral("A"), dec("1"));
    company.price(ht, cl, Decimal());
    for (const QDate &day :
         {QDate(2024, 3, 15), QDate(2024, 4, 1), QDate(2024, 5, 1), QDate(2024, 6, 1)})
        company.bill(StatementBill::Issue, ht, day, {{gg, dec("1"), Decimal()}},
                     {dec("100"), {}, {}});
    RemoteConnection &c = company.connection();
    c.exec(QStringLiteral("update htkzb set jszq=1,znjqsrq=10 where ht_bh=:h"), {{"h", ht}});
    c.exec(QStringLiteral("update htzl set znjbfb=:r where ht_bh=:h"),
           {{"h", ht}, {"r", QVariant::fromValue(dec("0.001"))}});
    return ht;
}

void receipt(RentCompany &company, int ht, const QDate &day, int fy_lx, const QVariant &szfs,
             const char *fy = "1000")
{
    company.insert(QStringLiteral("jf"), {{"ht_bh", ht},
                                          {"jfrq", day},
                                          {"fy_lx", fy_lx},
                                          {"szfs", szfs},
                                          {"fy", QVariant::fromValue(dec(fy))}});
}

// The contract of `htbh` as the summary picks it.
arrearstable::Contract picked(RentCompany &company, const QString &htbh)
{
    const auto found = arrearstable::contracts(company.connection(), {htbh});
    return found.isEmpty() ? arrearstable::Contract{} : found.first();
}

std::optional<arrearstable::Row> summaryRow(RentCompany &company, const QString &htbh,
                                            const QDate &settlement, QString *refusal = nullptr)
{
    THtzfjs ledger(company.connection(), 0);
    const arrearstable::Contract contract = picked(company, htbh);
    return arrearstable::row(
        ledger, contract, settlement,
        arrearssummary::storedReceipts(company.connection(), contract.ht_bh, settlement), refusal);
}

QStringList texts(const QList<penaltydetail::Row> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(r.szlx, r.fjssj, r.zf.toGeneralString(), r.fwysj)
                   .arg(r.ts)
                   .arg(r.fy.toGeneralString());
    return out;
}

} // namespace

// The penalty rows of one contract through the real fee ledger: the cycles from the first
// bill with their late days, then the rent receipts up to the settlement day.
class TestPenaltyDetail : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 7, 1), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void rows_data() { addBackendRows(); }

    void rows()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = freightContract(company, QStringLiteral("WYJ-1"));
        receipt(company, ht, QDate(2024, 5, 1), 1, 1);
        receipt(company, ht, QDate(2024, 5, 2), 1, 2);
        receipt(company, ht, QDate(2024, 5, 3), 1, QVariant());
        receipt(company, ht, QDate(2024, 5, 4), 2, 1);  // a deposit: not rent
        receipt(company, ht, QDate(2024, 6, 30), 1, 1); // on the settlement day
        receipt(company, ht, QDate(2024, 7, 1), 1, 1);  // after it
        QString refusal;
        const auto rows =
            penaltydetail::rows(company.connection(), 0, ht, QDate(2024, 6, 30), &refusal);
        QVERIFY(rows);
        QStringList got = texts(*rows);
        got.sort(); // the server may return the receipts in any order
        QStringList expected{"欠违约金|2024-03-15 - 2024-03-31|100|2024-04-10 - 2024-06-30|82|8.2",
                             "欠违约金|2024-04-01 - 2024-04-30|100|2024-05-10 - 2024-06-30|52|5.2",
                             "欠违约金|2024-05-01 - 2024-05-31|100|2024-06-10 - 2024-06-30|21|2.1",
                             "欠违约金|2024-06-01 - 2024-06-30|100|2024-07-10 - 2024-06-30|0|0",
                             "冲违约金|缴费日期:2024-05-01|-1000|2024-05-01 - 2024-06-30|60|-60",
                             "冲违约金|缴费日期:2024-05-02|1000|2024-05-02 - 2024-06-30|59|59",
                             "冲违约金|缴费日期:2024-05-03|0|2024-05-03 - 2024-06-30|58|0",
                             "冲违约金|缴费日期:2024-06-30|-1000|2024-06-30 - 2024-06-30|0|0"};
        expected.sort();
        QCOMPARE(got, expected);
        QCOMPARE(penaltydetail::net(*rows), dec("14.5"));
    }

    // A cycle below one month stops with the words of the refusal.
    void cycleZero_data() { addBackendRows(); }

    void cycleZero()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = freightContract(company, QStringLiteral("WYJ-0"));
        company.connection().exec(QStringLiteral("update htkzb set jszq=0 where ht_bh=:h"),
                                  {{"h", ht}});
        QString refusal;
        QVERIFY(!penaltydetail::rows(company.connection(), 0, ht, QDate(2024, 6, 30), &refusal));
        QVERIFY(!refusal.isEmpty());
    }
};

// The arrears summary's row of a contract through the real fee ledger: the same walk as the
// penalty detail with the cycle on the settlement day, the months by kind, the receipts by
// kind and sign.
class TestArrearsTable : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 7, 1), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    // With rent receipts only and the settlement day inside a cycle, the summary's penalty
    // is the penalty window's net.
    void samePenaltyAsTheDetail_data() { addBackendRows(); }
    void samePenaltyAsTheDetail()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = freightContract(company, QStringLiteral("QK-1"));
        receipt(company, ht, QDate(2024, 4, 20), 1, 1, "150.5");
        receipt(company, ht, QDate(2024, 5, 2), 1, 2, "20");
        const QDate settlement(2024, 6, 20);
        const auto detail = penaltydetail::rows(company.connection(), 0, ht, settlement, nullptr);
        const auto row = summaryRow(company, QStringLiteral("QK-1"), settlement);
        QVERIFY(detail && row);
        QCOMPARE(row->wyj, penaltydetail::net(*detail));
        QVERIFY(!row->wyj.isZero());
    }

    void amountsByKind_data() { addBackendRows(); }
    void amountsByKind()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = freightContract(company, QStringLiteral("QK-2"));
        receipt(company, ht, QDate(2024, 5, 1), 1, 1, "150");        // rent paid
        receipt(company, ht, QDate(2024, 5, 2), 6, QVariant(), "5"); // a raise, no direction: +
        receipt(company, ht, QDate(2024, 6, 30), 8, 1, "2");         // on S: no credit days
        receipt(company, ht, QDate(2024, 7, 1), 1, 1, "99");         // after S: ignored
        receipt(company, ht, QDate(2024, 3, 20), 2, 1);              // deposit 1000 in
        receipt(company, ht, QDate(2024, 6, 1), 3, 2);               // and refunded
        const auto r = summaryRow(company, QStringLiteral("QK-2"), QDate(2024, 6, 30));
        QVERIFY(r);
        QCOMPARE(r->htbh, QStringLiteral("QK-2"));
        QCOMPARE(r->khmc, QStringLiteral("QK-2客户"));
        QCOMPARE(r->xlf, dec("100")); // June's freight
        QCOMPARE(r->xj, dec("100"));
        QCOMPARE(r->lixlf, dec("400"));
        QCOMPARE(r->ljzh, dec("400"));
        QCOMPARE(r->yszf, dec("-147"));
        QCOMPARE(r->cqzf, dec("253"));
        QCOMPARE(r->ysyj, dec("0"));
        // Cycles 8.2 + 5.2 + 2.1; credits −150 × 60 + 5 × 59 days at 0.001.
        QCOMPARE(r->wyj, dec("15.5") + dec("-9") + dec("0.295"));
        QCOMPARE(r->jsrq, QDate(2024, 6, 30));
    }

    // A settlement day on a cycle's first day walks that day as a cycle of its own: its
    // month counts in the totals and the settlement month, without a penalty.
    void settlementOnACycleStart_data() { addBackendRows(); }
    void settlementOnACycleStart()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        freightContract(company, QStringLiteral("QK-3"));
        const auto r = summaryRow(company, QStringLiteral("QK-3"), QDate(2024, 6, 1));
        QVERIFY(r);
        QCOMPARE(r->ljzh, dec("400"));
        QCOMPARE(r->xlf, dec("100"));
        // 53 days of March's 100 and 23 of April's at 0.001.
        QCOMPARE(r->wyj, dec("7.6"));
    }

    // Picked numbers are bound, a quote and all, and come back in number order.
    void pickedNumbersAreBound_data() { addBackendRows(); }
    void pickedNumbersAreBound()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        freightContract(company, QStringLiteral("QK'B"));
        freightContract(company, QStringLiteral("QK'A"));
        const auto found = arrearstable::contracts(
            company.connection(),
            {QStringLiteral("QK'B"), QStringLiteral("x') or ('1'='1"), QStringLiteral("QK'A")});
        QStringList numbers;
        for (const auto &c : found)
            numbers << c.htbh;
        QCOMPARE(numbers, (QStringList{"QK'A", "QK'B"}));
    }

    void cycleZero_data() { addBackendRows(); }
    void cycleZero()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = freightContract(company, QStringLiteral("QK-0"));
        company.connection().exec(QStringLiteral("update htkzb set jszq=0 where ht_bh=:h"),
                                  {{"h", ht}});
        QString refusal;
        QVERIFY(!summaryRow(company, QStringLiteral("QK-0"), QDate(2024, 6, 30), &refusal));
        QVERIFY(refusal.startsWith(QStringLiteral("QK-0：")));
    }
};

QINTRA_TEST(TestPenaltyDetail)
QINTRA_TEST(TestArrearsTable)
#include "tst_penaltydetail.moc"
