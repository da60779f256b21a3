#pragma once

#include "billfill.h"
#include "fieldvalue.h"
#include "issuebill.h"
#include "serverfixture.h"

#include <QDate>

// The demonstration company with a contract of its own (901, "HT9001") that agreed 100 m of
// steel tube and 1000 couplers, of which another issue bill (9001) holds 80 m of tube. Its
// freight: 40 per tonne, at least 5 t a trip, loading 10 per tonne; couplers weigh 200 to the
// tonne by the contract.
struct IssueServer : ConnectedData {
    static constexpr int Contract = 901;
    static constexpr int OtherBill = 9001;
    static constexpr int Tube4m = 2; // 4 m per piece
    static constexpr int Tube3m = 3; // 3 m per piece
    static constexpr int Coupler = 4;
    static constexpr int Formwork = 7; // no rent row in the contract

    explicit IssueServer(TestServer::Backend backend, QVariantMap settings = {})
        : ConnectedData(backend, TestServer::Setup{true, std::move(settings), false, false})
    {
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,lxr,htlx,sbht,zjs,is_delete) "
                    "values(901,'HT9001',1,'测试工程','南京市测试路1号','测试人',1,1,0,0)");
        rado().exec("insert into htzl(ht_bh,clyf,yszddw,scf,xcf,bz) values(901,40,5,10,12,0)");
        rado().exec("insert into zfbz(ht_bh,cl_bh,yzlsl,mdsl) values(901,1,100,0),"
                    "(901,2,1000,200)");
        rado().exec("insert into fldzz(dj_bh,fldzbh,rq,clrq,kpr,fhr,ck_bh,ht_bh,dj_lx) values"
                    "(9001,'FL0009001',:d,:d,'张伟','刘芳',1,901,0)",
                    {{"d", QDate(2024, 6, 1)}});
        rado().exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(9001,2,20)");
        data->loginState().setAdministrator();
    }

    // Starts a new bill on the test contract with one line per (specification, pieces).
    void fillNew(IssueBill &bill, const QList<std::pair<int, QString>> &lines)
    {
        fillNewBill(bill, "fhr", Contract, lines);
    }

    qint64 count(const QString &table, int djBh)
    {
        return fieldvalue::toInteger(scalar(
            QStringLiteral("select count(*) from %1 where dj_bh=:id").arg(table), {{"id", djBh}}));
    }
    qint64 bills() { return fieldvalue::toInteger(scalar("select count(*) from fldzz")); }
    qint64 transportRows() { return fieldvalue::toInteger(scalar("select count(*) from nbys")); }
    qint64 logRows() { return fieldvalue::toInteger(scalar("select count(*) from oper_log")); }
};
