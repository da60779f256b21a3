#pragma once

// Bill lines of every kind for the stock benchmarks, written through a real appserver.
#include "remoteconnection.h"
#include "stockrule.h"

#include <QDate>
#include <QList>
#include <QString>

namespace stockbills
{

constexpr int Lines = 1000000;
constexpr int LinesPerBill = 50;
constexpr int Specifications = 300;

// Each kind's share of the lines, in per mille: issues and returns make up most of a
// leasing company's movements.
struct Share {
    const StockRule::Member *member;
    int perMille;
};

inline QList<Share> shares(const StockRule &rule)
{
    const QList<int> perMille{300, 40, 40, 40, 340, 40, 40, 40, 40, 40, 40};
    QList<Share> out;
    for (int i = 0; i < rule.members().size(); ++i)
        out.push_back({&rule.members()[i], perMille[i]});
    return out;
}

// Text with {name} tokens filled in; SQL's own % stays as written.
inline QString filled(QString sql, const QList<std::pair<const char *, QString>> &tokens)
{
    for (const auto &[token, value] : tokens)
        sql.replace(QLatin1Char('{') + QLatin1String(token) + QLatin1Char('}'), value);
    return sql;
}

// Spreads the bills over the months of 2025 (on the month's first day plus its number) and
// the customers' bills over 50 contracts, every fifth of them finally settled.
inline void datesAndContracts(RemoteConnection &c, const StockRule &rule)
{
    c.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<50) "
           "insert into htkzb(ht_bh,htbh,htlx,zjs) "
           "select i,'HT'||i,1,case when i%5=0 then 1 else 0 end from n");
    QStringList headers;
    for (const StockRule::Member &m : rule.members())
        if (!headers.contains(m.header))
            headers << m.header;
    const QStringList customerBills{"sldzz", "zrdzz", "zcdzz", "fldzz", "zcthdzz", "zrghdzz"};
    for (const QString &header : headers) {
        for (int month = 0; month < 12; ++month) {
            const QDate day = QDate(2025, 1, 1).addMonths(month).addDays(month);
            const QString issued = header == u"fldzz" ? QStringLiteral(",clrq=:d") : QString();
            c.exec(QStringLiteral("update %1 set rq=:d%2 where dj_bh-(dj_bh/12)*12=:m")
                       .arg(header, issued),
                   {{"d", day}, {"m", month}});
        }
        if (customerBills.contains(header))
            c.exec(QStringLiteral("update %1 set ht_bh=1+dj_bh%50").arg(header));
    }
}

// `lineCount` bill lines of every kind, nine bills in ten in warehouse 1, the rest in
// warehouse 2; their lines over `Specifications` specifications of thirty material names. A
// tenth of the bills whose kind counts only as kind 0 are of kind 1, as loss compensations
// write them.
inline void fill(RemoteConnection &c, const StockRule &rule, int lineCount = Lines)
{
    c.begin();
    c.exec("insert into ck(ck_bh,ckmc) values(1,'一号仓'),(2,'二号仓')");
    c.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<30) "
           "insert into clmc(cl_bh,clmc,fldw,jsdw,cljz) "
           "select i,'材料'||i,'根','米',i from n");
    c.exec(filled("with recursive n(i) as (select 1 union all select i+1 from n where i<{s}) "
                  "insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) "
                  "select i,1+i%30,'规格'||i,1+i%7,2+i%5 from n",
                  {{"s", QString::number(Specifications)}}));
    int firstBill = 1;
    for (const Share &s : shares(rule)) {
        const int lines = lineCount / 1000 * s.perMille;
        const int bills = lines / LinesPerBill;
        const StockRule::Member &m = *s.member;
        QString kind, kindValue;
        if (m.test == StockRule::HeaderTest::TransferOut ||
            m.test == StockRule::HeaderTest::TransferIn) {
            kind = QStringLiteral(",db_lx");
            kindValue = m.test == StockRule::HeaderTest::TransferOut ? QStringLiteral(",1")
                                                                     : QStringLiteral(",2");
        } else if (m.test == StockRule::HeaderTest::KindZero) {
            kind = QStringLiteral(",dj_lx");
            kindValue = QStringLiteral(",case when i%10=0 then 1 else 0 end");
        }
        const QList<std::pair<const char *, QString>> tokens{
            {"header", m.header},
            {"lines", m.lines},
            {"quantity", m.quantity},
            {"kind", kind},
            {"kindValue", kindValue},
            {"first", QString::number(firstBill)},
            {"last", QString::number(firstBill + bills - 1)},
            {"lastLine", QString::number(lines - 1)},
            {"perBill", QString::number(LinesPerBill)},
            {"specs", QString::number(Specifications)}};
        c.exec(filled("with recursive n(i) as (select {first} union all select i+1 from n "
                      "where i<{last}) insert into {header}(dj_bh,ck_bh{kind}) "
                      "select i,case when i%10=0 then 2 else 1 end{kindValue} from n",
                      tokens));
        // Line numbers are unique over every table, so that identity keys never collide.
        c.exec(filled("with recursive n(i) as (select 0 union all select i+1 from n "
                      "where i<{lastLine}) insert into {lines}(dj_bh,bh,clgg_bh,{quantity}) "
                      "select {first}+i/{perBill},({first}-1)*{perBill}+i,1+(i*7)%{specs},"
                      "1+i%9 from n",
                      tokens));
        firstBill += bills;
    }
    datesAndContracts(c, rule);
    c.commit();
}

} // namespace stockbills
