/*
 * Tests TransferBill's direct transfer out of the Jiangning warehouse: saving writes an out bill
 * (db_lx 1) and an in bill (db_lx 2) in dbdzz, linked through dcd_dj_bh. Stock leaves the source
 * and reaches the destination, while the company's total stays the same. The tests cover a change
 * or delete of the out bill carrying its in bill along, an in bill edited alone, refusals before
 * anything is written, a destination deleted after it was picked, a number another bill already
 * has, and the drawing of numbers when a typed number takes the counter's next value.
 */
#include "billpickertexts.h"
#include "clock.h"
#include "materialbillfixture.h"
#include "numberkeys.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "transferbill.h"

#include <QTest>

class TestTransferBill : public QObject
{
    Q_OBJECT

private slots:
    void movesStockBetweenWarehouses_data() { addBackendRows(); }
    void movesStockBetweenWarehouses();
    void inBillMovesWithItsOutBill_data() { addBackendRows(); }
    void inBillMovesWithItsOutBill();
    void inBillAloneChangesOnlyItself_data() { addBackendRows(); }
    void inBillAloneChangesOnlyItself();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void deletedDestinationRefusedByName_data() { addBackendRows(); }
    void deletedDestinationRefusedByName();
    void numberOfAnotherBillRefused_data() { addBackendRows(); }
    void numberOfAnotherBillRefused();
    void inBillPassesOverATypedNumber_data() { addCompanyAgeRows(); }
    void inBillPassesOverATypedNumber();
};

namespace
{

// A new transfer of `pieces` 6 m tubes from 江宁总仓 to `destination`.
void fillNew(TransferBill &bill, int destination, const QString &pieces)
{
    // A destination of −1 leaves the bill without one, which refusedBeforeAnythingIsWritten uses.
    bill.LoadBill(0);
    bill.editHeader();
    bill.ADO_zz().fieldByName("ck_bh")->setInteger(MaterialBillServer::Jiangning);
    bill.ADO_zz().fieldByName("ckck_bh")->setInteger(destination);
    bill.ADO_zz().fieldByName("fhr")->setString("刘芳");
    bill.ADO_zz().fieldByName("bz")->setString("调往浦口");
    // The line is added without a price argument, and the tests check only pieces and stock.
    MaterialBillServer::addLine(bill, MaterialBillServer::Tube6m, pieces);
}

// The in bill an out bill wrote.
int inBillOf(MaterialBillServer &db, int outBill)
{
    // When no in bill exists the scalar is empty and toInt gives 0, which the callers' in > 0
    // checks catch.
    return db.scalar("select dj_bh from dbdzz where dcd_dj_bh=:id and db_lx=2", {{"id", outBill}})
        .toInt();
}

} // namespace

