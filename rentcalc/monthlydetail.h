#pragma once

#include "decimal.h"
#include "htzfjs.h"
#include "statementreport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class RemoteConnection;

// A loss and repair charge category as a column of the monthly settlement detail.
struct DetailCategory {
    int zflb_bh = 0;
    QString zflb;
};

// One settlement cycle of the detail: what the contract cost from `start` to `end`, each sum
// to four decimals; `categories` in the order of the category list.
struct MonthlyDetailRow {
    QDate start;
    QDate end;
    Decimal Dzf;   // rent
    Decimal Dtzzf; // rent increase
    Decimal Ddf;   // bags
    Decimal Dscf;  // loading
    Decimal Dxcf;  // unloading
    Decimal Dyf;   // freight
    Decimal D_tp;  // material charges
    Decimal D_ptf; // suspension credits
    QList<Decimal> categories;
    Decimal Dhj; // the cycle's total

    // The cycle as the detail writes it: "12/03/15 - 12/05/31".
    QString Djssj() const;
};

// "月租费结算明细": what a contract has cost per settlement cycle of N calendar months, from
// its first bill to a closing date, taken from the monthly fee ledger. A month enters a cycle
// whole; the first cycle runs from the first bill to the end of the calendar month N - 1
// months later, every later one from the 1st of a month. A month is raised when the day it
// is judged by (the cycle's start for the cycle's first month, the 1st for the others) has
// reached the raise's first day. Only reads the database.
class MonthlyDetail
{
public:
    MonthlyDetail(RemoteConnection &connection, int raiseStartRule);

    // The loss and repair categories that have charge types, by name and key.
    static QList<DetailCategory> loadCategories(RemoteConnection &connection);

    // The contract's own cycle length, or nothing when the ledger cannot load the contract.
    std::optional<int> LoadContract(int ht_bh);
    // The message that refuses a cycle length, or nothing.
    static std::optional<QString> refusal(int cycleMonths);
    // The cycles with a total other than 0; none for a refused cycle length.
    QList<MonthlyDetailRow> Calculate(int cycleMonths, const QDate &closing,
                                      const QList<DetailCategory> &categories);

    // The rows as the window's table and the report hold them: "Djssj", the sums, the
    // categories as "Dzf_" + key and "Dhj". Rent, increase, bags and loading are stored to the
    // fen, the others to four decimals; the total stays the sum of the unrounded amounts.
    static ResultTable resultTable(const QList<MonthlyDetailRow> &rows,
                                   const QList<DetailCategory> &categories);
    static QString categoryField(int zflb_bh) { return QStringLiteral("Dzf_%1").arg(zflb_bh); }

    THtzfjs &ledger() { return m_ledger; }

private:
    MonthlyDetailRow cycle(const QDate &start, int cycleMonths, const QDate &closing,
                           const QList<DetailCategory> &categories) const;

    THtzfjs m_ledger;
};
