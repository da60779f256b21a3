/*
 * Tests hand-entered freight trips, stored as rows of nbys, at three levels: the FreightBill rules
 * object, the TFormnbyfgl window, and two connections saving one row. Bill and window tests pin
 * the clock to 09:00 on freightDay in init and reset it in cleanup. Each test starts from a
 * company obtained through without(backend, "nbys"). A VoiceRecorder or ShownMessages captures
 * every message, and the tests compare those texts, the returned booleans and the rows left in
 * nbys. Trips belonging to a material bill are written straight into nbys with dj_bh and djlx set,
 * and the tests show that these trips stay read-only.
 */
#include "accountfinder.h"
#include "clock.h"
#include "field.h"
#include "freightbill.h"
#include "freightbillwindow.h"
#include "labourfixture.h"
#include "lockwatch.h"
#include "printedpdf.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "vehiclepicker.h"
#include "voicerecorder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

namespace
{

// Today's date for the bill tests: a new trip takes it as rq, and the saved row and the printout
// (2026-05-08) are checked against it.
const QDate freightDay(2026, 5, 8);

int trips(ConnectedData &db)
{
    // Counts every row of nbys, so the tests can show that a refused save or a delete left no trip
    // behind.
    return db.scalar(QStringLiteral("select count(*) from nbys")).toInt();
}

// A trip a material bill wrote, as the bill writes it: with its id and kind.
int billTrip(ConnectedData &db)
{
    // Writes the row directly with dj_bh 41 and djlx 'FL', the marks of a bill's trip; its freight
    // of 150 is what billsTripIsReadOnly later finds unchanged.
    db.rado().exec(
        QStringLiteral("insert into nbys(rq,djbh,zl,yf,ysmdd,cph,dj_bh,djlx) "
                       "values('2026-05-02','FL-0001',3,150,'江北工地','苏A3D286',41,'FL')"));
    // Reads the key back through dj_bh because bh is assigned by the database.
    return db.scalar(QStringLiteral("select bh from nbys where dj_bh=41")).toInt();
}

// An administrator changing the freight of a saved trip on a connection of its own.
bool resave(const ConnectionOptions &options, int key, const char *freight, QStringList *said)
{
    // Builds its own Tdata on a fresh connection from the same options, so it can run on a worker
    // thread and be blocked by a lock that another connection holds.
    Tdata data;
    data.RADO().open(options);
    data.loginState().setAdministrator();
    VoiceRecorder voice;
    FreightBill bill(data);
    bill.setVoice(voice);
    // Load, beginEditing, then setValue: the order in which a saved trip is changed, the same as
    // in billsTripIsReadOnly.
    bill.LoadBill(key);
    bill.beginEditing();
    bill.setValue("yf", QVariant::fromValue(decimal(freight)));
    // This call may block while another connection holds the row; the spoken texts are copied out
    // afterwards so the caller can check them after join.
    const bool saved = bill.save();
    *said = voice.texts();
    return saved;
}

} // namespace

// A trip entered by hand: typed or picked plate, the required fields in their order, and the
// trips of material bills, which only their bill changes.
class TestFreightBill : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    // An administrator with BillEditRight 0, so changes are allowed only through the administrator
    // role; tests that need an operator switch the login and the right later.
    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.without(backend, "nbys");
        db.data->loginState().setAdministrator();
        db.data->companySettings().BillEditRight = 0;
        return db;
    }

