#pragma once

#include "decimal.h"
#include "htzfjs.h"
#include "penaltydetail.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class RemoteConnection;

// "合同业务发生情况表": everything that happened on one contract up to today, read only. The
// bills of four kinds, the material still out with its value, the late-fee account by billing
// cycle less the rent paid, the payments, one month's fees by kind and the fees per cycle.
namespace contractoverview
{

// A page of bills of one kind: its caption, header table, number column and the lines the
// material summary adds up.
struct BillPage {
    const char *caption;
    const char *table;
    const char *number;
    const char *lines;
};
const QList<BillPage> &billPages();
// The tables of figures the pages, the material summary and the account read, as their
// statements and the fee ledger name them: the headers' fees, the lines' pieces, the
// receipts' amounts, the contract's unit values of its materials and what the ledger sums.
QStringList figureTables();

// The page's bills of the contract by date and number; the number as `djbh`.
BoundStatement bills(const BillPage &page, int ht_bh);

// What the footer of a bill page shows.
struct BillFooter {
    int count = 0;
    Decimal yf, scf, xcf;
    qint64 cld = 0;
    QDate latest, earliest;
};
BillFooter billFooter(const ResultSet &bills);

// The material of the contract still out on rent or in storage, per specification, with
// the contract's value of it.
struct MaterialRow {
    QString clmc, clgg, fldw;
    Decimal fl, sl, zc, zz; // issued, returned, in storage, on rent (pieces)
    Decimal jz;             // value per settlement unit
    Decimal cljz;           // on rent × factor × value, exact to 1/10000
};
QList<MaterialRow> materials(RemoteConnection &connection, int ht_bh);

// Every payment of the contract that names a payment method, its kind as a name.
BoundStatement payments(int ht_bh);
// The name of a payment kind `fy_lx`; "未知" outside the kinds.
QString paymentKind(int kind);

// A loss-charge category that has at least one charge type.
struct Category {
    int id = 0;
    QString name;
};
QList<Category> lossCategories(RemoteConnection &connection);

struct Slice {
    QString label;
    Decimal amount;
};

struct TrendPoint {
    QString label; // the cycle as 'yyyy-MM-dd - yyyy-MM-dd'
    Decimal rent;  // rent and its increase
    Decimal sundry;
};

// One contract's late-fee account, months and trend, worked out from the window's ledger.
struct Account {
    QList<penaltydetail::Row> penalty; // a blank row before the payments' credits
    QList<QDate> months;               // first days, from the first bill's month to today's
    QList<TrendPoint> trend;
};

// The window's fee ledger with the loss categories it splits the sundry fees by.
class Overview
{
public:
    Overview(RemoteConnection &connection, int raiseStartRule);

    // Works out the contract up to `today`; nothing, with the refusal naming `htbh` in
    // `refusal`, when its billing cycle is below one month.
    std::optional<Account> load(int ht_bh, const QString &htbh, const QDate &today,
                                QString *refusal);
    // The fees of the loaded contract's month starting `month`: the rent always, every
    // other kind only when above 0.
    QList<Slice> pie(const QDate &month) const;

private:
    RemoteConnection &m_connection;
    THtzfjs m_ledger;
    QList<Category> m_categories;
};

} // namespace contractoverview
