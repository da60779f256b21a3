#include "billfigures.h"
#include "clock.h"
#include "contractchoice.h"
#include "grid.h"
#include "menuregistry.h"
#include "monthlydetailwindow.h"
#include "pdfreport.h"
#include "pdftext.h"
#include "printedrows.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "statementregistration.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{

const QString kCycleMessage = QStringLiteral("对不起，你输入租费结算期数不能小于零！");

QStringList columnCaptions(TQLDBGrid *grid)
{
    QStringList out;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        out << grid->Columns()[i]->TitleCaption();
    return out;
}

// The values of a field down the window's table, as shown.
QStringList shownColumn(WindowTable &table, const QString &field)
{
    QStringList out;
    for (int i = 0; i < table.recordCount(); ++i) {
        DataSet::RecordScope scope(table, i);
        out << table.fieldByName(field)->displayText();
    }
    return out;
}

// The fixture's lease picked, in cycles of one month to the end of March.
void askMonthlyToMarch(TFormyZfjsmx &w, const StatementFixture &f)
{
    w.Contract->take({f.lease.ht_bh, QStringLiteral("HT2024-031"),
                      QStringLiteral("杭州宏达建筑有限公司"), QStringLiteral("工程"),
                      QStringLiteral("租出")});
    w.Cycle->setValue(1);
    w.ClosingDate->setDate(QDate(2024, 3, 31));
}

} // namespace

// The monthly settlement detail window over the rent fixture's lease: its category columns,
// its checks, its rows and footers, the printout of the last calculation.
class TestMonthlyDetailWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerStatementWindows(); }
    void init() { Clock::setFixed(QDateTime(QDate(2024, 4, 15), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void window_data() { addBackendRows(); }
    void window();
    void checks_data() { addBackendRows(); }
    void checks();
    void unreadableFigureToldInTheWindowsBox_data() { addBackendRows(); }
    void unreadableFigureToldInTheWindowsBox();
    void printed_data() { addBackendRows(); }
    void printed();
    void screenshot();
};

// Opened by its command; the repair category stands in "杂费" after "运费"; monthly cycles
// from the first bill (10 February) to the closing date, the repair charge of March in its
// column, the count of cycles under the first column.
void TestMonthlyDetailWindow::window()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    ShownMessages messages;
    WindowRequest request;
    request.data = f.db.data.get();
    std::unique_ptr<QWidget> made(WindowRegistry::create(QStringLiteral("TFormyZfjsmx"), request));
    auto *w = qobject_cast<TFormyZfjsmx *>(made.get());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("月租费结算明细"));
    QCOMPARE(w->ClosingDate->date(), QDate(2024, 4, 15));
    QCOMPARE(columnCaptions(w->Grid).join(u'|'),
             QStringLiteral(
                 "结算日期|租费|递增租费|袋费|上车费|卸车费|运费|维修费|丢赔费|应扣报停费|合计"));
    QStringList bands;
    for (const TQLBand &band : w->Grid->Bands())
        bands << band.caption;
    QCOMPARE(bands.join(u'|'), QStringLiteral("期限|租金|杂费|其它|期未"));

    w->Contract->take({f.lease.ht_bh, QStringLiteral("HT2024-031"),
                       QStringLiteral("杭州宏达建筑有限公司"), QStringLiteral("工程"),
                       QStringLiteral("租出")});
    w->Cycle->setValue(1);
    w->ClosingDate->setDate(QDate(2024, 3, 31));
    w->Run();
    QCOMPARE(messages.texts, QStringList());
    QCOMPARE(shownColumn(w->MemData(), QStringLiteral("Djssj")),
             (QStringList{QStringLiteral("2024-02-10 - 2024-02-29"),
                          QStringLiteral("2024-03-01 - 2024-03-31")}));
    const QString repair = QStringLiteral("Dzf_%1").arg(w->categories().first().zflb_bh);
    // Two tubes bent on the March return, 5 each.
    QCOMPARE(shownColumn(w->MemData(), repair),
             (QStringList{QStringLiteral("0.00"), QStringLiteral("10.00")}));
    QCOMPARE(w->Grid->GetFooterText(0, w->Grid->Columns()[0]), QStringLiteral("期数：2"));
    QCOMPARE(w->Grid->GetFooterText(0, w->Grid->Columns()[7]), QStringLiteral("10.00"));
}

// No contract, then a cycle of 0: each its message; the table stays empty and the grid
// follows it again for the next calculation.
void TestMonthlyDetailWindow::checks()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    ShownMessages messages;
    TFormyZfjsmx w(*f.db.data);
    w.Run();
    w.Contract->take({f.lease.ht_bh, QStringLiteral("HT2024-031"),
                      QStringLiteral("杭州宏达建筑有限公司"), QStringLiteral("工程"),
                      QStringLiteral("租出")});
    w.Cycle->setValue(0);
    w.Run();
    QCOMPARE(messages.texts,
             (QStringList{QStringLiteral("对不起，你没有输入合同编号！"), kCycleMessage}));
    QCOMPARE(w.MemData().recordCount(), 0);
    QVERIFY(!w.MemData().controlsDisabled());
    w.Cycle->setValue(2);
    w.ClosingDate->setDate(QDate(2024, 3, 31));
    w.Run();
    QCOMPARE(w.MemData().recordCount(), 1); // 10 February to 31 March
}

