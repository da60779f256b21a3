#include "fieldvalue.h"
#include "serverfixture.h"
#include "stockrule.h"
#include "testregistry.h"

#include <QTest>

namespace
{

const QDate start(2026, 3, 1), end(2026, 3, 31);

using Test = StockRule::HeaderTest;

// Issues count for team 7, transfers in for team 8: each member answers to its own values.
const QList<StockRule::UnionMember> members{
    {"_a_", "fldzz", "fldmxz", "fldzbh", 2, Test::Every},
    {"_b_", "dbdzz", "dbdmxz", "dbdbh", 3, Test::TransferIn},
};

const StockRule::UnionShape shape{"{number} as djbh,{kind} as lb,m.sl",
                                  "h.zxd=:{p}zxd and {period}"};

} // namespace

class TestUnionBuilder : public QObject
{
    Q_OBJECT

private slots:
    void eachMemberTakesItsOwnValues_data() { addBackendRows(); }
    void eachMemberTakesItsOwnValues();
};

void TestUnionBuilder::eachMemberTakesItsOwnValues()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    RemoteConnection &rado = db.rado();
    rado.exec("insert into clmc(cl_bh,clmc) values(1,'钢管')");
    rado.exec("insert into clbz(clgg_bh,cl_bh,clgg,cs) values(1,1,'6米','6')");
    struct Bill {
        const char *header;
        const char *number;
        QDateTime date;
        int team;
        int direction; // of a transfer
    };
    const QDateTime endDay(end, QTime(0, 0));
    const Bill bills[] = {
        {"fldzz", "F-first", QDateTime(start, QTime(0, 0)), 7, 0},
        {"fldzz", "F-end", endDay, 7, 0},
        {"fldzz", "F-end-afternoon", QDateTime(end, QTime(15, 30)), 7, 0},
        {"fldzz", "F-after", endDay.addDays(1), 7, 0},
        {"fldzz", "F-before", QDateTime(start.addDays(-1), QTime(0, 0)), 7, 0},
        {"fldzz", "F-team8", endDay, 8, 0},
        {"dbdzz", "D-in", endDay, 8, 2},
        {"dbdzz", "D-out", endDay, 8, 1},
        {"dbdzz", "D-in-team7", endDay, 7, 2},
    };
    int id = 0;
    for (const Bill &b : bills) {
        ++id;
        const bool transfer = QLatin1String(b.header) == u"dbdzz";
        rado.exec(transfer ? QStringLiteral("insert into dbdzz(dj_bh,dbdbh,rq,zxd,db_lx,ck_bh) "
                                            "values(:id,:n,:rq,:t,:d,1)")
                           : QStringLiteral("insert into fldzz(dj_bh,fldzbh,rq,zxd,ck_bh) "
                                            "values(:id,:n,:rq,:t,1)"),
                  {{"id", id}, {"n", b.number}, {"rq", b.date}, {"t", b.team}, {"d", b.direction}});
        rado.exec(QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,sl) values(:id,:id,1,:sl)")
                      .arg(transfer ? "dbdmxz" : "fldmxz"),
                  {{"id", id}, {"sl", id * 10}});
    }
    SqlParams params = StockRule::unionParams(members, {{"zxd", 7}});
    params.insert(StockRule::unionPeriod(members, start, end));
    params.insert("_b_zxd", 8);
    const ResultSet r = rado.query(QStringLiteral("select djbh,lb,sl from (%1) u order by djbh")
                                       .arg(StockRule::unionOf(members, shape)),
                                   params);
    QStringList rows;
    for (int i = 0; i < r.rows.size(); ++i)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(r.value(i, "djbh").toString().trimmed(), r.value(i, "lb").toString(),
                         fieldvalue::toDecimal(r.value(i, "sl")).toGeneralString());
    const QStringList expected{"D-in 3 70", "F-end 2 20", "F-end-afternoon 2 30", "F-first 2 10"};
    QCOMPARE(rows, expected);
}

QINTRA_TEST(TestUnionBuilder)
#include "tst_unionbuilder.moc"
