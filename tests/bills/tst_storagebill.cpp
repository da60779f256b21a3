/*
 * Tests the storage bill StorageBill, whose header, lines and fee lines live in zcdzz, zcdmxz and
 * zcdxlclmx and whose drawn numbers start with ZC; its internal freight becomes an nbys row with
 * djlx ZC, and each save or remove logs to oper_log. savedChangedDeleted takes a bill through
 * save, change and remove; freightSetsBothFees prices freight on the weight; demoBillShown loads
 * the demonstration bill as administrator; printedToPdf prints a saved bill and searches the
 * printed text. ReturnServer supplies fillNew and setFee for filling bills.
 */
#include "billtexts.h"
#include "returnfixture.h"
#include "shownmessages.h"
#include "storagebill.h"
#include "testregistry.h"

#include <QTest>

class TestStorageBill : public QObject
{
    Q_OBJECT

private slots:
    void savedChangedDeleted_data() { addBackendRows(); }
    void savedChangedDeleted();
    void freightSetsBothFees_data() { addBackendRows(); }
    void freightSetsBothFees();
    void demoBillShown_data() { addBackendRows(); }
    void demoBillShown();
    void printedToPdf();
};

void TestStorageBill::savedChangedDeleted()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ShownMessages boxes;
    // Yes answers the confirmation that remove asks for, so the delete goes ahead.
    boxes.answer = Messages::Answer::Yes;
    StorageBill bill(*db.data);
    bill.LoadBill(0);
    // A new, empty bill shows a weight of "0".
    QCOMPARE(bill.weightText, QStringLiteral("0"));
    QVERIFY(!bill.buttons().preview); // a new bill is not previewed

    // Nothing limits what a customer stores: formwork never issued to the contract.
    db.fillNew(bill, {{ReturnServer::Formwork, "50"}, {ReturnServer::Jack, "4"}});
    ReturnServer::setFee(bill, 1, 3, "9.3333");
    // The log rows are counted before saving, to show that the save adds exactly one.
    const qint64 logs = db.count("oper_log");
    // If the save fails, every captured message box is printed with the failure.
    QVERIFY2(bill.save(), qPrintable(boxes.texts.join(u'\n')));
    const int id = bill.CurDjBh();
    QVERIFY(bill.drawnNumber().startsWith(u"ZC"));
    QVERIFY(bill.buttons().preview);
    QCOMPARE(db.count("zcdmxz", id), 2);
    // The fee row reads back exactly as setFee gave it, four decimals included.
    QCOMPARE(db.feeRows("zcdxlclmx", id), QStringList{"1|3|9.3333|0"});
    QCOMPARE(db.transportRows(id, "ZC"), 0); // no internal freight, no transport row
    QCOMPARE(db.count("oper_log"), logs + 1);
    // 50 × 0.45 × 39 kg and 4 × 2.333333 × 5.2 kg.
    QCOMPARE(bill.weightText, QStringLiteral("0.926"));

    // An internal freight typed on a change writes the transport row.
    bill.beginEditing();
    // The freight is given as text on the bill and is written only when the bill is saved.
    bill.internalFreight = QStringLiteral("30");
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText(QStringLiteral("40"));
    bill.ADO_mx().post();
    QVERIFY(bill.save());
    // Saving a change keeps the bill's key rather than writing a new bill.
    QCOMPARE(bill.CurDjBh(), id);
    const ResultSet t = db.rado().query(
        "select yf,djlx,djbh from nbys where dj_bh=:id and djlx='ZC'", {{"id", id}});
    QCOMPARE(t.rows.size(), 1);
    QCOMPARE(t.value(0, "djlx").toString(), QStringLiteral("ZC"));
    QCOMPARE(t.value(0, "djbh").toString(), bill.drawnNumber());
    QCOMPARE(decimalText(t.value(0, "yf")), QStringLiteral("30"));
    // The fee line is left as it was by a change that touched only quantities and freight.
    QCOMPARE(db.feeRows("zcdxlclmx", id), QStringList{"1|3|9.3333|0"});
    // The change is logged as one '变更' row for the bill.
    QCOMPARE(db.scalar("select count(*) from oper_log where dj_bh=:id and command_type='变更'",
                       {{"id", id}})
                 .toInt(),
             1);

    // Removing deletes the header, the lines, the fee lines and the transport row, logs one '删除'
    // row and leaves CurDjBh at 0.
    QVERIFY(bill.remove());
    QCOMPARE(boxes.texts.last(), QStringLiteral("删除表单成功！"));
    for (const char *table : {"zcdzz", "zcdmxz", "zcdxlclmx"})
        QCOMPARE(db.count(QLatin1String(table), id), 0);
    QCOMPARE(db.transportRows(id, "ZC"), 0);
    QCOMPARE(db.scalar("select count(*) from oper_log where dj_bh=:id and command_type='删除'",
                       {{"id", id}})
                 .toInt(),
             1);
    QCOMPARE(bill.CurDjBh(), 0);
}