private slots:
    // Every test sees 09:00 on freightDay as now; cleanup clears the fixed time with a null
    // QDateTime.
    void init() { Clock::setFixed(QDateTime(freightDay, QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    // The first entry draws the number and sets freightDay; each missing required field stops the
    // save with its own words before anything is written. A trip costs the company its freight:
    // a figure below 0 is refused in the same words.
    void requiredFieldsInTheirOrder_data()
    {
        // Each row first fills a complete bill, then clears the cleared columns or sets belowZero
        // to -3; said is the only message the save may speak.
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QStringList>("cleared");
        QTest::addColumn<QString>("belowZero");
        QTest::addColumn<QString>("said");
        for (TestServer::Backend b : TestServer::backends()) {
            // The rows together give the checking order: with djbh, cph and yf cleared, only the
            // number is reported; dropping djbh leaves the plate first, then the date, then the
            // freight, so the order is djbh, cph, rq, yf.
            newBackendRow(b, "number")
                << QStringList{"djbh", "cph", "yf"} << QString() << "单据编号不能为空！";
            newBackendRow(b, "plate")
                << QStringList{"cph", "rq", "yf"} << QString() << "车牌号不能为空！";
            newBackendRow(b, "date") << QStringList{"rq", "yf"} << QString() << "日期不能为空！";
            newBackendRow(b, "freight") << QStringList{"yf"} << QString() << "运费不能为空！";
            // The negative values go into an otherwise complete bill, so the range check is the
            // only thing that can refuse the save.
            newBackendRow(b, "freight below 0") << QStringList() << "yf"
                                                << "运费不能小于0！";
            newBackendRow(b, "weight below 0") << QStringList() << "zl"
                                               << "重量不能小于0！";
        }
    }
    void requiredFieldsInTheirOrder()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QStringList, cleared);
        QFETCH(QString, belowZero);
        QFETCH(QString, said);
        ConnectedData &db = company(backend);
        FreightBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        // Only the plate and the freight are typed; the number and the date come from the new bill
        // itself, as the next two checks show.
        bill.setValue("cph", QStringLiteral("苏A3D286"));
        QVERIFY(bill.value("djbh").toString().startsWith(QStringLiteral("JF")));
        QCOMPARE(bill.value("rq").toDate(), freightDay);
        bill.setValue("yf", QVariant::fromValue(decimal("120")));
        // setValue takes a const char* column name, so the QString is converted; a null QVariant
        // is an emptied field.
        for (const QString &column : cleared)
            bill.setValue(column.toLatin1().constData(), QVariant());
        if (!belowZero.isEmpty())
            bill.setValue(belowZero.toLatin1().constData(), QVariant::fromValue(decimal("-3")));
        // The refused save must speak exactly one message, write no row and leave documentId at 0.
        QVERIFY(!bill.save());
        QCOMPARE(voice.texts(), QStringList{said});
        QCOMPARE(trips(db), 0);
        QCOMPARE(bill.documentId(), 0);
    }

    // An empty weight is written 0; the row belongs to no bill.
    void savedTripHasNoBill_data() { addBackendRows(); }
    void savedTripHasNoBill()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        FreightBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.setValue("cph", QStringLiteral("苏A3D286"));
        bill.setValue("yf", QVariant::fromValue(decimal("85.5")));
        bill.setValue("ysmdd", QStringLiteral("城南仓库"));
        // No weight is set, so zl reaches the row only as the 0 checked below.
        QVERIFY(bill.save());
        QCOMPARE(voice.texts(), QStringList{"保存成功！"});
        // Reads the row back by the new documentId, bound as :k.
        const ResultSet row =
            db.rado().query(QStringLiteral("select zl,yf,dj_bh,djlx,rq from nbys where bh=:k"),
                            {{QStringLiteral("k"), bill.documentId()}});
        QCOMPARE(row.rows.size(), 1);
        QVERIFY(fieldvalue::toDecimal(row.value(0, "zl")).isZero());
        QCOMPARE(fieldvalue::toDecimal(row.value(0, "yf")).toGeneralString(),
                 QStringLiteral("85.5"));
        // A null dj_bh and a blank djlx mark a hand-entered trip, unlike the 41 and 'FL' that
        // billTrip writes; djlx is compared after trimming, so blank padding still counts as
        // empty.
        QVERIFY(row.value(0, "dj_bh").isNull());
        QCOMPARE(fieldvalue::toText(row.value(0, "djlx")).trimmed(), QString());
        QCOMPARE(row.value(0, "rq").toDate(), freightDay);
    }

    // A saved trip changes only after "修改", and for other operators only where the company
    // lets makers change bills.
    void savedTripCommandsFollowTheRight_data()
    {
        // djgx is written to BillEditRight after the save; an operator may change the trip only at
        // 1, and the administrator may change it regardless.
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("djgx");
        QTest::addColumn<bool>("mayChange");
        for (TestServer::Backend b : TestServer::backends()) {
            newBackendRow(b, "administrator") << true << 0 << true;
            newBackendRow(b, "operator, right 1") << false << 1 << true;
            newBackendRow(b, "operator, right 0") << false << 0 << false;
        }
    }
    void savedTripCommandsFollowTheRight()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, administrator);
        QFETCH(int, djgx);
        QFETCH(bool, mayChange);
        ConnectedData &db = company(backend);
        FreightBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.setValue("cph", QStringLiteral("苏A3D286"));
        bill.setValue("yf", QVariant::fromValue(decimal("60")));
        QVERIFY(bill.save());
        // The login switches to an operator only after the save, so the save itself still ran as
        // administrator.
        if (!administrator)
            db.data->loginState().setOperator(7, QStringLiteral("刘芳"), -1, QString(), QString(),
                                              QString());
        db.data->companySettings().BillEditRight = djgx;
        // Reloading puts the saved trip in browse state: preview on, fields and save off, and
        // modify and remove following the right.
        bill.LoadBill(bill.documentId());
        const AccountFrame::Commands c = bill.commands();
        QVERIFY(c.preview);
        QVERIFY(!c.fields);
        QVERIFY(!c.save);
        QCOMPARE(c.modify, mayChange);
        QCOMPARE(c.remove, mayChange);
    }

    // A bill rewrites its trip at every save: here the trip is read-only, and a save or
    // delete that reaches the rules anyway is refused with nothing changed.
    void billsTripIsReadOnly_data() { addBackendRows(); }
    void billsTripIsReadOnly()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        const int key = billTrip(db);
        FreightBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.LoadBill(key);
        // The row that billTrip wrote must be recognised as a bill's trip.
        QVERIFY(bill.belongsToBill());
        const AccountFrame::Commands c = bill.commands();
        QVERIFY(c.preview && !c.fields && !c.save && !c.modify && !c.remove);

        // Editing is forced despite the disabled commands to show that the rules refuse on their
        // own: save speaks keptByBill, and remove asks the delete question first and then refuses
        // with the same words.
        bill.beginEditing();
        bill.setValue("yf", QVariant::fromValue(decimal("999")));
        QVERIFY(!bill.save());
        QVERIFY(!bill.remove());
        QCOMPARE(voice.texts(), (QStringList{FreightBill::keptByBill(), "你真的要做删除操作吗？",
                                             FreightBill::keptByBill()}));
        // Only the original row remains, with freight 150 and dj_bh 41: neither the 999 nor the
        // delete reached the table.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from nbys where yf=150 and dj_bh=41"))
                     .toInt(),
                 1);
    }

    // 903001, as shipped in QINTRA_REPORT_DIR, prints the trip as saved.
    void printsTheTrip_data() { addBackendRows(); }
    void printsTheTrip()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        // Sets the company name that the printout's title uses, plus the checker's label.
        db.data->reports().setCompanyVariables(QStringLiteral("印证周转材料租赁站"), QString(),
                                               QString(), QStringLiteral("核对员"));
        FreightBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.setValue("cph", QStringLiteral("苏A3D286"));
        bill.setValue("zl", QVariant::fromValue(decimal("6.5")));
        bill.setValue("yf", QVariant::fromValue(decimal("1280")));
        bill.setValue("ysmdd", QStringLiteral("江宁区东山仓库"));
        QVERIFY(bill.save());
        // Hands the saved bill to the report object; printedPdfText then prints template 903001
        // and returns the text extracted from the PDF.
        bill.handReport();
        QString error;
        const QString text = printedPdfText(db.data->ACReport(), 903001, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Title, drawn number, date, plate, weight, the freight with grouping and two decimals as
        // 1,280.00, the same amount in words, and the destination.
        for (const QString &expected :
             {QStringLiteral("印证周转材料租赁站内部运费单"), bill.value("djbh").toString(),
              QStringLiteral("2026-05-08"), QStringLiteral("苏A3D286"), QStringLiteral("6.5"),
              QStringLiteral("1,280.00"), QStringLiteral("壹仟贰佰捌拾元整"),
              QStringLiteral("江宁区东山仓库")})
            QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
    }

    // A hand-entered trip is deleted after the question, with its own words.
    void deleteAsksAndTells_data() { addBackendRows(); }
    void deleteAsksAndTells()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        FreightBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.setValue("cph", QStringLiteral("苏A3D286"));
        bill.setValue("yf", QVariant::fromValue(decimal("60")));
        QVERIFY(bill.save());
        // After a successful remove the row is gone and documentId is back to 0, as on a new bill.
        QVERIFY(bill.remove());
        QCOMPARE(voice.texts(),
                 (QStringList{"保存成功！", "你真的要做删除操作吗？", "删除表单成功！"}));
        QCOMPARE(trips(db), 0);
        QCOMPARE(bill.documentId(), 0);
    }
};

