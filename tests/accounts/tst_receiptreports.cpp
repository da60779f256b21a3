#include "clock.h"
#include "fieldvalue.h"
#include "receiptfixture.h"
#include "receiptreports.h"
#include "testregistry.h"

#include <QTest>

namespace
{

const QDate march1(2024, 3, 1), march31(2024, 3, 31);

QString money(const QVariant &value)
{
    return value.isValid() ? fieldvalue::toDecimal(value).toGeneralString() : QStringLiteral("-");
}

// A summary's rows as "htbh zf yj tyj zsk qt rl hj", an empty sum as "-".
QStringList summaryRows(ReceiptServer &db, const receiptreports::SummaryFilter &filter)
{
    const BoundStatement s = receiptreports::summary(filter);
    ResultSet rows = db.rado().query(s.sql, s.params);
    receiptreports::addSummaryTotal(rows);
    QStringList out;
    for (int r = 0; r < rows.rows.size(); ++r) {
        QStringList cells{rows.value(r, QStringLiteral("htbh")).toString()};
        for (const QString &c : receiptreports::summaryGroups() + QStringList{"hj"})
            cells << money(rows.value(r, c));
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

class TestReceiptReports : public QObject
{
    Q_OBJECT

private slots:
    // The list shows amounts as entered and signs its total: money out negative, a row
    // without a direction as money in.
    void contractListSigns_data() { addBackendRows(); }
    void contractListSigns()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        db.receipt(ReceiptServer::Leased, march1, 1, 2, "1000");
        db.receipt(ReceiptServer::Leased, march31, 2, 3, "1000", QStringLiteral("王磊"), 2);
        const int undirected = db.receipt(ReceiptServer::Leased, QDate(2024, 3, 15), 1, 1, "70");
        db.rado().exec("update jf set szfs=null,sffs=null where jf_bh=:k", {{"k", undirected}});
        db.receipt(ReceiptServer::Leased, QDate(2024, 4, 1), 1, 1, "5"); // after the period
        db.receipt(ReceiptServer::Subleased, march1, 1, 1, "9");         // another contract
        const BoundStatement s =
            receiptreports::contractList(ReceiptServer::Leased, march1, march31);
        const ResultSet rows = db.rado().query(s.sql, s.params);
        QStringList shown;
        for (int r = 0; r < rows.rows.size(); ++r)
            shown << QStringList{money(rows.value(r, "fy")), money(rows.value(r, "js_fy")),
                                 rows.value(r, "szlx").toString(), rows.value(r, "lx").toString()}
                         .join(QLatin1Char(' '));
        QCOMPARE(shown, (QStringList{"1000 1000 收入 押金(现金)", "70 70 支出 ",
                                     "1000 -1000 支出 退押金(银行转账)"}));
    }

    void summarySigns_data() { addBackendRows(); }
    void summarySigns()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        // A deposit taken and refunded; a conversion refund paid out; a discount, a labour fee.
        db.receipt(ReceiptServer::Leased, march1, 1, 2, "1000");
        db.receipt(ReceiptServer::Leased, march31, 2, 3, "1000");
        db.receipt(ReceiptServer::Leased, march1, 2, 4, "200");
        db.receipt(ReceiptServer::Leased, march1, 1, 6, "50");
        db.receipt(ReceiptServer::Leased, march1, 1, 9, "30");
        // Without a direction: counted negative here.
        const int undirected = db.receipt(ReceiptServer::Subleased, march1, 1, 1, "70");
        db.rado().exec("update jf set szfs=null where jf_bh=:k", {{"k", undirected}});
        // A deleted contract stays; out of the period, nothing.
        db.rado().exec("update htkzb set is_delete=1 where ht_bh=2");
        db.receipt(ReceiptServer::Leased, QDate(2024, 2, 29), 1, 1, "999");
        QCOMPARE(summaryRows(db, {march1, march31}),
                 (QStringList{"HT001 - 1000 -1000 -200 - 80 -120", "HT002 -70 - - - - - -70"}));
    }

    void summaryFilters_data() { addBackendRows(); }
    void summaryFilters()
    {
        QFETCH(TestServer::Backend, backend);
        ReceiptServer db(backend);
        db.receipt(ReceiptServer::Leased, march1, 1, 1, "100", QStringLiteral("王磊"), 1);
        db.receipt(ReceiptServer::Leased, march1, 2, 1, "10", QStringLiteral("王磊"), 2);
        db.receipt(ReceiptServer::Subleased, march1, 1, 1, "40", QStringLiteral("王磊"), 2);
        QCOMPARE(summaryRows(db, {march1, march31, ReceiptServer::Transfer, 0}),
                 (QStringList{"HT001 -10 - - - - - -10", "HT002 40 - - - - - 40"}));
        QCOMPARE(summaryRows(db, {march1, march31, ReceiptServer::Transfer, 2}),
                 QStringList{"HT001 -10 - - - - - -10"});
        QCOMPARE(summaryRows(db, {march1, march31, 1, 2}), QStringList{});
        // A receipt whose payment method is gone puts no contract on the list.
        db.rado().exec("delete from sffs where bh=2");
        QCOMPARE(summaryRows(db, {march1, march31}), QStringList{"HT001 90 - - - - - 90"});
    }
};

QINTRA_TEST(TestReceiptReports)
#include "tst_receiptreports.moc"