void TestTransferBill::movesStockBetweenWarehouses()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    const qint64 source = db.stock(MaterialBillServer::Jiangning, MaterialBillServer::Tube6m);
    const qint64 target = db.stock(MaterialBillServer::Pukou, MaterialBillServer::Tube6m);
    const qint64 company = db.companyStock(MaterialBillServer::Tube6m);
    TransferBill bill(*db.data);
    fillNew(bill, MaterialBillServer::Pukou, "10");
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));

    const int out = bill.CurDjBh();
    const int in = inBillOf(db, out);
    QVERIFY(in > 0 && in != out);
    const ResultSet h = db.rado().query("select * from dbdzz where dj_bh in (:a,:b) order by db_lx",
                                        {{"a", out}, {"b", in}});
    QCOMPARE(h.value(0, "db_lx").toInt(), 1);
    // The out bill's remark gets the destination's name added after the typed remark.
    QCOMPARE(h.value(0, "bz").toString(), QStringLiteral("调往浦口【直接出库到】浦口分仓"));
    QCOMPARE(h.value(1, "ck_bh").toInt(), MaterialBillServer::Pukou);
    // The in bill's own warehouse is the destination, and it points at no further destination.
    QCOMPARE(h.value(1, "ckck_bh").toInt(), -1);
    QCOMPARE(h.value(1, "fhr").toString(), QStringLiteral("刘芳"));
    // The in bill's remark names the out bill's drawn number.
    QCOMPARE(h.value(1, "bz").toString(),
             QStringLiteral("由调拨单【%1】直接出库自动生成单据").arg(bill.drawnNumber()));
    // The in bill draws its own number rather than sharing the out bill's.
    QVERIFY(h.value(1, "dbdbh").toString() != bill.drawnNumber());
    QCOMPARE(db.stock(MaterialBillServer::Jiangning, MaterialBillServer::Tube6m), source - 10);
    QCOMPARE(db.stock(MaterialBillServer::Pukou, MaterialBillServer::Tube6m), target + 10);
    QCOMPARE(db.companyStock(MaterialBillServer::Tube6m), company);
    // The picker lists both bills, each under its own warehouse, and finds one by its number.
    const billpicker::Texts texts = billpicker::warehouseTexts(bill.kind());
    const ResultSet listed = db.rado().query(
        texts.list, {{"kpr", "%"}, {"kss", QDate(2000, 1, 1)}, {"jssj", QDate(2100, 1, 1)}});
    // The list holds these two bills plus the demonstration company's out bill and in bill.
    QCOMPARE(listed.rows.size(), 4); // with the demonstration company's out bill and in bill
    const ResultSet found = db.rado().query(texts.number, {{"djbh", bill.drawnNumber()}});
    QCOMPARE(found.rows.size(), 1);
    // The out bill is listed under its own source warehouse, with its sender as jsr.
    QCOMPARE(found.value(0, "ckmc").toString(), QStringLiteral("江宁总仓"));
    QCOMPARE(found.value(0, "jsr").toString(), QStringLiteral("刘芳"));
    // The warehouse bills write no transport row and no operation log.
    QCOMPARE(db.count("select count(*) from nbys where djlx='TB'"), 0);
    QCOMPARE(db.count("select count(*) from oper_log where dj_bh=:id", {{"id", out}}), 0);
}

void TestTransferBill::inBillMovesWithItsOutBill()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    const qint64 company = db.companyStock(MaterialBillServer::Tube6m);
    const qint64 target = db.stock(MaterialBillServer::Pukou, MaterialBillServer::Tube6m);
    TransferBill bill(*db.data);
    // billRows gives the number of header rows and line rows of the kind before the transfer is
    // saved.
    const auto [bills, lines] = db.billRows(bill.kind());
    fillNew(bill, MaterialBillServer::Pukou, "10");
    QVERIFY(bill.save());
    const int out = bill.CurDjBh();
    const int in = inBillOf(db, out);

    bill.LoadBill(out);
    bill.beginEditing();
    // The header is put into edit so that the date can change; the in bill must take the new date.
    bill.ADO_zz().edit();
    bill.ADO_zz().fieldByName("rq")->setDate(QDate(2024, 7, 1));
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText("7");
    bill.ADO_mx().post();
    MaterialBillServer::addLine(bill, MaterialBillServer::Coupler, "50");
    QVERIFY(bill.save());
    // Saving the changed out bill updates its in bill in place instead of writing a new one.
    QCOMPARE(inBillOf(db, out), in);
    QCOMPARE(db.scalar("select rq from dbdzz where dj_bh=:id", {{"id", in}}).toDate(),
             QDate(2024, 7, 1));
    // The in bill holds 7 tubes plus the 50 couplers added, 57 pieces in all.
    QCOMPARE(decimalText(db.scalar("select sum(sl) from dbdmxz where dj_bh=:id", {{"id", in}})),
             QStringLiteral("57"));
    QCOMPARE(db.stock(MaterialBillServer::Pukou, MaterialBillServer::Tube6m), target + 7);
    QCOMPARE(db.companyStock(MaterialBillServer::Tube6m), company);
    // Only the out bill and its one in bill were added across both saves.
    QCOMPARE(db.count("select count(*) from dbdzz"), bills + 2);

    QVERIFY(bill.remove());
    QCOMPARE(boxes.texts.last(), QStringLiteral("删除表单成功！"));
    // Removing the out bill removes its in bill and both sets of lines, which puts the
    // destination's stock back.
    QCOMPARE(db.billRows(bill.kind()), std::pair(bills, lines));
    QCOMPARE(db.stock(MaterialBillServer::Pukou, MaterialBillServer::Tube6m), target);
}

