/*
 * Drives the return bill through save, refusal, reload, change, removal and printing against a
 * ReturnServer fixture, once for each backend that TestServer::backends() yields. Each test builds
 * a fresh ReturnServer, fills a new ReturnBill through fillNew, and then reads the outcome both
 * from the bill and straight from the database tables. ShownMessages collects every message box
 * text, and the showOverQuantity hook captures the over-quantity list, so a test can tell which of
 * the two ways a refusal took. Most _data slots use addBackendRows; returnRuleChecked_data crosses
 * the backends with its own rule cases.
 */
#include "billtexts.h"
#include "returnfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>

namespace
{

using SpecLines = QList<std::pair<int, QString>>;

// What the over-quantity list showed: "material|specification|issued|back|this|over" a row.
QStringList overReturnedSpecs(DataSet &check)
{
    // The column order here fixes the field order inside each joined row, so the expected strings
    // in returnRuleChecked_data must follow it.
    return listed(check, {"clmc", "clgg", "fl", "ys", "bcs", "cz"});
}

} // namespace

class TestReturnBill : public QObject
{
    Q_OBJECT

private slots:
    void returnRuleChecked_data();
    void returnRuleChecked();
    void refusedReturnLeavesNothing_data() { addBackendRows(); }
    void refusedReturnLeavesNothing();
    void kindKeptAndTransportWritten_data() { addBackendRows(); }
    void kindKeptAndTransportWritten();
    void emptyLinesSkipped_data() { addBackendRows(); }
    void emptyLinesSkipped();
    void freightSetsUnloadingFee_data() { addBackendRows(); }
    void freightSetsUnloadingFee();
    void printedWithFeesToPdf_data() { addBackendRows(); }
    void printedWithFeesToPdf();
    void demoBillResavedWhole_data() { addBackendRows(); }
    void demoBillResavedWhole();
};

void TestReturnBill::returnRuleChecked_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QVariant>("rule");
    QTest::addColumn<SpecLines>("lines");
    // Empty: the bill saves; "list:" the over-quantity list's rows, one a line; else the
    // refusal's text.
    QTest::addColumn<QString>("expected");
    // Shared by the rule 2 case and by the rule 4 and rule 9 cases, which are expected to be
    // refused with rule 2's by-name text.
    const QString byName = QStringLiteral("下列材料收料数大于发料数，属于多收材料：\n") + dashes() +
                           QStringLiteral("\n钢管  多收(-100)\n");
    // A row such as 100|70|40|-10 reads as 100 out, 70 already back, 40 on this bill, and 100 - 70
    // - 40 = -10 left. The 30-coupler case leaves exactly 0 and saves. In the ordered case the 10
    // couplers fit and are not listed, and the two tube rows come out 2 m before 6 m, whatever
    // order they were typed in.
    const struct {
        const char *name;
        QVariant rule;
        SpecLines lines;
        QString expected;
    } cases[] = {
        {"rule 0 within", 0, {{ReturnServer::Coupler, "30"}}, ""},
        {"rule 0 over", 0, {{ReturnServer::Coupler, "40"}}, "list:扣件|直角扣件|100|70|40|-10"},
        {"rule 0 by specification",
         0,
         {{ReturnServer::Tube6m, "1"}},
         "list:钢管|Φ48×3.0×6m|0|0|1|-1"},
        // Listed by name and specification, as the other return bills list them.
        {"rule 0 rows in order",
         0,
         {{ReturnServer::Tube6m, "1"},
          {ReturnServer::Coupler, "10"},
          {ReturnServer::Tube2m, "101"}},
         "list:钢管|Φ48×3.0×2m|100|0|101|-1\n钢管|Φ48×3.0×6m|0|0|1|-1"},
        {"no rule is rule 0",
         QVariant(),
         {{ReturnServer::Coupler, "40"}},
         "list:扣件|直角扣件|100|70|40|-10"},
        {"rule 1 excess allowed", 1, {{ReturnServer::Coupler, "500"}}, ""},
        {"rule 1 specification never issued",
         1,
         {{ReturnServer::Tube6m, "1"}},
         QStringLiteral("下列材料规格由于没有发生过发料，属于多收材料规格：\n") + dashes() +
             QStringLiteral("\n钢管(Φ48×3.0×6m)\n")},
        {"rule 2 within", 2, {{ReturnServer::Tube6m, "33"}}, ""},
        {"rule 2 over by name", 2, {{ReturnServer::Tube6m, "50"}}, byName},
        {"rule 3 another specification", 3, {{ReturnServer::Tube6m, "500"}}, ""},
        {"rule 3 name never issued",
         3,
         {{ReturnServer::Formwork, "1"}},
         QStringLiteral("下列材料由于没有发生过发料，属于多收材料：\n") + dashes() +
             QStringLiteral("\n钢模板\n")},
        {"rule 4 checked as rule 2", 4, {{ReturnServer::Tube6m, "50"}}, byName},
        {"rule 9 checked as rule 2", 9, {{ReturnServer::Tube6m, "50"}}, byName},
    };
    // Each row name joins the backend name and the case name, so a failure names both.
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b << c.rule << c.lines << c.expected;
}

