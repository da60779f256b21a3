/*
 * Builds, on a ConnectedData test server, the customers, contracts, warehouse, materials and
 * specifications that the report tests share. It also gives helpers that insert further contracts,
 * bill headers, bill lines and trade bills with their lines. Every insert goes through
 * rado().exec, and the new row's id from newId is kept or returned for later inserts to use as a
 * key. The constructor must finish first, because billHeader and trade store the warehouse id it
 * sets. Derived fixtures add their bills in their own constructors.
 */
#pragma once

#include "contractchoice.h"
#include "serverfixture.h"

#include <QDate>
#include <QStringList>

// A company without demonstration rows, holding the contracts, catalogue and bills the report
// tests list. Contracts: 租出 "L-1" (the one listed), "L-2" (another lease-out) and 转租 "S-1";
// a deleted and a settled lease-out the pickers never offer.
struct ReportServer : ConnectedData {
    // Ids the constructor fills from the inserted rows; they stay 0 until then.
    qint64 lease = 0, otherLease = 0, sublease = 0;
    qint64 warehouse = 0;
    qint64 tube = 0, coupler = 0;                      // material names
    qint64 tube6 = 0, tube3 = 0, tube25 = 0, fine = 0; // specifications: factor 6, 3, 2.5, 7 places
    qint64 half = 0;                                   // coupler, factor 0.617225

