/*
 * Drives the contract register window, TFormhtList, against a seeded test database and checks what
 * an operator sees. The tests cover which commands are usable for each login and right, how a
 * refused save brings up the page and edit at fault, picking and clearing the lessee and
 * guarantor, Ctrl+D in the price grids, the question on closing, which contracts 查询 offers, date
 * entry, lookup by initials, unreadable prices and screenshots of every page. The helpers script
 * the operator: a login sets the role and the two edit rights in the company settings, typing goes
 * through the page's linked edits, and the window's showModal hook is given a function that
 * answers the customer picker instead of a person. Shown message boxes are captured by
 * ShownMessages, so each test compares their texts and answers questions through its answer field.
 */
#include "billfigures.h"
#include "contractfixture.h"
#include "contractregister.h"
#include "customerpicker.h"
#include "fieldlinks.h"
#include "fieldvalue.h"
#include "grid.h"
#include "lookupcombo.h"
#include "offeredcontracts.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace
{

// Which of the four commands are usable, in the order 保存, 修改, 删除, 打印预览.
QList<bool> commands(TFormhtList &w)
{
    // The order must match the QList<bool> rows in states_data and the literal lists in states,
    // since they are compared element by element.
    return {w.btnSave->isEnabled(), w.btnModify->isEnabled(), w.btnDelete->isEnabled(),
            w.btnPreview->isEnabled()};
}

// htgx becomes ContractEditRight and djgx BillEditRight; the operator login uses id 5 and leaves
// its other text fields empty.
void login(Tdata &data, bool administrator, int htgx, int djgx = 0)
{
    if (administrator)
        data.loginState().setAdministrator();
    else
        data.loginState().setOperator(5, "李明", -1, QString(), QString(), QString());
    data.companySettings().ContractEditRight = htgx;
    data.companySettings().BillEditRight = djgx;
}

// Types into the page's edit of `field` as an operator would.
void type(TFormhtList &w, const QString &field, const QString &text)
{
    // editOf gives the widget linked to the field; if it is not a QLineEdit the cast yields null,
    // and QVERIFY then fails the test and returns from this helper only.
    auto *edit = qobject_cast<QLineEdit *>(w.links().editOf(field));
    QVERIFY(edit);
    // Selecting all first makes the inserted text replace the whole contents rather than add to
    // them.
    edit->selectAll();
    edit->insert(text); // an edit of the operator's, unlike setText()
}

// The customer picker answered by picking the customer `khBh`, or by "取消" for 0.
std::function<int(QDialog &)> pickCustomer(int khBh)
{
    // The function runs in place of the dialog's own loop, and its return value is taken as the
    // dialog's result, so the caller sees whatever Pick or reject left on it.
    return [khBh](QDialog &dialog) -> int {
        // The cast assumes that the dialog shown is the customer picker; both PickLessee and
        // PickGuarantor are answered through it.
        auto &picker = static_cast<TFormKhDialog &>(dialog);
        // An unknown customer shows as nothing picked, and the test's checks catch it.
        if (khBh != 0 && picker.ADO_kh().locate("kh_bh", {khBh}))
            picker.Pick();
        else
            picker.reject();
        return picker.result();
    };
}

} // namespace

