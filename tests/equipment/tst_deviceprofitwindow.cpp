#include "clock.h"
#include "deviceprofitwindow.h"
#include "equipmentfixture.h"
#include "grid.h"
#include "gridprinter.h"
#include "pdftext.h"
#include "screenshotfolder.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestDeviceProfitWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 11, 30), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    // A type added after the window opened gets its column at the next run; the table prints
    // through the grid printer with its period.
    void tableShowsAndPrints_data() { addBackendRows(); }
    void tableShowsAndPrints()
    {
        QFETCH(TestServer::Backend, backend);
        EquipmentData d(backend);
        const int clBh = d.addModel("履带吊", 0);
        const int device = d.addDevice(clBh, "LDD-01");
        TFormDxsbxyb window(*d.data);
        window.show();
        const int before = window.Grid1DB->Columns().Count();
        const int type = d.rado()
                             .exec(QStringLiteral("insert into device_cflx(zflx) values('大修')"))
                             .newId.toInt();
        d.rado().exec(QStringLiteral("insert into device_cf(pzh,rq,cflx,fy,device_bh) "
                                     "values('JF-W','2024-06-01',:t,4800,:d)"),
                      {{"t", type}, {"d", device}});
        window.StartBox->setDate(QDate(2024, 6, 1));
        window.EndBox->setDate(QDate(2024, 6, 30));
        window.RunClick();
        QCOMPARE(window.Grid1DB->Columns().Count(), before + 1);
        QVERIFY(window.table().rows().locate("device_bh", {device}));
        QCOMPARE(window.table().rows().fieldByName("hj")->asDecimal().rounded(2).toString(),
                 QStringLiteral("4800.00"));
        const ScreenshotFolder shots;
        QVERIFY(window.grab().save(QDir(shots.path()).filePath("device-profit-table.png")));

        TFormF_print printer(*d.data);
        QVERIFY(window.PreparePrint(printer));
        QCOMPARE(printer.ReportName(), QStringLiteral("dzd_device"));
        QCOMPARE(printer.GetVariable("tjsj"), QStringLiteral("24/06/01 - 24/06/30"));
        QVERIFY(printer.BuildReport());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("table.pdf");
        QVERIFY(printer.ExportPdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("LDD-01")), qPrintable(text));
        // The type's column is as wide as its name, 8 pixels a byte.
        QCOMPARE(window.Grid1DB->Columns().GetColumn(before - 1)->Width(),
                 DeviceProfitTable::columnWidth(QStringLiteral("大修")));
        QVERIFY2(text.contains(QStringLiteral("4800")), qPrintable(text));
    }
};

QINTRA_TEST(TestDeviceProfitWindow)
#include "tst_deviceprofitwindow.moc"
