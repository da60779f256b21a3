#pragma once

#include "companies.h"
#include "decimal.h"
#include "fieldvalue.h"

// A company without demonstration rows for the internal accounts: two materials, a
// specification, three charge
// types of which one is deactivated, and three persons, two of one name.
struct AccountsCompany {
    static void fill(ConnectedData &db)
    {
        RemoteConnection &rado = db.rado();
        rado.exec("insert into clmc(cl_bh,clmc,fldw,jsdw) values(1,'钢管','根','米'),"
                  "(2,'扣件','个','个')");
        rado.exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(1,1,'6米','6','3.33')");
        rado.exec("insert into zflx(bh,zflx,zflb_bh,wz,is_delete) values(1,'丢失',1,1,0),"
                  "(2,'弯曲校直',2,2,0),(3,'旧项目',2,3,1)");
        rado.exec("insert into rsda(rs_bh,rydm,xm) values(1,'R1','张伟'),(2,'R2','刘芳'),"
                  "(3,'R3','张伟')");
        rado.exec("insert into yscl(cl_bh,cz,cph) values(1,'赵春林','苏A3D286')");
    }
};

// The company of a backend, filled on first use and kept for the test class.
class AccountsCompanies
{
public:
    ConnectedData &of(TestServer::Backend backend)
    {
        auto &slot = m_filled[backend];
        ConnectedData &db = m_companies.of(backend);
        if (!slot) {
            AccountsCompany::fill(db);
            slot = true;
        }
        return db;
    }
    // The company with no row left in `table`, written by an earlier test of the class.
    ConnectedData &without(TestServer::Backend backend, const char *table)
    {
        ConnectedData &db = of(backend);
        db.rado().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        return db;
    }

private:
    Companies m_companies;
    std::map<TestServer::Backend, bool> m_filled;
};

inline Decimal decimal(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}
