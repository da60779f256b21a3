/*
 * Exercises the bill search window TFormcldjgjcao and billsearch::statement on every backend,
 * against a fixture of ten bills of eight kinds. The bills are written straight into each kind's
 * header and line tables, along with the materials, customers and contracts they refer to. A test
 * sets the window's controls from a billsearch::Conditions with fill, runs Find, and reads the
 * results back through shownBills as sorted bill numbers, one per shown line, to compare with
 * lists built from the fixture. Other tests cover refusals that must focus a control and keep the
 * previous list, the row limit, printing, opening a bill from the list under the operator's menu
 * rights, and a screenshot.
 */
#include "billregistration.h"
#include "billsearchwindow.h"
#include "clock.h"
#include "fieldvalue.h"
#include "grid.h"
#include "issuebillwindow.h"
#include "loginpassword.h"
#include "menutable.h"
#include "printedtexts.h"
#include "report.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "tmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(billsearch::Conditions)

namespace
{

// A bill of the fixture, written straight into its kind's tables.
struct FixtureBill {
    const char *header;
    const char *lines;
    const char *numberColumn;
    int lx; // the code the search must give its lines
    // The header's dj_bh, which shownBills also checks on every shown line of the bill.
    int id;
    const char *number;
    QDate date;
    const char *maker;
    const char *plate;
    QVariant contract;                          // null or 0: none
    QList<std::pair<int, const char *>> pieces; // specification, pieces
};

// Three contracts of two customers; the second and third have numbers that differ only where
// the second has a quote, '_' and '%', so a pattern that took them as wildcards would find
// both. Specifications 4 and 5 differ in the same way, and so do the makers of 9401 and 9402.
const QList<FixtureBill> &fixtureBills()
{
    // Built once, on the first call. FL9101 has two lines and every other bill one, so allLines
    // lists eleven entries with FL9101 twice; zcthdzz and gmrkd hold two bills each.
    static const QList<FixtureBill> bills{
        {"fldzz",
         "fldmxz",
         "fldzbh",
         1,
         9101,
         "FL9101",
         {2024, 3, 1},
         "张伟",
         "苏A12345",
         901,
         {{1, "10"}, {3, "200"}}},
        {"sldzz",
         "sldmxz",
         "sldbh",
         2,
         9201,
         "SL9201",
         {2024, 3, 15},
         "刘芳",
         "苏A67890",
         901,
         {{1, "4"}}},
        {"zcdzz", "zcdmxz", "zcdbh", 3, 9301, "ZC9301", {2024, 4, 1}, "张伟", "", 902, {{2, "10"}}},
        {"zcthdzz",
         "zcthdmxz",
         "zcthdbh",
         4,
         9401,
         "TH9401",
         {2024, 4, 10},
         "王'五%_",
         "",
         902,
         {{2, "3"}}},
        {"zcthdzz",
         "zcthdmxz",
         "zcthdbh",
         4,
         9402,
         "TH9402",
         {2024, 4, 11},
         "王'五ab",
         "",
         902,
         {{2, "1"}}},
        {"zrdzz",
         "zrdmxz",
         "zrdbh",
         5,
         9501,
         "ZR9501",
         {2024, 5, 1},
         "刘芳",
         "苏B11111",
         903,
         {{3, "500"}}},
        {"zrghdzz",
         "zrghdmxz",
         "zrghdbh",
         6,
         9601,
         "GH9601",
         {2024, 5, 20},
         "张伟",
         "苏B11111",
         903,
         {{3, "120"}}},
        {"csdzz", "csdmxz", "csdbh", 7, 9701, "CS9701", {2024, 6, 1}, "刘芳", "", 0, {{4, "10"}}},
        {"gmrkd",
         "gmrkdmxz",
         "rkdbh",
         8,
         9801,
         "GM9801",
         {2024, 6, 15},
         "张伟",
         "",
         QVariant(),
         {{5, "10.5"}}},
        {"gmrkd",
         "gmrkdmxz",
         "rkdbh",
         8,
         9802,
         "GM9802",
         {2024, 6, 20},
         "张伟",
         "",
         901,
         {{1, "9"}}},
    };
    return bills;
}

// A database per backend holding the fixture, with an administrator logged in.
struct SearchServer : ConnectedData {
    explicit SearchServer(TestServer::Backend backend) : ConnectedData(backend, false)
    {
        // All bills are in warehouse 1. Specifications 4 'P30_15' and 5 'P30X15' both belong to
        // material 3 and differ only at the underscore.
        rado().exec("insert into ck(ck_bh,ckmc) values(1,'江宁总仓')");
        rado().exec("insert into clmc(cl_bh,clmc,fldw,jsdw) values(1,'钢管','根','米'),"
                    "(2,'扣件','个','个'),(3,'钢模板','块','平方米')");
        rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values"
                    "(1,1,'Φ48×3.0×6m',6,3.33),(2,1,'Φ48×3.0×3m',3,3.33),(3,2,'直角扣件',1,1.25),"
                    "(4,3,'P30_15',0.45,39),(5,3,'P30X15',0.45,39)");
        rado().exec("insert into khda(kh_bh,khqc) values(901,'华东建设集团'),(902,'苏州安达公司')");
        // Contract 902's number goes in as a bound parameter with its quote as is, while 903's is
        // written inline with the quote doubled. Both contracts belong to customer 902.
        rado().exec("insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,lxr,htlx,sbht,zjs,is_delete) "
                    "values(901,'HT9001',901,'滨江花园','南京市江宁路1号','李明',1,1,0,0),"
                    "(902,:quoted,902,'工业园厂房','苏州市星湖街8号','王强',1,1,0,0),"
                    "(903,'HT''9x2%x',902,'老城改造','苏州市干将路2号','王强',0,1,0,0)",
                    {{"quoted", QStringLiteral("HT'9_2%")}});
        // Line numbers bh run on across every line table, so no two fixture lines share one.
        int line = 1;
        for (const FixtureBill &b : fixtureBills()) {
            rado().exec(QStringLiteral("insert into %1(dj_bh,%2,rq,kpr,cph,ck_bh,ht_bh) "
                                       "values(:id,:number,:rq,:kpr,:cph,1,:ht)")
                            .arg(QLatin1String(b.header), QLatin1String(b.numberColumn)),
                        {{"id", b.id},
                         {"number", QString::fromUtf8(b.number)},
                         {"rq", b.date},
                         {"kpr", QString::fromUtf8(b.maker)},
                         {"cph", QString::fromUtf8(b.plate)},
                         {"ht", b.contract}});
            for (const auto &[specification, pieces] : b.pieces)
                rado().exec(QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,sl) "
                                           "values(:id,:bh,:gg,:sl)")
                                .arg(QLatin1String(b.lines)),
                            {{"id", b.id},
                             {"bh", line++},
                             {"gg", specification},
                             {"sl", QString::fromLatin1(pieces)}});
        }
        // Tests start from an administrator login; MainOnFixture::logInOperator replaces it with
        // an operator where rights matter.
        data->loginState().setAdministrator();
    }
};

