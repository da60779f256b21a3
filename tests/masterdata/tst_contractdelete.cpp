#include "contractfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>
#include <algorithm>

namespace
{

// Every kind of document a contract owns: header, line tables and the freight kind.
struct Document {
    const char *header;
    QStringList lines;
    const char *freightKind;
};

const QList<Document> documents{
    {"fldzz", {"fldmxz"}, "FL"},
    {"sldzz", {"sldxlclmx", "sldmxz"}, "SL"},
    {"zcdzz", {"zcdxlclmx", "zcdmxz"}, "ZC"},
    {"zcthdzz", {"zcthdmxz"}, "TH"},
    {"zrdzz", {"zrdxlclmx", "zrdmxz"}, "ZR"},
    {"zrghdzz", {"zrghdxlclmx", "zrghdmxz"}, "GH"},
    {"csdzz", {"csdmxz"}, "CS"},
    {"gmrkd", {"gmrkdmxz"}, "GM"},
    {"ptdzz", {"ptdmxz"}, nullptr},
    {"clzsgl", {"clzsglmxz", "clzsglFlb"}, nullptr},
    {"tpdzz", {"tpdmxz"}, nullptr},
};
// Line tables whose position is part of their key.
const QStringList positioned{"sldmxz", "zcdmxz", "zrdmxz"};
const QStringList contractTables{"htkzb",  "htzl",     "zfbz", "zxpcbz",
                                 "fdzfbz", "fdzxpcbz", "jf",   "nbys"};

// Gives contract `htBh` one document of every kind, numbered from `firstId` on, each with a
// line in every line table and, where the kind carries freight, a freight row.
void addDocuments(ConnectedData &db, int htBh, int firstId)
{
    int id = firstId;
    for (const Document &d : documents) {
        const SqlParams p{{"dj", id},
                          {"ht", htBh},
                          {"rq", QDate(2025, 3, 1)},
                          {"kind", QString::fromLatin1(d.freightKind)}};
        db.rado().exec(QStringLiteral("insert into %1(dj_bh,ht_bh) values(:dj,:ht)")
                           .arg(QLatin1String(d.header)),
                       p);
        for (const QString &line : d.lines)
            db.rado().exec(positioned.contains(line)
                               ? QStringLiteral("insert into %1(dj_bh,bh) values(:dj,0)").arg(line)
                               : QStringLiteral("insert into %1(dj_bh) values(:dj)").arg(line),
                           p);
        if (d.freightKind)
            db.rado().exec("insert into nbys(rq,djbh,yf,cph,dj_bh,djlx) "
                           "values(:rq,'X','0','苏A00000',:dj,:kind)",
                           p);
        ++id;
    }
    db.rado().exec("insert into jf(ht_bh,fy) values(:ht,'100')", {{"ht", htBh}});
}

// Every row of every table that a contract's delete touches, sorted, as text.
QMap<QString, QStringList> everything(ConnectedData &db)
{
    QStringList tables = contractTables;
    for (const Document &d : documents)
        tables << QLatin1String(d.header) << d.lines;
    QMap<QString, QStringList> out;
    for (const QString &table : tables) {
        const ResultSet r = db.rado().query(QStringLiteral("select * from %1").arg(table));
        QStringList rows;
        for (const QVariantList &row : r.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            rows << cells.join(u'|');
        }
        std::sort(rows.begin(), rows.end());
        out.insert(table, rows);
    }
    return out;
}

} // namespace

class TestContractDelete : public QObject
{
    Q_OBJECT

private slots:
    void removesExactlyTheContract_data() { addBackendRows(); }
    void removesExactlyTheContract();
};

void TestContractDelete::removesExactlyTheContract()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    // The other contract (demonstration contract 1) holds documents of every kind too,
    // numbered so that each of its ids is an id of a document of another kind of ours.
    addDocuments(db, 1, 801);
    const QMap<QString, QStringList> before = everything(db);

    LeaseContract c(*db.data);
    fillValidContract(c);
    setField(c.header(), "fwmm", QStringLiteral("s3cret-pw"));
    c.datedRents().append();
    setField(c.datedRents(), "cl_bh", 2);
    setField(c.datedRents(), "ksrq", QDate(2025, 3, 1));
    setField(c.datedRents(), "jsrq", QDate(2025, 3, 31));
    c.datedRents().post();
    QVERIFY(c.save());
    addDocuments(db, c.id(), 802);
    const int id = c.id();
    const QString htbh = c.header().fieldByName("htbh")->asString();
    QVERIFY(everything(db) != before);

    boxes.answer = Messages::Answer::No;
    QVERIFY(!c.remove());
    QCOMPARE(db.scalar("select count(*) from htkzb where ht_bh=:id", {{"id", id}}).toInt(), 1);

    boxes.answer = Messages::Answer::Yes;
    boxes.texts.clear();
    QVERIFY(c.remove());
    QCOMPARE(
        boxes.texts,
        QStringList({"你真的要删除当前这份合同吗？如果删除当前合同，本合同的所有单据将一起删除",
                     "删除合同成功！"}));
    QCOMPARE(everything(db), before);
    QVERIFY(!c.isSaved());
    QVERIFY(c.header().isEmpty());

    const ResultSet log = db.rado().query(
        "select dj_type,command_type,djbh,OperContent from oper_log where dj_bh=:id", {{"id", id}});
    QCOMPARE(log.rows.size(), 1);
    QCOMPARE(log.value(0, "command_type").toString(), QStringLiteral("删除"));
    QCOMPARE(log.value(0, "djbh").toString(), htbh);
    QVERIFY(log.value(0, "OperContent").toString().contains("delete from htkzb"));
    QVERIFY(!log.value(0, "OperContent").toString().contains("s3cret"));
}

QINTRA_TEST(TestContractDelete)
#include "tst_contractdelete.moc"
