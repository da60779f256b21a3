#pragma once

#include "decimal.h"
#include "serverfixture.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

// Bills of every kind around a period (10 to 20 March 2026) in two warehouses of their own, for
// the reports of movements, holdings, stock counts, purchases and sales. One material name,
// "钢管", has a specification of factor 1 ("1米") and one of factor 2.5 ("2.5米"); contract 1
// runs, contract 2 is finally settled.
namespace movementfixture
{

inline const QDate periodStart(2026, 3, 10), periodEnd(2026, 3, 20);
constexpr int East = 911, West = 912;       // warehouses
constexpr int Metre = 911, Long = 912;      // specifications: factor 1 and 2.5
constexpr int Coupler = 913;                // of "扣件", bought and sold within the period
constexpr int Running = 911, Settled = 912; // contracts

struct MovementBill {
    const char *header;
    const char *lines;
    int warehouse;
    const char *kindColumn; // dj_lx or db_lx, or none
    int kind;
    QDateTime date;  // `rq`
    QDate issueDate; // an issue's `clrq`; invalid: empty
    int contract;    // 0: none
    int specification;
    const char *pieces; // a stock count's difference
    const char *price;  // a purchase's or sale's unit price
};

inline QDateTime day(int d, int hour = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(hour, 0));
}

inline const QList<MovementBill> &movementBills()
{
    static const QList<MovementBill> bills{
        // Purchases: before, on the first day, after the period, in the other warehouse, and
        // a line without pieces.
        {"gmrkd", "gmrkdmxz", East, nullptr, 0, day(1), {}, 0, Metre, "100", "2"},
        {"gmrkd", "gmrkdmxz", East, nullptr, 0, day(10), {}, 0, Long, "40", "1.1"},
        {"gmrkd", "gmrkdmxz", East, nullptr, 0, day(21), {}, 0, Metre, "7", "2"},
        {"gmrkd", "gmrkdmxz", West, nullptr, 0, day(12), {}, 0, Metre, "9", "2"},
        {"gmrkd", "gmrkdmxz", East, nullptr, 0, day(12), {}, 0, Metre, nullptr, "2"},
        // Returns of each kind.
        {"sldzz", "sldmxz", East, "dj_lx", 0, day(15), {}, Running, Metre, "10", nullptr},
        {"sldzz", "sldmxz", East, "dj_lx", 1, day(15), {}, Running, Metre, "3", nullptr},
        {"sldzz", "sldmxz", East, "dj_lx", 2, day(5), {}, Running, Long, "2", nullptr},
        // Sublease-in of each kind.
        {"zrdzz", "zrdmxz", East, "dj_lx", 0, day(12), {}, Running, Long, "6", nullptr},
        {"zrdzz", "zrdmxz", East, "dj_lx", 1, day(12), {}, Running, Long, "4", nullptr},
        {"zrdzz", "zrdmxz", East, "dj_lx", 2, day(1), {}, Running, Long, "1", nullptr},
        // Storage on the last day.
        {"zcdzz", "zcdmxz", East, nullptr, 0, day(20), {}, Running, Metre, "5", nullptr},
        // Issues: dated before the period but issued on its first day; without an issue
        // date; issued before the period but dated in it; on the settled contract.
        {"fldzz", "fldmxz", East, "dj_lx", 0, day(9), QDate(2026, 3, 10), Running, Metre, "20",
         nullptr},
        {"fldzz", "fldmxz", East, "dj_lx", 1, day(15), {}, Running, Metre, "9", nullptr},
        {"fldzz", "fldmxz", East, "dj_lx", 2, day(11), QDate(2026, 3, 9), Running, Long, "2",
         nullptr},
        {"fldzz", "fldmxz", East, "dj_lx", 0, day(15), QDate(2026, 3, 15), Settled, Long, "4",
         nullptr},
        // Storage returns of each kind.
        {"zcthdzz", "zcthdmxz", East, "dj_lx", 0, day(16), {}, Running, Metre, "1", nullptr},
        {"zcthdzz", "zcthdmxz", East, "dj_lx", 1, day(16), {}, Running, Metre, "2", nullptr},
        {"zcthdzz", "zcthdmxz", East, "dj_lx", 2, day(16), {}, Running, Metre, "3", nullptr},
        // Sublease returns of each kind.
        {"zrghdzz", "zrghdmxz", East, "dj_lx", 0, day(18), {}, Running, Long, "2", nullptr},
        {"zrghdzz", "zrghdmxz", East, "dj_lx", 1, day(18), {}, Running, Long, "1", nullptr},
        {"zrghdzz", "zrghdmxz", East, "dj_lx", 2, day(18), {}, Running, Long, "1", nullptr},
        // Sales of half pieces.
        {"csdzz", "csdmxz", East, nullptr, 0, day(19), {}, 0, Metre, "1.5", "10"},
        {"csdzz", "csdmxz", East, nullptr, 0, day(19), {}, 0, Long, "2.5", "4"},
        // A transfer from East to West.
        {"dbdzz", "dbdmxz", East, "db_lx", 1, day(14), {}, 0, Metre, "10", nullptr},
        {"dbdzz", "dbdmxz", West, "db_lx", 2, day(14), {}, 0, Metre, "10", nullptr},
        // Stock counts: a loss at 15:00 of the last day, a loss and a gain and no difference
        // earlier, a gain the day after.
        {"pcdzz", "pcdmxz", East, nullptr, 0, day(20, 15), {}, 0, Long, "-3", nullptr},
        {"pcdzz", "pcdmxz", East, nullptr, 0, day(12, 9), {}, 0, Long, "-1", nullptr},
        {"pcdzz", "pcdmxz", East, nullptr, 0, day(12, 10), {}, 0, Metre, "2", nullptr},
        {"pcdzz", "pcdmxz", East, nullptr, 0, day(12, 11), {}, 0, Metre, "0", nullptr},
        {"pcdzz", "pcdmxz", East, nullptr, 0, day(21, 9), {}, 0, Metre, "1", nullptr},
        // Bought and sold again: nothing left.
        {"gmrkd", "gmrkdmxz", East, nullptr, 0, day(11), {}, 0, Coupler, "5", "6"},
        {"csdzz", "csdmxz", East, nullptr, 0, day(13), {}, 0, Coupler, "5", "7"},
        // The only line of a specification in a warehouse, counted by no holding: a closing
        // return on the settled contract.
        {"sldzz", "sldmxz", West, "dj_lx", 1, day(15), {}, Settled, Coupler, "2", nullptr},
    };
    return bills;
}