namespace
{

// A price of the contract's rows as the register shows it: its data set and table, the figure,
// the row among the contract's, and how the register names the row.
struct PriceCase {
    const char *name;
    // A pointer to the LeaseContract member that returns this case's rows, called as
    // (contract.*rows)() once the register has loaded the contract.
    Query &(LeaseContract::*rows)();
    // The table that the unreadable value is written into directly, behind the register's back.
    const char *table;
    // The price column that gets the unreadable value and is later expected to be null in memory.
    const char *figure;
    const char *pick; // the column that picks the row, its value 1 (钢管, its charge 丢失)
    QString shown;    // after "合同<number>的"
};

const QList<PriceCase> &priceCases()
{
    // Matches the dated row that unreadablePricesAreTold adds: material 1 from 2025-03-01 to
    // 2025-03-31.
    static const QString dated = QStringLiteral("（钢管，2025-03-01 - 2025-03-31）");
    // A case's index in this list is the price value of the test rows, so the order must stay the
    // same between the data function and the test.
    static const QList<PriceCase> cases{
        {"rent", &LeaseContract::rents, "zfbz", "zjjg", "cl_bh", "租费标准（钢管）"},
        {"value", &LeaseContract::rents, "zfbz", "jz", "cl_bh", "租费标准（钢管）"},
        {"per tonne", &LeaseContract::rents, "zfbz", "mdsl", "cl_bh", "租费标准（钢管）"},
        {"loss price", &LeaseContract::lossPrices, "zxpcbz", "xljg", "xl_bh",
         "修理费及材料费标准（钢管 丢失）"},
        {"dated quantity", &LeaseContract::datedRents, "fdzfbz", "yzlsl", "cl_bh",
         QStringLiteral("分段计费") + dated},
        {"dated loss price", &LeaseContract::datedLossPrices, "fdzxpcbz", "xljg", "xl_bh",
         "分段计费的修理费及材料费标准（钢管 丢失）"},
    };
    return cases;
}

} // namespace

class TestContractRegister : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void refusalShowsItsPage_data();
    void refusalShowsItsPage();
    void lesseePickedAndCleared_data() { addBackendRows(); }
    void lesseePickedAndCleared();
    void ctrlDOnMovedMaterial_data() { addBackendRows(); }
    void ctrlDOnMovedMaterial();
    void closeAsksAboutChanges_data();
    void closeAsksAboutChanges();
    void queryOffersMaterialContracts_data() { addBackendRows(); }
    void queryOffersMaterialContracts();
    void datesReachTheContractWhole();
    void materialsAreFoundByInitials();
    void unreadablePricesAreTold_data();
    void unreadablePricesAreTold();
    void screenshots();
};

// viewing is the state of the four commands after a saved contract is loaded under that login and
// right.
void TestContractRegister::states_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("htgx");
    QTest::addColumn<QList<bool>>("viewing");
    QTest::newRow("administrator") << true << 0 << QList<bool>{false, true, true, true};
    QTest::newRow("operator, contracts for everyone")
        << false << 1 << QList<bool>{false, true, true, true};
    // Without the right an operator may only preview a loaded contract: 修改 and 删除 stay off.
    QTest::newRow("operator, administrator only")
        << false << 0 << QList<bool>{false, false, false, true};
}

