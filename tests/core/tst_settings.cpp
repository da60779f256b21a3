/*
 * Exercises the company settings dialog TFormXtsz against every test server backend. It checks
 * that saving writes the gs_tz table and a Config.dat file in a temporary program folder, and that
 * the CompanySettings held by Tdata are reloaded. Each test builds a ConnectedData, a
 * QTemporaryDir and a ShownMessages catcher before the dialog, because the dialog reads or creates
 * Config.dat on opening and can show message boxes. Failed saves must leave the database, the
 * in-memory copy and the file untouched. The editor's static field table is checked tab by tab.
 */
#include "inifile.h"
#include "messages.h"
#include "serverfixture.h"
#include "settingsdialog.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "textfiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Config.dat sits directly in the folder handed to the dialog as its program folder.
QString configPath(const QTemporaryDir &dir)
{
    return QDir(dir.path()).filePath("Config.dat");
}

// Returns -1 when the file or the [DataBase] dqzf key is absent, so a test reading 0 or 1 proves
// the dialog itself wrote the key.
int storedDqzf(const QTemporaryDir &dir)
{
    return IniFile(configPath(dir)).readInteger(u"DataBase", u"dqzf", -1);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void savedAndReloaded_data() { addBackendRows(); }
    void savedAndReloaded();
    void failedSaveKeepsEverything_data();
    void failedSaveKeepsEverything();
    void enterMovesOnAndNeverSaves_data() { addBackendRows(); }
    void enterMovesOnAndNeverSaves();
    void unknownRaiseRuleShowsFirstItem_data() { addBackendRows(); }
    void unknownRaiseRuleShowsFirstItem();
    void everyTabHoldsItsFields();
};

void TestSettings::savedAndReloaded()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    QTemporaryDir folder;
    ShownMessages boxes;
    db.data->companySettings().DeductRentOnExcessReturn = 1; // stale copy: opening reads the file
    {
        // The dialog is scoped so it is destroyed before the database and file checks, which then
        // hold without the dialog alive.
        TFormXtsz dialog(*db.data, folder.path());
        // Without Config.dat the dialog creates it with dqzf 0 and leaves the box unticked.
        QCOMPARE(storedDqzf(folder), 0);
        QVERIFY(!dialog.CheckBox1->isChecked());
        // The 1 put into memory before opening was overwritten by the 0 the dialog wrote to the
        // new file.
        QCOMPARE(db.data->companySettings().DeductRentOnExcessReturn, 0);
        // This is the company name in the seeded test database.
        QCOMPARE(dialog.lineEdit("gsmc")->text(), QStringLiteral("南京瑞丰建筑设备租赁有限公司"));

        dialog.lineEdit("gsmc")->setText("苏州新达模板租赁有限公司");
        dialog.lineEdit("tzzf")->setText("0.2"); // a fraction, taken as stored
        dialog.lineEdit("ywtcfbfb")->setText("0.05125");
        dialog.lineEdit("scf")->setText("12.5");
        // Combo index 3 is expected to reach gs_tz.kscl and ContractDefaults.kscl as 3, and jsfs
        // index 2 as 2.
        dialog.comboBox("kscl")->setCurrentIndex(3);
        dialog.comboBox("jsfs")->setCurrentIndex(2);
        // Radio button 1 is expected to land as tzqsrq 1 in the table and RaiseStartRule 1 in
        // memory.
        dialog.RadioGroup1->button(1)->setChecked(true);
        dialog.CheckBox1->setChecked(true);
        QVERIFY(dialog.Save());
        // A successful Save closes the dialog with result 6, distinct from the 7 that Cancel gives
        // at the end.
        QCOMPARE(dialog.result(), 6);
        QCOMPARE(boxes.shown.last().text, savedText());
        QCOMPARE(boxes.shown.last().icon, Messages::Icon::Information);
    }
    QCOMPARE(db.scalar("select gsmc from gs_tz").toString(), "苏州新达模板租赁有限公司");
    QCOMPARE(db.scalar("select tzqsrq from gs_tz").toInt(), 1);
    QCOMPARE(db.scalar("select kscl from gs_tz").toInt(), 3);
    // The ticked CheckBox1 reaches Config.dat as dqzf 1.
    QCOMPARE(storedDqzf(folder), 1);

    // The running program's copies were reloaded at once.
    const CompanySettings &s = db.data->companySettings();
    QCOMPARE(s.CompanyName, QStringLiteral("苏州新达模板租赁有限公司"));
    // The texts are compared as exact decimals, so "0.2" is neither scaled nor rounded on the way
    // in. "12.5" becomes Money through Decimal.
    QCOMPARE(s.ContractDefaults.tzzf, *Decimal::parse(u"0.2"));
    QCOMPARE(s.ContractDefaults.ywtcfbfb, *Decimal::parse(u"0.05125"));
    QCOMPARE(s.ContractDefaults.scf, Money::fromDecimal(*Decimal::parse(u"12.5")));
    QCOMPARE(s.ContractDefaults.kscl, 3);
    QCOMPARE(s.ContractDefaults.jsfs, 2);
    QCOMPARE(s.RaiseStartRule, 1);
    QCOMPARE(s.DeductRentOnExcessReturn, 1);

    // A new dialog shows what was saved, the fraction as stored.
    TFormXtsz again(*db.data, folder.path());
    QCOMPARE(again.lineEdit("tzzf")->text(), QStringLiteral("0.2"));
    QCOMPARE(again.lineEdit("scf")->text(), QStringLiteral("12.5"));
    QCOMPARE(again.comboBox("kscl")->currentIndex(), 3);
    QCOMPARE(again.RadioGroup1->checkedId(), 1);
    QVERIFY(again.CheckBox1->isChecked());
    again.btnCancel->click();
    QCOMPARE(again.result(), 7);
}

