/*
 * Checks the material write-off bookkeeping on every backend: what a contract still has
 * outstanding, how ticked rows preset the fee dialog, and saving a header with its fee and
 * material groups plus the receipt and left-side bills it generates. Helpers in the anonymous
 * namespace build inputs (ticksOf, headerOf, pendingOf) and read results back as short strings
 * (stockOf, generatedBill, groupsOf, storedGroups), so one comparison shows whole rows. Saves run
 * inside StatementSave::run through a statements callback. failingLastStatementLeavesNothing
 * injects a failure into the executor and expects no rows left behind.
 * undoRemovesOnlyTheContractsBills plants colliding rows and expects undo to leave them and the
 * other contract alone.
 */
#include "chargequeries.h"
#include "decimaltext.h"
#include "remoteconnection.h"
#include "statementsave.h"
#include "stockrule.h"
#include "testregistry.h"
#include "voicerecorder.h"
#include "writeofffixture.h"

#include <QTest>

namespace
{

// Text that does not parse yields a default-constructed Decimal instead of failing.
Decimal amountOf(const QString &text)
{
    return Decimal::parse(text).value_or(Decimal());
}

// "L 钢管 18 30; R 钢管 18 50": held (L) or still out (R), name, price, quantity.
QList<WriteOffTick> ticksOf(const QString &text)
{
    // Parts are split on ';' with empty parts skipped, so an empty string gives no ticks. Each
    // part splits on single spaces into four fields, and "L" in the first marks a held tick.
    // Underscores in the name become spaces, so a name ending "__" arrives with two trailing
    // blanks.
    QList<WriteOffTick> ticks;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = part.trimmed().split(u' ');
        ticks << WriteOffTick{f[0] == u"L", QString(f[1]).replace(u'_', u' '), amountOf(f[2]),
                              amountOf(f[3])};
    }
    return ticks;
}

// Each call draws a fresh number from the "zs" sequence, so two calls give two different numbers.
// The date and the remaining fields are fixed.
WriteOffHeader headerOf(ConnectedData &db)
{
    return {db.data->GetNewBillNo(QStringLiteral("zs")), QDate(2024, 8, 1), QStringLiteral("张伟"),
            1, QString()};
}

// Builds the groups to save, all in group 1. The optional fee has figures 20 and 18; the fee query
// reads it back as 360, since two saves sum to 720 there. The left material takes lx 1 and the
// right lx 2, both at price 18. A zero spec leaves its material out, so pendingOf(0, 0, 0, 0,
// true) holds only the fee and pendingOf(0, 0, 0, 0, false) is empty.
WriteOffPending pendingOf(int leftSpec, int leftPieces, int rightSpec, int rightPieces,
                          bool withFee)
{
    WriteOffPending pending;
    if (withFee)
        pending.fees << WriteOffFee{1, QStringLiteral("钢管"), dec("20"), dec("18"),
                                    Money::fromUnits(3600000)};
    if (leftSpec)
        pending.materials << WriteOffMaterial{1,         1,        leftSpec, Decimal(leftPieces),
                                              dec("18"), QString()};
    if (rightSpec)
        pending.materials << WriteOffMaterial{1,         2,        rightSpec, Decimal(rightPieces),
                                              dec("18"), QString()};
    return pending;
}

QMap<int, QString> stockOf(WriteOffServer &db)
{
    // Runs StockRule's per-specification query for ck_bh 1 and keys each quantity by clgg_bh.
    // Quantities go through WriteOffServer::number, so they compare as the same text that
    // toGeneralString gives.
    const ResultSet r = db.rado().query(StockRule().perSpecification(), {{"ck_bh", 1}});
    QMap<int, QString> stock;
    for (int i = 0; i < r.rows.size(); ++i)
        stock.insert(r.value(i, "clgg_bh").toInt(), WriteOffServer::number(r.value(i, "sl")));
    return stock;
}

const char *numberColumnOf(const QString &table)
{
    // Maps each generated header table to its number column; note that fldzz uses fldzbh.
    // QMap::value returns a null pointer for a table not listed.
    static const QMap<QString, const char *> columns{{"sldzz", "sldbh"},
                                                     {"zrdzz", "zrdbh"},
                                                     {"fldzz", "fldzbh"},
                                                     {"zrghdzz", "zrghdbh"},
                                                     {"zcthdzz", "zcthdbh"}};
    return columns.value(table);
}

