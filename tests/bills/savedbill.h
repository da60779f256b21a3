#pragma once

#include "billkind.h"
#include "remoteconnection.h"

#include <QDate>
#include <QStringList>

// A saved bill of each kind in the demonstration company, written straight into its tables.
namespace savedbill
{

inline constexpr int Saved = 9901;    // the document's id
inline constexpr int Contract = 1;    // the demonstration company's lease-out contract
inline constexpr int Sublease = 2;    // and its sublease contract
inline constexpr int Counterpart = 3; // the supplier or buyer of a purchase or sale
inline constexpr int Warehouse = 1;   // 江宁总仓

// The number of the saved bill of `k`.
inline QString number(const BillKind &k)
{
    return QStringLiteral("%1000009901").arg(QLatin1String(k.prefix));
}

// The contract a bill of `k` names: the sublease kinds take only a sublease contract.
inline int contractOf(const BillKind &k)
{
    return k.contractKind == 0 ? Sublease : Contract;
}

// A saved bill of `kind` with one line, its internal transport row, and a fee line of its line
// and the first charge type where the kind keeps them.
inline void insertBill(RemoteConnection &rado, const BillKind &k)
{
    const QString header = QLatin1String(k.header);
    QStringList columns{"dj_bh", QLatin1String(k.numberColumn), "rq", "kpr",
                        "ck_bh", QLatin1String(k.personColumn)};
    if (!k.warehouseBill())
        columns << "ht_bh";
    if (k.id == BillKind::Purchase || k.id == BillKind::Sale)
        columns << "kh_bh";
    if (k.id == BillKind::Transfer)
        columns << "db_lx"
                << "ckck_bh";
    const SqlParams values{
        {"dj_bh", Saved},          {QLatin1String(k.numberColumn), number(k)},
        {"rq", QDate(2024, 6, 3)}, {"kpr", QStringLiteral("管理员")},
        {"ck_bh", Warehouse},      {QLatin1String(k.personColumn), QStringLiteral("刘芳")},
        {"ht_bh", contractOf(k)},  {"db_lx", 1},
        {"ckck_bh", -1},           {"kh_bh", Counterpart}};
    SqlParams bound;
    for (const QString &c : columns)
        bound.insert(c, values.value(c));
    rado.exec(QStringLiteral("insert into %1(%2) values(:%3)")
                  .arg(header, columns.join(u','), columns.join(QStringLiteral(",:"))),
              bound);
    const bool count = k.id == BillKind::StockCount;
    // A purchase or sale line keeps its price too.
    const bool priced = QString::fromLatin1(k.lineColumns).split(u',').contains(u"dj");
    rado.exec(QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,%2) values(:id,0,1,5%3)")
                  .arg(QLatin1String(k.lines),
                       count    ? QStringLiteral("sy_sl")
                       : priced ? QStringLiteral("sl,dj")
                                : QStringLiteral("sl"),
                       priced ? QStringLiteral(",12") : QString()),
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
