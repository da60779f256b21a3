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

// Starts a new bill of `kind` in 江宁总仓 with one line of 6 m tubes: a transfer to 浦口分仓,
// a stock count of what was counted, with no contract, the other kinds on `contract` (by default
// the demonstration company's); a purchase or a sale with supplier 3, at 1 a piece. A `number`
// is typed over the one drawn for the bill.
inline void startBill(BillFrame &bill, const QString &pieces, int contract = 1,
                      const QString &number = {})
{
    bill.LoadBill(0);
    bill.editHeader();
    DataSet &header = bill.ADO_zz();
    header.fieldByName(QLatin1String(bill.kind().personColumn))->setString(QStringLiteral("刘芳"));
    header.fieldByName(QStringLiteral("ck_bh"))->setInteger(1);
    const bool trade = bill.kind().id == BillKind::Purchase || bill.kind().id == BillKind::Sale;
    if (trade)
        header.fieldByName(QStringLiteral("kh_bh"))->setInteger(3);
    if (bill.kind().id == BillKind::Transfer)
        header.fieldByName(QStringLiteral("ckck_bh"))->setInteger(2);
    else if (!bill.kind().warehouseBill())
        bill.setContract(contract);
    if (!number.isEmpty())
        header.fieldByName(QLatin1String(bill.kind().numberColumn))->setString(number);
    bill.addLine();
    bill.ADO_mx().fieldByName(QStringLiteral("clgg_bh"))->setInteger(1);
    // A stock count holds the pieces counted.
    const bool count = bill.kind().id == BillKind::StockCount;
    bill.ADO_mx()
        .fieldByName(count ? QStringLiteral("kc_sl") : QStringLiteral("sl"))
        ->setText(pieces);
    if (trade)
        bill.ADO_mx().fieldByName(QStringLiteral("dj"))->setText(QStringLiteral("1"));
    bill.ADO_mx().post();
    bill.internalFreight = QStringLiteral("30");
}

// Names team `team` (a labour contract) on the bill: as its loading team in the header, or as
// the repair team of its first line.
inline void nameTeam(BillFrame &bill, bool inLines, int team)
{
    if (!inLines) {
        bill.editHeader();
        bill.ADO_zz().fieldByName(QStringLiteral("zxd"))->setInteger(team);
        return;
    }
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName(QStringLiteral("xld"))->setInteger(team);
    bill.ADO_mx().post();
}
