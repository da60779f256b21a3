#pragma once

#include <QString>
#include <QStringList>

class RemoteConnection;

// The figures of a contract's bills that its statements read (pieces, prices, fees, bags),
// checked before any statement or ledger of the contract is worked out. A figure that is not
// a number (a text written into the database by hand) would be summed as 0 by the database,
// and the statement would show a total of the bills it could read as if it were the whole:
// instead the statement stops and names the bills.
namespace billfigures
{

// The numbers of the contract's bills that hold a figure that is not a number, each once, in
// the order of the bill kinds. PostgreSQL's number columns cannot hold such a figure, so
// there the list is always empty.
QStringList unreadableBills(RemoteConnection &connection, int ht_bh);

// What the operator is told instead of a statement.
QString unreadableMessage(const QStringList &numbers);

// Throws OperatorError with that message when the contract has such a bill.
void requireReadable(RemoteConnection &connection, int ht_bh);

} // namespace billfigures
