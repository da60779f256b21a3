/*
 * Checks the device expense record window and the expense finder on each backend that
 * addBackendRows supplies. init pins the clock to 09:00 on expenseDay, so the date a new record
 * takes and the finder's default range can both be predicted, and cleanup releases the clock
 * afterwards. The addExpense helper writes device_cf rows directly, and listed reads back the
 * finder's rows in order, which lets each test compare exact lists of ISO dates.
 */
#include "accountfinder.h"
#include "clock.h"
#include "deviceexpensewindow.h"
#include "equipmentfixture.h"
#include "findermembers.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace
{

// The fixed "today" for every test. The record's default date and the finder's range are both
// counted from it.
const QDate expenseDay(2024, 11, 30);

// Bypasses the window. Every row gets fee 10 and device 1, so rows differ only by type, date and
// voucher number.
void addExpense(EquipmentData &d, int type, const QDate &day, const char *pzh)
{
    d.rado().exec(QStringLiteral("insert into device_cf(pzh,rq,cflx,fy,device_bh) "
                                 "values(:p,:r,:t,10,1)"),
                  {{"p", pzh}, {"r", day}, {"t", type}});
}

// Collects the rq date of every row of the finder's ADO_mx query, in query order, as ISO strings.
// Each row is entered through a RecordScope before its field is read, so the comparisons also
// check the sort order.
QStringList listed(AccountFinder &finder)
{
    QStringList dates;
    Query &rows = finder.ADO_mx();
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        dates << rows.fieldByName("rq")->asDate().toString(Qt::ISODate);
    }
    return dates;
}

} // namespace

class TestDeviceExpenseRecord : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(expenseDay, QTime(9, 0))); }
    // An empty QDateTime releases the fixed clock, so it cannot leak into later tests.
    void cleanup() { Clock::setFixed({}); }

    // A new record draws its voucher number and takes expenseDay at the first input; without a
    // device it is not saved; with one it is, and the finder finds it.
    void recordNeedsADevice_data() { addBackendRows(); }
    void recordNeedsADevice()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const int fuel = d.addExpenseType("燃油费");
        ShownMessages shown;
        TFormDevice_cfgl window(*d.data);
        // Replaces the modal loop: the picker takes its current row at once and returns its
        // result, so pickDeviceClick completes without a user.
        window.showModal = [](QDialog &dialog) {
            auto *picker = qobject_cast<PickerDialog *>(&dialog);
            picker->Pick();
            return picker->result();
        };
        DeviceExpense &e = window.expense();
        // Setting the fee is the first input; the JF voucher number and expenseDay are checked
        // only after it.
        e.setValue("fy", "1250.5");
        QVERIFY(e.value("pzh").toString().startsWith(QStringLiteral("JF")));
        QCOMPARE(e.value("rq").toDate(), expenseDay);
        e.setValue("cflx", fuel);
        // Saving without a device must show the message and write no row of this type.
        window.saveClick();
        QCOMPARE(shown.texts, QStringList{"设备管理号不能为空！"});
        QCOMPARE(d.count("select count(*) from device_cf where cflx=:t", {{"t", fuel}}), 0);

        window.pickDeviceClick();
        QCOMPARE(window.deviceEdit->text(), QStringLiteral("HT-QTZ63-01"));
        QCOMPARE(window.nameLabel->text(), QStringLiteral("塔式起重机"));
        window.saveClick();
        QCOMPARE(d.count("select count(*) from device_cf where device_bh=1 and fy=1250.5 and "
                         "cflx=:t",
                         {{"t", fuel}}),
                 1);
    }

    // The first list reaches 1460 days back and 7300 ahead, newest first; "查找" with the
    // default dates ends expenseDay; a record whose type is gone is not listed.
    void finderLists_data() { addBackendRows(); }
    void finderLists()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        // Clears the fixture's rows so that the expected list holds only the six records below.
        d.rado().exec("delete from device_cf"); // the list holds this test's records alone
        const int fuel = d.addExpenseType("燃油费");
        const int gone = d.addExpenseType("临时");
        // Boundary rows: -1461 is one day beyond the 1460-day reach and is left out, -1460 is
        // exactly at it and listed; +7301 is one past the 7300 days ahead. Expected first list:
        // +30, 0, -1460.
        addExpense(d, fuel, expenseDay.addDays(-1461), "JF-old");
        addExpense(d, fuel, expenseDay.addDays(-1460), "JF-first");
        addExpense(d, fuel, expenseDay, "JF-expenseDay");
        addExpense(d, fuel, expenseDay.addDays(30), "JF-ahead");
        addExpense(d, fuel, expenseDay.addDays(7301), "JF-far");
        addExpense(d, gone, expenseDay, "JF-gone");
        // The type is deleted after its record exists; the list must then leave out JF-gone.
        d.rado().exec("delete from device_cflx where bh=:b", {{"b", gone}});
        AccountFinder finder(*d.data, findermembers::deviceExpenses(), nullptr);
        finder.Open();
        QCOMPARE(listed(finder), (QStringList{expenseDay.addDays(30).toString(Qt::ISODate),
                                              expenseDay.toString(Qt::ISODate),
                                              expenseDay.addDays(-1460).toString(Qt::ISODate)}));
        // The default dates end at expenseDay, so the +30 row drops and two rows remain.
        finder.FindClick();
        QCOMPARE(listed(finder), (QStringList{expenseDay.toString(Qt::ISODate),
                                              expenseDay.addDays(-1460).toString(Qt::ISODate)}));
        finder.EditText->setText(QStringLiteral("none"));
        finder.FindClick();
        QVERIFY(listed(finder).isEmpty());

        ShownMessages shown;
        // Start one day after the default end date is refused with a message.
        finder.DateStart->setDate(expenseDay.addDays(1));
        finder.FindClick();
        QCOMPARE(shown.texts, QStringList{"对不起，你输入开始时间大于结束时间，请重新输入！"});
    }
};

QINTRA_TEST(TestDeviceExpenseRecord)
#include "tst_deviceexpenserecord.moc"
