#include "returnfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>

namespace
{

QString feeOf(FeeBill &bill, int row, int typeId)
{
    DataSet::RecordScope scope(bill.ADO_mx(), row);
    const Field *f = bill.ADO_mx().fieldByName(FeeLines::fieldName(typeId));
    return f->isNull() ? QString() : f->asDecimal().normalized().toString();
}

const ChargeType &typeOf(FeeBill &bill, int id)
{
    for (const ChargeType &t : bill.feeLines().types())
        if (t.id == id)
            return t;
    qFatal("no charge type %d", id);
}

} // namespace

class TestFeeLines : public QObject
{
    Q_OBJECT

private slots:
    void fillRuleOfText_data();
    void fillRuleOfText();
    void feesKeptThroughReloadAndDeactivation_data() { addBackendRows(); }
    void feesKeptThroughReloadAndDeactivation();
    void feesFollowTheirLineWhenRowsGo_data() { addBackendRows(); }
    void feesFollowTheirLineWhenRowsGo();
    void autoFill_data();
    void autoFill();
    void autoFillLeavesALineOfNoWholePiece_data() { addBackendRows(); }
    void autoFillLeavesALineOfNoWholePiece();
    void autoFillWithTheServerAway_data() { addBackendRows(); }
    void autoFillWithTheServerAway();
    void lossTextPerMaterial_data() { addBackendRows(); }
    void lossTextPerMaterial();
};

void TestFeeLines::fillRuleOfText_data()
{
    QTest::addColumn<QString>("sfzdjs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fill");
    const int none = int(ChargeType::Fill::None);
    QTest::newRow("no") << "否"
                        << "丢失" << none;
    QTest::newRow("pieces") << "件数（同收料件数）"
                            << "清灰" << int(ChargeType::Fill::Pieces);
    QTest::newRow("trimmed") << " 件数乘每件单位数量  "
                             << "刷漆" << int(ChargeType::Fill::PiecesTimesFactor);
    QTest::newRow("other text") << "是"
                                << "清灰" << none;
    QTest::newRow("empty") << ""
                           << "清灰" << none;
    QTest::newRow("no name") << "件数（同收料件数）"
                             << "  " << none;
}

void TestFeeLines::fillRuleOfText()
{
    QFETCH(QString, sfzdjs);
    QFETCH(QString, name);
    QFETCH(int, fill);
    QCOMPARE(int(ChargeType::fillOf(sfzdjs, name)), fill);
}

void TestFeeLines::feesKeptThroughReloadAndDeactivation()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ShownMessages boxes;
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Tube2m, "10"}, {ReturnServer::Coupler, "20"}});
    ReturnServer::setRepairTeam(bill, 0);
    QCOMPARE(bill.ADO_mx().fieldByName("F_xld")->asString(), QStringLiteral("维修一队"));
    ReturnServer::setFee(bill, 0, 1, "2");
    ReturnServer::setFee(bill, 0, 2, "10.5");
    ReturnServer::setFee(bill, 1, 1, "3");
    QVERIFY2(bill.save(), qPrintable(boxes.texts.join(u'\n')));
    const int id = bill.CurDjBh();
    const QStringList saved{"0|1|2|901", "0|2|10.5|901", "1|1|3|0"};
    QCOMPARE(db.feeRows("sldxlclmx", id), saved);
    QCOMPARE(fieldvalue::toInteger(
                 db.scalar("select xld from sldmxz where dj_bh=:id and bh=0", {{"id", id}})),
             ReturnServer::RepairTeam);

    // Reloaded: every fee is back in its row.
    bill.LoadBill(id);
    QCOMPARE(feeOf(bill, 0, 2), QStringLiteral("10.5"));
    QCOMPARE(feeOf(bill, 1, 1), QStringLiteral("3"));

    // Type 2 deactivated, and type 9 made and used on the bill by another window: a window
    // opened before either change, and one opened after, both keep every fee on a re-save.
    db.rado().exec("update zflx set is_delete=1 where bh=2");
    db.rado().exec("insert into zflx(bh,zflx,zflb_bh,sfzdjs,wz,is_delete) "
                   "values(9,'切割',2,'否',9,0)");
    db.rado().exec("insert into sldxlclmx(dj_bh,mx_bh,clgg_bh,xlbz_bh,sl,xld) "
                   "values(:id,1,4,9,4,0)",
                   {{"id", id}});
    ReturnBill later(*db.data);
    QVERIFY(!typeOf(later, 2).active);
    for (ReturnBill *window : {&bill, &later}) {
        window->LoadBill(id);
        QCOMPARE(feeOf(*window, 0, 2), QStringLiteral("10.5"));
        QCOMPARE(feeOf(*window, 1, 9), QStringLiteral("4"));
        QVERIFY(window->feeLines().shown(typeOf(*window, 2), window->ADO_mx()));
        window->beginEditing();
        QVERIFY(window->save());
        QCOMPARE(db.feeRows("sldxlclmx", id),
                 QStringList({"0|1|2|901", "0|2|10.5|901", "1|1|3|0", "1|9|4|0"}));
    }
    // A bill without a fee of the deactivated type does not show its column.
    later.LoadBill(0);
    QVERIFY(!later.feeLines().shown(typeOf(later, 2), later.ADO_mx()));
    QVERIFY(later.feeLines().shown(typeOf(later, 1), later.ADO_mx()));
}

