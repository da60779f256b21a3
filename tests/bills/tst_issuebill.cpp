#include "billframe.h"
#include "billtexts.h"
#include "clock.h"
#include "dataseterror.h"
#include "issuefixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// What the over-quantity list showed: one "material|contract|issued|this|over" per row.
QStringList overIssued(DataSet &check)
{
    return listed(check, {"clmc", "htsl", "lssl", "bcfl", "bz"});
}

} // namespace

class TestIssueBill : public QObject
{
    Q_OBJECT

private slots:
    void savedReloadedChangedDeleted_data() { addBackendRows(); }
    void savedReloadedChangedDeleted();
    void overIssueRefusedWholly_data() { addBackendRows(); }
    void overIssueRefusedWholly();
    void closedContractRefused_data();
    void closedContractRefused();
    void editRight_data();
    void editRight();
    void missingSpecificationLeavesNothing_data();
    void missingSpecificationLeavesNothing();
    void piecesBelowOneRefused_data();
    void piecesBelowOneRefused();
    void lineChecks_data() { addBackendRows(); }
    void lineChecks();
    void sumFieldKeepsRowAndEdits();
    void typedNumbersChecked_data();
    void typedNumbersChecked();
    void freightFromLinesAndContract_data() { addBackendRows(); }
    void freightFromLinesAndContract();
    void otherWarehouseNotShown_data() { addBackendRows(); }
    void otherWarehouseNotShown();
    void boundEmployeeDrawsNumberAtOnce_data() { addBackendRows(); }
    void boundEmployeeDrawsNumberAtOnce();
    void demoBillsPriceAsStored_data() { addBackendRows(); }
    void demoBillsPriceAsStored();
    void printedToPdf_data() { addBackendRows(); }
    void printedToPdf();
};

void TestIssueBill::savedReloadedChangedDeleted()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    IssueBill bill(*db.data);
    db.fillNew(bill, {{IssueServer::Tube4m, "5"}});
    bill.internalFreight = QStringLiteral("120");
    QVERIFY(bill.DataChanged());
    const qint64 logBefore = db.logRows();
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));

    const int id = bill.CurDjBh();
    QVERIFY(id > 0);
    QCOMPARE(bill.state(), BillFrame::State::Saved);
    QVERIFY(!bill.DataChanged());
    const ResultSet h = db.rado().query("select * from fldzz where dj_bh=:id", {{"id", id}});
    QCOMPARE(h.value(0, "dj_lx").toInt(), 0);
    QCOMPARE(h.value(0, "kpr").toString(), LoginState::administratorName());
    QCOMPARE(h.value(0, "fldzbh").toString(), bill.drawnNumber());
    QVERIFY(bill.drawnNumber().startsWith(u"FL"));
    QCOMPARE(h.value(0, "clrq").toDate(), h.value(0, "rq").toDate());
    QCOMPARE(db.count("fldmxz", id), 1);
    const ResultSet t =
        db.rado().query("select * from nbys where dj_bh=:id and djlx='FL'", {{"id", id}});
    QCOMPARE(t.rows.size(), 1);
    QCOMPARE(decimalText(t.value(0, "yf")), QStringLiteral("120"));
    QCOMPARE(decimalText(t.value(0, "zl")), QStringLiteral("0"));
    QCOMPARE(t.value(0, "djlx").toString(), QStringLiteral("FL"));
    QCOMPARE(t.value(0, "ysmdd").toString(), QStringLiteral("南京市测试路1号"));
    QCOMPARE(db.logRows(), logBefore + 1);
    QCOMPARE(db.scalar("select command_type from oper_log where dj_bh=:id", {{"id", id}}),
             QVariant(QStringLiteral("新建")));

    // Reloaded, changed and saved again: the same id, new lines, one transport row.
    bill.LoadBill(id);
    QCOMPARE(bill.internalFreight, QStringLiteral("120.00"));
    QCOMPARE(bill.ADO_mx().recordCount(), 1);
    const qint64 lineId = bill.ADO_mx().fieldByName("bh")->asInteger();
    bill.beginEditing();
    QCOMPARE(bill.state(), BillFrame::State::Editing);
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("4"));
    bill.ADO_mx().post();
    bill.addLine();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(IssueServer::Coupler);
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("100"));
    bill.internalFreight.clear();
    QVERIFY(bill.save());
    QCOMPARE(bill.CurDjBh(), id);
    QCOMPARE(db.count("fldmxz", id), 2);
    QCOMPARE(
        db.scalar("select count(*) from nbys where dj_bh=:id and djlx='FL'", {{"id", id}}).toInt(),
        1);
    QVERIFY(fieldvalue::toInteger(
                db.scalar("select min(bh) from fldmxz where dj_bh=:id", {{"id", id}})) > lineId);
    QCOMPARE(
        decimalText(db.scalar("select yf from nbys where dj_bh=:id and djlx='FL'", {{"id", id}})),
        QStringLiteral("0"));
    QCOMPARE(db.scalar("select command_type from oper_log where dj_bh=:id order by oper_time "
                       "desc, command_type limit 1",
                       {{"id", id}}),
             QVariant(QStringLiteral("变更")));

    QVERIFY(bill.remove());
    QCOMPARE(boxes.texts.last(), QStringLiteral("删除表单成功!"));
    QCOMPARE(db.count("fldzz", id), 0);
    QCOMPARE(db.count("fldmxz", id), 0);
    QCOMPARE(
        db.scalar("select count(*) from nbys where dj_bh=:id and djlx='FL'", {{"id", id}}).toInt(),
        0);
    QCOMPARE(db.scalar("select count(*) from oper_log where dj_bh=:id and command_type='删除'",
                       {{"id", id}})
                 .toInt(),
             1);
    QCOMPARE(bill.CurDjBh(), 0);
    QCOMPARE(bill.state(), BillFrame::State::New);
}