// Sets the window's controls as an operator would leave them.
void fill(TFormcldjgjcao &w, const billsearch::Conditions &c)
{
    // The kind combo is matched on its item data, the lx code, not on its text.
    w.ComboDjlx->setCurrentIndex(w.ComboDjlx->findData(c.lx));
    w.EditDwmc->setText(c.customer);
    w.EditHtbh->setText(c.contractNumber);
    w.EditGcmc->setText(c.project);
    w.EditGcdz->setText(c.siteAddress);
    w.EditLxr->setText(c.contact);
    w.EditDjbh->setText(c.billNumber);
    w.EditKpr->setText(c.maker);
    w.EditCph->setText(c.plate);
    w.CheckDate->setChecked(c.byDate);
    // Dates are set only when their condition is ticked; otherwise the window keeps whatever dates
    // it had.
    if (c.byDate) {
        w.DateStart->setDate(c.from);
        w.DateEnd->setDate(c.to);
    }
    w.ComboClmc->setEditText(c.material);
    w.ComboClgg->setEditText(c.specification);
    w.CheckSl->setChecked(c.byQuantity);
    using billsearch::Comparison;
    // Greater is the fallback: any comparison other than Less or Equal ticks RadioDy, and the
    // number goes only into the edit beside the chosen radio.
    QRadioButton *radio = c.comparison == Comparison::Less    ? w.RadioXy
                          : c.comparison == Comparison::Equal ? w.RadioDeng
                                                              : w.RadioDy;
    radio->setChecked(true);
    QLineEdit *number = c.comparison == Comparison::Less    ? w.EditXy
                        : c.comparison == Comparison::Equal ? w.EditDeng
                                                            : w.EditDy;
    number->setText(c.quantity);
}