// The generated bill's number, remark, kind and contract, then "clgg_bh sl" of each line.
QStringList generatedBill(WriteOffServer &db, const QString &header, qint64 id)
{
    const ResultSet h =
        db.rado().query(QStringLiteral("select %1 as number,bz,dj_lx,ht_bh from %2 where dj_bh=:id")
                            .arg(QLatin1String(numberColumnOf(header)), header),
                        {{"id", id}});
    // No row, or more than one, gives an empty list, which then fails the comparison.
    if (h.rows.size() != 1)
        return {};
    QStringList result{h.value(0, "number").toString(), h.value(0, "bz").toString(),
                       h.value(0, "dj_lx").toString(), h.value(0, "ht_bh").toString()};
    // The lines table is named by dropping the header's last two characters and adding "mxz", e.g.
    // sldzz becomes sldmxz and fldzz becomes fldmxz.
    const QString lines = header.left(header.size() - 2) + QStringLiteral("mxz");
    const ResultSet l = db.rado().query(
        QStringLiteral("select clgg_bh,sl from %1 where dj_bh=:id").arg(lines), {{"id", id}});
    for (int i = 0; i < l.rows.size(); ++i)
        result << QStringLiteral("%1 %2")
                      .arg(l.value(i, "clgg_bh").toInt())
                      .arg(WriteOffServer::number(l.value(i, "sl")));
    return result;
}

// The grid row of specification `spec`, -1 when the grid lists none.
int rowOf(MemTable &rows, int spec)
{
    for (int i = 0; i < rows.recordCount(); ++i) {
        // The RecordScope positions the table on record i for the field read during this
        // iteration.
        DataSet::RecordScope row(rows, i);
        if (rows.fieldByName(QStringLiteral("clgg_bh"))->asInteger() == spec)
            return i;
    }
    return -1;
}

// "group lx clgg_bh pieces" of each material, "group fymc fee" of each fee, pending or stored.
QStringList groupsOf(const WriteOffPending &pending)
{
    // Materials come first and then fees, in the same string shape storedGroups reads back, so
    // pending and stored groups compare as plain lists. A fee's Money is shown through its Decimal
    // in general form.
    QStringList groups;
    for (const WriteOffMaterial &m : pending.materials)
        groups << QStringLiteral("%1 %2 %3 %4")
                      .arg(m.group)
                      .arg(m.lx)
                      .arg(m.clggBh)
                      .arg(m.sl.toGeneralString());
    for (const WriteOffFee &f : pending.fees)
        groups << QStringLiteral("%1 %2 %3")
                      .arg(f.group)
                      .arg(f.fymc, f.fy.toDecimal().toGeneralString());
    return groups;
}

// Fdj_bh and f_dj_bh play the group number. Rows are ordered by group and then clgg_bh, and fymc
// is trimmed so that a padded stored name still matches.
QStringList storedGroups(WriteOffServer &db, qint64 header)
{
    QStringList groups;
    const ResultSet m = db.rado().query(
        "select Fdj_bh,lx,clgg_bh,sl from clzsglmxz where dj_bh=:d order by Fdj_bh,clgg_bh",
        {{"d", header}});
    for (int i = 0; i < m.rows.size(); ++i)
        groups << QStringLiteral("%1 %2 %3 %4")
                      .arg(m.value(i, "Fdj_bh").toInt())
                      .arg(m.value(i, "lx").toInt())
                      .arg(m.value(i, "clgg_bh").toInt())
                      .arg(WriteOffServer::number(m.value(i, "sl")));
    const ResultSet f = db.rado().query(
        "select f_dj_bh,fymc,fy from clzsglFlb where dj_bh=:d order by f_dj_bh", {{"d", header}});
    for (int i = 0; i < f.rows.size(); ++i)
        groups << QStringLiteral("%1 %2 %3")
                      .arg(f.value(i, "f_dj_bh").toInt())
                      .arg(f.value(i, "fymc").toString().trimmed(),
                           WriteOffServer::number(f.value(i, "fy")));
    return groups;
}

} // namespace

class TestMaterialWriteOff : public QObject
{
    Q_OBJECT

private slots:
    void listsOutstandingQuantities_data();
    void listsOutstandingQuantities();
    void presetsTheDialog_data();
    void presetsTheDialog();
    void savesWithGeneratedBills_data();
    void savesWithGeneratedBills();
    void givesEverySaveItsOwnNumber_data() { addBackendRows(); }
    void givesEverySaveItsOwnNumber();
    void refusesNothingPending_data() { addBackendRows(); }
    void refusesNothingPending();
    void failingLastStatementLeavesNothing_data() { addBackendRows(); }
    void failingLastStatementLeavesNothing();
    void undoRemovesOnlyTheContractsBills_data() { addBackendRows(); }
    void undoRemovesOnlyTheContractsBills();
    void deletedSpecificationDropsItsGroups_data() { addBackendRows(); }
    void deletedSpecificationDropsItsGroups();
};