// There are three rows per backend, named "backend/failure": a server-side failure, an unparsable
// number and a non-whole day count.
void TestSettings::failedSaveKeepsEverything_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("failure");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString n = TestServer::backendName(b);
        QTest::newRow(qPrintable(n + "/server")) << b << "server";
        QTest::newRow(qPrintable(n + "/number")) << b << "number";
        QTest::newRow(qPrintable(n + "/day")) << b << "day";
    }
}

void TestSettings::failedSaveKeepsEverything()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, failure);
    ConnectedData db(backend, true);
    // Loads the stored settings first so that `before` holds real values for the comparisons after
    // the failed save.
    db.data->companySettings().load(db.rado());
    QTemporaryDir folder;
    ShownMessages boxes;
    TFormXtsz dialog(*db.data, folder.path());
    const CompanySettings before = db.data->companySettings();
    // The file is read after the dialog has opened, since opening creates it.
    const QByteArray configBefore = textfiles::read(configPath(folder));

    dialog.lineEdit("gsmc")->setText("改过的名称");
    dialog.RadioGroup1->button(1)->setChecked(true);
    dialog.CheckBox1->setChecked(true);
    // "0.0o5" contains a letter o and "1.5" is not whole. Otherwise renaming gsfrdb makes the
    // server reject the dialog's update.
    if (failure == "number")
        dialog.lineEdit("znj")->setText("0.0o5");
    else if (failure == "day")
        dialog.lineEdit("znjkssj")->setText("1.5");
    else
        db.rado().exec("alter table gs_tz rename column gsfrdb to gsfrdb_away");
    QVERIFY(!dialog.Save());
    // The column is renamed back so the mended save below and the fixture see the usual schema.
    if (failure == "server")
        db.rado().exec("alter table gs_tz rename column gsfrdb_away to gsfrdb");

    // The dialog stays open with the error; nothing changed anywhere.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().icon, Messages::Icon::Error);
    // An empty detail gives the prefix that every failure text shares. The number and day rows
    // then check the whole text with the field's label.
    QVERIFY(boxes.shown.first().text.startsWith(TFormXtsz::saveFailedMessage({})));
    if (failure == "number")
        QCOMPARE(boxes.shown.first().text,
                 TFormXtsz::saveFailedMessage(CompanySettingsEditor::notANumberMessage("滞纳金")));
    if (failure == "day")
        QCOMPARE(boxes.shown.first().text,
                 TFormXtsz::saveFailedMessage(
                     CompanySettingsEditor::notAWholeNumberMessage("滞纳金从次月第")));
    // The save's transaction must be gone after the failure, not left open.
    QVERIFY(!db.data->RADO().inTransaction());
    QCOMPARE(db.scalar("select gsmc from gs_tz").toString(), before.CompanyName);
    // tzqsrq stays 0 even though radio button 1 was chosen.
    QCOMPARE(db.scalar("select tzqsrq from gs_tz").toInt(), 0);
    const CompanySettings &after = db.data->companySettings();
    QCOMPARE(after.CompanyName, before.CompanyName);
    QCOMPARE(after.RaiseStartRule, before.RaiseStartRule);
    QCOMPARE(after.DeductRentOnExcessReturn, before.DeductRentOnExcessReturn);
    // Config.dat must be byte for byte as it was, so dqzf was not written despite the ticked box.
    QCOMPARE(textfiles::read(configPath(folder)), configBefore);

    // Mended, the same dialog saves.
    dialog.lineEdit("znj")->setText("0.005");
    // Both fields are set whichever one failed, so one mend suits all three rows.
    dialog.lineEdit("znjkssj")->setText("5");
    QVERIFY(dialog.Save());
    QCOMPARE(db.scalar("select znjkssj from gs_tz").toInt(), 5);
    QCOMPARE(db.data->companySettings().CompanyName, QStringLiteral("改过的名称"));
}

