/*
 * Runs the storage-return, sublease-in and sublease-return bills through the shared BillFrame
 * paths, with one row per backend and bill kind. billOf picks the concrete class. Each test then
 * reads the table names, number prefix, fee-line table and report template from the bill's
 * BillKind, so one test body serves all three kinds. A SendBackServer fixture supplies the
 * contracts and stock, ShownMessages captures message boxes, and showOverQuantity captures any
 * over-return list. The tests cover the full save, reload, change and delete cycle, refusal by
 * quantity rule before anything is committed, the contract-kind guard, the accepted piece counts
 * and printing.
 */
#include "billtexts.h"
#include "feebill.h"
#include "feelines.h"
#include "sendbackfixture.h"
#include "shownmessages.h"
#include "storagereturnbill.h"
#include "subleasebill.h"
#include "testregistry.h"

#include <QTest>

// The storage-return, sublease-in and sublease-return bills on the bill frame.

namespace
{

using Lines = QList<std::pair<int, const char *>>;

// Every kind other than StorageReturn, including any unlisted one, gets a SubleaseBill built with
// that kind.
std::unique_ptr<BillFrame> billOf(Tdata &data, BillKind::Id kind)
{
    if (kind == BillKind::StorageReturn)
        return std::make_unique<StorageReturnBill>(data);
    return std::make_unique<SubleaseBill>(data, kind);
}

const QList<std::pair<const char *, BillKind::Id>> kinds{
    {"storage return", BillKind::StorageReturn},
    {"sublease in", BillKind::SubleaseIn},
    {"sublease return", BillKind::SubleaseReturn}};

// The kind goes in as an int, so each test turns it back into a BillKind::Id before calling
// billOf.
void addKindRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &[name, kind] : kinds)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), name) << b << int(kind);
}

// What the over-return list showed: one "name|in|back|this|left" per row.
QStringList overSentBack(DataSet &check)
{
    return listed(check, {"clmc", "fl", "ys", "bcs", "cz"});
}

} // namespace

class TestSendBackBills : public QObject
{
    Q_OBJECT

private slots:
    void savedReloadedChangedDeleted_data() { addKindRows(); }
    void savedReloadedChangedDeleted();
    void checkedBeforeCommit_data();
    void checkedBeforeCommit();
    void wrongContractKindRefused_data() { addKindRows(); }
    void wrongContractKindRefused();
    void piecesAccepted_data();
    void piecesAccepted();
    void printedToPdf_data() { addKindRows(); }
    void printedToPdf();
};