// Each expected row is one line of outstanding() text for one grid of one contract. The contract's
// flag is set only for 901, just as savesWithGeneratedBills sets it only for
// WriteOffServer::leaseOut.
void TestMaterialWriteOff::listsOutstandingQuantities_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("contract");
    QTest::addColumn<QStringList>("rows");
    const struct {
        const char *name;
        WriteOffGrid grid;
        int contract;
        QStringList rows;
    } cases[] = {
        {"lease-out over-returned", WriteOffGrid::OverReturned, 901, {"2 20 80 18"}},
        {"lease-out still out", WriteOffGrid::StillOut, 901, {"1 40 240 18"}},
        {"lease-out stored", WriteOffGrid::Stored, 901, {"5 20 20 6"}},
        {"sublease over-returned", WriteOffGrid::OverReturned, 902, {"4 10 10 6"}},
        {"sublease still out", WriteOffGrid::StillOut, 902, {"1 10 60 18"}},
    };
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b << int(c.grid) << c.contract << c.rows;
}

void TestMaterialWriteOff::listsOutstandingQuantities()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, grid);
    QFETCH(int, contract);
    QFETCH(QStringList, rows);
    WriteOffServer db(backend);
    QCOMPARE(db.outstanding(WriteOffGrid(grid), {contract, contract == 901}), rows);
}

void TestMaterialWriteOff::presetsTheDialog_data()
{
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("prompt");
    // Quantity is still-out pieces minus held pieces, 50 − 30 = 20, and the amount is 20 × 18 =
    // 360. The prompt compares the held value 30 × 18 = 540 with the still-out value 50 × 18 =
    // 900.
    QTest::newRow("one material one price")
        << "L 钢管 18 30; R 钢管 18 50" << QStringList{"钢管"} << "18"
        << "20"
        << "360"
        << "暂存的材料价值(540.00元) 小于 未还材料价值 (900.00元)";
    // Two names leave price and quantity at 0, and the amount becomes the value difference: 50 ×
    // 18 − 30 × 6 = 900 − 180 = 720.
    QTest::newRow("two materials")
        << "L 扣件 6 30; R 钢管 18 50" << QStringList{"扣件", "钢管"} << "0"
        << "0"
        << "720"
        << "暂存的材料价值(180.00元) 小于 未还材料价值 (900.00元)";
    // More held than out gives a negative quantity, 10 − 100 = −90, and an amount of −90 × 18 =
    // −1620; the prompt then uses the other comparison wording.
    QTest::newRow("held worth more") << "L 钢管 18 100; R 钢管 18 10" << QStringList{"钢管"} << "18"
                                     << "-90"
                                     << "-1620"
                                     << "暂存的材料价值(1,800.00元) 大于 未还材料价值 (180.00元)";
    // One name at two prices still lists one name but has no single price. Price and quantity are
    // 0 and the amount is 10 × 18 + 10 × 20 = 380.
    QTest::newRow("one name two prices")
        << "R 钢管 18 10; R 钢管 20 10" << QStringList{"钢管"} << "0"
        << "0"
        << "380"
        << "暂存的材料价值(0.00元) 小于 未还材料价值 (380.00元)";
    // The held name has two trailing blanks yet counts as the same material, so price 18 and
    // quantity 5 − 5 = 0 survive.
    QTest::newRow("trailing blanks name one material")
        << "L 钢管__ 18 5; R 钢管 18 5" << QStringList{"钢管"} << "18"
        << "0"
        << "0"
        << "暂存的材料价值(90.00元) 小于 未还材料价值 (90.00元)";
    // Decimal arithmetic keeps tenths exact: 3 − 0.7 = 2.3 and 2.3 × 0.1 = 0.23. The values print
    // as 0.07 and 0.30.
    QTest::newRow("exact decimal values")
        << "R 钢模板 0.1 3; L 钢模板 0.1 0.7" << QStringList{"钢模板"} << "0.1"
        << "2.3"
        << "0.23"
        << "暂存的材料价值(0.07元) 小于 未还材料价值 (0.30元)";
    // An empty tick string gives no ticks, so the preset is empty and every figure is 0.
    QTest::newRow("nothing ticked") << "" << QStringList{} << "0"
                                    << "0"
                                    << "0"
                                    << "暂存的材料价值(0.00元) 小于 未还材料价值 (0.00元)";
}