    explicit ReportServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        // Order matters: customers 1 and 2 come first because contracts name them. The warehouse
        // must exist before any bill, since bill helpers write its id.
        rado().exec("insert into khda(kh_bh,khdm,khqc) values(1,'A','鼓楼建设'),"
                    "(2,'B','江北路桥')");
        lease = contract("L-1", 1, 1);
        otherLease = contract("L-2", 2, 1);
        sublease = contract("S-1", 2, 0);
        // The fourth and fifth arguments mark D-1 deleted and Z-1 settled; their ids are not kept,
        // and tests look them up by number when needed.
        contract("D-1", 1, 1, 1, 0);
        contract("Z-1", 1, 1, 0, 1);
        warehouse = rado().exec("insert into ck(ckmc) values('江北仓库')").newId.toLongLong();
        tube = material("钢管", "根", "米");
        coupler = material("扣件", "个", "套");
        tube6 = specification(tube, "6米", "6");
        tube3 = specification(tube, "3米", "3");
        tube25 = specification(tube, "2.5米", "2.5");
        fine = specification(tube, "精密", "1.2345678");
        half = specification(coupler, "半套", "0.617225");
    }

    // Inserts the contract with contact 王工 and a project named after it (L-1 gives L-1工程). It then
    // adds a rental period covering all of 2026, so every bill date the tests use falls inside it,
    // and returns the contract id.
    qint64 contract(const QString &number, int customer, int type, int deleted = 0, int settled = 0)
    {
        const QVariant key = rado()
                                 .exec("insert into htkzb(htbh,khdabh,htlx,gcmc,lxr,is_delete,zjs) "
                                       "values(:n,:k,:t,:g,'王工',:d,:z)",
                                       {{"n", number},
                                        {"k", customer},
                                        {"t", type},
                                        {"g", number + QStringLiteral("工程")},
                                        {"d", deleted},
                                        {"z", settled}})
                                 .newId;
        rado().exec("insert into htzl(ht_bh,czsj,jssj) values(:h,:s,:e)",
                    {{"h", key}, {"s", QDate(2026, 1, 1)}, {"e", QDate(2026, 12, 31)}});
        return key.toLongLong();
    }
    // A contract of the fixture as the picker answers it.
    PickedContract picked(qint64 key)
    {
        const QString number =
            scalar("select htbh from htkzb where ht_bh=:h", {{"h", key}}).toString();
        // The answer is derived from the stored number: S-1 maps to 江北路桥 and 转租, and any other
        // number to 鼓楼建设 and 租出.
        return {int(key), number, number == "S-1" ? "江北路桥" : "鼓楼建设", number + "工程",
                number == "S-1" ? "转租" : "租出"};
    }
    qint64 material(const QString &name, const QString &pieceUnit, const QString &unit)
    {
        // Inserts a material name with its piece unit and its measuring unit; sbht is set to 1 for
        // every material.
        return rado()
            .exec("insert into clmc(clmc,fldw,jsdw,sbht) values(:n,:f,:j,1)",
                  {{"n", name}, {"f", pieceUnit}, {"j", unit}})
            .newId.toLongLong();
    }
    qint64 specification(qint64 material, const QString &name, const QString &factor)
    {
        // The factor goes in as text so its digits reach the database exactly. A quantity is
        // pieces times factor: 4 half couplers × 0.617225 give 2.4689.
        return rado()
            .exec("insert into clbz(cl_bh,clgg,cs) values(:c,:g,:f)",
                  {{"c", material}, {"g", name}, {"f", factor}})
            .newId.toLongLong();
    }

    // A bill header of one of the six kinds the line lists read; answers its id.
    qint64 billHeader(const QString &table, const QString &numberColumn, const QString &number,
                      qint64 contract, QDate date, const QVariant &issueDate = QVariant(),
                      const QString &maker = QStringLiteral("张伟"))
    {
        // Only fldzz headers take the extra clrq column, filled from issueDate. For other tables
        // the third and fourth placeholders expand to nothing, keeping the column list and the
        // values aligned. Every header gets the same plate number, the maker and the fixture
        // warehouse.
        const bool issue = table == QStringLiteral("fldzz");
        return rado()
            .exec(QStringLiteral("insert into %1(%2,ht_bh,rq,%3kpr,cph,ck_bh) "
                                 "values(:n,:h,:d,%4:k,'苏A12345',:c)")
                      .arg(table, numberColumn, issue ? QStringLiteral("clrq,") : QString(),
                           issue ? QStringLiteral(":q,") : QString()),
                  issue ? SqlParams{{"n", number},
                                    {"h", contract},
                                    {"d", date},
                                    {"q", issueDate},
                                    {"k", maker},
                                    {"c", warehouse}}
                        : SqlParams{{"n", number},
                                    {"h", contract},
                                    {"d", date},
                                    {"k", maker},
                                    {"c", warehouse}})
            .newId.toLongLong();
    }
    // Lines of a bill, numbered from 0 where the table numbers them.
    void billLines(const QString &table, qint64 bill, const QList<qint64> &specifications)
    {
        // Only these four line tables have a bh column, which numbers lines from 0. The pieces
        // column sl counts 1, 2, 3 along the list in every table.
        static const QStringList numbered = {"sldmxz", "zcdmxz", "zrdmxz", "zrghdmxz"};
        int line = 0;
        for (qint64 spec : specifications) {
            const bool withNumber = numbered.contains(table);
            rado().exec(QStringLiteral("insert into %1(dj_bh,%2clgg_bh,sl) values(:b,%3:s,:p)")
                            .arg(table, withNumber ? QStringLiteral("bh,") : QString(),
                                 withNumber ? QStringLiteral(":n,") : QString()),
                        withNumber
                            ? SqlParams{{"b", bill}, {"n", line}, {"s", spec}, {"p", line + 1}}
                            : SqlParams{{"b", bill}, {"s", spec}, {"p", line + 1}});
            ++line;
        }
    }

    // A purchase ("gmrkd"), sale ("csdzz") or loss compensation ("tpdzz") with its lines
    // (specification, pieces, price).
    struct TradeLine {
        qint64 spec;
        const char *pieces;
        const char *price;
    };
    void trade(const QString &kind, const QString &number, qint64 contract, QDate date,
               const QList<TradeLine> &lines)
    {
        // A purchase header uses rkdbh, a sale csdbh, and any other kind tpbh.
        const bool loss = kind == QStringLiteral("tpdzz");
        const QString numberColumn = kind == QStringLiteral("gmrkd")   ? QStringLiteral("rkdbh")
                                     : kind == QStringLiteral("csdzz") ? QStringLiteral("csdbh")
                                                                       : QStringLiteral("tpbh");
        const qint64 bill =
            rado()
                .exec(QStringLiteral("insert into %1(%2,ht_bh,rq,ck_bh) values(:n,:h,:d,:c)")
                          .arg(kind, numberColumn),
                      {{"n", number}, {"h", contract}, {"d", date}, {"c", warehouse}})
                .newId.toLongLong();
        // Line tables follow the kind: "csdzz" loses "zz" and gives csdmxz, while "gmrkd" has none
        // and gives gmrkdmxz. A loss writes tpdmxz, whose pieces and price columns are js and tpjg
        // instead of sl and dj.
        const QString lineTable =
            loss ? QStringLiteral("tpdmxz")
                 : QString(kind).replace(QStringLiteral("zz"), QString()) + QStringLiteral("mxz");
        const QString sql = loss ? QStringLiteral("insert into tpdmxz(dj_bh,clgg_bh,js,tpjg) "
                                                  "values(:b,:s,:p,:d)")
                                 : QStringLiteral("insert into %1(dj_bh,clgg_bh,sl,dj) "
                                                  "values(:b,:s,:p,:d)")
                                       .arg(lineTable);
        // Pieces and price are bound as text from the literals, so their decimal places arrive
        // exactly.
        for (const TradeLine &line : lines)
            rado().exec(sql, {{"b", bill},
                              {"s", line.spec},
                              {"p", QString::fromLatin1(line.pieces)},
                              {"d", QString::fromLatin1(line.price)}});
    }
};