void TestSendBackBills::savedReloadedChangedDeleted()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    SendBackServer db(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    const std::unique_ptr<BillFrame> bill = billOf(*db.data, BillKind::Id(kind));
    const BillKind &k = bill->kind();
    // A fee is typed on the first line, and checked below, only for kinds whose BillKind names a
    // fee-line table.
    const bool fees = k.feeLines != nullptr;
    const QString header = QLatin1String(k.header), lines = QLatin1String(k.lines);
    // 20 pieces of 6 m tube: 120 m × 3.33 kg.
    SendBackServer::fillNew(*bill,
                            {{SendBackServer::Tube6m, "20"}, {SendBackServer::Coupler, "4"}});
    if (fees) {
        bill->ADO_mx().first();
        bill->ADO_mx().edit();
        bill->ADO_mx().fieldByName(FeeLines::fieldName(2))->setText(QStringLiteral("3"));
        bill->ADO_mx().post();
    }
    // The freight prices the trip at the minimum 5 t, loading and unloading by the weight.
    bill->priceFreight();
    // The tube alone weighs 120 m × 3.33 kg = 399.6 kg, or 0.3996 t; the four couplers make up the
    // remaining 0.005 t.
    QCOMPARE(bill->weightText, QStringLiteral("0.4046"));
    bill->internalFreight = QStringLiteral("50");
    // Counted before the save, so exactly one new log row can be put down to it.
    const qint64 logBefore = db.count("select count(*) from oper_log");
    QVERIFY(bill->save());
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));
    const int id = bill->CurDjBh();
    QVERIFY(id > 0);
    QCOMPARE(bill->state(), BillFrame::State::Saved);
    const ResultSet h = db.rado().query(
        QStringLiteral("select * from %1 where dj_bh=:id").arg(header), {{"id", id}});
    QCOMPARE(h.value(0, "dj_lx").toInt(), 0);
    QCOMPARE(h.value(0, "kpr").toString(), LoginState::administratorName());
    QVERIFY(h.value(0, k.numberColumn).toString().startsWith(QLatin1String(k.prefix)));
    QCOMPARE(h.value(0, k.personColumn).toString(), QStringLiteral("刘芳"));
    // yf is the minimum-weight price set by priceFreight, while scf and xcf follow the 0.4046 t
    // weight.
    QCOMPARE(decimalText(h.value(0, "yf")), QStringLiteral("200"));
    QCOMPARE(decimalText(h.value(0, "scf")), QStringLiteral("4.05"));
    QCOMPARE(decimalText(h.value(0, "xcf")), QStringLiteral("4.86"));
    QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where dj_bh=:id").arg(lines),
                      {{"id", id}}),
             2);
    // The stored quantity is compared to "select 3.0000" run on the same backend, so the expected
    // value has that backend's own decimal type.
    if (fees)
        QCOMPARE(db.rado()
                     .query(QStringLiteral("select mx_bh,xlbz_bh,sl from %1 where dj_bh=:id")
                                .arg(QLatin1String(k.feeLines)),
                            {{"id", id}})
                     .rows,
                 (QList<QVariantList>{{0, 2, db.scalar("select 3.0000")}}));
    // The transport row is keyed by bill number and the kind's prefix, and it carries the internal
    // freight and the weight.
    const ResultSet t = db.rado().query("select * from nbys where dj_bh=:id and djlx=:k",
                                        {{"id", id}, {"k", QLatin1String(k.prefix)}});
    QCOMPARE(t.rows.size(), 1);
    QCOMPARE(decimalText(t.value(0, "yf")), QStringLiteral("50"));
    QCOMPARE(decimalText(t.value(0, "zl")), QStringLiteral("0.4046"));
    QCOMPARE(db.count("select count(*) from oper_log"), logBefore + 1);
    QCOMPARE(db.scalar("select command_type from oper_log where dj_bh=:id and dj_type=:t",
                       {{"id", id}, {"t", k.text(k.caption)}}),
             QVariant(QStringLiteral("新建")));

    // Reloaded: the weight is the lines' own; changed without internal freight, saved again.
    bill->LoadBill(id);
    // After the reload, the freight reads back formatted to two decimals and the weight is worked
    // out again from the stored lines.
    QCOMPARE(bill->internalFreight, QStringLiteral("50.00"));
    QCOMPARE(bill->weightText, QStringLiteral("0.4046"));
    QCOMPARE(bill->ADO_mx().recordCount(), 2);
    if (fees)
        QCOMPARE(decimalText(bill->ADO_mx().fieldByName(FeeLines::fieldName(2))->value()),
                 QStringLiteral("3"));
    bill->beginEditing();
    bill->ADO_mx().first();
    // Deleting the first line drops the tube and its fee. With internal freight cleared, the save
    // must keep the same bill number and remove both the transport row and every fee line.
    bill->ADO_mx().deleteRecord();
    bill->internalFreight.clear();
    QVERIFY(bill->save());
    QCOMPARE(bill->CurDjBh(), id);
    QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where dj_bh=:id").arg(lines),
                      {{"id", id}}),
             1);
    QCOMPARE(db.count("select count(*) from nbys where dj_bh=:id and djlx=:k",
                      {{"id", id}, {"k", QLatin1String(k.prefix)}}),
             0);
    if (fees)
        QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where dj_bh=:id")
                              .arg(QLatin1String(k.feeLines)),
                          {{"id", id}}),
                 0);
    QCOMPARE(db.count("select count(*) from oper_log where dj_bh=:id and dj_type=:t and "
                      "command_type='变更'",
                      {{"id", id}, {"t", k.text(k.caption)}}),
             1);

    // remove() must clear the header and the lines, log a deletion under the kind's caption, and
    // return the frame to New.
    QVERIFY(bill->remove());
    QCOMPARE(boxes.texts.last(), QStringLiteral("删除表单成功！"));
    for (const QString &table : {header, lines})
        QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where dj_bh=:id").arg(table),
                          {{"id", id}}),
                 0);
    QCOMPARE(db.count("select count(*) from oper_log where dj_bh=:id and dj_type=:t and "
                      "command_type='删除'",
                      {{"id", id}, {"t", k.text(k.caption)}}),
             1);
    QCOMPARE(bill->state(), BillFrame::State::New);
}

