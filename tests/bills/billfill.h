#pragma once

#include "billframe.h"

#include <QString>

// Starts a new bill of `contract`, received or handed out by "刘芳", with one line per
// (specification, pieces).
inline void fillNewBill(BillFrame &bill, const char *personColumn, int contract,
                        const QList<std::pair<int, QString>> &lines)
{
    bill.LoadBill(0);
    bill.editHeader();
    bill.ADO_zz().fieldByName(QLatin1String(personColumn))->setString(QStringLiteral("刘芳"));
    bill.setContract(contract);
    for (const auto &[specification, pieces] : lines) {
        bill.addLine();
        bill.ADO_mx().fieldByName(QStringLiteral("clgg_bh"))->setInteger(specification);
        bill.ADO_mx().fieldByName(QStringLiteral("sl"))->setText(pieces);
        bill.ADO_mx().post();
    }
}