void TestFeeLines::feesFollowTheirLineWhenRowsGo()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ShownMessages boxes;
    ReturnBill bill(*db.data);
    db.fillNew(
        bill,
        {{ReturnServer::Tube2m, "1"}, {ReturnServer::Tube2m, "2"}, {ReturnServer::Coupler, "3"}});
    for (int row : {0, 1, 2})
        ReturnServer::setFee(bill, row, 1, QString::number(row + 1));
    QVERIFY(bill.save());
    const int id = bill.CurDjBh();
    bill.LoadBill(id);
    bill.beginEditing();
    bill.ADO_mx().setRecNo(1);
    bill.removeLine();
    QVERIFY(bill.save());
    const ResultSet lines =
        db.rado().query("select bh,clgg_bh from sldmxz where dj_bh=:id order by bh", {{"id", id}});
    QCOMPARE(lines.rows.size(), 2);
    QCOMPARE(fieldvalue::toInteger(lines.value(1, "bh")), 1);
    QCOMPARE(fieldvalue::toInteger(lines.value(1, "clgg_bh")), ReturnServer::Coupler);
    QCOMPARE(db.feeRows("sldxlclmx", id), QStringList({"0|1|1|0", "1|1|3|0"}));
}

void TestFeeLines::autoFill_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("specification");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const struct {
        const char *name;
        int specification;
        const char *pieces, *before;
        int type;
        const char *after;
    } cases[] = {
        {"pieces", ReturnServer::Tube2m, "10", "", 2, "10"},
        {"pieces rounded whole", ReturnServer::Tube2m, "10.5", "", 2, "10"},
        {"pieces times units", ReturnServer::Jack, "10", "", 3, "23.3333"},
        {"units rounded to five places", ReturnServer::Jack, "3", "", 3, "7"},
        {"rule 0 left alone", ReturnServer::Tube2m, "10", "1", 1, "1"},
        {"no default price keeps the entry", ReturnServer::Coupler, "10", "4", 2, "4"},
        {"no whole piece", ReturnServer::Tube2m, "0.4", "", 2, ""},
    };
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b << c.specification << QString::fromLatin1(c.pieces) << c.type
                << QString::fromLatin1(c.before) << QString::fromLatin1(c.after);
}

void TestFeeLines::autoFill()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, specification);
    QFETCH(QString, pieces);
    QFETCH(int, type);
    QFETCH(QString, before);
    QFETCH(QString, after);
    ReturnServer db(backend);
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Coupler, "5"}, {specification, pieces}});
    if (!before.isEmpty())
        ReturnServer::setFee(bill, 1, type, before);
    bill.ADO_mx().first();
    bill.autoFill();
    QCOMPARE(bill.ADO_mx().recNo(), 0); // the operator's row stays current
    QCOMPARE(feeOf(bill, 1, type), after);
}

// A line of no whole piece keeps what the operator typed, also where another line of the same
// material is filled from its standard.
void TestFeeLines::autoFillLeavesALineOfNoWholePiece()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Tube2m, "10"}, {ReturnServer::Tube2m, "0.4"}});
    ReturnServer::setFee(bill, 1, 2, "4");
    bill.ADO_mx().first();
    bill.autoFill();
    QCOMPARE(feeOf(bill, 0, 2), QStringLiteral("10"));
    QCOMPARE(feeOf(bill, 1, 2), QStringLiteral("4"));
}

// The standards cannot be read: the operator hears that the server is away, and the lines
// stay as they were, with their grid on again.
void TestFeeLines::autoFillWithTheServerAway()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ReturnBill bill(*db.data);
    db.fillNew(bill, {{ReturnServer::Coupler, "5"}, {ReturnServer::Tube2m, "10"}});
    ReturnServer::setFee(bill, 1, 2, "4"); // a fill would make it 10
    bill.ADO_mx().first();
    db.server->stop();
    QVERIFY_THROWS_EXCEPTION(RemoteError, bill.autoFill());
    QVERIFY(!bill.ADO_mx().controlsDisabled());
    QCOMPARE(bill.ADO_mx().state(), DataSetState::Browse);
    QCOMPARE(bill.ADO_mx().recNo(), 0);
    QCOMPARE(feeOf(bill, 1, 2), QStringLiteral("4"));
}

void TestFeeLines::lossTextPerMaterial()
{
    QFETCH(TestServer::Backend, backend);
    ReturnServer db(backend);
    ReturnBill bill(*db.data);
    db.fillNew(
        bill,
        {{ReturnServer::Tube2m, "10"}, {ReturnServer::Tube6m, "5"}, {ReturnServer::Coupler, "20"}});
    ReturnServer::setFee(bill, 0, 1, "2");
    ReturnServer::setFee(bill, 1, 1, "1.5");
    ReturnServer::setFee(bill, 1, 2, "5");
    QCOMPARE(bill.lossText(), QStringLiteral("钢管:丢失3.5根;弯曲校直5根;\n"));
}

QINTRA_TEST(TestFeeLines)
#include "tst_feelines.moc"
