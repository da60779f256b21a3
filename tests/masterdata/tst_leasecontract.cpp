/*
 * Tests how a lease contract fills, checks, saves and removes its header and row data on each test
 * backend. Most tests use a server shared per backend and start from the contract
 * fillValidContract builds, then change one thing. ShownMessages collects the texts of the boxes
 * shown and gives them the set answer, so a test can check each message and steer each question.
 * Tests that change the shared server's company settings put them back, because later rows reuse
 * that server.
 */
#include "clock.h"
#include "contractfixture.h"
#include "dataseterror.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// A save counts as successful when this is the text shown. saveRules compares each case's message
// with it to work out whether the save should have stored anything.
const QString savedMessage = QStringLiteral("保存成功！");

// One row per backend and case, named after both; `row` adds the case's columns.
template <class Case>
void addBackendCases(const QList<Case> &cases,
                     const std::function<void(QTestData &, const Case &)> &row)
{
    // Each row's data starts with the backend, so every _data function using this must add the
    // backend column first, with the row callback adding its own columns in the order declared.
    // For example, two backends and eleven cases give 22 rows, named like "<backend> 4 cycle 0".
    for (TestServer::Backend b : TestServer::backends())
        for (const Case &c : cases)
            row(QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name) << b, c);
}

// Counts the stored headers carrying the number `htbh`. Tests read it before and after a save to
// show that exactly one contract was added, or none.
int contractsNumbered(ContractServer &db, const QString &htbh)
{
    return db.scalar("select count(*) from htkzb where htbh=:n", {{"n", htbh}}).toInt();
}

// A dated 钢管 row from `start` to `end`, left in edit.
void appendDated(LeaseContract &c, const QDate &start, const QDate &end)
{
    // The row is left unposted. Callers either post it, which runs the row checks, or leave it in
    // edit so that the save has to deal with it.
    c.datedRents().append();
    setField(c.datedRents(), "cl_bh", 1);
    setField(c.datedRents(), "ksrq", start);
    setField(c.datedRents(), "jsrq", end);
}

} // namespace

// Data functions that call addBackendRows give each test only a backend column; the others add
// their own columns after it through addBackendCases.
class TestLeaseContract : public QObject
{
    Q_OBJECT

private slots:
    void leaseEnd_data();
    void leaseEnd();
    void newContractDefaults_data() { addBackendRows(); }
    void newContractDefaults();
    void saveRules_data();
    void saveRules();
    void refusalReadPastTheIdleLimit_data() { addBackendRows(); }
    void refusalReadPastTheIdleLimit();
    void rentRowRules_data();
    void rentRowRules();
    void datedRowRules_data();
    void datedRowRules();
    void unpricedDatedRowRefused_data() { addBackendRows(); }
    void unpricedDatedRowRefused();
    void datedRowLeftInEdit_data() { addBackendRows(); }
    void datedRowLeftInEdit();
    void newRowLeftBlank_data();
    void newRowLeftBlank();
    void removalOfMovedMaterial_data();
    void removalOfMovedMaterial();
};

// The expected end is three months on with the day kept, or the month's last day when that day
// does not exist: 31 Jan gives 30 Apr, and 30 Nov 2023 gives 29 Feb 2024.
void TestLeaseContract::leaseEnd_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("31 Jan: last day of April") << QDate(2025, 1, 31) << QDate(2025, 4, 30);
    QTest::newRow("30 Nov: 29 Feb of a leap year") << QDate(2023, 11, 30) << QDate(2024, 2, 29);
    QTest::newRow("30 Nov: 28 Feb") << QDate(2024, 11, 30) << QDate(2025, 2, 28);
    QTest::newRow("same day three months on") << QDate(2025, 3, 15) << QDate(2025, 6, 15);
    QTest::newRow("across the year") << QDate(2025, 10, 31) << QDate(2026, 1, 31);
}

// Pure date arithmetic on a static method, so no server or backend is involved.
void TestLeaseContract::leaseEnd()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QCOMPARE(LeaseContract::defaultLeaseEnd(start), end);
}