// The window: the vehicle picker starts an empty trip, a cancelled one changes nothing; every
// "查询" lists the last 365 days of every vehicle, the bills' trips included.
class TestFreightBillWindow : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

private slots:
    void init() { Clock::setFixed(QDateTime(freightDay, QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void pickerStartsTheTrip_data() { addBackendRows(); }
    void pickerStartsTheTrip()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "nbys");
        db.data->loginState().setAdministrator();
        ShownMessages boxes;
        // Message boxes are collected into boxes.texts instead of being shown.
        TFormnbyfgl w(*db.data);
        // The window lives on the stack, so it must not delete itself when closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // The picker returns at once with NotPicked, which must leave the number empty and the
        // bill unchanged.
        w.showModal = [](QDialog &) { return int(PickerDialog::NotPicked); };
        w.btn4Click();
        QCOMPARE(w.numberEdit()->text(), QString());
        QVERIFY(!w.bill().changed());

        // This time the picker searches, picks, and returns its result, which fills the plate and
        // starts a new trip with a JF number.
        w.showModal = [](QDialog &d) {
            auto &picker = static_cast<TFormYscl_list &>(d);
            picker.FindClick();
            picker.Pick();
            return picker.result();
        };
        w.btn4Click();
        QCOMPARE(w.PlateEdit->text(), QStringLiteral("苏A3D286"));
        QVERIFY(w.numberEdit()->text().startsWith(QStringLiteral("JF")));
        // The bill-trip hint stays hidden for a hand-entered trip.
        QVERIFY(w.BillTripHint->isHidden());
        w.bill().setValue("yf", QVariant::fromValue(decimal("75")));
        w.bill().setValue("ysmdd", QStringLiteral("江北工地"));
        w.saveClick();
        QCOMPARE(boxes.texts, QStringList{"保存成功！"});
        // After the save the window is in browse state: Modify is enabled and Save is disabled.
        QVERIFY(w.button(AccountWindow::Command::Modify)->isEnabled());
        QVERIFY(!w.button(AccountWindow::Command::Save)->isEnabled());
        // Shown before grab so the widget is laid out; the image is saved to the screenshot folder
        // for inspection.
        w.show();
        const ScreenshotFolder shots;
        QVERIFY(w.grab().save(QDir(shots.path()).filePath("freight-bill.png")));
    }

    void findListsTheYearOfEveryVehicle_data() { addBackendRows(); }
    void findListsTheYearOfEveryVehicle()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "nbys");
        db.data->loginState().setAdministrator();
        const int bills = billTrip(db);
        // JF-OLD lies exactly 365 days before freightDay and JF-OLDER 366 days before, so the year
        // includes the first and drops the second; the bill's trip FL-0001 falls inside it.
        db.rado().exec(QStringLiteral(
            "insert into nbys(rq,djbh,zl,yf,cph) values('2025-05-08','JF-OLD',0,10,'苏B1'),"
            "('2025-05-07','JF-OLDER',0,10,'苏B1'),('2026-05-08','JF-NOW',0,20,'苏B2')"));
        ShownMessages boxes;
        TFormnbyfgl w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList listed;
        // The hook records the numbers the finder lists when it opens, then searches for 苏B2 and
        // cancels; the second findClick shows whether that narrower search carries over.
        w.showModal = [&listed](QDialog &d) {
            auto &finder = static_cast<AccountFinder &>(d);
            listed.clear();
            for (int i = 0; i < finder.ADO_mx().recordCount(); ++i) {
                DataSet::RecordScope scope(finder.ADO_mx(), i);
                listed << finder.ADO_mx().fieldByName("djbh")->asString();
            }
            // Sorted so the comparison does not depend on the order of the list.
            listed.sort();
            finder.EditText->setText(QStringLiteral("苏B2"));
            finder.FindClick();
            return int(PickerDialog::NotPicked);
        };
        w.findClick();
        const QStringList year{"FL-0001", "JF-NOW", "JF-OLD"};
        QCOMPARE(listed, year);
        // The next "查询" shows the year of every vehicle again, not the last search.
        w.findClick();
        QCOMPARE(listed, year);

        // The third run locates the bill's trip by its key and picks it, which loads it into the
        // window.
        w.showModal = [bills](QDialog &d) {
            auto &finder = static_cast<AccountFinder &>(d);
            finder.LocateBill(bills);
            finder.Pick();
            return finder.result();
        };
        w.findClick();
        QCOMPARE(w.PlateEdit->text(), QStringLiteral("苏A3D286"));
        // A bill's trip shows the hint and disables Remove and Modify, leaving Preview enabled.
        QVERIFY(!w.BillTripHint->isHidden());
        QVERIFY(!w.button(AccountWindow::Command::Remove)->isEnabled());
        QVERIFY(!w.button(AccountWindow::Command::Modify)->isEnabled());
        QVERIFY(w.button(AccountWindow::Command::Preview)->isEnabled());
    }
};