// Enter in a field moves to the next one; the dialog neither saves nor closes.
void TestSettings::enterMovesOnAndNeverSaves()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    QTemporaryDir folder;
    ShownMessages boxes;
    TFormXtsz dialog(*db.data, folder.path());
    dialog.show();
    // Key events need an active window, so the test waits for activation before pressing Return.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit *name = dialog.lineEdit("gsmc");
    name->setFocus();
    name->setText("回车不保存");
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    // Focus must have moved off the name field, which shows Return was taken as moving to the next
    // field.
    QVERIFY(QApplication::focusWidget() != name);
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(db.scalar("select gsmc from gs_tz").toString() != QStringLiteral("回车不保存"));
}

void TestSettings::unknownRaiseRuleShowsFirstItem()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    // These values lie outside what the radio group and combo offer. Both are expected to show
    // item 0, with no message.
    db.rado().exec("update gs_tz set tzqsrq = 2, kscl = 9");
    QTemporaryDir folder;
    // Writing dqzf=1 beforehand makes the checkbox come out ticked from the file rather than from
    // a freshly created one.
    textfiles::write(configPath(folder), "[DataBase]\r\ndqzf=1\r\n");
    ShownMessages boxes;
    TFormXtsz dialog(*db.data, folder.path());
    QCOMPARE(dialog.RadioGroup1->checkedId(), 0);
    QCOMPARE(dialog.comboBox("kscl")->currentIndex(), 0);
    QVERIFY(dialog.CheckBox1->isChecked());
    QVERIFY(boxes.shown.isEmpty());
}

void TestSettings::everyTabHoldsItsFields()
{
    QCOMPARE(CompanySettingsEditor::tabCaptions(),
             (QStringList{"公司资料", "收费设置", "杂费标准", "其它收费标准"}));
    // Counts fields by tab index, so every f.tab must lie in 0 to 3.
    QList<int> perTab(4, 0);
    for (const CompanySettingField &f : CompanySettingsEditor::fields()) {
        ++perTab[f.tab];
        if (f.kind == CompanySettingField::Kind::Choice)
            QVERIFY(!f.choices.isEmpty());
    }
    // 18 fields in all: five, seven, five and one per tab.
    QCOMPARE(perTab, (QList<int>{5, 7, 5, 1}));
}

QINTRA_TEST(TestSettings)
#include "tst_settings.moc"
