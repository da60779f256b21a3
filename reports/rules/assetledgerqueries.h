#pragma once

#include "crosstab.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QStringList>

class RemoteConnection;

// The asset ledgers: one row per contract not finally settled, one column per material name,
// each cell the contract's net quantity of that name in settlement units over a period. Three
// windows of one design, one row of assetLedgers() each.
struct AssetLedger {
    const char *windowClass; // as the menu table names it
    const char *caption;
    const char *outLines, *outHeader; // counted +
    const char *inLines, *inHeader;   // counted −
    // The lines whose material names get a column (the out lines, or both sides).
    QList<const char *> columnLines;
    bool siteColumns; // "工程名称" and "联系人" besides the contract and the customer
    const char *emptyMessage;
};

const QList<AssetLedger> &assetLedgers();

namespace assetledgers
{

// A material name that gets a column.
struct Material {
    qint64 key;
    QString name;
};
// The names with a line in one of `lineTables`, in key order.
QList<Material> materials(RemoteConnection &rado, const QList<const char *> &lineTables);

// One side of a net: lines counted + (`out`) or − into the net of their contract.
struct Side {
    const char *lines, *header;
    bool out;
};
struct Net {
    qint64 contract;
    qint64 material;
    Decimal quantity; // settlement units
    bool zeroPieces;  // the pieces net out
};
// The net pieces per contract, material name and factor of the bills dated from `start` to
// `end` (a null start: since the beginning) of the contracts that `contracts` (a fixed
// condition on htkzb) keeps.
BoundStatement netStatement(const QList<Side> &sides, const QString &contracts, QDate start,
                            QDate end);
// Its rows per contract and material name, in contract then material order: the products of
// pieces and factors taken exactly.
QList<Net> nets(const ResultSet &rows);
// The contracts of a ledger's rows: not finally settled, with a customer, and with a net in
// pieces of one of their specifications.
BoundStatement contractStatement(const AssetLedger &ledger, QDate start, QDate end);

// The tables of figures a ledger's statements read, as the figure check names them.
QStringList figuresRead(const AssetLedger &ledger);
// Those the business summary's statements read.
QStringList businessSummaryFiguresRead();

// The ledger for a period into `table`, its material columns `materials`; false when no
// contract qualifies.
bool build(RemoteConnection &rado, const AssetLedger &ledger, const QList<Material> &materials,
           QDate start, QDate end, CrossTab &table);

// The business summary into `table`: every open contract with a bill of rent or storage,
// its net issue since the beginning under `rented` (0 shown) and its net storage under
// `stored` (nets of 0 left empty).
void buildBusinessSummary(RemoteConnection &rado, const QList<Material> &rented,
                          const QList<Material> &stored, CrossTab &table);

// The columns of the contract texts among "htbh", "dwmc", "gcmc" and "lxr" that `shown`
// names, in the ledgers' order.
void addContractColumns(CrossTab &table, const QStringList &shown);
// The headings of a family of material columns, keyed by the material's key or by position.
QList<CrossTab::Heading> headingsOf(const QList<Material> &materials, bool byKey);

} // namespace assetledgers