// Two operators saving one trip: while a third connection holds its row, a save waits and
// then writes; the later of two saves replaces the earlier whole.
class TestFreightConcurrency : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

private slots:
    void savesFollowEachOther_data() { addBackendRows(); }
    void savesFollowEachOther()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.without(backend, "nbys");
        db.data->loginState().setAdministrator();
        FreightBill bill(*db.data);
        VoiceRecorder voice;
        bill.setVoice(voice);
        bill.setValue("cph", QStringLiteral("苏A3D286"));
        bill.setValue("yf", QVariant::fromValue(decimal("60")));
        QVERIFY(bill.save());
        const int key = bill.documentId();
        // Watches the server's locks, so the test can tell when a connection is blocked waiting.
        const LockWatch watch(*db.server);
        const auto holder = db.server->connect();
        // The holder's open transaction locks the trip's row through an update of ysmdd; the later
        // rollback also undoes that value.
        holder->begin();
        holder->exec(QStringLiteral("update nbys set ysmdd='占用' where bh=:k"), {{"k", key}});
        // Atomic because worker threads write them while the main thread reads them.
        std::atomic<bool> firstSaved = false, secondSaved = false;
        QStringList firstSaid, secondSaid;
        std::thread first(
            [&] { firstSaved = resave(db.server->options(), key, "70", &firstSaid); });
        // The first save must be seen waiting on the lock; early records whether it had already
        // finished, which would mean it never blocked.
        const bool firstWaited = watch.waiting(1);
        const bool early = firstSaved.load();
        // Releasing the lock lets the first save finish with yf 70.
        holder->rollback();
        first.join();
        // The second save starts only after the first has returned, so it loads the row at 70 and
        // writes 80.
        std::thread second(
            [&] { secondSaved = resave(db.server->options(), key, "80", &secondSaid); });
        second.join();
        QVERIFY(firstWaited && !early);
        QVERIFY(firstSaved.load() && secondSaved.load());
        QCOMPARE(firstSaid, QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(secondSaid, QStringList{QStringLiteral("保存成功！")});
        const ResultSet row = db.rado().query(
            QStringLiteral("select yf,ysmdd from nbys where bh=:k"), {{QStringLiteral("k"), key}});
        QCOMPARE(fieldvalue::toDecimal(row.value(0, "yf")).toGeneralString(), QStringLiteral("80"));
        // ysmdd is empty because the holder's update was rolled back and each save wrote the whole
        // row it had loaded.
        QCOMPARE(fieldvalue::toText(row.value(0, "ysmdd")), QString());
    }
};

// Registers each class with the test runner; the moc include supplies the Q_OBJECT code for the
// classes declared in this file.
QINTRA_TEST(TestFreightBill)
QINTRA_TEST(TestFreightConcurrency)
QINTRA_TEST(TestFreightBillWindow)
#include "tst_freightbill.moc"
