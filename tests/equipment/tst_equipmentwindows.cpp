/*
 * Tests the equipment lease contract window TFormdeviceht on the database backends, with the clock
 * fixed before each case and released after it. Each case builds an EquipmentData company, opens
 * the window and drives it through its slots (PickLessee, PickDevice, SaveClick, ModifyClick, the
 * close paths). It then checks the messages captured by ShownMessages, which pages and buttons are
 * enabled, the focus, and the stored rows. Modal pickers are answered through the window's
 * showModal hook by answer rather than by a person. The unreadable-figure case reuses one server
 * per backend from m_servers, while the other cases build a fresh company each.
 */
#include "billfigures.h"
#include "clock.h"
#include "devicepicker.h"
#include "devicewindows.h"
#include "equipmentcontractwindow.h"
#include "equipmentfixture.h"
#include "fieldlinks.h"
#include "fieldvalue.h"
#include "offeredcontracts.h"
#include "pdftext.h"
#include "printedtemplates.h"
#include "reportservice.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Answers the device picker with the device numbered `number`, other pickers with the
// customer of the demonstration's first row.
int answer(QDialog &dialog, const QString &number)
{
    // The device picker is tried first; locating the row whose device_no equals number before Pick
    // fixes the chosen device instead of taking whatever row is current.
    if (auto *devices = qobject_cast<TFormselect_device *>(&dialog)) {
        devices->query().locate(QStringLiteral("device_no"), {number});
        devices->Pick();
        return devices->result();
    }
    // Any other dialog is treated as a PickerDialog and picks its current row; the dialog's own
    // result code is what the window's modal call receives.
    auto *picker = qobject_cast<PickerDialog *>(&dialog);
    picker->Pick();
    return picker->result();
}

} // namespace

class TestEquipmentWindows : public QObject
{
    Q_OBJECT

private slots:
    // A fixed time of 2024-11-30 09:00 makes the dates the window fills in the same on every run.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 11, 30), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    // A contract entered through the window: the pick fills the device page, the save locks
    // the pages, and the device contract prints the daily rent and the device number without
    // the service password.
    void contractWindowSavesAndPrints_data() { addBackendRows(); }
    void contractWindowSavesAndPrints()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        // Points the report directory at the shipped templates so handReport and the later load of
        // 199981.apt find their layout.
        d.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
        ShownMessages shown;
        TFormdeviceht window(*d.data);
        // Every dialog the window opens modally is answered here, so PickLessee and PickDevice
        // return at once with the device HT-QTZ63-01.
        window.showModal = [](QDialog &dialog) { return answer(dialog, "HT-QTZ63-01"); };
        window.show();
        // Before any save, saving is on and the device preview is off.
        QVERIFY(window.btnSave->isEnabled());
        QVERIFY(!window.btnPreviewDevice->isEnabled());
        auto *gcmc = qobject_cast<QLineEdit *>(window.links().editOf("gcmc"));
        auto *gcdz = qobject_cast<QLineEdit *>(window.links().editOf("gcdz"));
        auto *fwmm = qobject_cast<QLineEdit *>(window.links().editOf("fwmm"));
        gcmc->insert(QStringLiteral("江宁科学园塔吊租赁"));
        gcdz->insert(QStringLiteral("南京市江宁区科学园"));
        // The password is typed key by key; it must later be absent from the printed PDF while the
        // project name is present.
        QTest::keyClicks(fwmm, QStringLiteral("mima8817"));
        QCOMPARE(fwmm->echoMode(), QLineEdit::Password);
        // Enter moves on to the next field.
        gcmc->setFocus();
        // Return in gcmc must move the focus away, which hasFocus turning false confirms.
        QTest::keyClick(gcmc, Qt::Key_Return);
        QVERIFY(!gcmc->hasFocus());
        window.PickLessee();
        window.PickDevice();
        // Shows the Device page so the screenshot captures the device the pick filled in.
        window.pages->setCurrentIndex(TFormdeviceht::Device);
        QCOMPARE(qobject_cast<QLineEdit *>(window.deviceLinks().editOf("device_no"))->text(),
                 QStringLiteral("HT-QTZ63-01"));
        const ScreenshotFolder shots;
        QVERIFY(window.grab().save(QDir(shots.path()).filePath("equipment-contract-device.png")));

