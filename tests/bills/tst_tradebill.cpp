/*
 * Tests TradeBill for both the purchase and the sale kind. Its BillKind supplies the header and
 * lines tables, number column, prefix, person column and caption, so one test body covers both,
 * while stock moves by +1 or −1 a piece depending on the kind. fillNew sets counterpart 3, a
 * person and, when asked, a contract. The tests cover saving, changing and deleting, refusals with
 * their message and place, freight under a contract's minimum weight, and the picker's SQL for
 * bills with and without a contract.
 */
#include "materialbillfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "tradebill.h"

#include <QTest>

class TestTradeBill : public QObject
{
    Q_OBJECT

private slots:
    void savedChangedDeleted_data();
    void savedChangedDeleted();
    void refused_data();
    void refused();
    void freightOnTheLinesWeight_data() { addBackendRows(); }
    void freightOnTheLinesWeight();
    void pickerListsBillsWithAndWithoutContract_data() { addBackendRows(); }
    void pickerListsBillsWithAndWithoutContract();
};

namespace
{

// A purchase or a sale from warehouse 1 with supplier 3, its person and `contract` (0: none).
void fillNew(TradeBill &bill, int contract)
{
    // LoadBill(0) also clears whatever an earlier bill left on the same object, which
    // pickerListsBillsWithAndWithoutContract relies on.
    bill.LoadBill(0);
    bill.editHeader();
    bill.ADO_zz().fieldByName("kh_bh")->setInteger(3);
    bill.ADO_zz().fieldByName(QLatin1String(bill.kind().personColumn))->setString("刘芳");
    // Contract 0 leaves the contract unset, and the saved header then holds ht_bh 0.
    if (contract > 0)
        bill.setContract(contract);
}

} // namespace

void TestTradeBill::savedChangedDeleted_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("contract");
    // Each backend gets four rows: purchase and sale, each without a contract and with contract 1.
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toUtf8();
        for (int contract : {0, 1}) {
            QTest::addRow("%s purchase contract %d", name.constData(), contract)
                << b << int(BillKind::Purchase) << contract;
            QTest::addRow("%s sale contract %d", name.constData(), contract)
                << b << int(BillKind::Sale) << contract;
        }
    }
}

