#pragma once

#include "finalsettlement.h"

// The closing bills of a final settlement, numbered "7777777": storage-return bills take the
// stored material back, return bills the material still out. Neither counts in the warehouse
// stock (kinds 2 and 1).
namespace finalsettlement
{

struct ClosingBill {
    const char *added;  // the bills whose pieces the closing bill takes away
    const char *taken;  // the closing bill's own kind
    const char *number; // its number column
    const char *remark; // `bz`
    int kind;           // `dj_lx`
    bool numberedLines; // lines carry `bh` from 0 within the bill, and `xld` 0
    bool withReceiver;  // the header names the receiving operator `slr`
};

inline const ClosingBill storageClosing{"zcd", "zcthd", "zcthdbh", "折算收料", 2, false, false};
inline const ClosingBill returnClosing{"fld", "sld", "sldbh", "总结帐做丢赔处理", 1, true, true};

// Writes the closing bills of one kind for the statement's contract and day: one header per
// warehouse, one line per specification whose net pieces are not 0.
void writeClosingBills(const Sql &sql, const ClosingBill &bill, const Statement &s,
                       const QString &operatorName);
// Without its option, what a closing bill would take must be nothing: stored material per
// specification, material out per material name in settlement units.
bool anyStored(const Sql &sql, int htBh);
bool anyOut(const Sql &sql, int htBh);

} // namespace finalsettlement
