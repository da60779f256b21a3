#pragma once

#include "billframes.h"
#include "operatorboxes.h"
#include "tdata.h"

// One operator's program on its own connection, as the administrator.
struct BillOperator {
    Tdata data;
    explicit BillOperator(const ConnectionOptions &options)
    {
        data.RADO().open(options);
        data.loginState().setAdministrator();
    }
};

// Starts a new bill of `kind` in 江宁总仓 with one line of 6 m tubes: a transfer to 浦口分仓,
// the other kinds on the demonstration company's contract. A `number` is typed over the one
// drawn for the bill.
inline void startBill(BillFrame &bill, const QString &pieces, const QString &number = {})
{
    bill.LoadBill(0);
    bill.editHeader();
    DataSet &header = bill.ADO_zz();
    header.fieldByName(QLatin1String(bill.kind().personColumn))->setString(QStringLiteral("刘芳"));
    header.fieldByName("ck_bh")->setInteger(1);
    if (bill.kind().id == BillKind::Transfer)
        header.fieldByName("ckck_bh")->setInteger(2);
    else
        bill.setContract(1);
    if (!number.isEmpty())
        header.fieldByName(QLatin1String(bill.kind().numberColumn))->setString(number);
    bill.addLine();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(1);
    bill.ADO_mx().fieldByName("sl")->setText(pieces);
    bill.ADO_mx().post();
    bill.internalFreight = QStringLiteral("30");
}