void TestLeaseContract::newContractDefaults()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer &db = sharedContractServer(backend);
    // A company cycle of 2 is not taken: a new contract settles monthly.
    db.rado().exec("update gs_tz set jszq=2, kscl=1, jsfs=2");
    // The settings are loaded again after the update, so the contract built below starts from the
    // changed row.
    db.data->companySettings().load(db.rado());
    // The clock is pinned to 31 Jan 2025 so the signing and start dates are known. The default end
    // then traces to 30 Apr, as in leaseEnd.
    Clock::setFixed(QDateTime(QDate(2025, 1, 31), QTime(9, 0)));
    LeaseContract c(*db.data);
    c.load(0);
    c.editHeader();
    // The clock is released before any check, because a failing QCOMPARE returns from the test and
    // would otherwise leave it fixed for later tests.
    Clock::setFixed({});
    DataSet &h = c.header();
    QVERIFY(h.fieldByName("htbh")->asString().startsWith("HT"));
    QCOMPARE(h.fieldByName("qdsj")->asDate(), QDate(2025, 1, 31));
    QCOMPARE(h.fieldByName("czsj")->asDate(), QDate(2025, 1, 31));
    QCOMPARE(h.fieldByName("jssj")->asDate(), QDate(2025, 4, 30));
    QCOMPARE(h.fieldByName("jszq")->asInteger(), 1);
    QCOMPARE(h.fieldByName("htlx")->asInteger(), 1);
    QCOMPARE(h.fieldByName("sl_clxt")->asInteger(), 1);
    QCOMPARE(h.fieldByName("jsfs")->asInteger(), 2);
    QCOMPARE(h.fieldByName("tzzf")->asDecimal(), *Decimal::parse(u"0.2"));
    QCOMPARE(h.fieldByName("znjbfb")->asDecimal(), *Decimal::parse(u"0.0005"));
    QCOMPARE(h.fieldByName("znjqsrq")->asInteger(), 10);
    QCOMPARE(h.fieldByName("clyf")->asDecimal(), Decimal(30));
    QCOMPARE(h.fieldByName("zlztts")->asInteger(), 0);
    QVERIFY(h.fieldByName("gcmc")->isNull());
    // Puts back the shared server's company settings and reloads them, so later tests on this
    // backend see the usual defaults.
    db.rado().exec("update gs_tz set jszq=1, kscl=0, jsfs=0");
    db.data->companySettings().load(db.rado());
}

// The number in a case name ties it to a save rule. resetField and resetTo name a header field the
// refusal sets back, for example jszq back to 1 after an empty cycle. place is the
// LeaseContract::Place that refusedAt should report, stored as an int.
void TestLeaseContract::saveRules_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("withRent");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("resetField");
    QTest::addColumn<QVariant>("resetTo");
    QTest::addColumn<int>("place");

    using P = LeaseContract::Place;
    struct Case {
        const char *name;
        QVariantMap changes;
        bool withRent;
        const char *message;
        const char *resetField;
        QVariant resetTo;
        P place;
    };
    const QList<Case> cases{
        {"valid contract", {}, true, "保存成功！", "", {}, P::None},
        {"1 blank project name",
         {{"gcmc", "   "}},
         true,
         "对不起，你没有输入工程名称！",
         "",
         {},
         P::ProjectName},
        {"2 no site address",
         {{"gcdz", ""}},
         true,
         "对不起，你没有输入工程地址！",
         "",
         {},
         P::ProjectAddress},
        {"3 no lessee", {{"khdabh", 0}}, true, "对不起，请你选择承租单位！", "", {}, P::Lessee},
        {"4 empty cycle", {{"jszq", QVariant()}}, true, "结算周期不能为空！", "jszq", 1, P::Cycle},
        {"4 cycle 0", {{"jszq", 0}}, true, "结算周期不能小于等于0！", "jszq", 1, P::Cycle},
        {"4 cycle -2", {{"jszq", -2}}, true, "结算周期不能小于等于0！", "jszq", 1, P::Cycle},
        {"5 lease-out may not receive anything",
         {{"sl_clxt", 4}},
         true,
         "针对租出合同，可收材料不能设置成无限制",
         "sl_clxt",
         0,
         P::ReturnRule},
        {"5 sublease keeps unlimited",
         {{"htlx", 0}, {"sl_clxt", 4}},
         true,
         "保存成功！",
         "sl_clxt",
         4,
         P::None},
        {"7 no rent rows",
         {},
         false,
         "你没有输入约租材料，本合同无法保存，请正确填写后再保存！",
         "",
         {},
         P::None},
        {"9 number of another contract",
         {{"htbh", "HT240301001"}},
         true,
         "合同编号重复，不能保存，请正确填写后再保存！",
         "",
         {},
         P::None},
    };
    // Appends the case's values in the order of the columns declared above, after the backend the
    // helper has already added.
    addBackendCases<Case>(cases, [](QTestData &row, const Case &c) {
        row << c.changes << c.withRent << QString::fromUtf8(c.message)
            << QString::fromUtf8(c.resetField) << c.resetTo << int(c.place);
    });
}