// The bill number of every line shown, sorted; each also checked against its kind's code.
QStringList shownBills(DataSet &rows)
{
    QStringList out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        const QString number = rows.fieldByName("djbh")->asString();
        for (const FixtureBill &b : fixtureBills())
            if (number == QString::fromUtf8(b.number)) {
                // A line of a fixture bill must carry its kind's lx and its header's id. The first
                // mismatch replaces the whole list with one message, so the QCOMPARE prints it.
                // Numbers outside the fixture are not checked.
                if (rows.fieldByName("lx")->asInteger() != b.lx ||
                    rows.fieldByName("dj_bh")->asInteger() != b.id)
                    return {QStringLiteral("wrong kind or id for ") + number};
            }
        out << number;
    }
    out.sort();
    return out;
}

// Every line of the fixture's bills, by bill number.
QStringList allLines()
{
    QStringList out;
    for (const FixtureBill &b : fixtureBills())
        for (int i = 0; i < b.pieces.size(); ++i)
            out << QString::fromUtf8(b.number);
    out.sort();
    return out;
}

billsearch::Conditions byDates(QDate from, QDate to)
{
    // Dates ticked with both ends given; every other condition stays at its default.
    billsearch::Conditions c;
    c.byDate = true;
    c.from = from;
    c.to = to;
    return c;
}

billsearch::Conditions byQuantity(billsearch::Comparison comparison, const QString &number)
{
    // Quantity ticked with one comparison and its text as typed.
    billsearch::Conditions c;
    c.byQuantity = true;
    c.comparison = comparison;
    c.quantity = number;
    return c;
}

QStringList printed(Report &report)
{
    // The texts printed through this layout file from the report directory, for the checks to
    // search.
    return printedTexts(report, QStringLiteral(QINTRA_REPORT_DIR "/25123221.apt"));
}

// The program's main window on a fixture, with the bill windows registered.
struct MainOnFixture {
    SearchServer db;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;

    explicit MainOnFixture(TestServer::Backend backend) : db(backend)
    {
        // Registered before Tmain is built; the tests then open TFormFld and TFormcldjgjcao
        // through it.
        registerBillWindows();
        main = std::make_unique<Tmain>(*db.data, folder.path());
        // Every menu right is on until logInOperator narrows them.
        main->SetAllMenuRights(true);
    }
    // An operator granted the menu items of `commands` only, logged in.
    void logInOperator(const QStringList &commands)
    {
        // The new password row's id becomes the operator number that the grants are written for.
        const int bh = db.rado()
                           .exec("insert into password(name,pass) values('周敏',:p)",
                                 {{"p", PasswordHash::make("x")}})
                           .newId.toInt();
        for (const QString &command : commands) {
            // Each command's menu entry gives the x, y position that a grant is stored under; an
            // unknown command fails the test.
            const MenuEntry *entry = MenuTable::instance().find(command);
            QVERIFY(entry);
            db.rado().exec("insert into user_grant(user_no,x,y) values(:u,:x,:y)",
                           {{"u", bh}, {"x", entry->x}, {"y", entry->y}});
        }
        db.data->loginState().setOperator(bh, QStringLiteral("周敏"), LoginState::AllWarehouses,
                                          QString(), QString(), QString());
        // All rights are switched off first, and then only the granted ones are applied from
        // user_grant.
        main->SetAllMenuRights(false);
        main->ApplyUserGrants();
    }
};

// Selects the first shown line of a bill number.
void selectBill(TFormcldjgjcao &w, const QString &number)
{
    // Moves the current record to the first line whose djbh equals the number; a number that is
    // not found fails the test.
    QVERIFY(w.Results.locate(QStringLiteral("djbh"), {number}));
}

} // namespace

