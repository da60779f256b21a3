#pragma once

#include "billkind.h"
#include "remoteconnection.h"

#include <QDate>
#include <QStringList>

// A saved bill of each kind in the demonstration company, written straight into its tables.
namespace savedbill
{

inline constexpr int Saved = 9901;  // the document's id
inline constexpr int Contract = 1;  // the demonstration company's lease-out contract
inline constexpr int Warehouse = 1; // 江宁总仓

// The number of the saved bill of `k`.
inline QString number(const BillKind &k)
{
    return QStringLiteral("%1000009901").arg(QLatin1String(k.prefix));
}

// A saved bill of `kind` with one line, its internal transport row, and a fee line where the
// kind keeps them.
inline void insertBill(RemoteConnection &rado, const BillKind &k)
{
    const QString header = QLatin1String(k.header);
    QStringList columns{"dj_bh", QLatin1String(k.numberColumn), "rq", "kpr",
                        "ck_bh", QLatin1String(k.personColumn)};
    if (!k.warehouseBill())
        columns << "ht_bh";
    if (k.id == BillKind::Transfer)
        columns << "db_lx"
                << "ckck_bh";
    const SqlParams values{{"dj_bh", Saved},
                           {QLatin1String(k.numberColumn), number(k)},
                           {"rq", QDate(2024, 6, 3)},
                           {"kpr", QStringLiteral("管理员")},
                           {"ck_bh", Warehouse},
                           {QLatin1String(k.personColumn), QStringLiteral("刘芳")},
                           {"ht_bh", Contract},
                           {"db_lx", 1},
                           {"ckck_bh", -1}};
    SqlParams bound;
    for (const QString &c : columns)
        bound.insert(c, values.value(c));
    rado.exec(QStringLiteral("insert into %1(%2) values(:%3)")
                  .arg(header, columns.join(u','), columns.join(QStringLiteral(",:"))),
              bound);
    const bool count = k.id == BillKind::StockCount;
    rado.exec(QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,%2) values(:id,:id,1,5)")
                  .arg(QLatin1String(k.lines), count ? "sy_sl" : "sl"),
              {{"id", Saved}});
    if (k.feeLines)
        rado.exec(QStringLiteral("insert into %1(dj_bh,clgg_bh,xlbz_bh,mx_bh,sl,xld) "
                                 "values(:id,1,1,0,2,0)")
                      .arg(QLatin1String(k.feeLines)),
                  {{"id", Saved}});
    if (!k.warehouseBill())
        rado.exec("insert into nbys(rq,djbh,zl,yf,cph,dj_bh,djlx) "
                  "values(:rq,:number,0,30,'苏A00000',:id,:lx)",
                  {{"rq", QDate(2024, 6, 3)},
                   {"number", number(k)},
                   {"id", Saved},
                   {"lx", QLatin1String(k.prefix)}});
}

inline void deleteBill(RemoteConnection &rado, const BillKind &k)
{
    for (const char *table : {k.feeLines, k.lines, k.header})
        if (table)
            rado.exec(QStringLiteral("delete from %1 where dj_bh=:id").arg(QLatin1String(table)),
                      {{"id", Saved}});
    if (!k.warehouseBill())
        rado.exec("delete from nbys where dj_bh=:id and djlx=:lx",
                  {{"id", Saved}, {"lx", QLatin1String(k.prefix)}});
}

} // namespace savedbill
