#pragma once

#include "decimal.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QString>

class RemoteConnection;

// The salespersons' business fees: what each contract a salesperson brought in earns them on
// the rent owed and on the rent received, by the monthly split of the receipts. Only reads.
namespace businessfees
{

// Every salesperson named on a contract, by name.
BoundStatement salespersons();

// The contracts of a salesperson, every kind, deleted ones too, by contract number.
BoundStatement contractsOf(const QString &salesperson);

// The message when the salesperson's name is empty.
QString noSalesperson();

// One contract's row of the salesperson's statement; amounts with four decimals, R + F added
// as both are shown (to the fen).
struct StatementRow {
    QString htbh, khmc;
    Decimal clzf;    // R: rent owed in the last walked month with unpaid rent carried in
    Decimal zf;      // F: the other fees owed so
    Decimal fyhj;    // R + F, as shown
    Decimal ywfjsbl; // k
    Decimal szf;     // receipts available in the settlement day's month
    Decimal zjdwjh;  // of those, allotted to rent: at most R
    Decimal ywfjsbz; // the contract's rate
    Decimal yjywf;   // the fee: rate × zjdwjh
};

// The rows of the contracts `contracts` (as contractsOf answers them) on the settlement day
// `end`: a contract finally settled before the settlement day's month has none. The fee
// ledgers apply the company's rent-increase rule `raiseStartRule`.
QList<StatementRow> statementRows(RemoteConnection &connection, int raiseStartRule,
                                  const ResultSet &contracts, const QDate &end);

// One salesperson's row of the year summary; amounts with four decimals, the sums of other
// figures of the row added as those are shown (to the fen).
struct SummaryRow {
    QString ywy;
    Decimal snjzywf;    // fees of earlier years less staff records of earlier years
    Decimal bnjk;       // staff records (salary, loans, repayments) of the year, negated
    Decimal xj;         // snjzywf + bnjk as shown
    Decimal afszfjsywf; // fee on all rent incurred
    Decimal zczf;       // storage rent
    Decimal azjdwjsywf; // fee on rent received in the year
    Decimal afszfydywf; // xj + afszfjsywf − the fee on the storage rent, each as shown
    Decimal azjdwydywf; // azjdwjsywf + xj, as shown
    Decimal zjdwlx;     // always 0
    Decimal byywf;      // fee on the rent of the settlement day's month
};

// What the year summary tells the operator while it runs, and how it learns of a cancel.
class SummaryProgress
{
public:
    virtual ~SummaryProgress() = default;
    // Before each contract `contract` of `contracts` of salesperson `person` of `persons`
    // (both counted from 1): false stops the run before that contract.
    virtual bool nextContract(int contract, int contracts, int person, const QString &name,
                              int persons) = 0;
    // Tested before each salesperson.
    virtual bool cancelled() const = 0;
};

// The progress texts of the year summary.
QString summaryStartText(const QString &firstSalesperson, int persons);
QString summaryContractText(int contract, int contracts, int person, const QString &name,
                            int persons);

// The year summary on the settlement day `end` for the salespersons `names` (as salespersons()
// answers them). A cancel stops before the next contract; the salesperson being read still
// gets a row from the contracts read so far, and no further salesperson is read.
QList<SummaryRow> yearSummary(RemoteConnection &connection, int raiseStartRule,
                              const QStringList &names, const QDate &end,
                              SummaryProgress &progress);

} // namespace businessfees