void TestMaterialWriteOff::presetsTheDialog()
{
    QFETCH(QString, ticks);
    QFETCH(QStringList, names);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    QFETCH(QString, prompt);
    const WriteOffPreset preset = WriteOffPreset::of(ticksOf(ticks));
    QCOMPARE(preset.names, names);
    // The preset counts as empty exactly when it lists no names.
    QCOMPARE(preset.isEmpty(), names.isEmpty());
    QCOMPARE(preset.price.toGeneralString(), price);
    QCOMPARE(preset.quantity.toGeneralString(), quantity);
    QCOMPARE(preset.amount().toGeneralString(), amount);
    QCOMPARE(preset.prompt(), prompt);
}

// receiptTable and leftTable name the header tables expected for the generated bills, and are
// empty when no bill should be made. The right side goes to sldzz for lease-out and zrdzz for
// sublease. The left side goes to fldzz when over-returned, zcthdzz when stored and zrghdzz for
// sublease. leftAfter is what the left grid still lists afterwards: nothing once its row was
// written off, or the untouched row when no left material was pending.
void TestMaterialWriteOff::savesWithGeneratedBills_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("contract");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("leftSpec");
    QTest::addColumn<int>("leftPieces");
    QTest::addColumn<int>("rightSpec");
    QTest::addColumn<int>("rightPieces");
    QTest::addColumn<bool>("withFee");
    QTest::addColumn<QString>("receiptTable");
    QTest::addColumn<QString>("leftTable");
    QTest::addColumn<bool>("leftMovesStock");
    QTest::addColumn<QStringList>("leftAfter");
    const struct {
        const char *name;
        int contract;
        LeftMode mode;
        int leftSpec, leftPieces, rightSpec, rightPieces;
        bool withFee;
        const char *receipt, *left;
        bool leftMovesStock;
        QStringList leftAfter;
    } cases[] = {
        {"lease-out over-returned",
         901,
         LeftMode::OverReturned,
         2,
         20,
         1,
         40,
         true,
         "sldzz",
         "fldzz",
         true,
         {}},
        {"lease-out stored",
         901,
         LeftMode::Stored,
         5,
         20,
         1,
         40,
         true,
         "sldzz",
         "zcthdzz",
         false,
         {}},
        {"sublease", 902, LeftMode::OverReturned, 4, 10, 1, 10, true, "zrdzz", "zrghdzz", true, {}},
        {"material only",
         901,
         LeftMode::OverReturned,
         0,
         0,
         1,
         40,
         false,
         "sldzz",
         "",
         false,
         {"2 20 80 18"}},
        {"fee only", 902, LeftMode::OverReturned, 0, 0, 0, 0, true, "", "", false, {"4 10 10 6"}},
    };
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b << c.contract << int(c.mode) << c.leftSpec << c.leftPieces << c.rightSpec
                << c.rightPieces << c.withFee << c.receipt << c.left << c.leftMovesStock
                << c.leftAfter;
}