void TestTradeBill::savedChangedDeleted()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, contract);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    TradeBill bill(*db.data, BillKind::Id(kind));
    const BillKind &k = bill.kind();
    const QString header = QLatin1String(k.header);
    const QString lines = QLatin1String(k.lines);
    // A purchase adds its pieces to warehouse stock and a sale takes them out.
    const int sign = kind == BillKind::Purchase ? 1 : -1;
    // The Jiangning tube stock is read first, so every later check is measured from it.
    const qint64 tubesBefore =
        db.stock(MaterialBillServer::Jiangning, MaterialBillServer::Tube1_5m);

    fillNew(bill, contract);
    // 2 × 1.5 × 3.3333 = 9.9999 → 10.00; 3 × 1 × 0.125 = 0.375 → 0.38 (to the even cent).
    MaterialBillServer::addLine(bill, MaterialBillServer::Tube1_5m, "2", "3.3333");
    MaterialBillServer::addLine(bill, MaterialBillServer::Coupler, "3", "0.125");
    QCOMPARE(BillFrame::SumField(bill.ADO_mx(), "je").normalized().toString(),
             QStringLiteral("10.38"));
    // A non-empty internal freight makes the save write one nbys row with djlx set to the kind's
    // prefix.
    bill.internalFreight = QStringLiteral("45.5");
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));
    const int id = bill.CurDjBh();
    QVERIFY(id > 0);

    const ResultSet h = db.rado().query(
        QStringLiteral("select * from %1 where dj_bh=:id").arg(header), {{"id", id}});
    QCOMPARE(h.value(0, "ht_bh").toInt(), contract);
    QCOMPARE(h.value(0, "kh_bh").toInt(), 3);
    QCOMPARE(h.value(0, QLatin1String(k.numberColumn)).toString(), bill.drawnNumber());
    QVERIFY(bill.drawnNumber().startsWith(QLatin1String(k.prefix)));
    // The lines store pieces and price without the length: 2 × 3.3333 + 3 × 0.125 = 6.6666 + 0.375
    // = 7.0416, while the amounts on the bill come to 10.38.
    QCOMPARE(
        decimalText(db.scalar(
            QStringLiteral("select sum(sl*dj) from %1 where dj_bh=:id").arg(lines), {{"id", id}})),
        QStringLiteral("7.0416"));
    // The stored price keeps all four decimals, not the amount rounded to cents.
    QCOMPARE(decimalText(db.scalar(
                 QStringLiteral("select dj from %1 where dj_bh=:id and clgg_bh=11").arg(lines),
                 {{"id", id}})),
             QStringLiteral("3.3333"));
    // Two tubes move stock by +2 for a purchase and −2 for a sale.
    QCOMPARE(db.stock(MaterialBillServer::Jiangning, MaterialBillServer::Tube1_5m),
             tubesBefore + 2 * sign);
    const ResultSet t = db.rado().query("select * from nbys where dj_bh=:id and djlx=:lx",
                                        {{"id", id}, {"lx", QLatin1String(k.prefix)}});
    QCOMPARE(t.rows.size(), 1);
    QCOMPARE(decimalText(t.value(0, "yf")), QStringLiteral("45.5"));
    // No destination was typed, so ysmdd is stored empty.
    QCOMPARE(t.value(0, "ysmdd").toString(), QString());
    // The new bill is logged once as '新建', with the kind's caption as dj_type.
    QCOMPARE(db.count("select count(*) from oper_log where dj_bh=:id and command_type='新建' "
                      "and dj_type=:t",
                      {{"id", id}, {"t", QString::fromUtf8(k.caption)}}),
             1);

    // Reloaded: amounts and weight from the lines; changed without internal freight.
    bill.LoadBill(id);
    QCOMPARE(BillFrame::SumField(bill.ADO_mx(), "je").normalized().toString(),
             QStringLiteral("10.38"));
    QCOMPARE(bill.weightText, QStringLiteral("0.0137")); // 2×1.5×3.33 + 3×1.25 = 13.74 kg
    bill.beginEditing();
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText("5");
    bill.ADO_mx().post();
    // Clearing the freight on a change must delete the bill's transport row, checked below.
    bill.internalFreight.clear();
    QVERIFY(bill.save());
    QCOMPARE(bill.CurDjBh(), id);
    QCOMPARE(db.count("select count(*) from nbys where dj_bh=:id and djlx=:lx",
                      {{"id", id}, {"lx", QLatin1String(k.prefix)}}),
             0);
    // The change replaces the line's effect rather than adding to it: stock moves by 5 pieces from
    // the start, not 7.
    QCOMPARE(db.stock(MaterialBillServer::Jiangning, MaterialBillServer::Tube1_5m),
             tubesBefore + 5 * sign);

    QVERIFY(bill.remove());
    QCOMPARE(boxes.texts.last(), QStringLiteral("删除表单成功！"));
    QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where dj_bh=:id").arg(header),
                      {{"id", id}}),
             0);
    QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where dj_bh=:id").arg(lines),
                      {{"id", id}}),
             0);
    // Removing the bill takes its pieces back out, so the stock returns to where it started.
    QCOMPARE(db.stock(MaterialBillServer::Jiangning, MaterialBillServer::Tube1_5m), tubesBefore);
}

void TestTradeBill::refused_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("place");
    // Each case gives the kind, the fault to make, the expected message and the place the bill
    // points at; only a missing counterpart and an unknown contract point at a field.
    const QList<std::tuple<int, const char *, const char *, BillFrame::Place>> cases{
        {BillKind::Purchase, "no counterpart", "对不起，你没有选择材料供应商，请选择后再做保存！",
         BillFrame::Place::Counterpart},
        {BillKind::Sale, "no counterpart", "对不起，你没有选择材料购买商，请选择后再做保存！",
         BillFrame::Place::Counterpart},
        {BillKind::Purchase, "unknown contract", "对不起，你输入的合同编号不正确，请重新输入！",
         BillFrame::Place::Contract},
        {BillKind::Sale, "no person", "请选择发料员！", BillFrame::Place::None},
        {BillKind::Purchase, "no price", "单价不能为空！", BillFrame::Place::None},
        {BillKind::Sale, "0.4 pieces", "单据开的材料数量小于0！", BillFrame::Place::None},
        {BillKind::Purchase, "no lines", "你没有输入材料明细，本单据无法保存，请正确填写后再保存！",
         BillFrame::Place::None},
    };
    // Every case runs on every backend, and its name puts together the backend, the kind and the
    // fault.
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &[kind, fault, message, place] : cases)
            QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(b)),
                          kind == BillKind::Purchase ? "purchase" : "sale", fault)
                << b << kind << QString::fromLatin1(fault) << QString::fromUtf8(message)
                << int(place);
}