void TestContractRegister::states()
{
    QFETCH(bool, administrator);
    QFETCH(int, htgx);
    QFETCH(QList<bool>, viewing);
    // A fresh SQLite database for each row, so the contract saved below does not carry over to the
    // next row.
    ContractServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    login(*db.data, administrator, htgx);
    TFormhtList w(*db.data);
    // PickLessee below shows the picker, and this answers it with customer 1, whose name is then
    // checked in the lessee's name edit.
    w.showModal = pickCustomer(1);
    // A new window allows only 保存, and the design button is shown to administrators alone.
    QCOMPARE(commands(w), QList<bool>({true, false, false, false})); // new
    QCOMPARE(w.btnDesign->isHidden(), !administrator);

    // A new contract is entered by anyone; the save leaves "删除" off until loaded again.
    type(w, "gcmc", "江宁大学城图书馆");
    type(w, "gcdz", "南京市江宁区龙眠大道");
    w.PickLessee();
    QCOMPARE(w.links().editOf("F_C_dwmc")->property("text").toString(),
             QStringLiteral("南京宁泰建工集团有限公司"));
    // The new contract gets one rent row of material 3 before it is saved.
    w.contract().rents().append();
    setField(w.contract().rents(), "cl_bh", 3);
    w.SaveClick();
    QCOMPARE(boxes.texts.last(), QStringLiteral("保存成功！"));
    // After the save: 保存 off, 修改 on, 删除 off and 打印预览 on.
    QCOMPARE(commands(w), QList<bool>({false, true, false, true}));

    // Contract 1 is the demonstration contract whose project name is checked below.
    w.LoadContract(1);
    QCOMPARE(commands(w), viewing);
    // When only viewing, the project page is disabled and the rent grid is read only.
    QVERIFY(!w.pages->widget(TFormhtList::Project)->isEnabled());
    QVERIFY(w.QLDBGrid1->ReadOnly());
    QCOMPARE(qobject_cast<QLineEdit *>(w.links().editOf("gcmc"))->text(),
             QStringLiteral("南京江北新区人才公寓二期工程"));
    // viewing.at(1) is 修改; the edit state is checked only for logins that may modify, and 删除 then
    // follows viewing.at(2).
    if (viewing.at(1)) {
        w.btnModify->click();
        QCOMPARE(commands(w), QList<bool>({true, false, viewing.at(2), true}));
        QVERIFY(w.pages->widget(TFormhtList::Project)->isEnabled());
        QVERIFY(!w.QLDBGrid1->ReadOnly());
    }
    // 新建 goes back to the new state and empties the header.
    w.btnNew->click();
    QCOMPARE(commands(w), QList<bool>({true, false, false, false}));
    QVERIFY(w.contract().header().isEmpty());
}

// Each row names the field made invalid, the text typed into it, the page expected after the
// refusal and the edit expected to have focus; an empty focused skips the focus check.
void TestContractRegister::refusalShowsItsPage_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focused");
    // Two spaces count as no project name.
    QTest::newRow("project name") << "gcmc"
                                  << "  " << int(TFormhtList::Project) << "gcmc";
    QTest::newRow("site address") << "gcdz"
                                  << "" << int(TFormhtList::Project) << "gcdz";
    QTest::newRow("cycle") << "jszq"
                           << "0" << int(TFormhtList::Fees) << "jszq";
    // The lessee is not typed: the picker is cancelled instead, so no edit is expected to take
    // focus.
    QTest::newRow("no lessee") << "khdabh"
                               << "" << int(TFormhtList::Lessee) << "";
}

void TestContractRegister::refusalShowsItsPage()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, page);
    QFETCH(QString, focused);
    ContractServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    TFormhtList w(*db.data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Customer 0 makes the picker cancel, leaving the contract without a lessee.
    w.showModal = pickCustomer(field == "khdabh" ? 0 : 2);
    type(w, "gcmc", "河西瑞景广场");
    type(w, "gcdz", "南京市建邺区瑞景路98号");
    w.PickLessee();
    w.contract().rents().append();
    setField(w.contract().rents(), "cl_bh", 1);
    if (field != "khdabh")
        type(w, field, typed);
    // The save starts from the dated page, so a refusal must switch to another page.
    w.pages->setCurrentIndex(TFormhtList::Dated);
    w.SaveClick();
    // Exactly one box is shown: the refusal, and no success message.
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(w.pages->currentIndex(), page);
    if (!focused.isEmpty())
        QCOMPARE(QApplication::focusWidget(), w.links().editOf(focused));
    // The operator can correct the field and save again: 保存 stays on and nothing was saved.
    QVERIFY(w.btnSave->isEnabled());
    QVERIFY(!w.contract().isSaved());
}