void TestLeaseContract::saveRules()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QVariantMap, changes);
    QFETCH(bool, withRent);
    QFETCH(QString, message);
    QFETCH(QString, resetField);
    QFETCH(QVariant, resetTo);
    QFETCH(int, place);
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    // Yes answers any question the save might ask, so only refusals stop it.
    boxes.answer = Messages::Answer::Yes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    // Removing the single rent row is how case 7 reaches a save with no rent rows at all.
    if (!withRent)
        QVERIFY(c.removeRent(LeaseContract::Removal::CtrlD));
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        setField(c.header(), it.key(), it.value());
    // The number is read after the changes, so case 9 counts the other contract's number. Its
    // count has to stay the same.
    const QString htbh = c.header().fieldByName("htbh")->asString();
    const int before = contractsNumbered(db, htbh);

    // Clears the texts so that only what the save shows is compared.
    boxes.texts.clear();
    const bool saved = c.save();
    QCOMPARE(boxes.texts, QStringList{message}); // shown once, nothing after it
    QCOMPARE(saved, message == savedMessage);
    // A successful save has to report P::None. A refusal reports the field the operator is sent
    // back to.
    QCOMPARE(int(c.refusedAt()), place);
    QCOMPARE(c.isSaved(), saved);
    QCOMPARE(contractsNumbered(db, htbh), before + (saved ? 1 : 0));
    // After a refusal such as "4 cycle -2", the field must read its reset value: here jszq holds 1
    // again.
    if (!resetField.isEmpty())
        QCOMPARE(c.header().fieldByName(resetField)->asInteger(), resetTo.toLongLong());
    // For stored contracts, the stored sl_clxt must match the header. Case "5 sublease keeps
    // unlimited" checks that 4 reaches the server.
    if (saved)
        QCOMPARE(
            db.scalar("select sl_clxt from htkzb where ht_bh=:id", {{"id", c.id()}}).toLongLong(),
            c.header().fieldByName("sl_clxt")->asInteger());
}

// A contract refused for another contract's number, the refusal read for longer than the server
// lets a transaction stand silent, saves at the next try with a number of its own.
void TestLeaseContract::refusalReadPastTheIdleLimit()
{
    // This test uses a private server whose idle timeout is 1 s, so the shared servers keep their
    // own settings.
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend, {{QStringLiteral("transaction_idle_timeout_s"), 1}});
    const QString duplicate = QStringLiteral("合同编号重复，不能保存，请正确填写后再保存！");
    ShownMessages boxes;
    // The duplicate box stays open for 2.5 s, longer than the server lets a transaction sit idle.
    // The refusal therefore has to be shown with no transaction open.
    boxes.slowText = duplicate;
    boxes.readingMs = 2500;
    LeaseContract c(*db.data);
    fillValidContract(c);
    const QString own = c.header().fieldByName("htbh")->asString();
    setField(c.header(), "htbh", QStringLiteral("HT240301001"));
    QVERIFY(!c.save());
    QCOMPARE(boxes.texts, QStringList{duplicate});
    // No transaction may still be open once the refusal has been shown.
    QVERIFY(!db.data->RADO().inTransaction());

    // The header goes back into edit before the number can be changed again after the refused
    // save.
    c.editHeader();
    setField(c.header(), "htbh", own);
    QVERIFY(c.save());
    QCOMPARE(boxes.texts, (QStringList{duplicate, savedMessage}));
    QCOMPARE(contractsNumbered(db, own), 1);
    // The server must never have had to end a transaction for idling during either save.
    QVERIFY(!db.server->log().contains(QStringLiteral("transaction left open too long")));
}