        // A successful save tells exactly one message, marks the contract saved and locks the
        // window: save off, device page disabled, modify on, until ModifyClick enables the page
        // again.
        window.SaveClick();
        QCOMPARE(shown.texts, QStringList{"保存成功！"});
        QVERIFY(window.contract().isSaved());
        QVERIFY(!window.btnSave->isEnabled());
        QVERIFY(!window.pages->widget(TFormdeviceht::Device)->isEnabled());
        QVERIFY(window.btnModify->isEnabled());
        window.ModifyClick();
        QVERIFY(window.pages->widget(TFormdeviceht::Device)->isEnabled());

        // After handReport, the shared ACReport loads template 199981.apt and exports a PDF into a
        // temporary directory, whose extracted text is then searched.
        window.handReport();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("199981.pdf"));
        Report &report = d.data->ACReport();
        report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/199981.apt"));
        QVERIFY2(report.load(), qPrintable(report.lastError()));
        QVERIFY(report.exportPdf(pdf));
        const QString text = pdfText(pdf);
        // The whole extracted text goes into the failure message so a missing label can be
        // diagnosed.
        QVERIFY2(text.contains(QStringLiteral("日租金")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("HT-QTZ63-01")));
        QVERIFY(text.contains(QStringLiteral("江宁科学园塔吊租赁")));
        QVERIFY(!text.contains(QStringLiteral("mima8817")));
    }

    // A refused save shows the page of what is missing, with the focus on its edit.
    void refusalShowsItsPage_data()
    {
        // Each row names the field to spoil, what to type into it, the page expected to be current
        // after the refused save and the edit expected to hold focus; an empty typed text means
        // the matching pick is skipped instead, and an empty focused name skips the focus check.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focused");
        // Only spaces in gcmc are expected to be refused just as an empty name would be.
        QTest::newRow("project name") << "gcmc"
                                      << "  " << int(TFormdeviceht::Project) << "gcmc";
        QTest::newRow("cycle") << "jszq"
                               << "0" << int(TFormdeviceht::Other) << "jszq";
        QTest::newRow("no lessee") << "khdabh"
                                   << "" << int(TFormdeviceht::Lessee) << "";
        QTest::newRow("no device") << "device_no"
                                   << "" << int(TFormdeviceht::Device) << "";
    }
    void refusalShowsItsPage()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, page);
        QFETCH(QString, focused);
        EquipmentData d(TestServer::Backend::Sqlite);
        ShownMessages shown;
        TFormdeviceht window(*d.data);
        window.showModal = [](QDialog &dialog) { return answer(dialog, "HT-QTZ63-01"); };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto type = [&](const char *name, const QString &text) {
            auto *edit = qobject_cast<QLineEdit *>(window.links().editOf(name));
            edit->selectAll();
            edit->insert(text);
        };
        type("gcmc", QStringLiteral("江宁科学园塔吊租赁"));
        type("gcdz", QStringLiteral("南京市江宁区科学园"));
        // The khdabh and device_no rows leave out their pick, so the contract lacks a lessee or a
        // device.
        if (field != "khdabh")
            window.PickLessee();
        if (field != "device_no")
            window.PickDevice();
        if (!typed.isEmpty())
            type(qPrintable(field), typed);
        // Starting on the Guarantor page, which no row expects, proves the refusal itself switched
        // pages.
        window.pages->setCurrentIndex(TFormdeviceht::Guarantor);
        window.SaveClick();
        // A refused save tells exactly one message.
        QCOMPARE(shown.texts.size(), 1);
        QCOMPARE(window.pages->currentIndex(), page);
        if (!focused.isEmpty())
            QCOMPARE(QApplication::focusWidget(), window.links().editOf(focused));
        // The refusal leaves saving possible and nothing saved.
        QVERIFY(window.btnSave->isEnabled());
        QVERIFY(!window.contract().isSaved());
    }

    // Only "关闭" asks about unsaved changes, by the bill edit right and with the question icon
    // every question has; the close box closes at once.
    void closeAsksOnTheButtonOnly_data()
    {
        // djgx becomes the company's BillEditRight, button picks btnClose over the close box, and
        // asked says whether the unsaved-changes question appears.
        QTest::addColumn<int>("djgx");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("asked");
        QTest::newRow("关闭, bill right") << 1 << true << true;
        QTest::newRow("关闭, no bill right") << 0 << true << false;
        QTest::newRow("close box, bill right") << 1 << false << false;
    }
    void closeAsksOnTheButtonOnly()
    {
        QFETCH(int, djgx);
        QFETCH(bool, button);
        QFETCH(bool, asked);
        EquipmentData d(TestServer::Backend::Sqlite);
        ShownMessages shown;
        // Every question is answered No, so a close that asks leaves the window visible.
        shown.answer = Messages::Answer::No;
        d.data->loginState().setOperator(5, "李明", -1, QString(), QString(), QString());
        d.data->companySettings().BillEditRight = djgx;
        TFormdeviceht window(*d.data);
        window.show();
        // An edit to gcmc makes the data changed, so there is something unsaved to ask about.
        qobject_cast<QLineEdit *>(window.links().editOf("gcmc"))
            ->insert(QStringLiteral("瑞景工地"));
        if (button)
            window.btnClose->click();
        else
            window.close();
        QCOMPARE(window.isVisible(), asked); // "否" keeps the window open
        QCOMPARE(shown.texts,
                 asked ? QStringList{"数据已改变，是否不保存直接退出？"} : QStringList());
        if (asked)
            QCOMPARE(shown.shown.first().icon, Messages::Icon::Question);
    }

    // A material contract opened here would be saved back as one of equipment, with one rent
    // row: "查询" offers equipment contracts only.
    void queryOffersEquipmentContracts_data() { addBackendRows(); }
    void queryOffersEquipmentContracts()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        ShownMessages shown;
        TFormdeviceht window(*d.data);
        // HT260062 must be offered and HT240301001 must not; the count of class "2" equalling the
        // list size means every offered contract has class "2".
        const OfferedContracts offered(window);
        QVERIFY(offered.numbers.contains("HT260062"));
        QVERIFY(!offered.numbers.contains("HT240301001"));
        QCOMPARE(offered.classes.count("2"), offered.classes.size());
        // Listing the contracts shows no message.
        QVERIFY(shown.texts.isEmpty());
    }

    // The device's rent or value that is not a finite number (typed into the database by hand)
    // reaches the window as none: the demonstration's contract names its rent row when shown,
    // its save is refused with the stored figure kept, and a figure typed in its place is saved.
    void unreadableRentIsTold_data()
    {
        // Rows are crossed with the backends and the unreadable kinds; the figure column holds the
        // index into this list, 0 for zjjg and 1 for jz.
        unreadablefigures::addRows("figure", {QStringLiteral("zjjg"), QStringLiteral("jz")});
    }
    void unreadableRentIsTold()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, figure);
        const QString column = figure ? QStringLiteral("jz") : QStringLiteral("zjjg");
        // The shared server of this backend is reused across rows; each row rewrites the zfbz rows
        // of contract 62.
        EquipmentData &d = m_servers.of(backend);
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        // held reports whether the backend kept the unreadable value; it must match the
        // expectation for this kind, and a backend that refuses it ends the row here.
        const bool held = unreadablefigures::write(*d.server, k, QStringLiteral("zfbz"), column,
                                                   QStringLiteral("ht_bh=62"));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        // The material name of cl_bh 4, trimmed, is part of the name the messages give the rent
        // row.
        const QString model = d.scalar("select clmc from clmc where cl_bh=4").toString().trimmed();
        const QStringList named{QStringLiteral("合同HT260062的租费标准（") + model +
                                QStringLiteral("）")};
        const billfigures::Scope stored{{QStringLiteral("zfbz")}, 0, 0, 62};
        ShownMessages shown;
        TFormdeviceht window(*d.data);
        // Loading the contract tells the unreadable rent with the Show stop.
        window.LoadContract(62);
        QCOMPARE(shown.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Show)});

        shown.texts.clear();
        window.ModifyClick();
        // Saving after Modify is refused with the Save stop, and unreadableBills still naming the
        // row shows the stored figure was kept.
        window.SaveClick();
        QCOMPARE(shown.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Save)});
        QCOMPARE(billfigures::unreadableBills(d.rado(), stored), named);

        shown.texts.clear();
        // Replacing the figure with 480 lets the save succeed; the stored value, normalized, must
        // read 480 and no unreadable bill remains.
        window.contract().editRent();
        window.contract().rents().fieldByName(column)->setText(QStringLiteral("480"));
        window.SaveClick();
        QCOMPARE(shown.texts, QStringList{"保存成功！"});
        QCOMPARE(billfigures::unreadableBills(d.rado(), stored), QStringList());
        QCOMPARE(fieldvalue::toDecimal(
                     d.scalar(QStringLiteral("select %1 from zfbz where ht_bh=62").arg(column)))
                     .normalized()
                     .toString(),
                 QStringLiteral("480"));
    }

private:
    // One company per backend, kept across the rows of the unreadable-figure case.
    ServersByBackend<EquipmentData> m_servers;
};

QINTRA_TEST(TestEquipmentWindows)
#include "tst_equipmentwindows.moc"
