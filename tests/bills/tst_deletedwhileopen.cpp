#include "billframes.h"
#include "contractsuspension.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "finalsettlement.h"
#include "lossbill.h"
#include "materialwriteoff.h"
#include "savedbill.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "statementsave.h"
#include "testregistry.h"

#include <QDate>
#include <QTest>

// One operator has a saved document open, another one deletes it, the first one saves: the save
// writes nothing and says the document is gone.
class TestDeletedWhileOpen : public QObject
{
    Q_OBJECT

private slots:
    void saveOfADeletedDocumentWritesNothing_data();
    void saveOfADeletedDocumentWritesNothing();
};

namespace
{

using namespace savedbill;

constexpr int OwnContract = 9902; // a contract the case deletes itself

// Every table a save of these documents writes to.
const QStringList writtenTables{
    "fldzz",     "fldmxz",   "sldzz", "sldmxz", "sldxlclmx", "zcdzz",   "zcdmxz",   "zcdxlclmx",
    "zcthdzz",   "zcthdmxz", "zrdzz", "zrdmxz", "zrdxlclmx", "zrghdzz", "zrghdmxz", "zrghdxlclmx",
    "gmrkd",     "gmrkdmxz", "csdzz", "csdmxz", "dbdzz",     "dbdmxz",  "pcdzz",    "pcdmxz",
    "nbys",      "oper_log", "tpdzz", "tpdmxz", "ptdzz",     "ptdmxz",  "clzsgl",   "clzsglFlb",
    "clzsglmxz", "zjzqd",    "jf",    "htkzb",  "htzl"};

QList<qint64> census(RemoteConnection &rado)
{
    QList<qint64> rows;
    for (const QString &t : writtenTables)
        rows << fieldvalue::toInteger(
            rado.query(QStringLiteral("select count(*) from %1").arg(t)).rows[0][0]);
    return rows;
}

// A document of a case: how it is saved before, opened by the operator, deleted by another
// one, and saved by the first.
struct Document {
    std::function<void(RemoteConnection &)> insert;
    std::function<void(RemoteConnection &)> remove;
    // Opens the document in the operator's program and answers its save.
    std::function<std::function<bool()>(Tdata &)> open;
    QString refusal;
};

Document billOf(BillKind::Id id)
{
    const BillKind &k = billkinds::of(id);
    return {[&k](RemoteConnection &rado) { insertBill(rado, k); },
            [&k](RemoteConnection &rado) { deleteBill(rado, k); },
            [id](Tdata &data) -> std::function<bool()> {
                std::shared_ptr<BillFrame> bill = frameOf(data, id);
                bill->LoadBill(Saved);
                bill->beginEditing();
                return [bill] { return bill->save(); };
            },
            documentheader::deletedDocument()};
}

void insertOwnContract(RemoteConnection &rado)
{
    rado.exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,htlx,sbht,zjs,is_delete) "
              "values(:id,'HT9902',1,'测试工程',1,1,0,0)",
              {{"id", OwnContract}});
}

void deleteOwnContract(RemoteConnection &rado)
{
    rado.exec("delete from htkzb where ht_bh=:id", {{"id", OwnContract}});
}

Document lossBill()
{
    return {
        [](RemoteConnection &rado) {
            rado.exec(
                "insert into tpdzz(dj_bh,tpbh,rq,kpr,jsr,ck_bh,ht_bh) "
                "values(:id,'TP0009901',:rq,'管理员','刘芳',:ck,:ht)",
                {{"id", Saved}, {"rq", QDate(2024, 6, 3)}, {"ck", Warehouse}, {"ht", Contract}});
            rado.exec("insert into tpdmxz(dj_bh,clgg_bh,js,tpjg) values(:id,1,1,10)",
                      {{"id", Saved}});
        },
        [](RemoteConnection &rado) {
            for (const char *table : {"tpdmxz", "tpdzz"})
                rado.exec(QStringLiteral("delete from %1 where dj_bh=:id").arg(table),
                          {{"id", Saved}});
        },
        [](Tdata &data) -> std::function<bool()> {
            auto bill = std::make_shared<LossBill>(data);
            bill->LoadBill(Saved);
            return [bill] { return bill->save(); };
        },
        documentheader::deletedDocument()};
}