void TestMaterialWriteOff::savesWithGeneratedBills()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, contract);
    QFETCH(int, mode);
    QFETCH(int, leftSpec);
    QFETCH(int, leftPieces);
    QFETCH(int, rightSpec);
    QFETCH(int, rightPieces);
    QFETCH(bool, withFee);
    QFETCH(QString, receiptTable);
    QFETCH(QString, leftTable);
    QFETCH(bool, leftMovesStock);
    QFETCH(QStringList, leftAfter);
    WriteOffServer db(backend);
    // The contract's flag is true only for the lease-out contract.
    const WriteOffContract c{contract, contract == WriteOffServer::leaseOut};
    const WriteOffHeader header = headerOf(db);
    const QMap<int, QString> stockBefore = stockOf(db);

    WriteOffBook::Saved saved;
    // saved is filled inside the statements callback, and a reported failure fails the test with
    // its message.
    QVERIFY(StatementSave(*db.data).run(
        {.statements =
             [&] {
                 saved = WriteOffBook::save(
                     db.exec(), c, LeftMode(mode), header,
                     pendingOf(leftSpec, leftPieces, rightSpec, rightPieces, withFee));
             },
         .failed = [](const QString &error) { QFAIL(qPrintable(error)); }},
        db.data->voice()));

    // Every generated bill repeats the header's number, a fixed remark, dj_lx 2 and the contract,
    // followed by its single line "clgg_bh sl".
    const QStringList common{header.zsdbh, QStringLiteral("折算收料"), "2",
                             QString::number(contract)};
    // A non-zero id means a bill was made. That must happen exactly when the case names a table.
    QCOMPARE(saved.receiptId != 0, !receiptTable.isEmpty());
    QCOMPARE(saved.leftId != 0, !leftTable.isEmpty());
    if (saved.receiptId)
        QCOMPARE(generatedBill(db, receiptTable, saved.receiptId),
                 common + QStringList{QStringLiteral("%1 %2").arg(rightSpec).arg(rightPieces)});
    if (saved.leftId)
        QCOMPARE(generatedBill(db, leftTable, saved.leftId),
                 common + QStringList{QStringLiteral("%1 %2").arg(leftSpec).arg(leftPieces)});
    // The issue generated into fldzz must leave clrq null.
    if (leftTable == u"fldzz")
        QVERIFY(
            db.scalar("select clrq from fldzz where dj_bh=:id", {{"id", saved.leftId}}).isNull());

    // The header links both generated bills: sld_dj_bh holds the receipt id and zcthd_dj_bh the
    // left id, whatever the left table. A missing bill therefore reads back as 0 and equals its
    // zero id.
    const ResultSet h = db.rado().query(
        "select zsdbh,rq,kpr,ck_bh,ht_bh,sld_dj_bh,zcthd_dj_bh from clzsgl where dj_bh=:id",
        {{"id", saved.headerId}});
    QCOMPARE(h.rows.size(), 1);
    QCOMPARE(h.value(0, "zsdbh").toString(), header.zsdbh);
    QCOMPARE(h.value(0, "rq").toDate(), header.rq);
    QCOMPARE(h.value(0, "ht_bh").toInt(), contract);
    QCOMPARE(h.value(0, "sld_dj_bh").toLongLong(), saved.receiptId);
    QCOMPARE(h.value(0, "zcthd_dj_bh").toLongLong(), saved.leftId);
    QCOMPARE(db.count("select count(*) from clzsglFlb where dj_bh=:id", {{"id", saved.headerId}}),
             withFee ? 1 : 0);
    QCOMPARE(db.count("select count(*) from clzsglmxz where dj_bh=:id", {{"id", saved.headerId}}),
             (leftSpec ? 1 : 0) + (rightSpec ? 1 : 0));

    // The left grid that must have changed follows the mode: Stored reads the stored grid, and
    // OverReturned reads the over-returned grid.
    const WriteOffGrid leftGrid =
        LeftMode(mode) == LeftMode::Stored ? WriteOffGrid::Stored : WriteOffGrid::OverReturned;
    QCOMPARE(db.outstanding(leftGrid, c), leftAfter);
    // Once the right row is written off, the contract has nothing still out.
    if (rightSpec)
        QCOMPARE(db.outstanding(WriteOffGrid::StillOut, c), QStringList());

    // Receipts and storage returns of kind 2 leave the warehouse stock alone; issues and
    // sublease returns take the material out of it.
    QMap<int, QString> expected = stockBefore;
    // stockBefore.value(spec, "0") covers a spec with no stock row, which then expects
    // −leftPieces.
    if (leftMovesStock)
        expected[leftSpec] =
            (amountOf(stockBefore.value(leftSpec, "0")) - Decimal(leftPieces)).toGeneralString();
    // Zero entries are dropped on both sides, so a spec whose stock falls to 0 matches one that
    // has no row at all.
    expected.removeIf([](auto it) { return it.value() == u"0"; });
    QMap<int, QString> after = stockOf(db);
    after.removeIf([](auto it) { return it.value() == u"0"; });
    QCOMPARE(after, expected);
}

void TestMaterialWriteOff::givesEverySaveItsOwnNumber()
{
    QFETCH(TestServer::Backend, backend);
    WriteOffServer db(backend);
    const WriteOffContract c{WriteOffServer::sublease, false};
    QStringList numbers;
    // Each pass draws its own header number before saving, and only the fee group is saved.
    for (int i = 0; i < 2; ++i) {
        const WriteOffHeader header = headerOf(db);
        QVERIFY(header.zsdbh.startsWith(u"zs"));
        QVERIFY(StatementSave(*db.data).run({.statements =
                                                 [&] {
                                                     WriteOffBook::save(
                                                         db.exec(), c, LeftMode::OverReturned,
                                                         header, pendingOf(0, 0, 0, 0, true));
                                                 }},
                                            db.data->voice()));
        numbers << header.zsdbh;
    }
    // The two numbers must differ and come back in dj_bh order.
    QVERIFY(numbers[0] != numbers[1]);
    const ResultSet r = db.rado().query("select zsdbh from clzsgl where ht_bh=:ht order by dj_bh",
                                        {{"ht", c.htBh}});
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.value(0, "zsdbh").toString(), numbers[0]);
    QCOMPARE(r.value(1, "zsdbh").toString(), numbers[1]);
    // The fee ledger and the final settlement read the fee lines of both.
    const QVariant fees =
        db.scalar(chargequeries::writeOffFees(),
                  {{"dFhtbh", c.htBh}, {"dkssj", QDate(2024, 8, 1)}, {"djssj", QDate(2024, 8, 1)}});
    QCOMPARE(WriteOffServer::number(fees), QStringLiteral("720"));
}