class TestBillSearch : public QObject
{
    Q_OBJECT

private slots:
    void conditions_data();
    void conditions();
    void refusals_data();
    void refusals();
    void materialChoiceListsItsSpecifications();
    void dependentControlsFollowTheirChecks();
    void rowLimitReported_data();
    void rowLimitReported();
    void printsTheList();
    void doubleClickOpensTheBill_data() { addBackendRows(); }
    void doubleClickOpensTheBill();
    void operatorWithoutTheRightIsRefused_data();
    void operatorWithoutTheRightIsRefused();
    void screenshot();

private:
    ServersByBackend<SearchServer> m_servers;
};

void TestBillSearch::conditions_data()
{
    using billsearch::Comparison;
    using billsearch::Conditions;
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<Conditions>("conditions");
    QTest::addColumn<QStringList>("bills");

    struct Case {
        const char *name;
        Conditions conditions;
        QStringList bills;
    };
    // Builds a Conditions by applying a setter to a default one, so each case states only what it
    // changes.
    const auto with = [](auto set) {
        Conditions c;
        set(c);
        return c;
    };
    // The lists follow the fixture. " 安达 " with blanks finds all five bills of customer 902
    // through either of its contracts. Lower-case "ht9001" finds contract 901's bills, with FL9101
    // twice for its two lines. "more than 100" keeps the lines of 200, 120 and 500 pieces. "less
    // than 5" keeps 4, 3 and 1, so comparisons are strict and blanks around the number are
    // ignored. "10.50" matches only the 10.5-piece line.
    QList<Case> cases{
        {"nothing filled", {}, allLines()},
        {"purchase, with and without a contract",
         with([](Conditions &c) { c.lx = 8; }),
         {"GM9801", "GM9802"}},
        {"sale without a contract", with([](Conditions &c) { c.lx = 7; }), {"CS9701"}},
        {"issue", with([](Conditions &c) { c.lx = 1; }), {"FL9101", "FL9101"}},
        {"return", with([](Conditions &c) { c.lx = 2; }), {"SL9201"}},
        {"storage", with([](Conditions &c) { c.lx = 3; }), {"ZC9301"}},
        {"storage return", with([](Conditions &c) { c.lx = 4; }), {"TH9401", "TH9402"}},
        {"sublease in", with([](Conditions &c) { c.lx = 5; }), {"ZR9501"}},
        {"sublease return", with([](Conditions &c) { c.lx = 6; }), {"GH9601"}},
        {"customer",
         with([](Conditions &c) { c.customer = QStringLiteral(" 安达 "); }),
         {"GH9601", "TH9401", "TH9402", "ZC9301", "ZR9501"}},
        {"contract number",
         with([](Conditions &c) { c.contractNumber = QStringLiteral("ht9001"); }),
         {"FL9101", "FL9101", "GM9802", "SL9201"}},
        {"project",
         with([](Conditions &c) { c.project = QStringLiteral("厂房"); }),
         {"TH9401", "TH9402", "ZC9301"}},
        {"site address",
         with([](Conditions &c) { c.siteAddress = QStringLiteral("干将路"); }),
         {"GH9601", "ZR9501"}},
        {"contact alone",
         with([](Conditions &c) { c.contact = QStringLiteral("王强"); }),
         {"GH9601", "TH9401", "TH9402", "ZC9301", "ZR9501"}},
        {"bill number",
         with([](Conditions &c) { c.billNumber = QStringLiteral("9201"); }),
         {"SL9201"}},
        {"maker",
         with([](Conditions &c) { c.maker = QStringLiteral("刘芳"); }),
         {"CS9701", "SL9201", "ZR9501"}},
        {"plate",
         with([](Conditions &c) { c.plate = QStringLiteral("苏B"); }),
         {"GH9601", "ZR9501"}},
        {"dates, both ends counted",
         byDates({2024, 4, 1}, {2024, 5, 1}),
         {"TH9401", "TH9402", "ZC9301", "ZR9501"}},
        {"one day", byDates({2024, 6, 20}, {2024, 6, 20}), {"GM9802"}},
        {"material",
         with([](Conditions &c) { c.material = QStringLiteral("钢模板"); }),
         {"CS9701", "GM9801"}},
        {"specification",
         with([](Conditions &c) { c.specification = QStringLiteral("直角"); }),
         {"FL9101", "GH9601", "ZR9501"}},
        {"more than", byQuantity(Comparison::Greater, "100"), {"FL9101", "GH9601", "ZR9501"}},
        {"less than", byQuantity(Comparison::Less, " 5 "), {"SL9201", "TH9401", "TH9402"}},
        {"equal to 10", byQuantity(Comparison::Equal, "10"), {"CS9701", "FL9101", "ZC9301"}},
        {"equal to a fraction", byQuantity(Comparison::Equal, "10.50"), {"GM9801"}},
        {"quantity not ticked", with([](Conditions &c) {
             // Unticked, the quantity values are ignored and every line is shown.
             c.comparison = Comparison::Equal;
             c.quantity = QStringLiteral("10");
         }),
         allLines()},
        {"quantity ticked without a number", byQuantity(Comparison::Equal, " "), allLines()},
        {"dates not ticked", with([](Conditions &c) {
             // Unticked, even a range that holds no bill leaves every line shown.
             c.from = {2030, 1, 1};
             c.to = {2030, 1, 2};
         }),
         allLines()},
        {"customer, kind and dates",
         with([](Conditions &c) {
             // TH9402 falls one day after the range's end, so only TH9401 is left.
             c = byDates({2024, 4, 1}, {2024, 4, 10});
             c.customer = QStringLiteral("安达");
             c.lx = 4;
         }),
         {"TH9401"}},
        {"material, dates and quantity",
         with([](Conditions &c) {
             // Over 5 pieces of material 1 within the month: FL9101's 10-piece line qualifies and
             // SL9201's 4 pieces do not, while FL9101's other line is of another material.
             c = byQuantity(Comparison::Greater, "5");
             c.byDate = true;
             c.from = {2024, 3, 1};
             c.to = {2024, 3, 31};
             c.material = QStringLiteral("钢管");
         }),
         {"FL9101"}},
        {"contract and maker",
         with([](Conditions &c) {
             // "6m" keeps only lines of specification 1, so FL9101 appears once; GM9802 shares its
             // contract and maker.
             c.contractNumber = QStringLiteral("HT9001");
             c.maker = QStringLiteral("张伟");
             c.specification = QStringLiteral("6m");
         }),
         {"FL9101", "GM9802"}},
        {"literal contract number",
         with([](Conditions &c) { c.contractNumber = QStringLiteral("'9_2%"); }),
         {"TH9401", "TH9402", "ZC9301"}},
        {"literal maker",
         with([](Conditions &c) { c.maker = QStringLiteral("'五%_"); }),
         {"TH9401"}},
        {"literal specification",
         with([](Conditions &c) { c.specification = QStringLiteral("30_1"); }),
         {"CS9701"}},
        {"a backslash is a character too",
         with([](Conditions &c) { c.billNumber = QStringLiteral("\\"); }),
         {}},
    };
    // Every case runs on every backend, the literal ones included. "'9_2%" must miss contract
    // 903's HT'9x2%x, "30_1" must miss P30X15, and a lone backslash, which is in no bill number,
    // must find nothing and show no box.
    for (TestServer::Backend b : TestServer::backends())
        for (const Case &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b << c.conditions << c.bills;
}

void TestBillSearch::conditions()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(billsearch::Conditions, conditions);
    QFETCH(QStringList, bills);
    SearchServer &db = m_servers.of(backend);
    // Collects the boxes shown: a valid search must show none.
    ShownMessages boxes;
    TFormcldjgjcao w(*db.data, nullptr);
    fill(w, conditions);
    w.Find();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(shownBills(w.Results), bills);
}

