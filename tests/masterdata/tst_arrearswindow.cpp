#include "arrearswindow.h"
#include "billfigures.h"
#include "clock.h"
#include "contractfixture.h"
#include "decimaltext.h"
#include "field.h"
#include "grid.h"
#include "popups.h"
#include "printedtexts.h"
#include "rentcompany.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Small contracts "QK-1", "QK-2", … without rent, each with the freight of `freights` (in
// that order) on one issue bill in March.
QStringList freightContracts(RemoteConnection &connection, const QList<Decimal> &freights)
{
    RentCompany company(connection);
    QStringList numbers;
    for (int i = int(freights.size()); i >= 1; --i) {
        const QString htbh = QStringLiteral("QK-%1").arg(i);
        const int ht =
            company.contract(company.customer(htbh + QStringLiteral("客户")), htbh, false, 0);
        const int cl = company.material(htbh + QStringLiteral("管"));
        const int gg = company.specification(cl, QStringLiteral("A"), Decimal(1));
        company.price(ht, cl, Decimal());
        company.bill(StatementBill::Issue, ht, QDate(2024, 3, 15), {{gg, Decimal(1), Decimal()}},
                     {freights[i - 1], {}, {}});
        numbers << htbh;
    }
    return numbers;
}

// Five contracts "QK-1" to "QK-5", each a freight of 100.
QStringList fiveContracts(RemoteConnection &connection)
{
    return freightContracts(connection, QList<Decimal>(5, Decimal(100)));
}

// The picker answers "选中" with `numbers` chosen.
void pick(TFormQkhzb &w, QStringList &selected, const QStringList &numbers)
{
    ModalRun::setRunner([&](QDialog &) {
        selected = numbers;
        return 6;
    });
    w.ChooseContracts();
    ModalRun::setRunner({});
}

QStringList numbersOf(MemTable &rows)
{
    QStringList out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope row(rows, i);
        out << rows.fieldByName(QStringLiteral("htbh"))->asString();
    }
    return out;
}

} // namespace

