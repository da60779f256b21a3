/*
 * Checks DeviceProfitTable, which builds one row per device with a column per expense type summed
 * over a date range plus a total hj, and the expense type window TFormDxsbcflxgl. addExpense
 * inserts device_cf rows with a fixed voucher number, showRow makes a device's row current, and
 * cell reads a field of that current row. Because of this, showRow must come before every cell
 * call. Apart from the column width check, each test runs once per backend row.
 */
#include "deviceexpensetypes.h"
#include "deviceprofit.h"
#include "equipmentfixture.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// Inserts one expense straight into device_cf for the given device, type, date and amount. The
// amount is passed as text and the voucher number is always JF-T.
void addExpense(EquipmentData &d, int device, int type, const QDate &day, const char *amount)
{
    d.rado().exec(QStringLiteral("insert into device_cf(pzh,rq,cflx,fy,device_bh) "
                                 "values(:p,:r,:t,:f,:d)"),
                  {{"p", "JF-T"}, {"r", day}, {"t", type}, {"f", amount}, {"d", device}});
}

// The row of `device` in the table, located.
bool showRow(DeviceProfitTable &table, int device)
{
    // Moves the table's current row; cell reads whichever row is current, so a failed locate would
    // make later cells read another device.
    return table.rows().locate(QStringLiteral("device_bh"), {device});
}

QString cell(DeviceProfitTable &table, const QString &field)
{
    const Field *f = table.rows().fieldByName(field);
    // A null cell becomes an empty string, so "no expense of this type" is told apart from zero.
    // The value is rounded to two places, so 100.3 reads "100.30".
    return f->isNull() ? QString() : f->asDecimal().rounded(2).toString();
}

} // namespace