void TestBillSearch::refusals_data()
{
    using Control = billsearch::Refusal::Control;
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<billsearch::Conditions>("conditions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("control");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        QTest::addRow("%s no start date", qPrintable(name))
            << b << byDates(QDate(), {2024, 5, 1})
            << QStringLiteral("当你选择按日期查找时，就必须输入开始时间！")
            << int(Control::StartDate);
        QTest::addRow("%s no end date", qPrintable(name))
            << b << byDates({2024, 5, 1}, QDate())
            << QStringLiteral("当你选择按日期查找时，就必须输入结束时间!") << int(Control::EndDate);
        QTest::addRow("%s start after end", qPrintable(name))
            << b << byDates({2024, 5, 2}, {2024, 5, 1})
            << QStringLiteral("当你选择按日期查找时，开始时间不能大于结束时间!")
            << int(Control::EndDate);
        // Quantities that are not plain numbers: a numeral in characters, a bare exponent, text
        // with a statement appended, and an exponent far out of range. All use Less, so EditXy is
        // the control to focus.
        for (const char *text : {"十", "1e", "5'; delete from fldmxz; --", "1e999999"})
            QTest::addRow("%s quantity %s", qPrintable(name), text)
                << b << byQuantity(billsearch::Comparison::Less, QString::fromUtf8(text))
                << QStringLiteral("材料数量必须输入数字，请重新输入！") << int(Control::Quantity);
    }
}