// charges lists, in order, the xl_bh values of the loss prices after the post. rentRows is the
// number of rent rows that remain. An empty message means the post must not throw.
void TestLeaseContract::rentRowRules_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rentRows");
    QTest::addColumn<QList<int>>("charges");
    struct Case {
        const char *name;
        QVariantMap row;
        const char *message;
        int rentRows;
        QList<int> charges;
    };
    // Each case posts a second row after the 钢管 row of a valid contract.
    const QList<Case> cases{
        {"6 empty row dropped without a word", {}, "", 1, {1, 2}},
        {"6 zero prices below half a unit still empty",
         {{"zjjg", "0.0004"}, {"yzlsl", "0"}, {"jz", "0.3"}},
         "",
         1,
         {1, 2}},
        {"6 a priced row needs its material", {{"jz", "5"}}, "字段'材料名称'必须有值", 1, {1, 2}},
        {"11 a new material brings its charges", {{"cl_bh", 2}}, "", 2, {1, 2, 3}},
        {"11 a material without charges brings none", {{"cl_bh", 901}}, "", 2, {1, 2}},
        {"second row of the same material refused",
         {{"cl_bh", 1}},
         "对不起，这种材料已经有租费标准，同一种材料不能重复输入！",
         1,
         {1, 2}},
    };
    addBackendCases<Case>(cases, [](QTestData &row, const Case &c) {
        row << c.row << QString::fromUtf8(c.message) << c.rentRows << c.charges;
    });
}

void TestLeaseContract::rentRowRules()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QVariantMap, row);
    QFETCH(QString, message);
    QFETCH(int, rentRows);
    QFETCH(QList<int>, charges);
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    // Rule 10: the material's own prices replace what the row held.
    c.rents().first();
    QCOMPARE(c.rents().fieldByName("zjjg")->asDecimal(), *Decimal::parse(u"0.012"));
    QCOMPARE(c.rents().fieldByName("jz")->asDecimal(), Decimal(18));
    QCOMPARE(c.rents().fieldByName("yzlsl")->asDecimal(), Decimal(10000000));

    c.rents().append();
    // A new row starts priced at 0: the case's prices stand for what the operator typed.
    for (const char *f : {"zjjg", "yzlsl", "jz"})
        setField(c.rents(), f, QVariant::fromValue(Decimal()));
    // Material numbers go in as they are. Every price is parsed into a Decimal, as the operator's
    // typing would produce.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        setField(c.rents(), it.key(),
                 it.key() == "cl_bh" ? it.value()
                                     : QVariant::fromValue(*Decimal::parse(it.value().toString())));
    QString refused;
    // A refused post throws DataSetError. The row still being inserted is cancelled, so the
    // removals below act only on posted rows.
    try {
        c.rents().post();
    } catch (const DataSetError &e) {
        refused = e.message();
        if (c.rents().state() == DataSetState::Insert)
            c.rents().cancel();
    }
    QCOMPARE(refused, message);
    // Row rules applied at post report through the exception, never through a box.
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(c.rents().recordCount(), rentRows);
    // Collects the xl_bh of every loss price in order, to check which charges the new material
    // brought.
    QList<int> copied;
    for (int i = 0; i < c.lossPrices().recordCount(); ++i) {
        DataSet::RecordScope scope(c.lossPrices(), i);
        copied << int(c.lossPrices().fieldByName("xl_bh")->asInteger());
    }
    QCOMPARE(copied, charges);

    // Rule 12: No keeps the row; Yes removes it with every charge of its material.
    c.rents().first();
    // The first row is material 1. Answering No must leave every row in place.
    boxes.answer = Messages::Answer::No;
    QVERIFY(!c.removeRent(LeaseContract::Removal::Navigator));
    QCOMPARE(c.rents().recordCount(), rentRows);
    boxes.answer = Messages::Answer::Yes;
    QVERIFY(c.removeRent(LeaseContract::Removal::Navigator));
    QCOMPARE(boxes.texts.last(), QStringLiteral("你真的要删除当前这种约租材料吗？"));
    QCOMPARE(c.rents().recordCount(), rentRows - 1);
    // No loss price of material 1 may be left after its row is removed.
    for (int i = 0; i < c.lossPrices().recordCount(); ++i) {
        DataSet::RecordScope scope(c.lossPrices(), i);
        QVERIFY(c.lossPrices().fieldByName("cl_bh")->asInteger() != 1);
    }
    QVERIFY(c.dataChanged());
}

