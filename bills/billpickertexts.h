#pragma once

#include "billkind.h"

#include <QString>

class TFormSelectDjbh;

// The texts a bill window hands its bill picker: its list of the operator's bills of a period,
// the search by number and the advanced search by contract, project, contact and customer,
// newest first. The list and number texts keep bills whose contract has no customer row.
namespace billpicker
{

struct Texts {
    QString list, number, advanced;
};

// `dateColumn` dates the bills; `kindZeroOnly` lists ordinary bills only (`dj_lx` 0), and
// `openContractsOnly` the bills of contracts not finally settled.
Texts texts(const BillKind &kind, const char *dateColumn, bool kindZeroOnly,
            bool openContractsOnly);
// Hands the picker its three texts.
void setUp(TFormSelectDjbh &picker, const Texts &texts);

} // namespace billpicker