// A refused search names the control to correct, runs nothing and leaves the list of the
// previous one. A date edit of the window always holds a date: an empty one reaches the rules
// only.
void TestBillSearch::refusals()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(billsearch::Conditions, conditions);
    QFETCH(QString, message);
    QFETCH(int, control);
    // The rules are checked on their own first, with no window or server.
    const auto result = billsearch::statement(conditions);
    QVERIFY(std::holds_alternative<billsearch::Refusal>(result));
    const billsearch::Refusal &refusal = std::get<billsearch::Refusal>(result);
    QCOMPARE(refusal.message, message);
    QCOMPARE(int(refusal.control), control);
    if (conditions.byDate && (conditions.from.isNull() || conditions.to.isNull()))
        return;

    SearchServer &db = m_servers.of(backend);
    ShownMessages boxes;
    TFormcldjgjcao w(*db.data, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // A first, valid search by contract HT9001 lists four lines (FL9101 twice, GM9802 and SL9201),
    // and the refused search must leave that list.
    w.EditHtbh->setText(QStringLiteral("HT9001"));
    w.Find();
    const QStringList before = shownBills(w.Results);
    QCOMPARE(before.size(), 4);
    // Cleared so that the refused search runs on the case's conditions alone.
    w.EditHtbh->clear();
    fill(w, conditions);
    w.Find();
    QCOMPARE(boxes.texts, QStringList{message});
    using Control = billsearch::Refusal::Control;
    // EditXy by default, since every quantity case compares with Less.
    QWidget *expected = w.EditXy;
    if (refusal.control == Control::StartDate)
        expected = w.DateStart;
    else if (refusal.control == Control::EndDate)
        expected = w.DateEnd;
    // The wait popup of the first search took the activation: the window's own focus counts.
    QVERIFY(expected->isVisible());
    QCOMPARE(w.focusWidget(), expected);
    QCOMPARE(shownBills(w.Results), before);
    // fldmxz still holds FL9101's two lines, so no part of the refused quantity text reached the
    // database.
    QCOMPARE(fieldvalue::toInteger(db.scalar("select count(*) from fldmxz")), 2);
}

void TestBillSearch::materialChoiceListsItsSpecifications()
{
    SearchServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TFormcldjgjcao w(*db.data, nullptr);
    QVERIFY(w.ComboClmc->currentText().isEmpty());
    QCOMPARE(w.ComboClmc->count(), 3);
    QCOMPARE(w.ComboClgg->count(), 2); // the first name's
    w.ComboClgg->setEditText(QStringLiteral("6m"));
    // Index 2 is the third material. textActivated is emitted by hand because setCurrentIndex does
    // not emit it, and the specification list follows that signal.
    w.ComboClmc->setCurrentIndex(2);
    emit w.ComboClmc->textActivated(w.ComboClmc->currentText());
    // The typed "6m" is cleared along with the old list.
    QVERIFY(w.ComboClgg->currentText().isEmpty());
    QStringList specs;
    for (int i = 0; i < w.ComboClgg->count(); ++i)
        specs << w.ComboClgg->itemText(i);
    specs.sort();
    // Only material 3's specifications, 4 and 5.
    QCOMPARE(specs, (QStringList{"P30X15", "P30_15"}));
}

