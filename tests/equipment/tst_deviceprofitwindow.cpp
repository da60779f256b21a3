#include "accountfinder.h"
#include "billfigures.h"
#include "clock.h"
#include "deviceexpensewindow.h"
#include "deviceprofitwindow.h"
#include "equipmentfixture.h"
#include "field.h"
#include "grid.h"
#include "gridparts.h"
#include "gridprinter.h"
#include "pdftext.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// An expense of a new type for `device`, dated in June 2024.
void addJuneExpense(EquipmentData &d, const char *typeName, int amount, int device)
{
    const int type = d.addExpenseType(QString::fromUtf8(typeName));
    d.rado().exec(QStringLiteral("insert into device_cf(pzh,rq,cflx,fy,device_bh) "
                                 "values('JF-W','2024-06-01',:t,:f,:d)"),
                  {{"t", type}, {"f", amount}, {"d", device}});
}

void runJune(TFormDxsbxyb &window)
{
    window.StartBox->setDate(QDate(2024, 6, 1));
    window.EndBox->setDate(QDate(2024, 6, 30));
    window.RunClick();
}

} // namespace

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
        addJuneExpense(d, "大修", 4800, device);
        runJune(window);
        QCOMPARE(window.Grid1DB->Columns().Count(), before + 1);
        QVERIFY(window.table().rows().locate("device_bh", {device}));
        QCOMPARE(window.table().rows().fieldByName("hj")->asDecimal().rounded(2).toString(),
                 QStringLiteral("4800.00"));
        // Its money shows to the fen and grouped, as its footers and the printout show it.
        const int hj = window.Grid1DB->Columns().Count() - 1;
        const int row = window.Grid1DB->CurrentRecord();
        QCOMPARE(window.Grid1DB->model()->index(row, hj).data(Qt::DisplayRole).toString(),
                 QStringLiteral("4,800.00"));
        const ScreenshotFolder shots;
        QVERIFY(window.grab().save(QDir(shots.path()).filePath("device-profit-table.png")));

        TFormF_print printer(*d.data);
        QVERIFY(window.PreparePrint(printer));
        QCOMPARE(printer.ReportName(), QStringLiteral("dzd_device"));
        QCOMPARE(printer.GetVariable("tjsj"), QStringLiteral("2024-06-01 - 2024-06-30"));
        QVERIFY(printer.BuildReport());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("table.pdf");
        QVERIFY(printer.ExportPdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("LDD-01")), qPrintable(text));
        // The type's column is as wide as its name, 8 pixels a byte, and never narrower than
        // a total in the millions with its separators.
        const int width = window.Grid1DB->Columns().GetColumn(before - 1)->Width();
        QVERIFY(width >= DeviceProfitTable::columnWidth(QStringLiteral("大修")));
        QVERIFY(width >= QFontMetrics(window.Grid1DB->FooterFont())
                             .horizontalAdvance(QStringLiteral("9,999,999.99")));
        QVERIFY2(text.contains(QStringLiteral("4,800.00")), qPrintable(text));
    }

    // The depreciation column, named with three characters, shows 3,200.00 whole at the
    // window's size; a figure that did not fit would be cut visibly, never shown as 200.00.
    void aNarrowTypeColumnShowsNoOtherFigure()
    {
        EquipmentData d(TestServer::Backend::Sqlite);
        const int device = d.addDevice(d.addModel("履带吊", 0), "LDD-01");
        addJuneExpense(d, "折旧费", 3200, device);
        TFormDxsbxyb window(*d.data);
        window.resize(900, 400);
        window.show();
        runJune(window);
        int column = -1;
        for (int c = 0; c < window.Grid1DB->Columns().Count(); ++c)
            if (window.Grid1DB->Columns().GetColumn(c)->TitleCaption() == QStringLiteral("折旧费"))
                column = c;
        QVERIFY(column >= 0);
        const int width = window.Grid1DB->columnWidth(column);
        QVERIFY(width > DeviceProfitTable::columnWidth(QStringLiteral("折旧费")));
        QVERIFY(window.table().rows().locate("device_bh", {device}));
        const QModelIndex cell =
            window.Grid1DB->model()->index(window.Grid1DB->CurrentRecord(), column);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("3,200.00"));
        QCOMPARE(window.Grid1DB->Delegate()->ShownText(cell, width - 1),
                 QStringLiteral("3,200.00"));
        const QString shown = window.Grid1DB->Delegate()->ShownText(cell, 47);
        QVERIFY2(
            shown == QStringLiteral("3,200.00") ||
                (shown.endsWith(u'…') && QStringLiteral("3,200.00").startsWith(shown.chopped(1))),
            qPrintable(shown));
        const ScreenshotFolder shots;
        QVERIFY(window.grab().save(QDir(shots.path()).filePath("device-profit-narrow.png")));
    }

    // An expense whose amount is not a finite number (typed into the database by hand, as each
    // backend keeps one): the table shows nothing and names it, where its sums would have
    // counted it as 0; the expense window's finder lists it without an amount and names it,
    // and the expense picked there names itself with its amount box empty.
    void unreadableExpenseIsTold_data() { unreadablefigures::addRows(); }
    void unreadableExpenseIsTold()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        EquipmentData d(backend);
        const int device = d.addDevice(d.addModel("履带吊", 0), "LDD-01");
        addJuneExpense(d, "大修", 4800, device);
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        const bool held = unreadablefigures::write(*d.server, k, QStringLiteral("device_cf"),
                                                   QStringLiteral("fy"),
                                                   QStringLiteral("device_bh=%1").arg(device));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        ShownMessages boxes;
        TFormDxsbxyb window(*d.data);
        runJune(window);
        QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                                  {QStringLiteral("JF-W")}, billfigures::Stops::Count)});
        QVERIFY(window.table().rows().isEmpty());

        const QString shown =
            billfigures::unreadableMessage({QStringLiteral("JF-W")}, billfigures::Stops::Show);
        boxes.texts.clear();
        TFormDevice_cfgl expenses(*d.data);
        QStringList toldOnList;
        QString listedAmount = QStringLiteral("not listed");
        expenses.showModal = [&](QDialog &dialog) {
            auto &finder = static_cast<AccountFinder &>(dialog);
            toldOnList = boxes.texts;
            boxes.texts.clear();
            if (finder.ADO_mx().locate(QStringLiteral("device_no"), {QStringLiteral("LDD-01")}))
                listedAmount = finder.ADO_mx().fieldByName(QStringLiteral("fy"))->displayText();
            finder.Pick();
            return finder.result();
        };
        expenses.findClick();
        QCOMPARE(toldOnList, QStringList{shown});
        QCOMPARE(listedAmount, QString());
        QCOMPARE(boxes.texts, QStringList{shown});
        auto *amount = qobject_cast<QLineEdit *>(expenses.editOf(QStringLiteral("fy")));
        QVERIFY(amount);
        QCOMPARE(amount->text(), QString());
    }
};

QINTRA_TEST(TestDeviceProfitWindow)
#include "tst_deviceprofitwindow.moc"
