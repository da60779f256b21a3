#pragma once

#include "materialwriteoff.h"
#include "serverfixture.h"

// Two contracts of their own over the demonstration company's catalogue, in warehouse 1:
// 901 leases out (钢管 priced twice, the older row with the lower bh; 钢模板 not priced),
// 902 rents in. What each grid lists follows from the bills below:
//   901 over-returned: 钢管 4m 20 pieces;  still out: 钢管 6m 40;  stored: 旋转扣件 20
//       (直角扣件 nets to 0, P3015 is still out but has no price row);
//   902 over-returned: 直角扣件 10;  still out: 钢管 6m 10.
struct WriteOffServer : ConnectedData {
    static constexpr int leaseOut = 901;
    static constexpr int sublease = 902;

    explicit WriteOffServer(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,htlx,sbht) values"
                    "(901,'HT-ZS-901',1,'折算工地',1,1),(902,'HT-ZS-902',3,'折算租入',0,1)");
        rado().exec("insert into zfbz(bh,ht_bh,cl_bh,zjjg,jz) values(901,901,1,'0.01','18'),"
                    "(902,901,2,'0.01','6'),(903,901,1,'0.01','20'),"
                    "(904,902,1,'0.01','18'),(905,902,2,'0.01','6')");
        bill("fldzz", "fldmxz", 9101, leaseOut, {{1, 100}, {4, 50}, {7, 10}});
        bill("sldzz", "sldmxz", 9102, leaseOut, {{1, 60}, {2, 20}, {4, 50}, {7, 3}});
        bill("zcdzz", "zcdmxz", 9103, leaseOut, {{5, 30}});
        bill("zcthdzz", "zcthdmxz", 9104, leaseOut, {{5, 10}});
        bill("zrdzz", "zrdmxz", 9201, sublease, {{1, 30}, {4, 10}});
        bill("zrghdzz", "zrghdmxz", 9202, sublease, {{1, 40}});
    }

    void bill(const char *header, const char *lines, int id, int htBh,
              const QList<QPair<int, int>> &specPieces)
    {
        // Storage bills carry no kind; the others are ordinary bills of kind 0.
        const bool kind = QLatin1String(header) != u"zcdzz";
        rado().exec(QStringLiteral("insert into %1(dj_bh,ht_bh,ck_bh%2) values(:id,:ht,1%3)")
                        .arg(QLatin1String(header), kind ? QStringLiteral(",dj_lx") : QString(),
                             kind ? QStringLiteral(",0") : QString()),
                    {{"id", id}, {"ht", htBh}});
        int bh = 0;
        for (const auto &[spec, pieces] : specPieces)
            rado().exec(
                QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,sl) values(:id,:bh,:gg,:sl)")
                    .arg(QLatin1String(lines)),
                {{"id", id}, {"bh", id * 10 + bh++}, {"gg", spec}, {"sl", pieces}});
    }

    // A save's statements go through the program's connection, inside the save's transaction:
    // the test's own hands would write beside it.
    WriteOffBook::Exec exec()
    {
        return [this](const BoundStatement &s) { return data->RADO().exec(s.sql, s.params); };
    }

    // "clgg_bh js sl dj" of each row a grid lists.
    QStringList outstanding(WriteOffGrid grid, const WriteOffContract &contract)
    {
        const BoundStatement s = writeOffOutstanding(grid, contract);
        const ResultSet r = rado().query(s.sql, s.params);
        QStringList rows;
        for (int i = 0; i < r.rows.size(); ++i)
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(r.value(i, "clgg_bh").toInt())
                        .arg(number(r.value(i, "js")), number(r.value(i, "sl")),
                             number(r.value(i, "dj")));
        return rows;
    }

    static QString number(const QVariant &v)
    {
        const Decimal d = v.userType() == qMetaTypeId<Decimal>()
                              ? v.value<Decimal>()
                              : Decimal::parse(v.toString()).value_or(Decimal());
        return d.toGeneralString();
    }

    int count(const QString &sql, const SqlParams &params = {})
    {
        return scalar(sql, params).toInt();
    }
};
