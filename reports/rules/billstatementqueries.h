#pragma once

#include "crosstab.h"
#include "reportcontracts.h"

#include <QDate>
#include <QList>

class RemoteConnection;

// The statements of account of one contract for one kind of bill: per date (or per bill)
// the settlement units of each material, with, on request, the loss quantities by charge
// type and the header fees. Six windows of one design, one row of billStatements() each.
struct BillStatement {
    const char *windowClass; // as the menu table names it
    const char *caption;
    ReportContracts contracts;
    const char *headerTable;
    const char *lineTable;
    const char *lossTable; // null: the bills carry no loss lines
    const char *numberColumn;
    const char *billCaption;
    bool designButton;
};

const QList<BillStatement> &billStatements();

namespace billstatements
{

struct Options {
    bool fees = false;   // "对帐单包括杂费"
    bool byBill = false; // "按单据统计"
};

// The statements of a member, built from its fixed table names only; every value is bound
// (":ht_bh", ":kss", ":jssj"). Every bill of the contract dated in the period counts,
// whatever its kind or number.
struct Queries {
    const BillStatement &member;
    bool byBill;

    QString materials() const; // the material columns: key and trimmed name, in key order
    QString lossTypes() const; // the charge types used, in key order
    QString feeSums() const;   // the period's sums of the four fees
    // One row per date (bill), material and factor, with the fees of that date (bill): the
    // pieces are summed per factor here and multiplied exactly afterwards.
    QString values() const;
    QString lossValues() const; // the loss pieces per date (bill) and charge type
    // The tables of figures these read, as the figure check names them.
    QStringList figuresRead() const;

private:
    QString bills() const;
    static QString rowKey();
};

// Reads the statement of `htBh` over `start`..`end` into `table`.
void build(RemoteConnection &rado, const BillStatement &statement, const Options &options, int htBh,
           QDate start, QDate end, CrossTab &table);

} // namespace billstatements