void TestSendBackBills::checkedBeforeCommit_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rule");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("message");
    // 51 dashes: the divider that the rule messages print between the heading and the names.
    const QString dashes(51, u'-');
    // Lines are pairs of specification number and pieces. Worked rows: one more gives 100 - 30 -
    // 71 = -1, and never stored gives 0 - 0 - 2 = -2. Sublease in has no return rule, so 900 of a
    // name never issued still saves.
    struct Case {
        const char *name;
        BillKind::Id kind;
        int rule;
        Lines lines;
        QStringList list;
        QString message;
    };
    // 100 pieces of 6 m tube brought under each contract, 30 sent back on another bill.
    const QList<Case> cases{
        {"storage return what is left", BillKind::StorageReturn, 0, {{1, "70"}}, {}, {}},
        {"storage return one more",
         BillKind::StorageReturn,
         0,
         {{1, "71"}},
         {QStringLiteral("钢管|100|30|71|-1")},
         {}},
        {"storage return never stored",
         BillKind::StorageReturn,
         0,
         {{2, "2"}},
         {QStringLiteral("钢管|0|0|2|-2")},
         {}},
        {"sublease return one more",
         BillKind::SubleaseReturn,
         0,
         {{1, "71"}},
         {QStringLiteral("钢管|100|30|71|-1")},
         {}},
        {"sublease return rule 1",
         BillKind::SubleaseReturn,
         1,
         {{2, "1"}},
         {},
         QStringLiteral("下列材料规格由于没有发生过租入业务，属于多还材料规格：\n") + dashes +
             QStringLiteral("\n钢管(Φ48×3.0×4m)\n")},
        {"sublease return rule 2",
         BillKind::SubleaseReturn,
         2,
         {{902, "6"}},
         {},
         QStringLiteral("下列材料发料数大于还还数数，属于多还材料：\n") + dashes +
             QStringLiteral("\n方钢  多收(-2)\n")},
        {"sublease return rule 3",
         BillKind::SubleaseReturn,
         3,
         {{7, "1"}},
         {},
         QStringLiteral("下列材料由于没有发生过租入业务，属于多还收材料：\n") + dashes +
             QStringLiteral("\n钢模板\n")},
        {"sublease return rule 4",
         BillKind::SubleaseReturn,
         4,
         {{7, "1"}, {1, "900"}},
         {},
         QStringLiteral("下列材料由于没有签订过合同，可能无法计算租费，\n"
                        "你如果想收入本材料，请修改合同，增加本材料的租金") +
             dashes + QStringLiteral("\n钢模板\n")},
        {"sublease in unlimited", BillKind::SubleaseIn, 0, {{7, "900"}}, {}, {}},
    };
    for (TestServer::Backend b : TestServer::backends())
        for (const Case &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b << int(c.kind) << c.rule << c.lines << c.list << c.message;
}