void TestStorageBill::freightSetsBothFees()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    StorageBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Formwork, "1000"}});
    // priceFreight fills yf, scf and xcf from the weight of the lines.
    bill.priceFreight();
    // 1000 × 0.45 × 39 kg = 17.55 t: freight 40, loading 10 and unloading 12 a tonne.
    QCOMPARE(bill.ADO_zz().fieldByName("yf")->asMoney().toString(), QStringLiteral("702.00"));
    QCOMPARE(bill.ADO_zz().fieldByName("scf")->asMoney().toString(), QStringLiteral("175.50"));
    QCOMPARE(bill.ADO_zz().fieldByName("xcf")->asMoney().toString(), QStringLiteral("210.60"));
    // weightText shows the same 17.55 t the fees were priced on.
    QCOMPARE(bill.weightText, QStringLiteral("17.55"));
}

void TestStorageBill::demoBillShown()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend);
    db.data->loginState().setAdministrator();
    StorageBill bill(*db.data);
    // The demonstration bill is key 1, read here as administrator.
    bill.LoadBill(1);
    // A loaded bill has no drawn number; its stored number is read from zcdbh instead.
    QCOMPARE(bill.drawnNumber(), QString());
    QCOMPARE(bill.ADO_zz().fieldByName("zcdbh")->asString(), QStringLiteral("ZC240815001"));
    QCOMPARE(bill.weightText, QStringLiteral("0.666")); // 50 tubes of 4 m, 3.33 kg a metre
    // Fee column 2 of the first line holds 20; normalized drops trailing zeros before the text is
    // compared.
    QCOMPARE(bill.ADO_mx().fieldByName(FeeLines::fieldName(2))->asDecimal().normalized().toString(),
             QStringLiteral("20"));
    // The demonstration bill has no transport row, so no internal freight is shown.
    QVERIFY(bill.internalFreight.isEmpty());
}

void TestStorageBill::printedToPdf()
{
    // Runs on Sqlite only, as the slot has no data rows.
    ReturnServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    StorageBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Jack, "4"}});
    ReturnServer::setFee(bill, 0, 3, "9.3333");
    QVERIFY(bill.save());
    bill.handReport();
    QString error;
    // printedText returns the printed report's text, or an empty text with error saying why, which
    // the QVERIFY2 shows.
    const QString text = printedText(*db.data, 1005, &error);
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    // The caption, the drawn number, a specification, the fee line and the receiver's line must
    // all be on the print.
    for (const QString &expected :
         {QStringLiteral("材料暂存单"), bill.drawnNumber(), QStringLiteral("T38×700"),
          QStringLiteral("可调顶托:除锈刷漆9.3333根;"), QStringLiteral("收料员：刘芳")})
        QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
}

QINTRA_TEST(TestStorageBill)
#include "tst_storagebill.moc"