void TestReturnBill::returnRuleChecked()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QVariant, rule);
    QFETCH(SpecLines, lines);
    QFETCH(QString, expected);
    ReturnServer db(backend);
    db.setRule(rule);
    ShownMessages boxes;
    ReturnBill bill(*db.data);
    QStringList shown;
    // Captured by reference, so shown stays empty unless save() calls the hook.
    bill.showOverQuantity = [&](DataSet &check) { shown = overReturnedSpecs(check); };
    db.fillNew(bill, lines);
    const bool saved = bill.save();
    if (expected.isEmpty()) {
        QVERIFY2(saved, qPrintable(boxes.texts.join(u'\n')));
        return;
    }
    QVERIFY(!saved);
    // mid(5) drops the five characters of "list:". A listed refusal must raise no message box, and
    // a text refusal must not call the hook.
    if (expected.startsWith(u"list:")) {
        QCOMPARE(shown.join(u'\n'), expected.mid(5));
        QVERIFY(boxes.texts.isEmpty());
    } else {
        QCOMPARE(boxes.texts, QStringList{expected});
        QVERIFY(shown.isEmpty());
    }
}

void TestReturnBill::refusedReturnLeavesNothing()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    db.setRule(0);
    ShownMessages boxes;
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Coupler, "20"}});
    ReturnServer::setFee(bill, 0, 1, "2");
    QVERIFY(bill.save());
    const int id = bill.CurDjBh();
    // Counted after the first save, so the refused save below can be shown to add no log row and
    // no transport row.
    const qint64 logs = db.count("oper_log"), transport = db.count("nbys");

    // Changed to take back more than is out: the saved bill stays as it was.
    bill.beginEditing();
    // Rule 0 refuses 31 couplers because only 30 are still out (100 issued less 70 back). This
    // bill's own saved 20 are not counted against it.
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("31"));
    bill.ADO_mx().post();
    // The fee change rides along with the refused save; feeRows below shows that it never reached
    // the table.
    ReturnServer::setFee(bill, 0, 2, "5");
    QVERIFY(!bill.save());
    QCOMPARE(bill.CurDjBh(), id);
    QCOMPARE(decimalText(db.scalar("select sl from sldmxz where dj_bh=:id", {{"id", id}})),
             QStringLiteral("20"));
    QCOMPARE(db.feeRows("sldxlclmx", id), QStringList{"0|1|2|0"});
    QCOMPARE(db.count("oper_log"), logs);
    QCOMPARE(db.count("nbys"), transport);
    QCOMPARE(db.transportRows(id, "SL"), 1);
}

void TestReturnBill::kindKeptAndTransportWritten()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ShownMessages boxes;
    // Any question asked on save or remove is answered yes.
    boxes.answer = Messages::Answer::Yes;
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Coupler, "10"}});
    ReturnServer::setFee(bill, 0, 1, "1");
    QVERIFY(bill.save());
    const int id = bill.CurDjBh();
    QVERIFY(bill.drawnNumber().startsWith(u"SL"));
    QCOMPARE(
        fieldvalue::toInteger(db.scalar("select dj_lx from sldzz where dj_bh=:id", {{"id", id}})),
        0);
    // An empty internal freight still writes the transport row, of this kind.
    const ResultSet t =
        db.rado().query("select yf,djlx from nbys where dj_bh=:id and djlx='SL'", {{"id", id}});
    QCOMPARE(t.rows.size(), 1);
    QCOMPARE(decimalText(t.value(0, "yf")), QStringLiteral("0"));

    // A bill the final settlement wrote keeps its kind when changed here.
    db.rado().exec("update sldzz set dj_lx=1 where dj_bh=:id", {{"id", id}});
    bill.LoadBill(id);
    bill.beginEditing();
    bill.internalFreight = QStringLiteral("35");
    QVERIFY(bill.save());
    QCOMPARE(
        fieldvalue::toInteger(db.scalar("select dj_lx from sldzz where dj_bh=:id", {{"id", id}})),
        1);
    // There is still one transport row after the change, so saving replaces the row rather than
    // adding one. The log holds the create and the change.
    QCOMPARE(db.transportRows(id, "SL"), 1);
    QCOMPARE(db.scalar("select count(*) from oper_log where dj_bh=:id", {{"id", id}}).toInt(), 2);

    QVERIFY(bill.remove());
    for (const char *table : {"sldzz", "sldmxz", "sldxlclmx"})
        QCOMPARE(db.count(QLatin1String(table), id), 0);
    QCOMPARE(db.transportRows(id, "SL"), 0);
    QCOMPARE(db.count("sldmxz", ReturnServer::EarlierReturn), 1); // only its own lines went
}