void TestIssueBill::overIssueRefusedWholly()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    QStringList shown;
    bill.showOverQuantity = [&](DataSet &check) { shown = overIssued(check); };
    db.fillNew(bill, {{IssueServer::Tube3m, "10"}, {IssueServer::Coupler, "10"}});
    const qint64 bills = db.bills(), logs = db.logRows(), transport = db.transportRows();
    QVERIFY(!bill.save());
    QCOMPARE(shown, QStringList{QStringLiteral("钢管|100|80|30|-10")});
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(db.bills(), bills);
    QCOMPARE(db.logRows(), logs);
    QCOMPARE(db.transportRows(), transport);
    QCOMPARE(bill.CurDjBh(), 0);
    QCOMPARE(bill.ADO_mx().recordCount(), 2); // the entries stay for correction

    // 20 m fit; the saved bill compared again counts only the other bills.
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(IssueServer::Tube4m);
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("5"));
    bill.ADO_mx().post();
    QVERIFY(bill.save());
    bill.beginEditing();
    QVERIFY(bill.save());

    // A material without a rent row in the contract cannot be issued.
    db.fillNew(bill, {{IssueServer::Formwork, "10"}});
    QVERIFY(!bill.save());
    QCOMPARE(shown, QStringList{QStringLiteral("钢模板|0|0|4.5|-4.5")});
}

void TestIssueBill::closedContractRefused_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("message");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::addRow("%s settled", qPrintable(name))
            << b << QStringLiteral("update htkzb set zjs=1 where ht_bh=901")
            << QStringLiteral("对不起，你选择的合同已经做过总结帐，不能保存!");
        QTest::addRow("%s deleted", qPrintable(name))
            << b << QStringLiteral("update htkzb set is_delete=1 where ht_bh=901")
            << QStringLiteral("对不起，你选择的合同已经被删除，不能保存！");
        QTest::addRow("%s removed", qPrintable(name))
            << b << QStringLiteral("delete from htkzb where ht_bh=901")
            << QStringLiteral("对不起，你选择的合同已经被删除，不能保存！");
    }
}

void TestIssueBill::closedContractRefused()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, closing);
    QFETCH(QString, message);
    IssueServer db(backend);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    db.fillNew(bill, {{IssueServer::Tube4m, "1"}});
    db.rado().exec(closing);
    const qint64 bills = db.bills();
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{message});
    QCOMPARE(bill.refusal().place, BillFrame::Place::Contract);
    QCOMPARE(db.bills(), bills);
    QCOMPARE(bill.ADO_zz().fieldByName("ht_bh")->asInteger(), IssueServer::Contract);
}

void TestIssueBill::editRight_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("who");
    QTest::addColumn<int>("djgx");
    QTest::addColumn<bool>("mayChange");
    for (TestServer::Backend b : TestServer::backends()) {
        const char *name = qPrintable(TestServer::backendName(b));
        for (int djgx : {0, 1}) {
            QTest::addRow("%s administrator djgx %d", name, djgx) << b << "admin" << djgx << true;
            QTest::addRow("%s maker djgx %d", name, djgx) << b << "maker" << djgx << (djgx == 1);
            QTest::addRow("%s other djgx %d", name, djgx) << b << "other" << djgx << false;
        }
    }
}

