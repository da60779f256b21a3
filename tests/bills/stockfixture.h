#pragma once

#include "decimal.h"
#include "serverfixture.h"

#include <QMap>

// Bills of every kind that moves material, in two warehouses of their own (901 and 902) over
// the demonstration company's catalogue, and the stock they make by the stock rule, computed here
// from the bills themselves.
struct StockBill {
    const char *header;
    const char *lines;
    int warehouse;
    const char *kindColumn; // dj_lx or db_lx, or none
    QVariant kind;          // null: the column left empty
    int specification;
    const char *pieces; // a stock count's difference
};

inline const QList<StockBill> &stockBills()
{
    static const QList<StockBill> bills{
        {"sldzz", "sldmxz", 901, "dj_lx", 0, 1, "100"},
        {"sldzz", "sldmxz", 901, "dj_lx", 1, 1, "7"},
        {"sldzz", "sldmxz", 901, "dj_lx", 2, 1, "9"},
        {"sldzz", "sldmxz", 901, "dj_lx", QVariant(), 1, "11"},
        {"gmrkd", "gmrkdmxz", 901, nullptr, {}, 4, "500"},
        {"zrdzz", "zrdmxz", 901, "dj_lx", 0, 4, "40"},
        {"zrdzz", "zrdmxz", 901, "dj_lx", 1, 4, "13"},
        {"zrdzz", "zrdmxz", 901, "dj_lx", 2, 4, "17"},
        {"zcdzz", "zcdmxz", 901, nullptr, {}, 7, "30.5"},
        {"fldzz", "fldmxz", 901, "dj_lx", 0, 1, "60"},
        {"fldzz", "fldmxz", 901, "dj_lx", 1, 1, "5"},
        {"fldzz", "fldmxz", 901, "dj_lx", 2, 4, "3"},
        {"zcthdzz", "zcthdmxz", 901, "dj_lx", 0, 7, "10"},
        {"zcthdzz", "zcthdmxz", 901, "dj_lx", 1, 7, "19"},
        {"zcthdzz", "zcthdmxz", 901, "dj_lx", 2, 7, "23"},
        {"zrghdzz", "zrghdmxz", 901, "dj_lx", 0, 4, "20"},
        {"zrghdzz", "zrghdmxz", 901, "dj_lx", 1, 4, "2"},
        {"zrghdzz", "zrghdmxz", 901, "dj_lx", 2, 4, "1"},
        {"csdzz", "csdmxz", 901, nullptr, {}, 4, "200"},
        // A transfer from 901 to 902 with its in bill, and an out bill of 902 without one.
        {"dbdzz", "dbdmxz", 901, "db_lx", 1, 1, "10"},
        {"dbdzz", "dbdmxz", 902, "db_lx", 2, 1, "10"},
        {"dbdzz", "dbdmxz", 902, "db_lx", 1, 4, "6"},
        {"dbdzz", "dbdmxz", 902, "db_lx", 0, 4, "50"},
        {"dbdzz", "dbdmxz", 902, "db_lx", 3, 4, "70"},
        // A count of 100 booked, 97 found.
        {"pcdzz", "pcdmxz", 901, nullptr, {}, 4, "-3"},
        // Issued beyond stock: negative in 902; a specification netting to zero in 902.
        {"fldzz", "fldmxz", 902, "dj_lx", 0, 7, "8"},
        {"gmrkd", "gmrkdmxz", 902, nullptr, {}, 2, "12"},
        {"csdzz", "csdmxz", 902, nullptr, {}, 2, "12"},
        // A material without a unit value.
        {"gmrkd", "gmrkdmxz", 902, nullptr, {}, 901, "4"},
        // Whole factor and weight: 999 cranes of one tonne weigh 0.999 t, not 0.
        {"gmrkd", "gmrkdmxz", 902, nullptr, {}, 902, "999"},
        // Seven-place factor and price, whose products binary floating point would miss.
        {"gmrkd", "gmrkdmxz", 902, nullptr, {}, 903, "12345.6789"},
        {"csdzz", "csdmxz", 902, nullptr, {}, 904, "98765.4321"},
    };
    return bills;
}

// The sign a bill gets by the stock rule: 0 when its header does not count.
inline int stockSign(const StockBill &b)
{
    const QString header = QLatin1String(b.header);
    if (header == u"dbdzz")
        return b.kind == 1 ? -1 : b.kind == 2 ? 1 : 0;
    const bool kindZeroOnly = header == u"sldzz" || header == u"zrdzz" || header == u"zcthdzz";
    if (kindZeroOnly && (b.kind.isNull() || b.kind.toInt() != 0))
        return 0;
    const QStringList outgoing{"fldzz", "zcthdzz", "zrghdzz", "csdzz"};
    return outgoing.contains(header) ? -1 : 1;
}

// The stock of every specification with a counted line in the warehouse.
inline QMap<int, Decimal> expectedStock(int warehouse)
{
    QMap<int, Decimal> stock;
    for (const StockBill &b : stockBills()) {
        const int sign = stockSign(b);
        if (b.warehouse != warehouse || sign == 0)
            continue;
        const Decimal pieces = *Decimal::parse(QString::fromLatin1(b.pieces));
        stock[b.specification] += sign < 0 ? -pieces : pieces;
    }
    return stock;
}

inline Decimal decimalOf(const QVariant &v)
{
    return v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>()
               ? v.value<Decimal>()
               : Decimal::parse(v.toString()).value_or(Decimal());
}

struct StockServer : ConnectedData {
    explicit StockServer(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        rado().exec("insert into ck(ck_bh,ckmc) values(901,'东山仓'),(902,'西山仓')");
        rado().exec("insert into clmc(cl_bh,clmc,fldw,jsdw) values(901,'木方','根','立方米')");
        rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(901,901,'4m','0.02','500')");
        rado().exec(
            "insert into clmc(cl_bh,clmc,fldw,jsdw,cljz) values(902,'试用塔吊','台','吨',3000),"
            "(903,'试用方木','根','立方米','1.2345678')");
        rado().exec(
            "insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(902,902,'QTZ',1,1),"
            "(903,903,'60x80','0.0123457','0.7654321'),(904,903,'40x60','0.0987654','0.3456789')");
        int id = 9001;
        for (const StockBill &b : stockBills()) {
            const QString header = QLatin1String(b.header);
            const QString kind = b.kindColumn ? QStringLiteral(",%1").arg(b.kindColumn) : QString();
            rado().exec(QStringLiteral("insert into %1(dj_bh,ck_bh%2) values(:id,:ck%3)")
                            .arg(header, kind, b.kindColumn ? QStringLiteral(",:kind") : QString()),
                        {{"id", id}, {"ck", b.warehouse}, {"kind", b.kind}});
            const bool count = header == u"pcdzz";
            rado().exec(
                QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,%2) values(:id,:id,:gg,:sl)")
                    .arg(QLatin1String(b.lines),
                         count ? QStringLiteral("sy_sl") : QStringLiteral("sl")),
                {{"id", id}, {"gg", b.specification}, {"sl", QString::fromLatin1(b.pieces)}});
            ++id;
        }
    }
};

using StockServers = ServersByBackend<StockServer>;