// A failed check leaves nothing of the bill behind (header, transport row, lines, fee lines,
// log row) and the bill in the window as typed.
void TestSendBackBills::checkedBeforeCommit()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, rule);
    QFETCH(Lines, lines);
    QFETCH(QStringList, list);
    QFETCH(QString, message);
    SendBackServer db(backend);
    db.setRule(rule);
    ShownMessages boxes;
    const std::unique_ptr<BillFrame> bill = billOf(*db.data, BillKind::Id(kind));
    QStringList shown;
    bill->showOverQuantity = [&](DataSet &check) { shown = overSentBack(check); };
    SendBackServer::fillNew(*bill, lines);
    // Set so that a save which got through would also write a transport row, which the count below
    // would catch.
    bill->internalFreight = QStringLiteral("10");
    // Sums the rows of the kind's header and line tables, nbys and oper_log. An unchanged sum
    // after a refused save shows that nothing was partly written.
    const QString everything = QStringLiteral(
        "select (select count(*) from %1)+(select count(*) from %2)+(select count(*) from nbys)"
        "+(select count(*) from oper_log)");
    const QString counted =
        everything.arg(QLatin1String(bill->kind().header), QLatin1String(bill->kind().lines));
    const qint64 before = db.count(counted);
    const bool passes = list.isEmpty() && message.isEmpty();
    QCOMPARE(bill->save(), passes);
    // Compared on a pass too: an empty list then proves that the over-return hook was never
    // called.
    QCOMPARE(shown, list);
    if (passes) {
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        return;
    }
    // A listed refusal shows no message box; a rule refusal shows only its own message.
    QCOMPARE(boxes.texts, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(db.count(counted), before);
    // The refused bill keeps no number, still holds every typed line for correction, and leaves no
    // transaction open on the connection.
    QCOMPARE(bill->CurDjBh(), 0);
    QCOMPARE(bill->ADO_mx().recordCount(), lines.size());
    QVERIFY(!db.data->RADO().inTransaction());
}

// A contract of the other kind is refused, typed or set; the picker only offers the right kind.
void TestSendBackBills::wrongContractKindRefused()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    SendBackServer db(backend);
    ShownMessages boxes;
    const std::unique_ptr<BillFrame> bill = billOf(*db.data, BillKind::Id(kind));
    // contractKind 0 marks the sublease kinds. Each side uses the other side's contract number as
    // the wrong one.
    const bool sublease = bill->kind().contractKind == 0;
    const QString wrongNumber = sublease ? QStringLiteral("HT9003") : QStringLiteral("HT9002");
    const QString expected = sublease ? QStringLiteral("对不起，合同%1不是租入合同（转租业务），"
                                                       "本单据只能使用租入合同（转租业务）！")
                                      : QStringLiteral("对不起，合同%1不是租出合同，本单据只能使用"
                                                       "租出合同！");
    SendBackServer::fillNew(*bill, {{SendBackServer::Tube6m, "1"}});
    // Typing refuses the number before it reaches ht_bh, which stays 0.
    QVERIFY(!bill->enterContractNumber(wrongNumber));
    QCOMPARE(boxes.texts, QStringList{expected.arg(wrongNumber)});
    QCOMPARE(bill->ADO_zz().fieldByName("ht_bh")->asInteger(), 0);
    boxes.texts.clear();
    QVERIFY(
        bill->enterContractNumber(sublease ? QStringLiteral("HT9002") : QStringLiteral("HT9003")));
    QVERIFY(boxes.texts.isEmpty());

    // setContract skips the typing check, so save() must catch the wrong kind itself. It must show
    // the same message, place the refusal at the contract, and add no header row.
    bill->setContract(sublease ? SendBackServer::LeaseOut : SendBackServer::Sublease);
    const QString header = QLatin1String(bill->kind().header);
    const qint64 bills = db.count(QStringLiteral("select count(*) from %1").arg(header));
    QVERIFY(!bill->save());
    QCOMPARE(boxes.texts, QStringList{expected.arg(wrongNumber)});
    QCOMPARE(bill->refusal().place, BillFrame::Place::Contract);
    QCOMPARE(db.count(QStringLiteral("select count(*) from %1").arg(header)), bills);
}