// "欠款汇总表": the picked contracts in number order with their progress, 取消 keeping the
// rows done, the two printouts and the banded grid.
class TestArrearsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 7, 1), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void run_data() { addBackendRows(); }
    void run()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        const QStringList numbers = fiveContracts(db.rado());
        QStringList selected;
        TFormQkhzb w(*db.data, selected);
        w.DateJsrq->setDate(QDate(2024, 6, 30));
        w.RunClick(); // nothing picked: nothing done
        QCOMPARE(w.zfd().recordCount(), 0);
        pick(w, selected, numbers);
        // Every contract picked is shown, not only the first.
        QCOMPARE(w.EditContracts->text(), numbers.join(u'、'));
        w.RunClick();
        QCOMPARE(numbersOf(w.zfd()), (QStringList{"QK-1", "QK-2", "QK-3", "QK-4", "QK-5"}));
        QCOMPARE(w.Grid->GetFooterText(0, w.Grid->Columns()[12]), QStringLiteral("500.00"));
        QVERIFY(w.isEnabled());
        QVERIFY(!FormJdt());

        pick(w, selected, {}); // the picker left with nothing chosen
        QVERIFY(w.EditContracts->text().isEmpty());
    }

    // A suspension's credit, a receipt's amount or a loss price of the second contract that is
    // not a number (typed into the database by hand, as each backend keeps one): the run names
    // it and shows no row, not even the first contract's, where the arrears would have counted
    // it as 0. A dated day rent, which the arrears never price by, stops nothing.
    void unreadableFigureStopsTheRun_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("named");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toLatin1();
            QTest::addRow("%s suspension", name.constData())
                << b << QStringLiteral("ptdmxz") << QStringLiteral("ptfy")
                << QStringLiteral("合同QK-2的报停（2024-03-20记帐）");
            QTest::addRow("%s receipt", name.constData())
                << b << QStringLiteral("jf") << QStringLiteral("fy")
                << QStringLiteral("合同QK-2的租费收付款（2024-03-20）");
            QTest::addRow("%s loss price", name.constData())
                << b << QStringLiteral("zxpcbz") << QStringLiteral("xljg")
                << QStringLiteral("合同QK-2的修理费及材料费标准（QK-2管 丢失）");
            QTest::addRow("%s dated rent", name.constData())
                << b << QStringLiteral("fdzfbz") << QStringLiteral("zjjg") << QString();
        }
    }
    void unreadableFigureStopsTheRun()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, figure);
        QFETCH(QString, named);
        ContractServer db(backend);
        const QStringList numbers = freightContracts(db.rado(), {Decimal(100), Decimal(100)});
        RentCompany company(db.rado());
        const int second = db.scalar("select ht_bh from htkzb where htbh='QK-2'").toInt();
        const int tube =
            db.scalar("select min(cl_bh) from zfbz where ht_bh=:h", {{"h", second}}).toInt();
        company.suspension(second, QDate(2024, 3, 20), tube, dec("-10"));
        company.chargePrice(second, tube,
                            company.chargeType(QStringLiteral("赔偿费"), QStringLiteral("丢失")),
                            dec("30"));
        company.insert(QStringLiteral("fdzfbz"), {{"ht_bh", second},
                                                  {"cl_bh", tube},
                                                  {"yzlsl", 0},
                                                  {"mdsl", 0},
                                                  {"ksrq", QDate(2024, 3, 1)},
                                                  {"jsrq", QDate(2024, 3, 31)},
                                                  {"zjjg", decimalValue("1")}});
        company.insert(QStringLiteral("jf"), {{"ht_bh", second},
                                              {"jfrq", QDate(2024, 3, 20)},
                                              {"fy_lx", 1},
                                              {"szfs", 1},
                                              {"fy", decimalValue("50")}});
        QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::firstHeld(backend), table,
                                         figure, QStringLiteral("1=1")));
        QStringList selected;
        TFormQkhzb w(*db.data, selected);
        pick(w, selected, numbers);
        w.DateJsrq->setDate(QDate(2024, 6, 30));
        ShownMessages told;
        w.RunClick();
        if (named.isEmpty()) {
            QCOMPARE(told.texts, QStringList());
            QCOMPARE(numbersOf(w.zfd()), (QStringList{"QK-1", "QK-2"}));
            return;
        }
        QCOMPARE(told.texts, QStringList{billfigures::unreadableMessage({named})});
        QCOMPARE(w.zfd().recordCount(), 0);
    }

    // Freights with a third decimal: every row shows its figures to the fen (ties to the even
    // fen), and each money column's footer, on screen and in print, is the sum of what its
    // rows show: 33.34 × 3 + 0.12 = 100.14, where the figures held add up to 100.13.
    void footersAddShownFigures_data() { addBackendRows(); }
    void footersAddShownFigures()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        QTemporaryDir noTemplates;
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        ShownMessages missing;
        QStringList selected;
        TFormQkhzb w(*db.data, selected);
        pick(w, selected,
             freightContracts(db.rado(),
                              {dec("33.335"), dec("33.335"), dec("33.335"), dec("0.125")}));
        w.DateJsrq->setDate(QDate(2024, 6, 30));
        w.RunClick();
        QCOMPARE(w.zfd().recordCount(), 4);
        for (const char *field : {"lixlf", "ljzh", "cqzf"}) {
            int column = 0;
            while (w.Grid->Columns()[column]->FieldName() != QLatin1String(field))
                ++column;
            QStringList cells;
            for (int i = 0; i < w.zfd().recordCount(); ++i) {
                DataSet::RecordScope row(w.zfd(), i);
                cells << w.zfd().fieldByName(QLatin1String(field))->displayText();
            }
            QCOMPARE(cells, (QStringList{"33.34", "33.34", "33.34", "0.12"}));
            QCOMPARE(w.Grid->GetFooterText(0, w.Grid->Columns()[column]), QStringLiteral("100.14"));
        }
        for (int number : {8888801, 88819201}) {
            w.Print(number);
            const QStringList texts = printedTexts(
                db.data->ACReport(), QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
            QVERIFY2(texts.count(QStringLiteral("33.34")) >= 3 && texts.contains("0.12") &&
                         texts.contains(QStringLiteral("100.14")) &&
                         !texts.contains(QStringLiteral("100.13")),
                     qPrintable(texts.join('|')));
        }
    }

    // 取消 after the second of five contracts keeps the two rows done.
    void cancel()
    {
        ContractServer db(TestServer::Backend::Sqlite);
        QStringList selected;
        TFormQkhzb w(*db.data, selected);
        pick(w, selected, fiveContracts(db.rado()));
        QStringList shown;
        w.zfd().events().afterPost.add([&](DataSet &rows) {
            shown << FormJdt()->Label1->text();
            if (rows.recordCount() == 2)
                QTest::mouseClick(FormJdt()->Button1, Qt::LeftButton);
        });
        w.RunClick();
        QCOMPARE(numbersOf(w.zfd()), (QStringList{"QK-1", "QK-2"}));
        QCOMPARE(shown, (QStringList{"当前处理状态：1/5", "当前处理状态：2/5"}));
        QVERIFY(w.isEnabled());
    }

    void printouts_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("A3") << 8888801;
        QTest::newRow("A4") << 88819201;
    }
    void printouts()
    {
        QFETCH(int, number);
        ContractServer db(TestServer::Backend::Sqlite);
        QTemporaryDir noTemplates;
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        ShownMessages missing; // the missing template is told, and answered here
        QStringList selected;
        TFormQkhzb w(*db.data, selected);
        pick(w, selected, fiveContracts(db.rado()));
        w.DateJsrq->setDate(QDate(2024, 6, 30));
        w.RunClick();
        w.Print(number);
        const QStringList texts = printedTexts(
            db.data->ACReport(), QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
        QVERIFY2(texts.contains(QStringLiteral("结算日期：2024-06-30")),
                 qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("QK-3")));
        QVERIFY(texts.contains(QStringLiteral("500.00"))); // the total to date
    }

    // The window opens as wide as the other report windows: the contract columns and the
    // month's figures in sight, both print buttons and "关闭" too.
    void opensShowingItsColumns()
    {
        const ScreenshotFolder screenshots;
        ContractServer db(TestServer::Backend::Sqlite);
        QStringList selected;
        TFormQkhzb w(*db.data, selected);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(w.width() >= 1000 && w.height() >= 500,
                 qPrintable(QStringLiteral("%1×%2").arg(w.width()).arg(w.height())));
        // Columns whose left edge is in sight without scrolling: 3 of 20 at 364 pixels.
        int inSight = 0;
        for (int c = 0, left = 0; c < w.Grid->Columns().Count(); ++c) {
            inSight += left < w.Grid->width() ? 1 : 0;
            left += w.Grid->Columns()[c]->Width();
        }
        QVERIFY2(inSight >= 8, qPrintable(QString::number(inSight)));
        for (QPushButton *b : {w.btnPrintA3, w.btnPrintA4, w.btnClose})
            QVERIFY(w.rect().contains(b->mapTo(&w, b->rect().bottomRight())));
        QVERIFY(w.grab().save(screenshots.path() + "/arrears-opened.png"));
    }

    void screenshot()
    {
        const ScreenshotFolder screenshots;
        const QString dir = screenshots.path();
        ContractServer db(TestServer::Backend::Sqlite);
        QStringList selected;
        TFormQkhzb w(*db.data, selected);
        w.resize(1400, 420);
        w.show();
        pick(w, selected, fiveContracts(db.rado()));
        w.DateJsrq->setDate(QDate(2024, 6, 30));
        w.RunClick();
        QTest::qWait(100);
        QVERIFY(w.grab().save(dir + "/arrears.png"));
    }
};

QINTRA_TEST(TestArrearsWindow)
#include "tst_arrearswindow.moc"