// The start-after-end case shows a Yes/No question instead of throwing, and the row is gone
// afterwards. An overlap throws. A period starting on 1 Apr, the day after March ends, touches the
// first one and is kept.
void TestLeaseContract::datedRowRules_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("datedRows");
    struct Case {
        const char *name;
        QDate from, to;
        const char *shown;
        const char *refused;
        int datedRows;
    };
    // Each case adds a 钢管 row after one from 1 to 31 March 2025.
    const QList<Case> cases{
        {"8 one day", {2025, 5, 1}, {2025, 5, 1}, "", "", 2},
        {"8 start after end", {2025, 5, 1}, {2025, 4, 30}, "开始日期不得大于结束日期。", "", 1},
        {"touching periods", {2025, 4, 1}, {2025, 4, 30}, "", "", 2},
        {"overlapping periods",
         {2025, 3, 31},
         {2025, 4, 30},
         "",
         "对不起，这种材料的分段计费时间与已有的分段重叠，请正确填写！",
         1},
    };
    addBackendCases<Case>(cases, [](QTestData &row, const Case &c) {
        row << c.from << c.to << QString::fromUtf8(c.shown) << QString::fromUtf8(c.refused)
            << c.datedRows;
    });
}

void TestLeaseContract::datedRowRules()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, shown);
    QFETCH(QString, refused);
    QFETCH(int, datedRows);
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    // Each call posts at once, so the period checks run at post time.
    const auto addDated = [&](const QDate &start, const QDate &end) {
        appendDated(c, start, end);
        c.datedRents().post();
    };
    addDated({2025, 3, 1}, {2025, 3, 31});
    QString error;
    try {
        addDated(from, to);
    } catch (const DataSetError &e) {
        error = e.message();
        // Cancelling leaves the data set browsing, so recordCount below counts only posted rows.
        if (c.datedRents().state() == DataSetState::Insert)
            c.datedRents().cancel();
    }
    QCOMPARE(error, refused);
    QCOMPARE(boxes.texts, shown.isEmpty() ? QStringList() : QStringList{shown});
    // The start-after-end message is a question, asked with Yes and No.
    if (!shown.isEmpty())
        QCOMPARE(boxes.shown.first().buttons, Messages::Buttons::YesNo);
    QCOMPARE(c.datedRents().recordCount(), datedRows);
    // Rule 15: the first dated 钢管 row brought the material's charges once.
    QCOMPARE(c.datedLossPrices().recordCount(), 2);
}

