#pragma once

#include "resultset.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class RemoteConnection;

// The figures of bills (pieces, prices, fees, bags) a statement, ledger or report reads,
// checked before it is worked out, and those of the internal accounts' documents (rewards,
// salary bills, trips, device expenses) their reports read. A figure that is not a finite number (a
// text or a blank written into the database by hand, an infinity, PostgreSQL's NaN) would be summed
// as 0 or lose the total, and the result would show a total of the bills it could read as if it
// were the whole: instead it stops and names the bills. An empty figure is none, as everywhere.
namespace billfigures
{

// Which bills a check reads: the tables of figures named, headers (their fees) or lines, of
// one contract and one warehouse where given. With a contract, the kinds that are never on
// one (transfers, stock counts, the internal accounts' documents) are left out; with a
// warehouse, those that are on none (suspensions, receipts).
struct Scope {
    // Every figure a rent statement reads when empty (`fkd`, `jfk`, `nbys`, `device_cf` of
    // the internal accounts, their standing prices `nblwfybz`, `yscl`, `nbyfbz` and a lease
    // contract's `fdzxpcbz` and deposit figures only when named); a table named reads all its
    // figures, one figure of a table is named `table.figure` (`zfbz.zjjg`).
    QStringList tables;
    int contract = 0;  // every contract when 0
    int warehouse = 0; // every warehouse when 0
    // One document (a bill's or a suspension's `dj_bh`, a receipt's `jf_bh`, a trip's or a
    // device expense's `bh`, the fee standards' contract `nbht_bh`, a vehicle's `cl_bh`, a region's
    // `dq_bh`, a lease contract's `ht_bh` for its own prices) when not 0.
    qint64 document = 0;
    // Only these of the tables' figures when not empty (a window that asks which of a row's
    // figures it shows empty).
    QStringList figures = {};
    // Of a bill kind's table named here, only the rows where its condition holds: over the
    // bill's header aliased `h` and, in a table of lines, the line aliased `m`; their
    // parameters in `params`, named apart from the check's own (`b` and a number).
    QHash<QString, QString> rows = {};
    SqlParams params = {};
    // Reads the rows of `table` where `condition` holds too, besides those its condition in
    // `rows` holds already.
    void alsoRead(const QString &table, const QString &condition);
    // A bill not read, by its header table and key (none when the key is 0): a stock count
    // checks the stock it compares with, which leaves out its own lines.
    struct Bill {
        QString header;
        qint64 key = 0;
    } leftOut = {};
    // The tables of lines (of `rows` where it names them) whose pieces a report values by price
    // rows: of the price rows named, it reads only those pricing these lines, in the warehouse
    // where one is given; a contract's rent row each line by its bill's contract and material
    // name (`rentRowOf`), a standing loss price each loss line by its material name and charge
    // type (`lossStandardOf`). Without them a warehouse, which lies in no contract, reads no
    // price row.
    QStringList pricedLines = {};
};

// The key of the contract's rent row (`zfbz`) that prices a bill's line: of the contract of
// the header aliased `header` and the material name of the line's specification (`clbz`)
// aliased `specification`; the lowest `bh` where older data holds two.
QString rentRowOf(const QString &header, const QString &specification);
// The key of the standing loss or repair price (`xlbz`) that prices a loss line: of the
// material name of the specification (`clbz`) aliased `specification` and the charge type
// (`xlbz_bh`) of the loss line aliased `lossLine`; the lowest `bh` where two exist.
QString lossStandardOf(const QString &specification, const QString &lossLine);

// What a reading of a contract's rent sums beside its bills, suspensions and day rents: a
// statement that never prices losses, or never by the dated rents, is not stopped by them.
struct RentReads {
    bool lossPrices = false; // the undated loss and repair prices (`zxpcbz.xljg`)
    bool datedRents = false; // the dated day rents (`fdzfbz.zjjg`)
    bool receipts = false;   // the customer receipts and payments (`jf`)
};
// The fee ledger's and what is worked out from it (the arrears table, the final settlement):
// the loss prices, no dated rent, the receipts where its months are walked against them.
constexpr RentReads ledgerReads(bool withReceipts)
{
    return {.lossPrices = true, .receipts = withReceipts};
}

// The tables (or figures of a table, as `Scope::tables` names them) a reading of `reads`
// sums; reports and lists of receipts name `jf` themselves.
QStringList rentTables(const RentReads &reads);

// The tables of figures statement `sql` reads, as `Scope::tables` names them: each table of
// figures it names, by those of the table's figures it names (the table where it names them
// all); a table it names for none of its figures (a header read for its day) is not read.
QStringList tablesReadBy(const QString &sql);

// The figures the check reads in `table` (a header, a table of lines or of a contract's rows);
// none for a table it does not know.
QStringList figuresOf(const QString &table);

// The documents in `scope` holding a figure that is not a finite number, each by its name
// once, in the order of the bill kinds: a bill by its number; a suspension, which has none, by
// its contract and period; a receipt by its contract, kind and day.
QStringList unreadableBills(RemoteConnection &connection, const Scope &scope);
// The same, read through the statements of a save that runs them in its transaction.
using Query = std::function<ResultSet(const QString &sql, const SqlParams &params)>;
QStringList unreadableBills(const Query &query, const Scope &scope);
// What of one bill holds a figure that is not a finite number, read in one statement: the
// tables of figures of the kind whose header is `header` for bill `djBh`, and its internal
// transport row `trip` (`nbys`, none for 0). The tables holding one and the documents' names,
// each once, the bill's before its trip's.
struct BillFindings {
    QStringList tables;
    QStringList named;
};
BillFindings unreadableInBill(RemoteConnection &connection, const QString &header, qint64 djBh,
                              qint64 trip);
// Those of the contract's bills that its rent statements read.
QStringList unreadableBills(RemoteConnection &connection, int ht_bh);
// Those among the documents of `keys` (each as `Scope::document` names one): what a window
// that lists documents tells of those it shows.
QStringList unreadableAmong(RemoteConnection &connection, const Scope &scope,
                            const QSet<qint64> &keys);

// A figure of a standing price or of a document's row that is not a finite number: the row's
// key and the figure's column.
struct UnreadableFigure {
    qint64 row;
    QString figure;
};
// Those among the rows of `table` (standing prices the check knows, as the fee standards
// `nblwfybz`, or a header of figures, as a reward's `fkd`) that make up document `document` (as
// `Scope::document` names one; every document's when 0), each row by its column `rowKey`: what a
// window that edits the rows one by one holds as none.
QList<UnreadableFigure> unreadableFigures(RemoteConnection &connection, const QString &table,
                                          const QString &rowKey, qint64 document);

// A suspension's period as an operator picks it among the contract's: "24/03/05 - 24/03/10".
QString suspensionSpan(const QDate &start, const QDate &end);

// What a reading stops: a rent statement or ledger, a report that counts the bills, a window
// that shows a document's figures one by one (a voucher, its finder's list), or the save of a
// document whose figure the operator has not replaced.
enum class Stops { Rent, Count, Show, Save };
// What the operator is told instead of the result.
QString unreadableMessage(const QStringList &numbers, Stops stops = Stops::Rent);

// Throws OperatorError with that message when the contract has such a figure among those a
// reading of `reads` sums.
void requireReadable(RemoteConnection &connection, int ht_bh, const RentReads &reads);

} // namespace billfigures