void TestSendBackBills::piecesAccepted_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<bool>("saves");
    // Storage return refuses 0.4 and saves 0.6. The sublease kinds save half a piece but refuse 0
    // and negative counts, all with the same message.
    struct Case {
        BillKind::Id kind;
        const char *pieces;
        bool saves;
    };
    // The storage return wants a whole piece at least; the sublease bills any part of one.
    const QList<Case> cases{
        {BillKind::StorageReturn, "0.4", false}, {BillKind::StorageReturn, "0.6", true},
        {BillKind::SubleaseIn, "0.5", true},     {BillKind::SubleaseIn, "0", false},
        {BillKind::SubleaseReturn, "0.5", true}, {BillKind::SubleaseReturn, "-2", false}};
    // Row names carry the kind's number prefix and the typed count, so a failing row shows both.
    for (TestServer::Backend b : TestServer::backends())
        for (const Case &c : cases)
            QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(b)),
                          billkinds::of(c.kind).prefix, c.pieces)
                << b << int(c.kind) << QString::fromLatin1(c.pieces) << c.saves;
}

void TestSendBackBills::piecesAccepted()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(QString, pieces);
    QFETCH(bool, saves);
    SendBackServer db(backend);
    ShownMessages boxes;
    const std::unique_ptr<BillFrame> bill = billOf(*db.data, BillKind::Id(kind));
    SendBackServer::fillNew(*bill, {{SendBackServer::Coupler, "2"}});
    // The coupler line is valid; the second line, with Tube6m, carries the count under test.
    bill->addLine();
    bill->ADO_mx().fieldByName("clgg_bh")->setInteger(SendBackServer::Tube6m);
    bill->ADO_mx().fieldByName("sl")->setText(pieces);
    QCOMPARE(bill->save(), saves);
    if (!saves) {
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("单据开的材料数量小于0！")});
        return;
    }
    // The stored sl, printed through decimalText, must read back exactly as typed, e.g. 0.5 for
    // 0.5.
    QCOMPARE(decimalText(db.scalar(QStringLiteral("select sl from %1 where dj_bh=:id and "
                                                  "clgg_bh=1")
                                       .arg(QLatin1String(bill->kind().lines)),
                                   {{"id", bill->CurDjBh()}})),
             pieces);
}

void TestSendBackBills::printedToPdf()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    SendBackServer db(backend);
    ShownMessages boxes;
    const std::unique_ptr<BillFrame> bill = billOf(*db.data, BillKind::Id(kind));
    const BillKind &k = bill->kind();
    SendBackServer::fillNew(*bill,
                            {{SendBackServer::Tube6m, "20"}, {SendBackServer::Coupler, "4"}});
    if (k.feeLines) {
        bill->ADO_mx().first();
        bill->ADO_mx().edit();
        bill->ADO_mx().fieldByName(FeeLines::fieldName(1))->setText(QStringLiteral("2"));
        bill->ADO_mx().post();
    }
    // The value set in Cph must appear in the printout.
    bill->ADO_zz().fieldByName("Cph")->setString(QStringLiteral("苏A3F629"));
    QVERIFY(bill->save());
    bill->handReport();
    QString error;
    const QString text = printedText(*db.data, k.reportTemplate, &error);
    QVERIFY2(!text.isEmpty(), qPrintable(error));
    // section(u'-', -1) keeps the caption's text after its last dash, e.g. A-B gives B; a caption
    // without a dash is kept whole.
    QStringList expected{
        k.text(k.caption).section(u'-', -1), bill->ADO_zz().fieldByName(k.numberColumn)->asString(),
        QStringLiteral("苏A3F629"),          QStringLiteral("Φ48×3.0×6m"),
        QStringLiteral("直角扣件"),          QStringLiteral("刘芳")};
    // Only kinds with fee lines print the loss summary, here showing the 2 typed on the tube line.
    if (k.feeLines)
        expected << QStringLiteral("钢管:丢失2根;");
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + u'\n' + text));
}

QINTRA_TEST(TestSendBackBills)
#include "tst_sendbackbills.moc"