void TestMaterialWriteOff::refusesNothingPending()
{
    QFETCH(TestServer::Backend, backend);
    WriteOffServer db(backend);
    // save is called directly rather than through StatementSave, so its SaveRefused reaches this
    // catch. The empty pending set must be refused before any header row exists for the contract.
    try {
        WriteOffBook::save(db.exec(), {WriteOffServer::leaseOut, true}, LeftMode::OverReturned,
                           headerOf(db), {});
        QFAIL("saved with nothing pending");
    } catch (const SaveRefused &refused) {
        QCOMPARE(refused.message(), QStringLiteral("客户没有折算过，不需要保存！"));
    }
    QCOMPARE(
        db.count("select count(*) from clzsgl where ht_bh=:ht", {{"ht", WriteOffServer::leaseOut}}),
        0);
}

void TestMaterialWriteOff::failingLastStatementLeavesNothing()
{
    QFETCH(TestServer::Backend, backend);
    WriteOffServer db(backend);
    // Sums the row counts of every table this save can touch. It must be the same before the save
    // and after the failed save.
    const QString census =
        QStringLiteral("select (select count(*) from clzsgl)+(select count(*) from clzsglFlb)"
                       "+(select count(*) from clzsglmxz)+(select count(*) from sldzz)"
                       "+(select count(*) from sldmxz)+(select count(*) from fldzz)"
                       "+(select count(*) from fldmxz)");
    const int before = db.count(census);
    const WriteOffPending pending = pendingOf(2, 20, 1, 40, true);
    const WriteOffBook::Exec exec = db.exec();
    int materialLines = 0;
    QString failure;
    const bool saved = StatementSave(*db.data).run(
        {.statements =
             [&] {
                 // The wrapping executor passes each statement on until the insert of the last
                 // clzsglmxz line; with two pending materials that is the second one. It then
                 // throws a RemoteError, so all statements issued before it have already run. run
                 // must return false, hand "断开" to failed, and leave the census unchanged.
                 WriteOffBook::save(
                     [&](const BoundStatement &s) {
                         if (s.sql.startsWith(u"insert into clzsglmxz") &&
                             ++materialLines == pending.materials.size())
                             throw RemoteError(QStringLiteral("断开"));
                         return exec(s);
                     },
                     {WriteOffServer::leaseOut, true}, LeftMode::OverReturned, headerOf(db),
                     pending);
             },
         .failed = [&](const QString &error) { failure = error; }},
        db.data->voice());
    QVERIFY(!saved);
    QCOMPARE(failure, QStringLiteral("断开"));
    QCOMPARE(db.count(census), before);
}