void TestTransferBill::inBillAloneChangesOnlyItself()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    TransferBill bill(*db.data);
    fillNew(bill, MaterialBillServer::Pukou, "10");
    QVERIFY(bill.save());
    const int out = bill.CurDjBh();
    const int in = inBillOf(db, out);

    bill.LoadBill(in);
    // A bill loaded by its in bill's key is not an out bill, so its save changes only its own
    // rows.
    QVERIFY(!bill.isOutBill());
    bill.beginEditing();
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText("9");
    bill.ADO_mx().post();
    QVERIFY(bill.save());
    // The out bill still holds 10 pieces after its in bill was changed to 9.
    QCOMPARE(decimalText(db.scalar("select sum(sl) from dbdmxz where dj_bh=:id", {{"id", out}})),
             QStringLiteral("10"));
    QCOMPARE(db.count("select count(*) from dbdzz where dj_bh in (:a,:b)", {{"a", out}, {"b", in}}),
             2);
    // Removing the in bill alone leaves the out bill and its single line in place.
    QVERIFY(bill.remove());
    QCOMPARE(db.count("select count(*) from dbdzz where dj_bh=:id", {{"id", out}}), 1);
    QCOMPARE(db.count("select count(*) from dbdmxz where dj_bh=:id", {{"id", out}}), 1);
}

void TestTransferBill::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<QString>("message");
    // Each backend gets a row for the same warehouse, no destination, zero pieces and two
    // quantities that are too large.
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toUtf8();
        QTest::addRow("%s same warehouse", name.constData())
            << b << int(MaterialBillServer::Jiangning) << "10"
            << QStringLiteral("你选择的是直接出库方式,出库和入库仓库不能相同。");
        QTest::addRow("%s no destination", name.constData())
            << b << -1 << "10" << QStringLiteral("你选择的是直接出库方式,请选择目的仓库。");
        QTest::addRow("%s no pieces", name.constData())
            << b << int(MaterialBillServer::Pukou) << "0"
            << QStringLiteral("单据开的材料数量小于0！");
        // Quantities hold 14 whole digits on both backends.
        for (const char *pieces : {"100000000000000", "1000000000000000"})
            QTest::addRow("%s %s pieces", name.constData(), pieces)
                << b << int(MaterialBillServer::Pukou) << pieces
                << QStringLiteral("保存表单失败！\n“sl”数值超出了允许的范围（%1），没有保存")
                       .arg(QLatin1String(pieces));
    }
}

void TestTransferBill::refusedBeforeAnythingIsWritten()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, destination);
    QFETCH(QString, pieces);
    QFETCH(QString, message);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    TransferBill bill(*db.data);
    const auto rows = db.billRows(bill.kind());
    fillNew(bill, destination, pieces);
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts.last(), message);
    // Whatever the reason for the refusal, billRows stays unchanged.
    QCOMPARE(db.billRows(bill.kind()), rows);
}

