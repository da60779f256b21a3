#pragma once

#include "issuebill.h"

// A new issue bill of the demonstration company: `pieces` of 6 m tube from warehouse 1 on
// contract 1, ready to save.
inline void startIssueBill(IssueBill &bill, const char *pieces)
{
    bill.LoadBill(0);
    bill.editHeader();
    bill.ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(1);
    bill.setContract(1);
    bill.addLine();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(1);
    bill.ADO_mx().fieldByName("sl")->setText(QString::fromLatin1(pieces));
    bill.ADO_mx().post();
}