class TestDeviceExpenses : public QObject
{
    Q_OBJECT

private slots:
    // Each expected width is 8 per byte, with a Chinese character counted as two bytes. For
    // example, 折旧 is 4 bytes and gives 32, ABC gives 24, and 大修A is 5 bytes and gives 40. The
    // blanks of " 油费 " are trimmed first, so it matches 折旧.
    void columnWidthCountsBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::newRow("two characters") << "折旧" << 32;
        QTest::newRow("blanks trimmed") << " 油费 " << 32;
        QTest::newRow("letters") << "ABC" << 24;
        QTest::newRow("mixed") << "大修A" << 40;
    }
    void columnWidthCountsBytes()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QCOMPARE(DeviceProfitTable::columnWidth(name), width);
    }

    // Every device is a row, expenses of one type in the period are summed, those outside
    // it are not, and the total adds the types.
    void tableSumsThePeriodPerDevice_data() { addBackendRows(); }
    void tableSumsThePeriodPerDevice()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const int fuel = d.addExpenseType("燃油费");
        const int repair = d.addExpenseType("维修费");
        const int clBh = d.addModel("混凝土泵", 2);
        // addModel created two devices for this model; the lowest key is taken as the one carrying
        // the expenses.
        const int first =
            int(d.scalar("select min(device_bh) from device_hao where cl_bh=:c", {{"c", clBh}})
                    .toLongLong());
        // Fuel rows on both bounds, May 1 and May 31, must both count: 100.10 + 0.20 = 100.30.
        // With repair 50 the total is 150.30. The rows on June 1 and April 30 lie outside the
        // range and must add nothing.
        addExpense(d, first, fuel, QDate(2024, 5, 1), "100.10");
        addExpense(d, first, fuel, QDate(2024, 5, 31), "0.20");
        addExpense(d, first, repair, QDate(2024, 5, 15), "50");
        addExpense(d, first, fuel, QDate(2024, 6, 1), "999");  // after the period
        addExpense(d, first, fuel, QDate(2024, 4, 30), "888"); // before it
        DeviceProfitTable table(d.rado());
        VoiceRecorder voice;
        QVERIFY(table.run(QDate(2024, 5, 1), QDate(2024, 5, 31), voice));
        QVERIFY(voice.said.isEmpty());
        // Every device gets a row, including devices with no expenses in the period.
        QCOMPARE(table.rows().recordCount(), int(d.count("select count(*) from device_hao")));
        QVERIFY(showRow(table, first));
        QCOMPARE(cell(table, DeviceProfitTable::fieldOf(fuel)), QStringLiteral("100.30"));
        QCOMPARE(cell(table, DeviceProfitTable::fieldOf(repair)), QStringLiteral("50.00"));
        QCOMPARE(cell(table, "hj"), QStringLiteral("150.30"));
        QCOMPARE(table.rows().fieldByName("device_clmc")->asString(), QStringLiteral("混凝土泵"));
        QCOMPARE(table.rows().fieldByName("device_lx")->asString(), QStringLiteral("混凝土泵-1"));
        // The second device has no expenses: empty type cells, a total of 0.
        const int second = first + 1;
        // The second device is taken as first + 1, which relies on the model's two devices getting
        // consecutive keys.
        QVERIFY(showRow(table, second));
        QCOMPARE(cell(table, DeviceProfitTable::fieldOf(fuel)), QString());
        // Unlike the type cells, the total is 0.00 rather than null when there are no expenses.
        QCOMPARE(cell(table, "hj"), QStringLiteral("0.00"));
    }

    // A type added after the table was made gets its column at the next run.
    void typeAddedLaterGetsAColumn_data() { addBackendRows(); }
    void typeAddedLaterGetsAColumn()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const int clBh = d.addModel("压路机", 1);
        const int device =
            int(d.scalar("select device_bh from device_hao where cl_bh=:c", {{"c", clBh}})
                    .toLongLong());
        DeviceProfitTable table(d.rado());
        // The table is built before the tax type exists, so this count is the number of columns
        // the type has to add to.
        const int before = table.types().size();
        const int tax = d.addExpenseType("车船税");
        addExpense(d, device, tax, QDate(2024, 7, 2), "360");
        VoiceRecorder voice;
        QVERIFY(table.run(QDate(2024, 7, 1), QDate(2024, 7, 31), voice));
        // run reads the types again, and the new one comes last.
        QCOMPARE(table.types().size(), before + 1);
        QCOMPARE(table.types().last().name, QStringLiteral("车船税"));
        QVERIFY(showRow(table, device));
        QCOMPARE(cell(table, DeviceProfitTable::fieldOf(tax)), QStringLiteral("360.00"));
        QCOMPARE(cell(table, "hj"), QStringLiteral("360.00"));
    }

    void startAfterEndIsRefused_data() { addBackendRows(); }
    void startAfterEndIsRefused()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        DeviceProfitTable table(d.rado());
        VoiceRecorder voice;
        // A valid run fills the rows, so the later check that rows are empty shows that the
        // refused run cleared them.
        QVERIFY(table.run(QDate(2024, 1, 1), QDate(2024, 12, 31), voice));
        QVERIFY(!table.rows().isEmpty());
        // Reversed dates make run return false, speak the message in the Error tone, and empty the
        // rows.
        QVERIFY(!table.run(QDate(2024, 2, 2), QDate(2024, 2, 1), voice));
        QCOMPARE(voice.texts(), QStringList{"对不起，你输入开始时间大于结束时间，请重新输入！"});
        QCOMPARE(voice.said.first().tone, OperatorVoice::Tone::Error);
        QVERIFY(table.rows().isEmpty());
    }

    // A type that an expense record names stays; another goes after the question.
    void typeInUseStays_data() { addBackendRows(); }
    void typeInUseStays()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const int used = d.addExpenseType("折旧");
        const int unused = d.addExpenseType("保险");
        // Only the used type gets an expense row, on device 1.
        addExpense(d, 1, used, QDate(2024, 3, 3), "10");
        ShownMessages shown;
        // Yes is set in advance, so any confirmation question is accepted. The used type must
        // still be refused before it is ever asked.
        shown.answer = Messages::Answer::Yes;
        TFormDxsbcflxgl window(*d.data);
        // DeleteType works on the current row of ADO_cflx, which locate sets.
        QVERIFY(window.ADO_cflx.locate("bh", {used}));
        window.DeleteType();
        QCOMPARE(shown.texts, QStringList{"该杂费类型已被使用，不能删除！"});
        QCOMPARE(d.count("select count(*) from device_cflx where bh=:b", {{"b", used}}), 1);
        QVERIFY(window.ADO_cflx.locate("bh", {unused}));
        window.DeleteType();
        QCOMPARE(shown.texts.last(), QStringLiteral("你真的要删除这种大型设备的杂费吗？"));
        QCOMPARE(d.count("select count(*) from device_cflx where bh=:b", {{"b", unused}}), 0);

        // 保存 posts the new row and closes.
        window.show();
        window.appendRow();
        window.ADO_cflx.fieldByName("zflx")->setString("轮胎");
        window.SaveTypes();
        QVERIFY(!window.isVisible());
        QCOMPARE(d.count("select count(*) from device_cflx where zflx='轮胎'"), 1);
    }
};

QINTRA_TEST(TestDeviceExpenses)
#include "tst_deviceexpenses.moc"