void TestIssueBill::editRight()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, who);
    QFETCH(int, djgx);
    QFETCH(bool, mayChange);
    IssueServer db(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    LoginState &login = db.data->loginState();
    login.setOperator(5, QStringLiteral("王磊"), -1, QString(), QString(), QString());
    IssueBill bill(*db.data);
    db.fillNew(bill, {{IssueServer::Tube4m, "1"}});
    QVERIFY(bill.save());
    const int id = bill.CurDjBh();

    db.data->companySettings().BillEditRight = djgx;
    if (who == u"admin")
        login.setAdministrator();
    else if (who == u"other")
        login.setOperator(6, QStringLiteral("杨静"), -1, QString(), QString(), QString());
    bill.LoadBill(id);
    QCOMPARE(bill.mayChange(), mayChange);
    QCOMPARE(bill.buttons().modify, djgx == 1 || who == u"admin");
    boxes.texts.clear();
    bill.beginEditing();
    QCOMPARE(bill.save(), mayChange);
    if (!mayChange && bill.buttons().modify)
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("对不起，你没有权限修改表单！")});
    boxes.texts.clear();
    QCOMPARE(bill.remove(), mayChange);
    QCOMPARE(db.count("fldzz", id), mayChange ? 0 : 1);
    if (!mayChange)
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("对不起，你没有权限修改表单!")});
}

void TestIssueBill::missingSpecificationLeavesNothing_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("deletedMeanwhile");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toUtf8();
        QTest::addRow("%s never in the catalogue", name.constData()) << b << false;
        QTest::addRow("%s deleted while the bill was open", name.constData()) << b << true;
    }
}

void TestIssueBill::missingSpecificationLeavesNothing()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, deletedMeanwhile);
    IssueServer db(backend);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    // The second line names a specification the catalogue does not hold: the save takes the
    // specifications it names before it writes anything, and is refused by the row's name.
    constexpr int Tube9m = 9901;
    db.rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(:id,1,'9米',9,3.33)",
                   {{"id", Tube9m}});
    db.fillNew(bill, {{IssueServer::Tube4m, "1"}, {deletedMeanwhile ? Tube9m : 99999, "1"}});
    db.rado().exec("delete from clbz where clgg_bh=:id", {{"id", Tube9m}});
    const qint64 bills = db.bills(), logs = db.logRows(), transport = db.transportRows();
    const qint64 lines = fieldvalue::toInteger(db.scalar("select count(*) from fldmxz"));
    QVERIFY(!bill.save());
    // Named as the line showed it, where the catalogue held it when the bill was filled.
    QCOMPARE(boxes.texts, QStringList{namedcatalogues::deleted(
                              namedcatalogues::Catalogue::Specification,
                              deletedMeanwhile ? QStringLiteral("9米") : QString())});
    QCOMPARE(db.bills(), bills);
    QCOMPARE(db.logRows(), logs);
    QCOMPARE(db.transportRows(), transport);
    QCOMPARE(fieldvalue::toInteger(db.scalar("select count(*) from fldmxz")), lines);
    QCOMPARE(bill.CurDjBh(), 0);
    QVERIFY(!db.data->RADO().inTransaction());
}

void TestIssueBill::piecesBelowOneRefused_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<bool>("saves");
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &[pieces, saves] :
             {std::pair{"0.4", false}, {"0.5", false}, {"0.6", true}, {"1.5", true}, {"-3", false}})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), pieces)
                << b << QString::fromLatin1(pieces) << saves;
}

void TestIssueBill::piecesBelowOneRefused()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, pieces);
    QFETCH(bool, saves);
    IssueServer db(backend);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    db.fillNew(bill, {{IssueServer::Coupler, "2"}, {IssueServer::Tube4m, pieces}});
    const qint64 bills = db.bills();
    QCOMPARE(bill.save(), saves);
    QCOMPARE(db.bills(), bills + (saves ? 1 : 0));
    if (!saves)
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("单据开的材料数量小于0!")});
}