void TestMaterialWriteOff::undoRemovesOnlyTheContractsBills()
{
    QFETCH(TestServer::Backend, backend);
    WriteOffServer db(backend);
    const WriteOffContract mine{WriteOffServer::leaseOut, true};
    const WriteOffContract other{WriteOffServer::sublease, false};
    // Snapshots the lease-out contract's three grids before any save, because undo must bring back
    // exactly these.
    const QStringList over = db.outstanding(WriteOffGrid::OverReturned, mine);
    const QStringList stored = db.outstanding(WriteOffGrid::Stored, mine);
    const QStringList out = db.outstanding(WriteOffGrid::StillOut, mine);
    // The immediately called inner lambda gives QVERIFY a void function to return from, while the
    // outer lambda still returns saved.
    auto save = [&](const WriteOffContract &c, LeftMode mode, const WriteOffPending &p) {
        WriteOffBook::Saved saved;
        const WriteOffHeader header = headerOf(db);
        [&] {
            QVERIFY(StatementSave(*db.data).run(
                {.statements = [&] { saved = WriteOffBook::save(db.exec(), c, mode, header, p); }},
                db.data->voice()));
        }();
        return saved;
    };
    // first writes off both sides with a fee and second only a stored left line without a fee.
    // Both are on the lease-out contract; others saves both sides with a fee on the sublease
    // contract.
    const WriteOffBook::Saved first =
        save(mine, LeftMode::OverReturned, pendingOf(2, 20, 1, 40, true));
    const WriteOffBook::Saved second = save(mine, LeftMode::Stored, pendingOf(5, 20, 0, 0, false));
    const WriteOffBook::Saved others =
        save(other, LeftMode::OverReturned, pendingOf(4, 10, 1, 10, true));

    // Bills of kind 2 carrying the ids of this contract's write-offs in other tables: one of
    // the same contract under another number, one of the other contract.
    const auto collide = [&](const char *header, const char *number, qint64 id, int htBh) {
        // The not-exists guard plants a row only where that dj_bh is still free, so a real
        // generated bill with the same id is left as is. 'ZS-OTHER' marks the planted rows.
        db.rado().exec(QStringLiteral("insert into %1(dj_bh,%2,ht_bh,ck_bh,dj_lx) select :id,"
                                      "'ZS-OTHER',:ht,1,2 where not exists "
                                      "(select 1 from %1 where dj_bh=:id)")
                           .arg(QLatin1String(header), QLatin1String(number)),
                       {{"id", id}, {"ht", htBh}});
    };
    collide("zcthdzz", "zcthdbh", first.leftId, mine.htBh);
    collide("zrghdzz", "zrghdbh", first.leftId, other.htBh);
    collide("zrdzz", "zrdbh", first.receiptId, other.htBh);
    const auto exists = [&](const char *header, qint64 id) {
        return db.count(QStringLiteral("select count(*) from %1 where dj_bh=:id")
                            .arg(QLatin1String(header)),
                        {{"id", id}}) == 1;
    };
    const QString otherStillOut = db.outstanding(WriteOffGrid::StillOut, other).join(u',');

    // The undo statements run in one transaction, begun even when none is open, through the
    // connection's RADO executor.
    QVERIFY(StatementSave(*db.data).run(
        {.statements =
             [&] {
                 for (const BoundStatement &s : WriteOffBook::undo(mine.htBh))
                     db.data->RADO().exec(s.sql, s.params);
             },
         .failed = [](const QString &error) { QFAIL(qPrintable(error)); },
         .mode = Transaction::Mode::AlwaysBegin},
        db.data->voice()));

    // All of the lease-out contract's write-off rows must be gone: headers, kind-2 receipts,
    // issues, storage returns other than the planted one, fees and material groups. Its three
    // grids must equal the snapshots.
    QCOMPARE(db.count("select count(*) from clzsgl where ht_bh=:ht", {{"ht", mine.htBh}}), 0);
    QCOMPARE(
        db.count("select count(*) from sldzz where dj_lx=2 and ht_bh=:ht", {{"ht", mine.htBh}}), 0);
    QCOMPARE(db.count("select count(*) from fldzz where dj_lx=2"), 0);
    QCOMPARE(db.count("select count(*) from zcthdzz where zcthdbh<>'ZS-OTHER' and dj_lx=2"), 0);
    QCOMPARE(db.count("select count(*) from clzsglFlb where dj_bh in (:a,:b)",
                      {{"a", first.headerId}, {"b", second.headerId}}),
             0);
    QCOMPARE(db.count("select count(*) from clzsglmxz where dj_bh in (:a,:b)",
                      {{"a", first.headerId}, {"b", second.headerId}}),
             0);
    QCOMPARE(db.outstanding(WriteOffGrid::OverReturned, mine), over);
    QCOMPARE(db.outstanding(WriteOffGrid::Stored, mine), stored);
    QCOMPARE(db.outstanding(WriteOffGrid::StillOut, mine), out);

    // The planted rows survive even though they carry ids of deleted bills, and one carries the
    // same contract. Only the bills the write-offs generated are removed.
    QVERIFY(exists("zcthdzz", first.leftId));
    QVERIFY(exists("zrghdzz", first.leftId));
    QVERIFY(exists("zrdzz", first.receiptId));
    QVERIFY(exists("zrdzz", others.receiptId));
    QVERIFY(exists("zrghdzz", others.leftId));
    // The sublease contract keeps its header, its fee line and its still-out grid unchanged.
    QCOMPARE(db.count("select count(*) from clzsgl where ht_bh=:ht", {{"ht", other.htBh}}), 1);
    QCOMPARE(db.count("select count(*) from clzsglFlb where dj_bh=:id", {{"id", others.headerId}}),
             1);
    QCOMPARE(db.outstanding(WriteOffGrid::StillOut, other).join(u','), otherStillOut);
}