void TestContractRegister::lesseePickedAndCleared()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    TFormhtList w(*db.data);
    // Customer 3 answers both pickers, as guarantor first and then as lessee.
    w.showModal = pickCustomer(3);
    w.PickGuarantor();
    QCOMPARE(w.contract().header().fieldByName("db_bh")->asInteger(), 3);
    QCOMPARE(w.links().editOf("F_D_dwmc")->property("text").toString(),
             QStringLiteral("上海申泽钢管租赁有限公司"));
    // The first edit gave the blank contract its row and number.
    QVERIFY(w.editHtbh->text().startsWith("HT"));
    w.PickLessee();
    QCOMPARE(w.contract().header().fieldByName("khdabh")->asInteger(), 3);
    // Cancelling the picker clears the lessee to 0 and empties its name edit.
    w.showModal = pickCustomer(0);
    w.PickLessee();
    QCOMPARE(w.contract().header().fieldByName("khdabh")->asInteger(), 0);
    QCOMPARE(w.links().editOf("F_C_dwmc")->property("text").toString(), QString());
}

void TestContractRegister::ctrlDOnMovedMaterial()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    // Every question is answered Yes, so only refusals stop a removal.
    boxes.answer = Messages::Answer::Yes;
    TFormhtList w(*db.data);
    w.LoadContract(1); // 钢管 went out on the issue bill of the demonstration contract
    w.btnModify->click();
    w.pages->setCurrentIndex(TFormhtList::Prices);
    w.contract().rents().first();
    // The first rent row's material has already been issued, so Ctrl+D is refused and all three
    // rent rows stay.
    QTest::keyClick(w.QLDBGrid1, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(boxes.texts, QStringList{"对不起，这种材料已经发生了业务，不能删除！"});
    QCOMPARE(w.contract().rents().recordCount(), 3);
    // The loss grid removes its row at once.
    w.contract().lossPrices().append();
    setField(w.contract().lossPrices(), "xl_bh", 1);
    w.contract().lossPrices().post();
    QTest::keyClick(w.QLDBGrid2, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(w.contract().lossPrices().recordCount(), 0);
    QCOMPARE(boxes.texts.size(), 1);
}

void TestContractRegister::closeAsksAboutChanges_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("djgx");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("asked");
    // asked says whether closing shows the question; an operator with bill right 0 is not asked
    // even after a change.
    QTest::newRow("administrator, changed") << true << 0 << true << true;
    QTest::newRow("administrator, unchanged") << true << 0 << false << false;
    QTest::newRow("operator with bill right 1") << false << 1 << true << true;
    QTest::newRow("operator with bill right 0") << false << 0 << true << false;
}

void TestContractRegister::closeAsksAboutChanges()
{
    QFETCH(bool, administrator);
    QFETCH(int, djgx);
    QFETCH(bool, change);
    QFETCH(bool, asked);
    ContractServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    // Answering No to the question keeps the window open, so close() returns false exactly when
    // asked.
    boxes.answer = Messages::Answer::No;
    login(*db.data, administrator, 0, djgx);
    TFormhtList w(*db.data);
    w.show();
    if (change)
        type(w, "gcmc", "瑞景工地");
    QCOMPARE(w.close(), !asked); // "No" keeps the window open
    QCOMPARE(boxes.texts.contains("数据已改变，是否不保存直接退出？"), asked);
}

// An equipment contract opened here would be saved back as one of material, its device terms
// orphaned: "查询" offers material contracts only.
void TestContractRegister::queryOffersMaterialContracts()
{
    QFETCH(TestServer::Backend, backend);
    ContractServer db(backend);
    ShownMessages boxes;
    TFormhtList w(*db.data);
    // OfferedContracts gathers the numbers and classes that 查询 offers; the count check holds only
    // if every offered class is "1".
    const OfferedContracts offered(w);
    QVERIFY(offered.numbers.contains("HT240301001"));
    QVERIFY(!offered.numbers.contains("HT260062")); // the demonstration's tower crane
    QCOMPARE(offered.classes.count("1"), offered.classes.size());
    QVERIFY(boxes.texts.isEmpty());
}