void TestIssueBill::lineChecks()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    db.fillNew(bill, {{IssueServer::Tube4m, "1"}});
    // Neither specification nor pieces: dropped without a word.
    bill.addLine();
    QVERIFY_THROWS_EXCEPTION(DataSetError, bill.ADO_mx().post());
    QCOMPARE(bill.ADO_mx().recordCount(), 1);
    bill.addLine();
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("3"));
    try {
        bill.ADO_mx().post();
        QFAIL("posted without a specification");
    } catch (const DataSetError &e) {
        QCOMPARE(e.message(), QStringLiteral("材料规格不能为空!"));
    }
    QCOMPARE(bill.ADO_mx().state(), DataSetState::Insert);
    bill.ADO_mx().fieldByName("sl")->clear();
    bill.ADO_mx().fieldByName("clgg_bh")->setInteger(IssueServer::Coupler);
    try {
        bill.ADO_mx().post();
        QFAIL("posted without pieces");
    } catch (const DataSetError &e) {
        QCOMPARE(e.message(), QStringLiteral("材料数量不能为空!"));
    }
    // The save posts the line and refuses it the same way, writing nothing.
    const qint64 bills = db.bills();
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("材料数量不能为空!")});
    QCOMPARE(db.bills(), bills);
    // A bill whose only line is dropped has no lines at all.
    boxes.texts.clear();
    db.fillNew(bill, {});
    bill.addLine();
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{QStringLiteral(
                              "你没有输入材料明细，本单据无法保存，请正确填写后再保存!")});
    QCOMPARE(db.bills(), bills);
}

// The weight of the lines, as the windows of the other kinds sum it: the operator's row stays
// current and is left in edit; on a bill without lines the new empty row is dropped again.
void TestIssueBill::sumFieldKeepsRowAndEdits()
{
    IssueServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    db.fillNew(
        bill,
        {{IssueServer::Tube4m, "5"}, {IssueServer::Coupler, "120"}, {IssueServer::Tube3m, "10"}});
    DataSet &lines = bill.ADO_mx();
    lines.setRecNo(1);
    // 5 × 4 m × 3.33 + 120 × 1.25 + 10 × 3 m × 3.33 kilograms.
    QCOMPARE(BillFrame::SumField(lines, "F_CL_ZL").normalized().toString(), QString("316.5"));
    QCOMPARE(lines.recNo(), 1);
    QCOMPARE(lines.state(), DataSetState::Edit);
    QCOMPARE(lines.fieldByName("clgg_bh")->asInteger(), IssueServer::Coupler);
    lines.post();

    db.fillNew(bill, {});
    QCOMPARE(BillFrame::SumField(lines, "F_CL_ZL").normalized().toString(), QString("0"));
    QCOMPARE(lines.state(), DataSetState::Insert);
    QVERIFY_THROWS_EXCEPTION(DataSetError, lines.post());
    QVERIFY(lines.isEmpty());
    QVERIFY(boxes.texts.isEmpty());
}

void TestIssueBill::typedNumbersChecked_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("place");
    for (TestServer::Backend b : TestServer::backends()) {
        const char *name = qPrintable(TestServer::backendName(b));
        QTest::addRow("%s freight", name) << b << "12元"
                                          << ""
                                          << "对不起，你输入的内部运费不是有效的数字，请重新输入!"
                                          << int(BillFrame::Place::InternalFreight);
        QTest::addRow("%s weight", name)
            << b << ""
            << "3.2吨"
            << "对不起，你输入的重量不是有效的数字，请重新输入!" << int(BillFrame::Place::Weight);
    }
}

void TestIssueBill::typedNumbersChecked()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, freight);
    QFETCH(QString, weight);
    QFETCH(QString, message);
    QFETCH(int, place);
    IssueServer db(backend);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    db.fillNew(bill, {{IssueServer::Tube4m, "1"}});
    bill.internalFreight = freight;
    bill.weightText = weight;
    const qint64 bills = db.bills();
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{message});
    QCOMPARE(int(bill.refusal().place), place);
    QCOMPARE(bill.refusal().message, message);
    QCOMPARE(db.bills(), bills);
}

void TestIssueBill::freightFromLinesAndContract()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    IssueBill bill(*db.data);
    // No lines: the minimum tonnage times the rate.
    db.fillNew(bill, {});
    bill.priceFreight();
    QCOMPARE(bill.ADO_zz().fieldByName("yf")->asMoney().toString(), QStringLiteral("200.00"));
    QCOMPARE(bill.ADO_zz().fieldByName("scf")->asMoney().toString(), QStringLiteral("0.00"));
    // 150 × 4 m × 3.33 kg = 1.998 t of tube by the catalogue, 600 couplers at 200 per tonne:
    // 3 t, 4.998 t in all, charged at the minimum.
    db.fillNew(bill, {{IssueServer::Tube4m, "150"}, {IssueServer::Coupler, "600"}});
    bill.priceFreight();
    QCOMPARE(bill.weightText, QStringLiteral("4.998"));
    QCOMPARE(bill.ADO_zz().fieldByName("yf")->asMoney().toString(), QStringLiteral("200.00"));
    QCOMPARE(bill.ADO_zz().fieldByName("scf")->asMoney().toString(), QStringLiteral("49.98"));
    QVERIFY(bill.ADO_zz().fieldByName("xcf")->isNull());
}