void TestReturnBill::emptyLinesSkipped()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ShownMessages boxes;
    ReturnBill bill(*db.data);
    db.fillNew(bill, {});
    // A single blank line: the first message reports it as skipped, and the second refuses a bill
    // that has no lines.
    bill.addLine();
    QVERIFY(!bill.save());
    QCOMPARE(
        boxes.texts,
        QStringList({QStringLiteral("空行跳过"),
                     QStringLiteral("你没有输入材料明细，本单据无法保存，请正确填写后再保存！")}));

    // A line with only its repair team is kept and asks for its specification.
    boxes.texts.clear();
    bill.addLine();
    bill.ADO_mx().fieldByName("xld")->setInteger(ReturnServer::RepairTeam);
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("材料规格不能为空！")});
}

void TestReturnBill::freightSetsUnloadingFee()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Coupler, "10"}});
    bill.ADO_zz().fieldByName("scf")->setText(QStringLiteral("7"));
    bill.priceFreight();
    // Under the contract's minimum of 5 t: 5 × 40 freight, the unloading fee by the weight.
    QCOMPARE(bill.ADO_zz().fieldByName("yf")->asMoney().toString(), QStringLiteral("200.00"));
    QCOMPARE(bill.ADO_zz().fieldByName("xcf")->asMoney().toString(), QStringLiteral("0.15"));
    // scf was typed before priceFreight and comes back as 7.00, so pricing keeps a typed value in
    // that field.
    QCOMPARE(bill.ADO_zz().fieldByName("scf")->asMoney().toString(), QStringLiteral("7.00"));
}

void TestReturnBill::printedWithFeesToPdf()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ShownMessages boxes;
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Tube2m, "10"}, {ReturnServer::Coupler, "20"}});
    ReturnServer::setRepairTeam(bill, 0);
    ReturnServer::setFee(bill, 0, 1, "2");
    ReturnServer::setFee(bill, 0, 2, "10");
    ReturnServer::setFee(bill, 1, 1, "3");
    QVERIFY(bill.save());
    // handReport prepares the printout that printedText then renders from template 1004. When the
    // text comes back empty, error carries the reason.
    bill.handReport();
    QString error;
    const QString text = printedText(*db.data, 1004, &error);
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    // The typed fees surface in the loss summary for each material: 2 and 10 on the tube line, 3
    // on the coupler line.
    for (const QString &expected :
         {QStringLiteral("材料收料单"), QStringLiteral("退料工程"), bill.drawnNumber(),
          QStringLiteral("HT9002"), QStringLiteral("Φ48×3.0×2m"), QStringLiteral("维修一队"),
          QStringLiteral("钢管:丢失2根;弯曲校直10根;"), QStringLiteral("扣件:丢失3个;"),
          QStringLiteral("收料员：刘芳")})
        QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
}

void TestReturnBill::demoBillResavedWhole()
{
    QFETCH(TestServer::Backend, backend);
    // Reads bill 4 as the ConnectedData database holds it, logged in as administrator.
    ConnectedData db(backend);
    db.data->loginState().setAdministrator();
    ShownMessages boxes;
    ReturnBill bill(*db.data);
    const int demo = 4;
    bill.LoadBill(demo);
    QCOMPARE(bill.ADO_mx().recordCount(), 2);
    QCOMPARE(bill.ADO_mx().fieldByName("F_xld")->asString(), QStringLiteral("宁安维修队"));
    QCOMPARE(bill.internalFreight, QStringLiteral("39.55"));
    // Cleaning the couplers has no price standard, so no unit either.
    QCOMPARE(bill.lossText(),
             QStringLiteral("钢管:丢失2根;弯曲校直100根;\n扣件:丢失5个;清灰200;\n"));
    bill.beginEditing();
    QVERIFY2(bill.save(), qPrintable(boxes.texts.join(u'\n')));
    const ResultSet fees = db.rado().query(
        "select mx_bh,xlbz_bh,sl from sldxlclmx where dj_bh=4 order by mx_bh,xlbz_bh");
    QCOMPARE(fees.rows.size(), 4);
    QCOMPARE(decimalText(fees.value(1, "sl")), QStringLiteral("100"));
    QCOMPARE(fieldvalue::toInteger(fees.value(2, "mx_bh")), 1);
}

QINTRA_TEST(TestReturnBill)
#include "tst_returnbill.moc"