void TestBillSearch::dependentControlsFollowTheirChecks()
{
    SearchServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TFormcldjgjcao w(*db.data, nullptr);
    // The kind starts at the all-kinds entry, and dates and quantity start unticked and disabled.
    QCOMPARE(w.ComboDjlx->currentText(), QStringLiteral("全部"));
    QVERIFY(!w.DateStart->isEnabled() && !w.DateEnd->isEnabled());
    QVERIFY(!w.GroupSl->isEnabled());
    w.CheckDate->setChecked(true);
    QVERIFY(w.DateStart->isEnabled() && w.DateEnd->isEnabled());
    w.CheckSl->setChecked(true);
    QVERIFY(w.GroupSl->isEnabled());
    // RadioDy is checked by default, so only its edit is enabled; each radio enables only its own
    // edit.
    QCOMPARE(QList<bool>({w.EditDy->isEnabled(), w.EditXy->isEnabled(), w.EditDeng->isEnabled()}),
             QList<bool>({true, false, false}));
    w.RadioDeng->setChecked(true);
    QCOMPARE(QList<bool>({w.EditDy->isEnabled(), w.EditXy->isEnabled(), w.EditDeng->isEnabled()}),
             QList<bool>({false, false, true}));
    w.CheckSl->setChecked(false);
    // Unticking disables the group and the edit of the current radio.
    QVERIFY(!w.GroupSl->isEnabled() && !w.EditDeng->isEnabled());
}

void TestBillSearch::rowLimitReported_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("lines");
    for (TestServer::Backend b : TestServer::backends())
        for (int lines : {billsearch::RowLimit, billsearch::RowLimit + 1})
            QTest::addRow("%s %d", qPrintable(TestServer::backendName(b)), lines) << b << lines;
}

void TestBillSearch::rowLimitReported()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, lines);
    ConnectedData db(backend, false);
    db.rado().exec("insert into clmc(cl_bh,clmc) values(1,'钢管')");
    db.rado().exec("insert into clbz(clgg_bh,cl_bh,clgg) values(1,1,'6m')");
    db.rado().exec("insert into fldzz(dj_bh,fldzbh,rq) values(1,'FL1',:d)",
                   {{"d", QDate(2024, 1, 1)}});
    // A recursive query gives the one bill `lines` lines numbered from 1, each with as many pieces
    // as its number.
    db.rado().exec("with recursive n(i) as (select 1 union all select i+1 from n where i<:n) "
                   "insert into fldmxz(dj_bh,bh,clgg_bh,sl) select 1,i,1,i from n",
                   {{"n", lines}});
    ShownMessages boxes;
    TFormcldjgjcao w(*db.data, nullptr);
    // No conditions, so every line qualifies.
    w.Find();
    // Both cases show RowLimit lines; only the case over the limit also shows the message.
    QCOMPARE(w.Results.recordCount(), billsearch::RowLimit);
    QCOMPARE(boxes.texts, lines > billsearch::RowLimit ? QStringList{billsearch::rowLimitMessage()}
                                                       : QStringList());
    // A count reads grouped, as every figure of its kind.
    QCOMPARE(w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[7]),
             QLocale(QLocale::English).toString(billsearch::RowLimit));
}

void TestBillSearch::printsTheList()
{
    SearchServer &db = m_servers.of(TestServer::Backend::Sqlite);
    QTemporaryDir noTemplates; // the missing template is told, the shipped layout shown
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    ShownMessages missing; // the missing template is told, and answered here
    TFormcldjgjcao w(*db.data, nullptr);
    // Kind 4 selects the two storage-return bills, TH9401 and TH9402.
    w.ComboDjlx->setCurrentIndex(w.ComboDjlx->findData(4));
    w.Find();
    w.Print();
    const QStringList texts = printed(db.data->ACReport());
    QVERIFY2(texts.contains(QStringLiteral("TH9401")), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("TH9402")));
    QVERIFY(texts.contains(QStringLiteral("王'五%_")));
    QVERIFY(texts.contains(QStringLiteral("工业园厂房")));
    // The printed count of the two lines.
    QVERIFY(texts.contains(QStringLiteral("共2条")));
    // An issue bill outside the search must not be printed.
    QVERIFY(!texts.contains(QStringLiteral("FL9101")));
}