// A new contract's date boxes are blank; a date typed over one reaches the contract only when
// it is whole, and an impossible one never.
void TestContractRegister::datesReachTheContractWhole()
{
    ContractServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    login(*db.data, true, 0);
    TFormhtList w(*db.data);
    w.show();
    // A new contract's end date box shows a single space until a date is typed into it.
    auto *box = qobject_cast<QDateEdit *>(w.links().editOf("jssj"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral(" "));
    box->setFocus();
    // A partly typed date leaves the header without a row or with jssj still null.
    QTest::keyClicks(box, QStringLiteral("2026-0"));
    DataSet &header = w.contract().header();
    QVERIFY(header.isEmpty() || header.fieldByName("jssj")->isNull());
    // Completing the text to 2026-02-30 gives an impossible date: a message, and jssj stays null.
    QTest::keyClicks(box, QStringLiteral("2-30"));
    QCOMPARE(boxes.texts, QStringList{"'2026-02-30'不是有效的日期"});
    QVERIFY(header.isEmpty() || header.fieldByName("jssj")->isNull());
    // Ctrl+A selects the text, so the whole valid date replaces it and reaches the header.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("2026-02-28"));
    QCOMPARE(header.fieldByName("jssj")->asDate(), QDate(2026, 2, 28));
    QCOMPARE(box->text(), QStringLiteral("2026-02-28"));
}

// The rent grid's material is found by its initials; the loss grid's list shows each charge's
// type, unit and category, so two charges of one material can be told apart.
void TestContractRegister::materialsAreFoundByInitials()
{
    ContractServer db(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    login(*db.data, true, 0);
    TFormhtList w(*db.data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The rent grid's page is brought to the front so its editor can be shown and take focus.
    for (int page = 0; page < w.pages->count(); ++page)
        if (w.pages->widget(page)->isAncestorOf(w.QLDBGrid1))
            w.pages->setCurrentIndex(page);
    Query &rents = w.contract().rents();
    rents.append();
    TQLDBGrid *grid = w.QLDBGrid1;
    grid->setFocus();
    // Column 0 is the material lookup.
    grid->SetSelectedIndex(0);
    grid->ShowEditor();
    auto *box = qobject_cast<TQLDBLookupComboBox *>(grid->ShownCustomControl());
    QVERIFY(box);
    // Focus reaches the combo's inner widget only after events are processed, so the check retries
    // until it does.
    QTRY_VERIFY(box->isAncestorOf(QApplication::focusWidget()));
    // Typing the initials kj and Return picks the material named 扣件.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kj"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(rents.fieldByName("F_clmc")->asString(), QStringLiteral("扣件"));
    // The loss grid's first column has its own lookup; ListField names the shown columns,
    // separated by semicolons.
    auto *charges = qobject_cast<TQLDBLookupComboBox *>(w.QLDBGrid2->Columns()[0]->CustomControl());
    QVERIFY(charges);
    QCOMPARE(charges->ListField(), QStringLiteral("clmc;xlxm;jfdw;zflb"));
}

// Under Xvfb with QINTRA_SCREENSHOTS set: every page of a demonstration contract, saved as
// PNG for a look by eye.
void TestContractRegister::unreadablePricesAreTold_data()
{
    // Each price case is named in the rows; the test fetches backend, kind and price from what
    // addRows builds.
    QStringList names;
    for (const PriceCase &c : priceCases())
        names << QLatin1String(c.name);
    unreadablefigures::addRows("price", names);
}

// A price of the contract's own rows that is not a finite number (typed into the database by
// hand) reaches the register as none: the contract shown names the row, another contract says
// nothing. Saved as it stands the contract is refused and the stored price stays; a price typed
// in its place is saved.
void TestContractRegister::unreadablePricesAreTold()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, price);
    const PriceCase &p = priceCases().at(price);
    // A shared server for each backend, so contracts saved by earlier rows remain and each row
    // saves a new one.
    ContractServer &db = sharedContractServer(backend);
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    // The contract gets a dated row of material 1 so that the dated tables also have a row that
    // the cases' pick column can find.
    int id = 0;
    {
        LeaseContract c(*db.data);
        fillValidContract(c);
        c.datedRents().append();
        setField(c.datedRents(), "cl_bh", 1);
        setField(c.datedRents(), "ksrq", QDate(2025, 3, 1));
        setField(c.datedRents(), "jsrq", QDate(2025, 3, 31));
        setField(c.datedRents(), "zjjg", QStringLiteral("0.02"));
        c.datedRents().post();
        QVERIFY(c.save());
        id = c.id();
    }
    // The condition picks the contract's row whose pick column is 1, e.g. "ht_bh=7 and cl_bh=1"
    // for a rent case.
    const QString row = QStringLiteral("ht_bh=%1 and %2=1").arg(id).arg(QLatin1String(p.pick));
    const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
    // held says whether the backend kept the unreadable value; it must match what
    // unreadablefigures expects for that backend, and a row whose value was not kept has nothing
    // more to check.
    const bool held = unreadablefigures::write(*db.server, k, QLatin1String(p.table),
                                               QLatin1String(p.figure), row);
    QCOMPARE(held, unreadablefigures::held(backend, k));
    if (!held)
        return;
    const QString htbh =
        db.scalar("select htbh from htkzb where ht_bh=:id", {{"id", id}}).toString().trimmed();
    // For number HT1 and the rent case this gives 合同HT1的租费标准（钢管）.
    const QStringList named{QStringLiteral("合同") + htbh + QStringLiteral("的") + p.shown};
    const billfigures::Scope stored{{QLatin1String(p.table)}, 0, 0, id};

    TFormhtList w(*db.data);
    boxes.texts.clear();
    // The texts are cleared before both loads, so the single expected box shows that loading
    // contract 1 said nothing and only this contract names its row.
    w.LoadContract(1);
    w.LoadContract(id);
    QCOMPARE(boxes.texts,
             QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Show)});
    Query &rows = (w.contract().*p.rows)();
    QVERIFY(rows.locate(QLatin1String(p.pick), {1}));
    QVERIFY(rows.fieldByName(QLatin1String(p.figure))->isNull());

    boxes.texts.clear();
    w.btnModify->click();
    // Saving as it stands is refused, and the unreadable value is still stored.
    w.SaveClick();
    QCOMPARE(boxes.texts,
             QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Save)});
    QCOMPARE(billfigures::unreadableBills(db.rado(), stored), named);

    boxes.texts.clear();
    // Typing 7.5 over the price lets the save succeed, and no unreadable value of the contract
    // remains.
    rows.edit();
    rows.fieldByName(QLatin1String(p.figure))->setText(QStringLiteral("7.5"));
    rows.post();
    w.SaveClick();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(billfigures::unreadableBills(db.rado(), stored), QStringList());
    const QVariant saved =
        db.scalar(QStringLiteral("select %1 from %2 where %3")
                      .arg(QLatin1String(p.figure), QLatin1String(p.table), row));
    QCOMPARE(fieldvalue::toDecimal(saved).normalized().toString(), QStringLiteral("7.5"));
}

void TestContractRegister::screenshots()
{
    const ScreenshotFolder screenshots;
    const QString folder = screenshots.path();
    ContractServer db(TestServer::Backend::Sqlite);
    TFormhtList w(*db.data);
    w.resize(1100, 680);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so any
    // value that is not positive falls back to contract 1.
    w.LoadContract(qEnvironmentVariableIntValue("QINTRA_SCREENSHOT_CONTRACT") > 0
                       ? qEnvironmentVariableIntValue("QINTRA_SCREENSHOT_CONTRACT")
                       : 1);
    for (int page = 0; page < w.pages->count(); ++page) {
        w.pages->setCurrentIndex(page);
        // A short wait lets the page paint before it is grabbed.
        QTest::qWait(100);
        // One file per page: register-0.png, register-1.png and so on.
        QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("register-%1.png").arg(page))));
    }
}

QINTRA_TEST(TestContractRegister)
#include "tst_contractregister.moc"
