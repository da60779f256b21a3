#pragma once

#include "picklist.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QStringList>

class RemoteConnection;

// "收、付款明细": the customer receipts and payments of all contracts within a period,
// optionally of one kind, one payment method and one direction, with the net of money in
// less money out under the amounts.
namespace receiptsdetail
{

// Every payment method, those marked deletable too, by key: their names and `sffs.bh`.
PickList paymentMethods(RemoteConnection &connection);

struct Filter {
    QDate start, end;
    int kind = 0;      // `fy_lx`; 0 every kind
    int method = 0;    // `sffs.bh`; 0 every method
    int direction = 0; // `szfs` 1 money in, 2 money out; 0 both
};

BoundStatement statement(const Filter &filter);

} // namespace receiptsdetail