// The line's bill opens in the window of its kind, which stays open with the search closed.
void TestBillSearch::doubleClickOpensTheBill()
{
    QFETCH(TestServer::Backend, backend);
    MainOnFixture f(backend);
    ShownMessages boxes;
    f.main->show();
    // Opened by class name as a child of the main window.
    auto *search = qobject_cast<TFormcldjgjcao *>(f.main->OpenChild(u"TFormcldjgjcao"));
    QVERIFY(search);
    search->EditDjbh->setText(QStringLiteral("FL"));
    search->Find();
    // "FL" matches only FL9101, whose two lines are both shown.
    QCOMPARE(search->Results.recordCount(), 2);
    // The last line becomes current, and qWait(0) lets the grid handle pending events before its
    // cell rectangle is read.
    search->Results.last();
    QTest::qWait(0);
    const QRect cell = search->QLDBGrid1->visualRect(
        search->QLDBGrid1->model()->index(search->Results.recNo(), 0));
    // Double-clicking the first cell of the current row opens that line's bill.
    QTest::mouseDClick(search->QLDBGrid1->viewport(), Qt::LeftButton, {}, cell.center());

    auto *bill = WindowRegistry::current<TFormFld>(QStringLiteral("TFormFld"));
    QVERIFY(bill);
    QCOMPARE(bill->bill().CurDjBh(), 9101);
    QCOMPARE(bill->bill().ADO_zz().fieldByName("fldzbh")->asString(), QStringLiteral("FL9101"));
    QVERIFY(boxes.texts.isEmpty());

    search->close();
    // Deferred deletes are flushed over several rounds, so the closed search window is destroyed
    // before the registry is asked.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!WindowRegistry::current(QStringLiteral("TFormcldjgjcao")));
    // The bill window is the very one opened before the search closed.
    QCOMPARE(WindowRegistry::current<TFormFld>(QStringLiteral("TFormFld")), bill);
}

void TestBillSearch::operatorWithoutTheRightIsRefused_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<bool>("opens");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        // Each row grants the search plus one bill window; only the window matching the line's
        // kind lets the bill open.
        QTest::addRow("%s return bill, issue granted", qPrintable(name))
            << b << "SL9201" << QStringList{"TFormcldjgjcao", "TFormFld"} << false;
        QTest::addRow("%s issue bill, return granted", qPrintable(name))
            << b << "FL9101" << QStringList{"TFormcldjgjcao", "TFormSld"} << false;
        QTest::addRow("%s issue bill, issue granted", qPrintable(name))
            << b << "FL9101" << QStringList{"TFormcldjgjcao", "TFormFld"} << true;
    }
}

void TestBillSearch::operatorWithoutTheRightIsRefused()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, number);
    QFETCH(QStringList, granted);
    QFETCH(bool, opens);
    MainOnFixture f(backend);
    f.logInOperator(granted);
    ShownMessages boxes;
    // Run as a menu command, so the operator's rights apply from the start; every row grants the
    // search itself.
    f.main->RunCommand(u"TFormcldjgjcao");
    auto *search = WindowRegistry::current<TFormcldjgjcao>(QStringLiteral("TFormcldjgjcao"));
    QVERIFY(search);
    // No conditions: every fixture line is listed, so either number can be selected.
    search->Find();
    selectBill(*search, number);
    search->OpenCurrentBill();
    if (opens) {
        QVERIFY(boxes.texts.isEmpty());
        auto *bill = WindowRegistry::current<TFormFld>(QStringLiteral("TFormFld"));
        QVERIFY(bill);
        QCOMPARE(bill->bill().CurDjBh(), 9101);
    } else {
        // The refusal is the only box, and neither bill window is left open.
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("对不起，你没有这个功能权限，无法操作本功能")});
        QVERIFY(!WindowRegistry::current(QStringLiteral("TFormFld")));
        QVERIFY(!WindowRegistry::current(QStringLiteral("TFormSld")));
    }
}

// A picture of the window after a search, for a look by eye: QINTRA_SCREENSHOTS names the
// folder.
void TestBillSearch::screenshot()
{
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    SearchServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TFormcldjgjcao w(*db.data, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Find();
    // One picture per tab, taken after a 50 ms wait so the switched tab is painted.
    for (int tab = 0; tab < 3; ++tab) {
        w.findChild<QTabWidget *>()->setCurrentIndex(tab);
        QTest::qWait(50);
        QVERIFY(w.grab().save(QDir(dir).filePath(QStringLiteral("billsearch-%1.png").arg(tab))));
    }
}

QINTRA_TEST(TestBillSearch)
#include "tst_billsearch.moc"