// A quantity of the contract's issue bill that is not a number (written by hand) stops the
// calculation: the window tells the ledger's refusal itself, naming the bill, in one error box
// as its other refusals, and shows no row; nothing reaches the program's catch-all.
void TestMonthlyDetailWindow::unreadableFigureToldInTheWindowsBox()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    const ResultSet line = f.db.rado().query(
        QStringLiteral("select t.bh,h.fldzbh from fldzz h,fldmxz t where h.dj_bh=t.dj_bh and "
                       "h.ht_bh=:h order by h.dj_bh,t.bh"),
        {{QStringLiteral("h"), f.lease.ht_bh}});
    QVERIFY(!line.rows.isEmpty());
    QVERIFY(unreadablefigures::write(*f.db.server, unreadablefigures::firstHeld(backend),
                                     QStringLiteral("fldmxz"), QStringLiteral("sl"),
                                     QStringLiteral("bh=%1").arg(line.rows[0][0].toLongLong())));
    ShownMessages messages;
    TFormyZfjsmx w(*f.db.data);
    askMonthlyToMarch(w, f);
    w.Run(); // a refusal that escaped the window would fail the test here
    QCOMPARE(messages.texts,
             QStringList{billfigures::unreadableMessage({line.rows[0][1].toString().trimmed()})});
    QCOMPARE(messages.shown.first().icon, Messages::Icon::Error);
    QCOMPARE(w.MemData().recordCount(), 0);
    QVERIFY(!w.MemData().controlsDisabled());
}

// Template 88831 prints the contract and the closing date of the last calculation, not the
// boxes changed since, and its cycles.
void TestMonthlyDetailWindow::printed()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    TFormyZfjsmx w(*f.db.data);
    askMonthlyToMarch(w, f);
    w.Run();
    w.ClosingDate->setDate(QDate(2025, 1, 1));
    w.Contract->take({});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("detail.pdf");
    PdfReport report(f.db.data->reports(), pdf);
    w.preview(report);
    QCOMPARE(report.number, 88831);
    QVERIFY2(report.exported, qPrintable(report.error));
    const QString text = pdfText(pdf);
    for (const char *shown :
         {"月租费结算明细", "HT2024-031", "杭州宏达建筑有限公司", "2024年3月31日",
          "2024-02-10 - 2024-02-29", "2024-03-01 - 2024-03-31"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), qPrintable(shown + (u'\n' + text)));

    // Every category column the window shows prints too, so each cycle's printed amounts
    // add up to its printed total; zero shows as 0.00.
    const Report &printed = f.db.data->reports().report();
    const QStringList head = cellTexts(printedRows(printed, BandKind::PageHeader).value(0));
    for (const DetailCategory &c : w.categories())
        QVERIFY2(head.contains(c.zflb), qPrintable(head.join(u'|')));
    const QList<QList<PreparedCell>> cycles = printedRows(printed, BandKind::Detail);
    QCOMPARE(cycles.size(), w.MemData().recordCount());
    bool charged = false;
    for (const QList<PreparedCell> &cells : cycles) {
        QCOMPARE(printedSum(cells, 1, cells.last().column), cells.last().number.value<Decimal>());
        charged = charged || cellTexts(cells).contains(QStringLiteral("10.00"));
        QVERIFY(!cellTexts(cells).contains(QStringLiteral("00.00")));
    }
    QVERIFY(charged);
}

// The window on the demonstration company's contract 1 through the summer of 2024.
void TestMonthlyDetailWindow::screenshot()
{
    Clock::setFixed(QDateTime(QDate(2024, 9, 2), QTime(9, 0)));
    const ScreenshotFolder folder;
    ConnectedData db(TestServer::Backend::Sqlite, true);
    ShownMessages messages;
    TFormyZfjsmx w(*db.data);
    w.resize(1100, 520);
    w.show();
    w.Contract->take({1, QStringLiteral("HT240301001"), QStringLiteral("南京宁泰建工集团有限公司"),
                      QStringLiteral("南京江北新区人才公寓二期工程"), QStringLiteral("租出")});
    w.Cycle->setValue(1);
    w.ClosingDate->setDate(QDate(2024, 8, 31));
    w.Run();
    QVERIFY(w.MemData().recordCount() > 2);
    QTest::qWait(100);
    QVERIFY(w.grab().save(folder.path() + QStringLiteral("/TFormyZfjsmx.png")));
    QCOMPARE(messages.texts, QStringList());
}

QINTRA_TEST(TestMonthlyDetailWindow)
#include "tst_monthlydetailwindow.moc"