QINTRA_TEST(TestMaterialWriteOff)

#include "tst_materialwriteoff.moc"

// Another operator deletes a specification a recorded group names, before the save: the save is
// refused by name with nothing written, the group naming it goes whole (its fee was agreed over
// it), the grids are read again keeping what was ticked and typed on the rows still listed and
// leaving off the rows the other groups took, and the next save stores exactly those groups.
void TestMaterialWriteOff::deletedSpecificationDropsItsGroups()
{
    QFETCH(TestServer::Backend, backend);
    WriteOffServer db(backend);
    // Specification 30 is added to clbz and issued to the lease-out contract on bill 9105, so the
    // still-out grid lists it.
    constexpr int Gone = 30;
    db.rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,zl,cs) values(:s,1,'9米','1','9')",
                   {{"s", Gone}});
    db.bill("fldzz", "fldmxz", 9105, WriteOffServer::leaseOut, {{Gone, 7}});
    VoiceRecorder voice;
    MaterialWriteOff w(*db.data);
    w.setVoice(voice);
    w.takeContract({WriteOffServer::leaseOut, true}, "HT-ZS-901", "客户", "折算工地");
    MemTable &left = w.leftRows();
    MemTable &right = w.rightRows();
    QVERIFY(rowOf(right, Gone) >= 0);
    // First group: the Gone row alone, with a fee of 63 × 18 = 1134. Second group: the left row of
    // spec 2, with a fee of 80 × 18 = 1440.
    w.toggle(right, rowOf(right, Gone));
    w.recordGroup(WriteOffFee{0, "钢管", dec("63"), dec("18"), Money::fromDecimal(dec("1134"))},
                  true);
    w.toggle(left, rowOf(left, 2));
    w.recordGroup(WriteOffFee{0, "钢管", dec("80"), dec("18"), Money::fromDecimal(dec("1440"))},
                  true);
    // The still-out 6米 ticked and priced anew, not recorded yet.
    w.toggle(right, rowOf(right, 1));
    right.edit();
    right.fieldByName("dj")->setDecimal(dec("19"));
    right.post();
    // Sets day 2024-08-01 and warehouse 1 on the window for the saves that follow.
    w.takeDayAndWarehouse(QDate(2024, 8, 1), 1, "仓库");

    // The deletes go straight through rado(), so the window's grids and groups still name the
    // specification. Lines go before their bill, and the bill before the specification.
    db.rado().exec("delete from fldmxz where clgg_bh=:s", {{"s", Gone}});
    db.rado().exec("delete from fldzz where dj_bh=9105");
    db.rado().exec("delete from clbz where clgg_bh=:s", {{"s", Gone}});
    // The refused save speaks exactly one message naming the specification and writes no header.
    QVERIFY(!w.save());
    QCOMPARE(voice.texts(), QStringList{"对不起，你选择的材料规格“钢管9米”已经被删除，不能保存！"});
    QCOMPARE(
        db.count("select count(*) from clzsgl where ht_bh=:ht", {{"ht", WriteOffServer::leaseOut}}),
        0);
    // After the refusal the Gone group is dropped whole, fee included. The spec 2 row stays off
    // the left grid because the remaining group still holds it. The right grid keeps only spec 1,
    // still ticked at price 19.
    QCOMPARE(rowOf(right, Gone), -1);
    QCOMPARE(rowOf(left, 2), -1); // taken by the group still pending
    QCOMPARE(right.recordCount(), 1);
    QVERIFY(right.fieldByName("_checkbox")->asBoolean());
    QCOMPARE(right.fieldByName("dj")->asDecimal(), dec("19"));
    // Only the second group remains and keeps group number 2: material lx 1 spec 2 with 20 pieces,
    // and its 1440 fee.
    QCOMPARE(groupsOf(w.pending()), (QStringList{"2 1 2 20", "2 钢管 1440"}));

    // Clearing the recorder means a failed second save reports only its own messages.
    voice.said.clear();
    QVERIFY2(w.save(), qPrintable(voice.texts().join(u'|')));
    // The contract now has exactly one header. Its stored groups equal the pending ones, so the
    // ticked spec 1 row, which was never recorded as a group, is not stored.
    const qint64 header =
        db.scalar("select dj_bh from clzsgl where ht_bh=:ht", {{"ht", WriteOffServer::leaseOut}})
            .toLongLong();
    QCOMPARE(storedGroups(db, header), (QStringList{"2 1 2 20", "2 钢管 1440"}));
}
