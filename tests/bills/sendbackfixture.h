#pragma once

#include "billframe.h"
#include "fieldvalue.h"
#include "serverfixture.h"

#include <QDate>

// The demonstration company with two contracts of its own that material went out under and
// partly came back:
// - sublease contract 902 ("HT9002", rented from 申力租赁, return rule as each test sets it),
//   which rents tube and couplers (no rent row for formwork or square steel): sublease-in bill
//   9101 brought 100 pieces of 6 m tube, 50 couplers and 10 pieces of 1 m square steel, and
//   sublease-return bill 9201 sent 30 pieces of tube back;
// - lease-out contract 903 ("HT9003"), under which storage bill 9301 took 100 pieces of 6 m tube
//   and 50 couplers into storage, and storage-return bill 9401 handed 30 pieces of tube back.
struct SendBackServer : ConnectedData {
    static constexpr int Sublease = 902;
    static constexpr int LeaseOut = 903;
    static constexpr int Tube6m = 1;
    static constexpr int Tube4m = 2;
    static constexpr int Coupler = 4;
    static constexpr int Formwork = 7;
    static constexpr int Square1m = 901; // factor 1
    static constexpr int Square2m = 902; // factor 2, the same material name

    explicit SendBackServer(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        const QDate day(2024, 6, 1);
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,lxr,htlx,sbht,zjs,is_delete) "
                    "values(902,'HT9002',3,'申力钢管租入','上海市宝山区长江西路1288号','周建华',"
                    "0,1,0,0),(903,'HT9003',1,'测试工程','南京市测试路1号','测试人',1,1,0,0)");
        rado().exec("insert into htzl(ht_bh,clyf,yszddw,scf,xcf,bz) values(902,40,5,10,12,0),"
                    "(903,40,5,10,12,0)");
        rado().exec("insert into zfbz(ht_bh,cl_bh,yzlsl,mdsl) values(902,1,1000,0),(902,2,1000,0),"
                    "(903,1,1000,0),(903,2,1000,0)");
        rado().exec("insert into clmc(cl_bh,clmc,fldw,jsdw) values(901,'方钢','根','米')");
        rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl,rj) values"
                    "(901,901,'□40×1m',1,2.5,'FG1'),(902,901,'□40×2m',2,2.5,'FG2')");
        rado().exec("insert into zrdzz(dj_bh,zrdbh,rq,kpr,slr,ck_bh,ht_bh,dj_lx) values"
                    "(9101,'ZR0009101',:d,'张伟','刘芳',1,902,0)",
                    {{"d", day}});
        rado().exec("insert into zrdmxz(dj_bh,bh,clgg_bh,sl,xld) values(9101,0,1,100,0),"
                    "(9101,1,4,50,0),(9101,2,901,10,0)");
        rado().exec("insert into zrghdzz(dj_bh,zrghdbh,rq,kpr,fly,ck_bh,ht_bh,dj_lx) values"
                    "(9201,'GH0009201',:d,'张伟','刘芳',1,902,0)",
                    {{"d", day}});
        rado().exec("insert into zrghdmxz(dj_bh,bh,clgg_bh,sl,xld) values(9201,0,1,30,0)");
        rado().exec("insert into zcdzz(dj_bh,zcdbh,rq,kpr,slr,ck_bh,ht_bh) values"
                    "(9301,'ZC0009301',:d,'张伟','刘芳',1,903)",
                    {{"d", day}});
        rado().exec("insert into zcdmxz(dj_bh,bh,clgg_bh,sl,xld) values(9301,0,1,100,0),"
                    "(9301,1,4,50,0)");
        rado().exec("insert into zcthdzz(dj_bh,zcthdbh,rq,kpr,fly,ck_bh,ht_bh,dj_lx) values"
                    "(9401,'TH0009401',:d,'张伟','刘芳',1,903,0)",
                    {{"d", day}});
        rado().exec("insert into zcthdmxz(dj_bh,clgg_bh,sl) values(9401,1,30)");
        data->loginState().setAdministrator();
    }

    // The sublease contract's return rule; a null variant leaves it empty.
    void setRule(const QVariant &rule)
    {
        rado().exec("update htkzb set sl_clxt=:r where ht_bh=902", {{"r", rule}});
    }

    // The contract each kind takes.
    static int contractOf(const BillFrame &bill)
    {
        return bill.kind().id == BillKind::StorageReturn ? LeaseOut : Sublease;
    }

    // Starts a new bill of its kind's contract with one line per (specification, pieces).
    static void fillNew(BillFrame &bill, const QList<std::pair<int, const char *>> &lines)
    {
        bill.LoadBill(0);
        bill.editHeader();
        bill.ADO_zz()
            .fieldByName(QLatin1String(bill.kind().personColumn))
            ->setString(QStringLiteral("刘芳"));
        bill.setContract(contractOf(bill));
        for (const auto &[specification, pieces] : lines) {
            bill.addLine();
            bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specification);
            bill.ADO_mx().fieldByName("sl")->setText(QString::fromLatin1(pieces));
            bill.ADO_mx().post();
        }
    }

    qint64 count(const QString &sql, const SqlParams &params = {})
    {
        return fieldvalue::toInteger(scalar(sql, params));
    }
};