// Another operator deleted the destination after it was picked from the window's list: the save
// is refused naming it as the list showed it, and nothing is written.
void TestTransferBill::deletedDestinationRefusedByName()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    // A new warehouse is added and its key taken from the insert's newId.
    const int gone = db.rado()
                         .exec("insert into ck(ckbh,ckmc,status) values('09','栖霞临时仓','正常')")
                         .newId.toInt();
    // The warehouse list is reopened so the new warehouse is there to be picked.
    db.data->ADOCK2().close();
    db.data->ADOCK2().open();
    TransferBill bill(*db.data);
    const auto rows = db.billRows(bill.kind());
    fillNew(bill, gone, "10");
    // The warehouse is deleted after it was picked but before the save.
    db.rado().exec("delete from ck where ck_bh=:ck", {{"ck", gone}});
    QVERIFY(!bill.save());
    // The message names the warehouse as the list showed it, since its row no longer exists.
    QCOMPARE(boxes.texts.last(),
             QStringLiteral("对不起，你选择的仓库“栖霞临时仓”已经被删除，不能保存！"));
    QCOMPARE(db.billRows(bill.kind()), rows);
}

// A number typed over the one drawn, that another bill of the kind has: refused, nothing
// written; the bill's own number stays its own when it is saved again.
void TestTransferBill::numberOfAnotherBillRefused()
{
    QFETCH(TestServer::Backend, backend);
    MaterialBillServer db(backend);
    ShownMessages boxes;
    TransferBill bill(*db.data);
    fillNew(bill, MaterialBillServer::Pukou, "10");
    QVERIFY(bill.save());
    const QString taken = bill.ADO_zz().fieldByName("dbdbh")->asString();
    // Saving the bill again with its own number unchanged must succeed and not count as a
    // duplicate.
    bill.beginEditing();
    bill.editHeader();
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));

    const auto rows = db.billRows(bill.kind());
    fillNew(bill, MaterialBillServer::Pukou, "10");
    // The number is typed in lower case with a trailing space, and the save must still see it as
    // the number another bill has.
    bill.ADO_zz().fieldByName("dbdbh")->setString(taken.toLower() + u' ');
    QVERIFY(!bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("对不起，这个单据编号已经存在，请重新输入！"));
    QCOMPARE(db.billRows(bill.kind()), rows);
}

// The out bill is given by hand the number the in bill would draw next. That number was free:
// the transfer is saved, and its in bill draws the one after it, on a company with the number
// key and on an older one that takes the number lock instead.
void TestTransferBill::inBillPassesOverATypedNumber()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, older);
    MaterialBillServer db(backend);
    if (older)
        makeOlderCompany(*db.server, QStringLiteral("dbdzz"), QStringLiteral("dbdbh"));
    ShownMessages boxes;
    TransferBill bill(*db.data);
    fillNew(bill, MaterialBillServer::Pukou, "10");
    const QString prefix = QLatin1String(bill.kind().prefix);
    // last_no is the counter's last drawn value for the kind's prefix.
    const qint64 last =
        db.scalar("select last_no from djbh_counter where djlx=:t", {{"t", prefix}}).toLongLong();
    // The typed number is the prefix and the next counter value, padded with zeros to 12
    // characters: with a two-letter prefix and last_no 41 it ends in 0000000042.
    const QString typed =
        prefix + QString::number(last + 1).rightJustified(12 - prefix.size(), u'0');
    bill.ADO_zz().fieldByName("dbdbh")->setString(typed);
    QVERIFY(bill.save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));

    const int in = inBillOf(db, bill.CurDjBh());
    QVERIFY(in > 0);
    const QString drawn =
        db.scalar("select dbdbh from dbdzz where dj_bh=:id", {{"id", in}}).toString().trimmed();
    qInfo("out bill %s, in bill %s", qPrintable(typed), qPrintable(drawn));
    // The in bill must skip the typed number rather than draw it as well.
    QVERIFY(drawn != typed);
    QCOMPARE(db.count("select count(*) from dbdzz where dbdbh=:n", {{"n", typed}}), 1);
    // Each of the two numbers belongs to exactly one transfer bill.
    QCOMPARE(db.count("select count(*) from dbdzz where dbdbh=:n", {{"n", drawn}}), 1);
}

QINTRA_TEST(TestTransferBill)
#include "tst_transferbill.moc"
