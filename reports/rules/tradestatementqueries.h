#pragma once

#include "crosstab.h"

#include <QDate>
#include <QList>
#include <QStringList>

class RemoteConnection;

// The statements of material bought from, or sold to, one customer: either its bills outside
// any contract (a customer picked alone) or those of one contract, per date, one column per
// material name. Two windows of one design, one row of tradeStatements() each.
struct TradeStatement {
    const char *windowClass; // as the menu table names it
    const char *caption;
    const char *headerTable;
    const char *lineTable;
    const char *emptyMessage;
    bool printsProject; // "gcmc" names the contract's project; else it stays empty
};

const QList<TradeStatement> &tradeStatements();

namespace tradestatements
{

// The customer the statement is about; key 0 for none.
struct Customer {
    int khBh = 0;
    QString khdm;
    QString khqc;
};

// The tables of figures the statement's queries read, as the figure check names them.
QStringList figuresRead(const TradeStatement &statement);

// The customer of contract `htBh`.
Customer customerOf(RemoteConnection &rado, int htBh);

// Reads the statement of the bills of customer `khBh` under contract `htBh` (0: outside any
// contract) over `start`..`end` into `table`: columns by position, one per material name and
// unit, in name order, their trimmed names in `materialNames`. False when there is no bill.
bool build(RemoteConnection &rado, const TradeStatement &statement, int htBh, int khBh, QDate start,
           QDate end, CrossTab &table, QStringList &materialNames);

} // namespace tradestatements
