#pragma once

#include "serverfixture.h"

#include <QDate>

// A company without demonstration rows: one customer, a lease-out contract with a contact
// person and a sublease without one, and a second payment method besides cash (1).
struct ReceiptServer : ConnectedData {
    static constexpr int Leased = 1;
    static constexpr int Subleased = 2;
    static constexpr int Transfer = 2;

    explicit ReceiptServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        rado().exec("insert into khda(kh_bh,khdm,khqc) values(1,'A','鼓楼建设'),"
                    "(2,'B','O''Brien工贸')");
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,htlx,gcmc,lxr,is_delete) values"
                    "(1,'HT001',1,1,'江北工地','陈明',0),(2,'HT002',2,0,'浦口工地',null,0)");
        rado().exec("insert into sffs(bh,sffs_mc,is_delete) values(2,'银行转账',1)");
    }

    // A voucher written straight into the table; answers its key.
    int receipt(int contract, const QDate &date, int direction, int type, const char *amount,
                const QString &maker = QStringLiteral("王磊"), int method = 1)
    {
        return rado()
            .exec("insert into jf(bzh,ht_bh,jfrq,szfs,fy_lx,sffs,fy,qr,kpr) "
                  "values(:n,:h,:d,:s,:t,:m,:f,0,:k)",
                  {{"n", QStringLiteral("JF-%1").arg(date.toString("yyyyMMdd"))},
                   {"h", contract},
                   {"d", date},
                   {"s", direction},
                   {"t", type},
                   {"m", method},
                   {"f", QString::fromLatin1(amount)},
                   {"k", maker}})
            .newId.toInt();
    }
    int receipts() { return scalar("select count(*) from jf").toInt(); }
};