// A dated period without a price is refused at the save, naming its row; a price of 0 is a
// free period and saves.
void TestLeaseContract::unpricedDatedRowRefused()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    // Adds the March and April periods. The April row, posted last, stays the current row.
    for (const auto &[start, end] : {std::pair{QDate(2025, 3, 1), QDate(2025, 3, 31)},
                                     std::pair{QDate(2025, 4, 1), QDate(2025, 4, 30)}}) {
        appendDated(c, start, end);
        c.datedRents().post();
    }
    // Clears the price of the current row, the second one, which is why the refusal names row 2.
    c.datedRents().edit();
    setField(c.datedRents(), "zjjg", QVariant());
    c.datedRents().post();
    const QString htbh = c.header().fieldByName("htbh")->asString();
    // The count is taken before the save, to show that the refused save stored no header.
    const int before = contractsNumbered(db, htbh);
    boxes.texts.clear();
    QVERIFY(!c.save());
    QCOMPARE(boxes.texts,
             QStringList{"对不起，分段计费第2行（钢管）没有输入日租金，请正确填写后再保存！"});
    QVERIFY(!c.isSaved());
    QCOMPARE(contractsNumbered(db, htbh), before);

    // A price of 0 must save: 0 marks a free period, unlike an empty price.
    c.datedRents().edit();
    setField(c.datedRents(), "zjjg", QVariant::fromValue(Decimal()));
    c.datedRents().post();
    QVERIFY(c.save());
    // Exactly one stored period has a price of 0, the April row edited above.
    QCOMPARE(db.scalar("select count(*) from fdzfbz where ht_bh=:id and zjjg=0", {{"id", c.id()}})
                 .toInt(),
             1);
}

// A dated row left in edit with its start after its end is checked as the save starts, before
// any transaction (the tests stop at a question asked inside one): after the question the row
// is gone, and the save stores the contract the grids then show and says so.
void TestLeaseContract::datedRowLeftInEdit()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    // The row is left in edit, unposted, with 1 May after 30 Apr.
    appendDated(c, {2025, 5, 1}, {2025, 4, 30});
    // The Yes answer to the date question lets the save drop the row and go on to store the
    // contract.
    QVERIFY(c.save());
    QCOMPARE(boxes.texts, (QStringList{"开始日期不得大于结束日期。", "保存成功！"}));
    QCOMPARE(c.datedRents().recordCount(), 0);
    QCOMPARE(db.scalar("select count(*) from fdzfbz where ht_bh=:id", {{"id", c.id()}}).toInt(), 0);
    // Only the one rent row from fillValidContract is stored, with no dated period.
    QCOMPARE(db.scalar("select count(*) from zfbz where ht_bh=:id", {{"id", c.id()}}).toInt(), 1);
}

void TestLeaseContract::newRowLeftBlank_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("grid");
    QTest::addColumn<bool>("erased");
    struct Case {
        const char *name;
        // The grid number indexes the row list and the table arrays in newRowLeftBlank, so those
        // orders must stay the same.
        int grid; // 0 rents, 1 loss prices, 2 dated rents
        bool erased;
    };
    const QList<Case> cases{{"rent row untouched", 0, false},
                            {"loss row untouched", 1, false},
                            {"loss row price typed and erased", 1, true},
                            {"dated row untouched", 2, false}};
    addBackendCases<Case>(cases, [](QTestData &row, const Case &c) { row << c.grid << c.erased; });
}

// The save finds a new row the operator appended and left blank, as the data set holds it when
// "保存" is pressed without the grid being left: it is no row, and the contract is stored with
// the rows it shows besides, none of them naming nothing.
void TestLeaseContract::newRowLeftBlank()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, grid);
    QFETCH(bool, erased);
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    Query *rows[] = {&c.rents(), &c.lossPrices(), &c.datedRents()};
    const int shown = rows[grid]->recordCount();
    rows[grid]->append();
    if (erased) {
        // Typing a loss price and clearing it again leaves a touched row that holds nothing.
        setField(*rows[grid], "xljg", 20);
        setField(*rows[grid], "xljg", QVariant());
    }
    // On failure, prints every message shown, joined by "|".
    QVERIFY2(c.save(), qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(boxes.texts, QStringList{savedMessage});
    // The blank row is dropped, so each grid shows the count it had before the append.
    QCOMPARE(rows[grid]->recordCount(), shown);
    const char *tables[] = {"zfbz", "zxpcbz", "fdzfbz"};
    const char *keys[] = {"cl_bh", "xl_bh", "cl_bh"};
    const SqlParams id{{"id", c.id()}};
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1 where ht_bh=:id")
                           .arg(QLatin1String(tables[grid])),
                       id)
                 .toInt(),
             shown);
    // No stored row may lack its material or specification key.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1 where ht_bh=:id and "
                                      "(%2 is null or %2=0)")
                           .arg(QLatin1String(tables[grid]), QLatin1String(keys[grid])),
                       id)
                 .toInt(),
             0);
}