void TestTradeBill::refused()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, place);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    TradeBill bill(*db.data, BillKind::Id(kind));
    const auto rows = db.billRows(bill.kind());
    fillNew(bill, 0);
    // Every fault but these two adds a valid line of one coupler at price 2; the 0.4-pieces case
    // adds 0.4 instead.
    if (fault != u"no lines" && fault != u"no price")
        MaterialBillServer::addLine(bill, MaterialBillServer::Coupler,
                                    fault == u"0.4 pieces" ? "0.4" : "1", "2");
    if (fault == u"no counterpart")
        bill.ADO_zz().fieldByName("kh_bh")->clear();
    if (fault == u"unknown contract")
        bill.contractText = QStringLiteral("HT-不存在");
    if (fault == u"no person")
        bill.ADO_zz().fieldByName(QLatin1String(bill.kind().personColumn))->clear();
    // The no-price case adds an unposted line with a specification and one piece but no price.
    if (fault == u"no price") {
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(MaterialBillServer::Coupler);
        bill.ADO_mx().fieldByName("sl")->setText("1");
    }
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts.last(), message);
    // The refusal records the same message and the place, so a form can move focus to the faulty
    // field.
    QCOMPARE(int(bill.refusal().place), place);
    QCOMPARE(bill.refusal().message, message);
    // billRows is the same as before, so a refused save writes no header or line.
    QCOMPARE(db.billRows(bill.kind()), rows);
}

void TestTradeBill::freightOnTheLinesWeight()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    // Contract 1 gets freight 20, a minimum of 3 per trip and loading and unloading 10 and 12 a
    // tonne.
    db.rado().exec("update htzl set clyf=20,yszddw=3,scf=10,xcf=12 where ht_bh=1");
    // Closing the cached contract dataset makes the bill read the rates just written.
    db.data->ADO_htzl().close();
    TradeBill bill(*db.data, BillKind::Purchase);
    fillNew(bill, 1);
    // 1440 couplers of 1.25 kg weigh 1.8 t, under the contract's minimum of 3 t a trip.
    MaterialBillServer::addLine(bill, MaterialBillServer::Coupler, "1440", "1");
    // Freight is charged on the 3 t minimum, 3 × 20 = 60.00, while loading and unloading use the
    // real 1.8 t: 1.8 × 10 = 18.00 and 1.8 × 12 = 21.60.
    bill.priceFreight();
    QCOMPARE(bill.weightText, QStringLiteral("1.8"));
    QCOMPARE(bill.ADO_zz().fieldByName("yf")->asMoney().toString(), QStringLiteral("60.00"));
    QCOMPARE(bill.ADO_zz().fieldByName("scf")->asMoney().toString(), QStringLiteral("18.00"));
    QCOMPARE(bill.ADO_zz().fieldByName("xcf")->asMoney().toString(), QStringLiteral("21.60"));
}

void TestTradeBill::pickerListsBillsWithAndWithoutContract()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    for (BillKind::Id kind : {BillKind::Purchase, BillKind::Sale}) {
        const billpicker::Texts texts = TradeBill::pickerTexts(kind);
        // Counts the rows a picker query returns for the given parameters.
        const auto listed = [&](const QString &sql, const SqlParams &params) {
            return db.rado().query(sql, params).rows.size();
        };
        // "%" for kpr matches every bill writer, and the dates span every bill.
        const SqlParams all{{"kpr", "%"}, {"kss", QDate(2000, 1, 1)}, {"jssj", QDate(2100, 1, 1)}};
        // The demonstration company's bills of the kind, which have no contract.
        const qsizetype demo = listed(texts.list, all);
        QVERIFY(demo > 0);
        TradeBill bill(*db.data, kind);
        // The same bill object saves two new bills, one without a contract and one with contract
        // 1.
        for (int contract : {0, 1}) {
            fillNew(bill, contract);
            MaterialBillServer::addLine(bill, MaterialBillServer::Coupler, "1", "1");
            QVERIFY(bill.save());
        }
        // The plain list shows both new bills whether or not they have a contract.
        QCOMPARE(listed(texts.list, all), demo + 2);
        const SqlParams advanced{{"kssj", QDate(2000, 1, 1)},
                                 {"jssj", QDate(2100, 1, 1)},
                                 {"_htbh", "%"},
                                 {"_gcmc", "%"},
                                 {"_lxr", "%"},
                                 {"_khqc", "%"}};
        // A purchase is found through its contract; a sale with or without one.
        QCOMPARE(listed(texts.advanced, advanced), kind == BillKind::Sale ? demo + 2 : 1);
        // drawnNumber is that of the last bill saved, the one with contract 1, so the lookup
        // returns its customer and contract number.
        const ResultSet names = db.rado().query(texts.number, {{"djbh", bill.drawnNumber()}});
        QCOMPARE(names.rows.size(), 1);
        QCOMPARE(names.value(0, "khmc").toString(), QStringLiteral("上海申泽钢管租赁有限公司"));
        QCOMPARE(names.value(0, "htbh").toString(), QStringLiteral("HT240301001"));
    }
}

QINTRA_TEST(TestTradeBill)
#include "tst_tradebill.moc"
