#pragma once

#include <QList>
#include <QString>

// The ten kinds of material bill, as data: every bill window is the one frame configured by its
// entry here and by the hooks its own class overrides (its quantity check, its fee lines, the
// fees its freight sets).
struct BillKind {
    enum Id {
        Issue,
        Return,
        Storage,
        StorageReturn,
        SubleaseIn,
        SubleaseReturn,
        Purchase,
        Sale,
        Transfer,
        StockCount
    };

    Id id;
    const char *windowClass;
    const char *caption;  // the window's title, also the operation log's bill type
    const char *menuItem; // the menu table's item
    const char *header;   // header table
    const char *lines;    // line table
    const char *feeLines; // fee line table, or null
    const char *numberColumn;
    const char *prefix; // the document type handed to Get_djbh
    const char *personColumn;
    const char *personMessage; // the save's refusal when no person is given
    // The save's refusal when no open contract is given; empty when the contract is optional.
    const char *contractMessage;
    int reportTemplate;
    const char *designName;
    bool freightAndLog; // writes the internal transport row and the operation log
    bool printButton;   // "打印" beside the preview, which then previews without printing
    // The header columns the save writes, in the order of its statements.
    const char *savedColumns;
    // Data sets of the printout: header and lines.
    const char *reportHeader;
    const char *reportLines;
    // The line columns the frame's save writes, in the order of its statement; the kinds with fee
    // lines write theirs with each line's place and repair team.
    const char *lineColumns;
    // The kind `htlx` its contract must be (1 lease-out, 0 sublease, -1 any): the picker lists
    // only these and a typed number of another kind is refused.
    int contractKind = 1;
    // Whether its messages end their first line with a full-width "！" (all but the issue bill).
    bool fullWidthMarks = true;

    // The transfer and the stock count: no contract, customer, fees or transport row, no
    // operation log and no warehouse binding when a bill is loaded.
    bool warehouseBill() const { return !freightAndLog; }
    // Where the open windows of this kind read their catalogue lists again, among the other
    // bill windows: the purchase and the sale first, then the others in the table's order.
    int listsOrder() const { return id == Purchase || id == Sale ? id - Purchase : id + 2; }

    QString text(const char *value) const { return QString::fromUtf8(value); }
};

namespace billkinds
{
const QList<BillKind> &all();
const BillKind &of(BillKind::Id id);
} // namespace billkinds
