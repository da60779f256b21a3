#pragma once

#include "billkind.h"

#include <QString>

// The texts a bill window hands its bill picker: its list of the operator's bills of a period,
// the search by number, and for the customer bills' picker the advanced search by contract,
// project, contact and customer and the date list that serves it when all four are empty;
// newest first.
namespace billpicker
{

struct Texts {
    QString list, number, advanced, date;
};

// The bills of a contract. `dateColumn` dates the bills; `kindZeroOnly` lists ordinary bills only
// (`dj_lx` 0), and `openContractsOnly` the bills of contracts not finally settled. The list and
// number texts keep bills whose contract has no customer row.
Texts texts(const BillKind &kind, const char *dateColumn, bool kindZeroOnly,
            bool openContractsOnly);
// The bills of a warehouse bill kind (transfer, stock count): number, date, maker, person,
// warehouse and remark.
Texts warehouseTexts(const BillKind &kind);

} // namespace billpicker