void TestIssueBill::otherWarehouseNotShown()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    ShownMessages boxes;
    db.data->loginState().setOperator(5, QStringLiteral("王磊"), 2, QStringLiteral("浦口分仓"),
                                      QString(), QString());
    IssueBill bill(*db.data);
    bill.LoadBill(IssueServer::OtherBill); // of warehouse 1
    QCOMPARE(boxes.texts,
             QStringList{QStringLiteral("对不起，该单据不属于您绑定的仓库查看范围！")});
    QCOMPARE(bill.CurDjBh(), 0);
    QCOMPARE(bill.state(), BillFrame::State::New);
    QVERIFY(bill.ADO_mx().isEmpty());
}

void TestIssueBill::boundEmployeeDrawsNumberAtOnce()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    db.data->loginState().setOperator(5, QStringLiteral("王磊"), 2, QStringLiteral("浦口分仓"),
                                      QStringLiteral("RS04535261522"), QStringLiteral("王磊"));
    IssueBill bill(*db.data);
    bill.LoadBill(0);
    QVERIFY(bill.drawnNumber().startsWith(u"FL"));
    QCOMPARE(bill.ADO_zz().fieldByName("fhr")->asString(), QStringLiteral("王磊"));
    QCOMPARE(bill.ADO_zz().fieldByName("ck_bh")->asInteger(), 2);
    QCOMPARE(bill.ADO_zz().fieldByName("F_Ck_mc")->asString(), QStringLiteral("浦口分仓"));
    QCOMPARE(bill.ADO_zz().fieldByName("clrq")->asDate(), Clock::today());
    QCOMPARE(bill.ADO_zz().fieldByName("rq")->asDate(), Clock::today());
    const QString first = bill.drawnNumber();
    bill.newBill();
    QVERIFY(bill.drawnNumber() != first);
}

// The demonstration company's issue bills are whole, and their fees are what the freight
// command gives from their lines and their contracts.
void TestIssueBill::demoBillsPriceAsStored()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    IssueBill bill(*db.data);
    const ResultSet demo = db.rado().query("select dj_bh,yf,scf from fldzz where dj_bh<9000");
    QVERIFY(demo.rows.size() >= 3);
    for (int i = 0; i < demo.rows.size(); ++i) {
        const int id = demo.value(i, "dj_bh").toInt();
        bill.LoadBill(id);
        QVERIFY(!bill.ADO_mx().isEmpty());
        QCOMPARE(db.scalar("select count(*) from nbys where dj_bh=:id and djlx='FL'", {{"id", id}})
                     .toInt(),
                 1);
        const QString weight = bill.weightText;
        bill.beginEditing();
        bill.priceFreight();
        QCOMPARE(bill.weightText, weight);
        QCOMPARE(bill.ADO_zz().fieldByName("yf")->asMoney().toDecimal(),
                 fieldvalue::toDecimal(demo.value(i, "yf")));
        QCOMPARE(bill.ADO_zz().fieldByName("scf")->asMoney().toDecimal(),
                 fieldvalue::toDecimal(demo.value(i, "scf")));
    }
}

void TestIssueBill::printedToPdf()
{
    QFETCH(TestServer::Backend, backend);
    IssueServer db(backend);
    ShownMessages boxes;
    IssueBill bill(*db.data);
    db.fillNew(bill, {{IssueServer::Tube4m, "5"}, {IssueServer::Coupler, "600"}});
    bill.ADO_zz().fieldByName("Cph")->setString(QStringLiteral("苏A3F629"));
    bill.priceFreight();
    QVERIFY(bill.save());
    bill.handReport();
    QString error;
    const QString text = printedText(*db.data, 1003, &error);
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    for (const QString &expected :
         {QStringLiteral("材料发料单"), QStringLiteral("南京宁泰建工集团有限公司"),
          QStringLiteral("测试工程"), bill.drawnNumber(), QStringLiteral("HT9001"),
          QStringLiteral("江宁总仓"), QStringLiteral("苏A3F629"), QStringLiteral("Φ48×3.0×4m"),
          QStringLiteral("直角扣件"), QStringLiteral("20米"), QStringLiteral("重量：3.0666 吨"),
          QStringLiteral("运费：200.00"), QStringLiteral("上车费：30.67"),
          QStringLiteral("发料员：刘芳")})
        QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
}

QINTRA_TEST(TestIssueBill)
#include "tst_issuebill.moc"