inline bool isCount(const MovementBill &b)
{
    return QLatin1String(b.header) == u"pcdzz";
}

inline Decimal piecesOf(const MovementBill &b)
{
    return b.pieces ? *Decimal::parse(QString::fromLatin1(b.pieces)) : Decimal();
}

struct MovementServer : ConnectedData {
    explicit MovementServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        rado().exec("insert into ck(ck_bh,ckmc,ckdh) values(911,'东仓','025-1'),"
                    "(912,'西仓','025-2')");
        rado().exec("insert into clmc(cl_bh,clmc,fldw,jsdw,cljz) "
                    "values(911,'钢管','根','米',3),(913,'扣件','个','套',null)");
        rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(911,911,'1米',1,10),"
                    "(912,911,'2.5米','2.5',4),(913,913,'直角扣件Φ48×3.5（加厚型）',1,1)");
        rado().exec("insert into khda(kh_bh,khdm,khqc) values(911,'A','鼓楼建设')");
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,htlx,zjs) values(911,'R-1',911,1,0),"
                    "(912,'S-1',911,1,1)");
        int id = 9101;
        for (const MovementBill &b : movementBills()) {
            const QString header = QLatin1String(b.header);
            QStringList columns{"dj_bh", "ck_bh", "rq"};
            SqlParams params{{"dj_bh", id}, {"ck_bh", b.warehouse}};
            params.insert(QStringLiteral("rq"),
                          isCount(b) ? QVariant(b.date) : QVariant(b.date.date()));
            if (b.kindColumn) {
                columns << QLatin1String(b.kindColumn);
                params.insert(QLatin1String(b.kindColumn), b.kind);
            }
            if (header == u"fldzz") {
                columns << QStringLiteral("clrq");
                params.insert(QStringLiteral("clrq"), b.issueDate.isValid()
                                                          ? QVariant(b.issueDate)
                                                          : QVariant(QMetaType(QMetaType::QDate)));
            }
            if (isCount(b)) {
                columns << QStringLiteral("pcdbh");
                params.insert(QStringLiteral("pcdbh"), QStringLiteral("PD%1").arg(id));
            }
            if (b.contract) {
                columns << QStringLiteral("ht_bh");
                params.insert(QStringLiteral("ht_bh"), b.contract);
            }
            rado().exec(QStringLiteral("insert into %1(%2) values(:%3)")
                            .arg(header, columns.join(u','), columns.join(QStringLiteral(",:"))),
                        params);
            QStringList lineColumns{"dj_bh", "bh", "clgg_bh",
                                    isCount(b) ? QStringLiteral("sy_sl") : QStringLiteral("sl")};
            SqlParams lineParams{{"dj_bh", id},
                                 {"bh", id},
                                 {"clgg_bh", b.specification},
                                 {lineColumns.last(),
                                  b.pieces ? QVariant(QString::fromLatin1(b.pieces)) : QVariant()}};
            if (b.price) {
                lineColumns << QStringLiteral("dj");
                lineParams.insert(QStringLiteral("dj"), QString::fromLatin1(b.price));
            }
            rado().exec(QStringLiteral("insert into %1(%2) values(:%3)")
                            .arg(QLatin1String(b.lines), lineColumns.join(u','),
                                 lineColumns.join(QStringLiteral(",:"))),
                        lineParams);
            ++id;
        }
    }
};

} // namespace movementfixture