void TestLeaseContract::removalOfMovedMaterial_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QStringList>("bill");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("removed");
    struct Case {
        const char *name;
        // Specifications 4, 5 and 6 belong to material 2 (扣件), and 1 to another material. :dj is
        // replaced by the bill number.
        QStringList bill; // header and line, with :id the contract
        bool saved;
        bool removed;
    };
    const QList<Case> cases{
        {"issue line",
         {"insert into fldzz(dj_bh,ht_bh) values(:dj,:id)",
          "insert into fldmxz(dj_bh,clgg_bh,sl) values(:dj,4,10)"},
         true,
         false},
        {"return line",
         {"insert into sldzz(dj_bh,ht_bh) values(:dj,:id)",
          "insert into sldmxz(dj_bh,bh,clgg_bh,sl) values(:dj,0,5,10)"},
         true,
         false},
        {"sublease-in line",
         {"insert into zrdzz(dj_bh,ht_bh) values(:dj,:id)",
          "insert into zrdmxz(dj_bh,bh,clgg_bh,sl) values(:dj,0,6,10)"},
         true,
         false},
        {"sublease-return line",
         {"insert into zrghdzz(dj_bh,ht_bh) values(:dj,:id)",
          "insert into zrghdmxz(dj_bh,bh,clgg_bh,sl) values(:dj,0,4,1)"},
         true,
         false},
        {"storage line does not count",
         {"insert into zcdzz(dj_bh,ht_bh) values(:dj,:id)",
          "insert into zcdmxz(dj_bh,bh,clgg_bh,sl) "
          "values(:dj,0,4,10)"},
         true,
         true},
        {"another material's issue line",
         {"insert into fldzz(dj_bh,ht_bh) values(:dj,:id)", "insert into fldmxz(dj_bh,clgg_bh,sl) "
                                                            "values(:dj,1,10)"},
         true,
         true},
        {"contract not saved yet", {}, false, true},
    };
    addBackendCases<Case>(
        cases, [](QTestData &row, const Case &c) { row << c.bill << c.saved << c.removed; });
}

void TestLeaseContract::removalOfMovedMaterial()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QStringList, bill);
    QFETCH(bool, saved);
    QFETCH(bool, removed);
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    LeaseContract c(*db.data);
    fillValidContract(c);
    // A second rent row, for material 2, is the one each case tries to remove.
    c.rents().append();
    setField(c.rents(), "cl_bh", 2); // 扣件: specifications 4, 5 and 6
    c.rents().post();
    if (saved) {
        QVERIFY(c.save());
        // The counter is static, so each data row inserts under a new bill number on the shared
        // server.
        static int billId = 500;
        ++billId;
        for (const QString &sql : bill)
            db.rado().exec(sql, {{"dj", billId}, {"id", c.id()}});
        // Loading again means the removal check runs against the stored contract with its bills.
        c.load(c.id());
    }
    boxes.texts.clear();
    // The last row is the 扣件 row added above.
    c.rents().last();
    // CtrlD refuses a material that issue, return or sublease lines have moved. Storage lines and
    // other materials' lines do not count.
    QCOMPARE(c.removeRent(LeaseContract::Removal::CtrlD), removed);
    QCOMPARE(boxes.texts.first(),
             removed ? QStringLiteral("你真的要删除当前这种约租材料吗？")
                     : QStringLiteral("对不起，这种材料已经发生了业务，不能删除！"));
    QCOMPARE(c.rents().recordCount(), removed ? 1 : 2);
    // The navigator asks only the question, whatever moved.
    if (!removed) {
        boxes.texts.clear();
        // The navigator removes the row even after CtrlD refused it, asking only the usual
        // question.
        QVERIFY(c.removeRent(LeaseContract::Removal::Navigator));
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("你真的要删除当前这种约租材料吗？")});
    }
}

// Registers the test class with the project's test registry.
QINTRA_TEST(TestLeaseContract)
#include "tst_leasecontract.moc"
