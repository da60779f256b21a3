#pragma once

#include <QList>
#include <QString>

class RemoteConnection;
class DataModule;

// Everything that hangs on a contract and goes with it when the contract is deleted: its
// bills of every kind with their lines, fee lines and internal freight rows, its
// suspensions, write-offs, loss bills, receipts and payments, its price rows, terms, the
// device terms of an equipment contract, and header. Runs inside the caller's transaction and logs
// each statement. One statement of the cascade; a freight statement also takes the bill kind as
// `djlx`.
struct CascadeStatement {
    QString sql;
    QString freightKind;
};

namespace ContractCascade
{

// The statements in the order they run; each takes the contract as `ht_bh`.
QList<CascadeStatement> statements();
// Runs them all for contract `htBh`.
void run(DataModule &data, int htBh);

} // namespace ContractCascade
