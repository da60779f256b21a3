#pragma once

#include "decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <map>

class RemoteConnection;

// What the monthly fee ledger reads of a contract. Sums of products are not left to the
// database (SQLite would take them in binary floating point): the statements sum pieces per
// factor and price, and the products are taken here, exactly.
namespace ledgerqueries
{

// The movements of material on a contract, whatever their date: per material name, day,
// price and kind (1 out, 2 back) the quantities in settlement units, ordered by name, day
// and kind. Lease-out: issue and return bills; sublease: material taken in and sent back.
// Names the database holds equal are one name, written as first met; a name without a
// price row on the contract has no movements.
struct Movement {
    QString clmc;
    QDate rq;
    Decimal zjjg;
    int djlx = 1;
    Decimal fl;
    Decimal sl;
};
QList<Movement> movements(RemoteConnection &connection, int ht_bh, bool sublease);

// The day of the contract's first bill going out (issue, or taken in under a sublease),
// or of its first bill coming back; null when there is none.
QDate firstBill(RemoteConnection &connection, int ht_bh, bool sublease, bool comingBack);

struct YearMonth {
    int year = 0;
    int month = 0;
    auto operator<=>(const YearMonth &) const = default;
};

// The sundry charges of the bills dated in a period, summed exactly per calendar month.
struct Charges {
    std::map<std::pair<YearMonth, int>, Decimal> loss; // per month and category zflb_bh
    std::map<YearMonth, Decimal> bags;                 // number of bags
    std::map<YearMonth, Decimal> loading;
    std::map<YearMonth, Decimal> unloading;
    std::map<YearMonth, Decimal> freight;
    std::map<YearMonth, Decimal> trade; // sales - purchases + lost material + write-off fees
    std::map<YearMonth, Decimal> suspension;
};
Charges charges(RemoteConnection &connection, int ht_bh, bool sublease, const QDate &start,
                const QDate &end);

// Temporary storage of one material on one day: the quantity in settlement units and the
// contract's price of the material. Materials without a price row on the contract are left
// out.
struct StorageRow {
    int cl_bh = 0;
    QString clmc;
    QDate rq;
    Decimal sl;
    Decimal zjjg;
};
// Storage returns up to the period end, by material name descending, material key, then day.
QList<StorageRow> storageReturns(RemoteConnection &connection, int ht_bh, const QDate &end);
// Storage batches up to the period end in the same order, each dated `shift` days after its
// bill or the period start when that is later; bills of one such day form one batch.
QList<StorageRow> storageBatches(RemoteConnection &connection, int ht_bh, const QDate &start,
                                 const QDate &end, int shift = 1);

} // namespace ledgerqueries
