#pragma once

#include "billfill.h"
#include "fieldvalue.h"
#include "printedbill.h"
#include "returnbill.h"
#include "serverfixture.h"

#include <QDate>

// The demonstration company with a contract of its own (902, "HT9002") to which issue bill
// 9101 gave 100 tubes of 2 m and 100 right-angle couplers, of which return bill 9201 took 70
// couplers back. Repair team 901 ("维修一队") mends what comes back. Specification 50 is an
// adjustable jack of 2.333333 units a piece; jacks have default prices of charge types 1
// ("丢失") and 3 ("除锈刷漆", pieces × units), tubes of 1 and 2 ("弯曲校直", pieces).
struct ReturnServer : ConnectedData {
    static constexpr int Contract = 902;
    static constexpr int EarlierReturn = 9201;
    static constexpr int RepairTeam = 901;
    static constexpr int Tube6m = 1;
    static constexpr int Coupler = 4;
    static constexpr int Formwork = 7; // never issued under the contract
    static constexpr int Tube2m = 50;
    static constexpr int Jack = 51;

    explicit ReturnServer(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,lxr,htlx,sbht,zjs,is_delete,"
                    "sl_clxt) values(902,'HT9002',1,'退料工程','南京市退料路2号','退料人',1,1,0,0,"
                    "3)");
        rado().exec("insert into htzl(ht_bh,clyf,yszddw,scf,xcf,bz) values(902,40,5,10,12,0)");
        rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl,rj,is_delete) values"
                    "(50,1,'Φ48×3.0×2m',2,3.33,'GG2',0),(51,5,'T38×700',2.333333,5.2,'DT7',0)");
        rado().exec("insert into fldzz(dj_bh,fldzbh,rq,clrq,kpr,fhr,ck_bh,ht_bh,dj_lx) values"
                    "(9101,'FL0009101',:d,:d,'张伟','刘芳',1,902,0)",
                    {{"d", QDate(2024, 6, 1)}});
        rado().exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(9101,50,100),(9101,4,100)");
        rado().exec("insert into sldzz(dj_bh,sldbh,rq,kpr,slr,ck_bh,ht_bh,dj_lx) values"
                    "(9201,'SL0009201',:d,'张伟','刘芳',1,902,0)",
                    {{"d", QDate(2024, 6, 10)}});
        rado().exec("insert into sldmxz(dj_bh,bh,clgg_bh,sl,xld) values(9201,0,4,70,0)");
        rado().exec("insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,ht_lx) values"
                    "(901,'NB9001','维修一队',1)");
        data->loginState().setAdministrator();
    }

    void setRule(const QVariant &rule)
    {
        rado().exec("update htkzb set sl_clxt=:r where ht_bh=902", {{"r", rule}});
    }

    // Starts a new bill on the test contract with one line per (specification, pieces).
    void fillNew(FeeBill &bill, const QList<std::pair<int, QString>> &lines)
    {
        fillNewBill(bill, "slr", Contract, lines);
    }

    // Sets a fee of row `row` of the bill's lines.
    static void setFee(FeeBill &bill, int row, int typeId, const QString &quantity)
    {
        setInRow(bill, row, FeeLines::fieldName(typeId), quantity);
    }
    static void setRepairTeam(FeeBill &bill, int row)
    {
        setInRow(bill, row, QStringLiteral("xld"), QString::number(RepairTeam));
    }
    static void setInRow(FeeBill &bill, int row, const QString &field, const QString &value)
    {
        Query &lines = bill.ADO_mx();
        lines.setRecNo(row);
        lines.edit();
        lines.fieldByName(field)->setText(value);
        lines.post();
    }

    // The fee lines of bill `djBh` as "line|type|quantity|team".
    QStringList feeRows(const QString &table, int djBh)
    {
        const ResultSet r =
            rado().query(QStringLiteral("select mx_bh,xlbz_bh,sl,xld from %1 where dj_bh=:id "
                                        "order by mx_bh,xlbz_bh")
                             .arg(table),
                         {{"id", djBh}});
        QStringList rows;
        for (int i = 0; i < r.rows.size(); ++i)
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(fieldvalue::toInteger(r.value(i, "mx_bh")))
                        .arg(fieldvalue::toInteger(r.value(i, "xlbz_bh")))
                        .arg(fieldvalue::toDecimal(r.value(i, "sl")).normalized().toString())
                        .arg(fieldvalue::toInteger(r.value(i, "xld")));
        return rows;
    }

    qint64 count(const QString &table, int djBh)
    {
        return fieldvalue::toInteger(scalar(
            QStringLiteral("select count(*) from %1 where dj_bh=:id").arg(table), {{"id", djBh}}));
    }
    // The internal transport rows of bill `djBh` of the kind with document type `prefix`.
    qint64 transportRows(int djBh, const char *prefix)
    {
        return fieldvalue::toInteger(scalar("select count(*) from nbys where dj_bh=:id and djlx=:k",
                                            {{"id", djBh}, {"k", QLatin1String(prefix)}}));
    }
    qint64 count(const QString &table)
    {
        return fieldvalue::toInteger(scalar(QStringLiteral("select count(*) from %1").arg(table)));
    }
};