Document suspensionBill()
{
    return {
        [](RemoteConnection &rado) {
            rado.exec("insert into ptdzz(dj_bh,ht_bh,rq,kpr,kssj,jssj,ptsfbl) "
                      "values(:id,:ht,:rq,'管理员',:rq,:end,1)",
                      {{"id", Saved},
                       {"ht", Contract},
                       {"rq", QDate(2024, 6, 3)},
                       {"end", QDate(2024, 6, 9)}});
            rado.exec("insert into ptdmxz(dj_bh,cl_bh,ptfy) values(:id,1,-12)", {{"id", Saved}});
        },
        [](RemoteConnection &rado) {
            for (const char *table : {"ptdmxz", "ptdzz"})
                rado.exec(QStringLiteral("delete from %1 where dj_bh=:id").arg(table),
                          {{"id", Saved}});
        },
        [](Tdata &data) -> std::function<bool()> {
            suspension::Draft draft;
            draft.bill = {Saved,
                          Contract,
                          QDate(2024, 6, 3),
                          QStringLiteral("管理员"),
                          QDate(2024, 6, 3),
                          QDate(2024, 6, 10)};
            return [&data, draft] {
                return StatementSave(data).run(
                    QString(),
                    [&] {
                        suspension::take(data.RADO(), draft.bill.contract, draft.bill.id);
                        suspension::write(data.RADO(), draft, QStringLiteral("管理员"));
                    },
                    data.voice());
            };
        },
        documentheader::deletedDocument()};
}

Document writeOff()
{
    return {insertOwnContract, deleteOwnContract,
            [](Tdata &data) -> std::function<bool()> {
                return [&data] {
                    WriteOffPending pending;
                    pending.fees << WriteOffFee{1, QStringLiteral("折算费"), Decimal(1),
                                                Decimal(10), Money::fromDecimal(Decimal(10))};
                    return StatementSave(data).run(
                        QString(),
                        [&] {
                            WriteOffBook::save(
                                [&data](const BoundStatement &s) {
                                    return data.RADO().exec(s.sql, s.params);
                                },
                                {OwnContract, true}, LeftMode::OverReturned,
                                {QStringLiteral("zs0009901"), QDate(2024, 6, 3),
                                 QStringLiteral("管理员"), Warehouse, QString()},
                                pending);
                        },
                        data.voice());
                };
            },
            documentheader::deletedChosenContract()};
}

Document finalSettlement()
{
    return {insertOwnContract, deleteOwnContract,
            [](Tdata &data) -> std::function<bool()> {
                return [&data] {
                    finalsettlement::Statement statement;
                    statement.HtBh = OwnContract;
                    statement.SettleDate = QDate(2024, 6, 30);
                    return StatementSave(data).run(
                        QString(),
                        [&] {
                            finalsettlement::save(finalsettlement::Sql::on(data.RADO()), statement,
                                                  QStringLiteral("管理员"));
                        },
                        data.voice());
                };
            },
            documentheader::deletedChosenContract()};
}

} // namespace

void TestDeletedWhileOpen::saveOfADeletedDocumentWritesNothing_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("document");
    const QStringList others{"丢赔单", "合同报停", "材料折算", "合同总结算"};
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString b = TestServer::backendName(backend);
        for (const BillKind &k : billkinds::all())
            QTest::addRow("%s %s", qPrintable(b), k.caption) << backend << int(k.id);
        for (int i = 0; i < others.size(); ++i)
            QTest::addRow("%s %s", qPrintable(b), qPrintable(others[i])) << backend << 100 + i;
    }
}

void TestDeletedWhileOpen::saveOfADeletedDocumentWritesNothing()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, document);
    const QList<Document> others{lossBill(), suspensionBill(), writeOff(), finalSettlement()};
    const Document d = document < 100 ? billOf(BillKind::Id(document)) : others[document - 100];
    ConnectedData db(backend, true);
    db.data->loginState().setAdministrator();
    d.insert(db.rado());
    ShownMessages boxes;
    const std::function<bool()> save = d.open(*db.data);

    const auto other = db.server->connect();
    d.remove(*other);
    const QList<qint64> before = census(db.rado());
    QVERIFY(!save());
    QCOMPARE(boxes.texts.last(), d.refusal);
    QCOMPARE(census(db.rado()), before);
}

QINTRA_TEST(TestDeletedWhileOpen)
#include "tst_deletedwhileopen.moc"
