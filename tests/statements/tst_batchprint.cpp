#include "batchprintwindow.h"
#include "batchreport.h"
#include "billfigures.h"
#include "clock.h"
#include "contractpickers.h"
#include "pdftext.h"
#include "popups.h"
#include "reportbatch.h"
#include "reportdesigner.h"
#include "reportoutput.h"
#include "reportpreviewdialog.h"
#include "reportservice.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "statementfixture.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

namespace
{

// The report of a run, noting the contract number each statement was printed for; a chosen
// contract's print fails; a hook after each print.
class BatchSink : public BatchReport
{
public:
    using BatchReport::BatchReport;
    void setVariable(const QString &name, const QVariant &value) override
    {
        if (name == QStringLiteral("合同编号"))
            m_current = value.toString();
        BatchReport::setVariable(name, value);
    }
    void printReport(int templateNumber) override
    {
        if (m_current == failOn)
            throw std::runtime_error("printer out of paper");
        BatchReport::printReport(templateNumber);
        printed << m_current;
        numbers << templateNumber;
        if (afterPrint)
            afterPrint();
    }

    QStringList printed;
    QList<int> numbers;
    QString failOn;
    std::function<void()> afterPrint;

private:
    QString m_current;
};

// Answers the dialogs of the window as a clerk does: the picker gets its contracts
// Ctrl+clicked in the given order and "选中", the destination "PDF文件" with the file.
struct ClerkAnswers {
    QStringList contracts;
    QString pdf;
    QStringList shownDialogs;

    ClerkAnswers()
    {
        ModalRun::setRunner([this](QDialog &dialog) {
            shownDialogs << QString::fromLatin1(dialog.metaObject()->className());
            if (auto *picker = qobject_cast<TFormMultiHtzl *>(&dialog)) {
                Query &list = picker->Query1();
                for (const QString &number : std::as_const(contracts)) {
                    for (int row = 0; row < list.recordCount(); ++row) {
                        DataSet::RecordScope scope(list, row);
                        if (list.fieldByName(QStringLiteral("htbh"))->asString() == number)
                            picker->chooseRow(row, Qt::ControlModifier);
                    }
                }
                picker->okButton()->click();
            } else if (auto *destination = qobject_cast<ReportBatchDialog *>(&dialog)) {
                destination->pdfChoice->setChecked(true);
                destination->pdfEdit->setText(pdf);
                destination->accept();
            } else {
                dialog.reject();
            }
            return dialog.result();
        });
    }
    ~ClerkAnswers() { ModalRun::setRunner({}); }
    ClerkAnswers(const ClerkAnswers &) = delete;
    ClerkAnswers &operator=(const ClerkAnswers &) = delete;
};

// The ordinary statement's layout as the program ships it.
QByteArray shippedStatement()
{
    QFile file(QStringLiteral(QINTRA_REPORT_DIR "/808802.apt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The statement's layout a site's folder holds, written there.
void writeSiteStatement(const QTemporaryDir &site, const QByteArray &layout)
{
    QFile file(site.filePath(QStringLiteral("808802.apt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(layout);
}

// The contract each page of a batch's file belongs to, page by page: the one its head names,
// or, on a page without a head, the one of the page before.
QStringList pageContracts(const QString &pdf)
{
    static const QRegularExpression head(QStringLiteral("合同编号：(\\S*)（"));
    QStringList pages = pdfText(pdf).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QStringList contracts;
    for (const QString &page : std::as_const(pages)) {
        const QRegularExpressionMatch m = head.match(page);
        contracts << (m.hasMatch()          ? m.captured(1)
                      : contracts.isEmpty() ? QString()
                                            : contracts.last());
    }
    return contracts;
}

} // namespace

// Batch printing over five copies of the rent fixture's lease, numbered out of order (one
// with a quote), into PDF files.
class TestBatchPrint : public QObject
{
    Q_OBJECT

    struct Batch {
        StatementFixture f;
        QTemporaryDir dir;
        QStringList selected;
        const QStringList chosen{"HT05", "HT01", "HT03'", "HT04", "HT02"};
        ClerkAnswers clerk;
        ShownMessages told; // the end of a run, where a test does not read it itself
        BatchSink *sink = nullptr;
        std::unique_ptr<TFormPldy> w;

        explicit Batch(TestServer::Backend backend,
                       const QString &reportDir = QStringLiteral(QINTRA_REPORT_DIR "/"))
            : f(backend)
        {
            f.db.data->setReportDir(reportDir);
            for (const QString &number : chosen)
                rentscenario::leaseOut(f.company, number);
            auto report = std::make_unique<BatchSink>(f.db.data->reports());
            sink = report.get();
            w = std::make_unique<TFormPldy>(*f.db.data, selected, std::move(report));
            clerk.contracts = chosen;
            clerk.pdf = pdf();
            w->Ellipsis->click();
            w->cxDateEdit1->setDate(rentscenario::start);
            w->cxDateEdit2->setDate(rentscenario::end);
        }
        QString pdf() const { return dir.filePath(QStringLiteral("batch.pdf")); }
        void run(int formatIndex = 0)
        {
            w->cxImageComboBox1->setCurrentIndex(formatIndex);
            w->Run();
            QTRY_VERIFY(!w->isRunning());
        }
    };

    const QStringList inOrder{"HT01", "HT02", "HT03'", "HT04", "HT05"};

private slots:
    void cleanup() { Clock::setFixed({}); }

    // Every chosen contract, in contract-number order, its statement in its own file.
    void fiveInNumberOrder_data() { addBackendRows(); }
    void fiveInNumberOrder()
    {
        QFETCH(TestServer::Backend, backend);
        Batch b(backend);
        // The picker left the five, in the order ticked; the box shows the first.
        QCOMPARE(b.selected, b.chosen);
        QCOMPARE(b.w->cxButtonEdit1->text(), QStringLiteral("HT05"));
        ShownMessages messages;
        b.run();
        QCOMPARE(b.clerk.shownDialogs,
                 (QStringList{"TFormMultiHtzl", "ReportBatchDialog"})); // asked once
        QCOMPARE(b.sink->printed, inOrder);
        QCOMPARE(b.sink->numbers, QList<int>(5, 808802));
        // One PDF file: the five statements one after another, each with its total.
        const QString text = pdfText(b.pdf());
        qsizetype at = 0;
        for (const QString &number : inOrder) {
            at = text.indexOf(QStringLiteral("合同编号：") + number, at);
            QVERIFY2(at >= 0, qPrintable(number + u'\n' + text));
        }
        QCOMPARE(text.count(QStringLiteral("本期应付合计")), 5);
        QCOMPARE(b.w->cxProgressBar1->value(), 5);
        QCOMPARE(b.w->cxProgressBar1->maximum(), 5);
        QVERIFY(b.w->lbl5->text().endsWith(QStringLiteral("累计合同数：5")));
        QVERIFY(b.w->cxButton1->isEnabled());
        QCOMPARE(b.w->cxButton2->text(), QStringLiteral("关闭"));
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("批量打印结束：5 个合同，打印了 5 份租费单。")});
    }

    // Each format prints a contract's statement in a batch as its window prints it, over
    // figures at their hardest (factors and prices of seven places, quantities of five): every
    // figure as the engine declares its kind, never the template's digits.
    void printedAsFromWindow_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("windowClass");
        const char *windows[] = {"TFormzfqdA", "TFormzfqdB", "TFormZfqdC",
                                 "TFormZfqdE", "TFormzfqdF", "TFormzfqdh"};
        QCOMPARE(qsizetype(std::size(windows)), BatchPrintRun::formats().size());
        for (TestServer::Backend b : TestServer::backends())
            for (int i = 0; i < int(std::size(windows)); ++i)
                QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                              qPrintable(BatchPrintRun::formats().at(i).caption))
                    << b << i << QString::fromLatin1(windows[i]);
    }
    void printedAsFromWindow()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, format);
        QFETCH(QString, windowClass);
        Batch b(backend);
        b.f.db.rado().exec(QStringLiteral("update clbz set cs=cs+0.000013 where cs<>0"));
        b.f.db.rado().exec(QStringLiteral("update zfbz set zjjg=zjjg+0.0000013 where zjjg<>0"));
        ShownReports shown;
        shown.readText = true;
        b.run(format);
        QCOMPARE(shown.texts.size(), b.chosen.size());
        const QString inBatch = shown.texts.first(); // HT01's, the first by number

        auto w = b.f.window(windowClass);
        const int ht_bh =
            b.f.db.scalar(QStringLiteral("select ht_bh from htkzb where htbh='HT01'")).toInt();
        choose(*w, ht_bh);
        w->Run();
        w->Print();
        QCOMPARE(shown.texts.size(), b.chosen.size() + 1);
        QCOMPARE(inBatch.split(u'\n'), shown.texts.last().split(u'\n')); // names the line
        // Figures of more than the template's four places print whole (the prices at least).
        static const QRegularExpression morePlaces(QStringLiteral("\\d\\.\\d{5,}\\b"));
        QVERIFY2(inBatch.contains(morePlaces), qPrintable(inBatch));
    }

    // A contract that fails is passed over and named at the end; the others print.
    void failingContractReported_data() { addBackendRows(); }
    void failingContractReported()
    {
        QFETCH(TestServer::Backend, backend);
        Batch b(backend);
        ShownMessages messages;
        b.sink->failOn = QStringLiteral("HT02");
        b.run();
        QCOMPARE(b.sink->printed, (QStringList{"HT01", "HT03'", "HT04", "HT05"}));
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("批量打印结束：5 个合同，打印了 4 份租费单。\n"
                                            "以下合同未能打印：\n"
                                            "HT02：打印时出错（printer out of paper）")});
        QCOMPARE(b.w->cxProgressBar1->value(), 5);
        QVERIFY(!pdfText(b.pdf()).contains(QStringLiteral("合同编号：HT02")));
    }

    // A contract whose statement stops on a figure that is not a number (a text, a blank or an
    // infinity on SQLite, NaN on PostgreSQL) prints nothing: the file holds the others'
    // statements, each page headed with its own contract, page for page as a run without the
    // figure prints them; the end of the run counts what was printed and names the contract
    // with the engine's words.
    void stoppedStatementLeftOut_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("format");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            for (int k = 0; k < int(std::size(unreadablefigures::kinds)); ++k)
                if (unreadablefigures::held(b, unreadablefigures::kinds[k]))
                    QTest::addRow("%s %s", qPrintable(name), unreadablefigures::kinds[k].name)
                        << b << k << 0;
            const unreadablefigures::Kind &first = unreadablefigures::firstHeld(b);
            for (int format = 1; format < BatchPrintRun::formats().size(); ++format)
                QTest::addRow("%s %s %s", qPrintable(name), first.name,
                              qPrintable(BatchPrintRun::formats().at(format).caption))
                    << b << int(&first - unreadablefigures::kinds) << format;
        }
    }
    void stoppedStatementLeftOut()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, format);
        Batch b(backend);
        const QString spoiled = QStringLiteral("HT03'");
        b.run(format);
        const QStringList whole = pageContracts(b.pdf());
        for (const QString &number : inOrder)
            QVERIFY2(whole.contains(number), qPrintable(whole.join(u'|')));

        const ResultSet bill = b.f.db.rado().query(
            QStringLiteral("select dj_bh,fldzbh from fldzz where ht_bh=(select ht_bh from htkzb "
                           "where htbh=:h) order by dj_bh"),
            {{"h", spoiled}});
        QVERIFY(!bill.rows.isEmpty());
        QVERIFY(unreadablefigures::write(
            *b.f.db.server, unreadablefigures::kinds[kind], QStringLiteral("fldmxz"),
            QStringLiteral("sl"),
            QStringLiteral("dj_bh=%1").arg(bill.value(0, QStringLiteral("dj_bh")).toInt())));
        b.sink->printed.clear();
        ShownMessages messages;
        b.run(format);
        QStringList others = inOrder;
        others.removeAll(spoiled);
        QCOMPARE(b.sink->printed, others);
        QStringList pagesOfOthers = whole;
        pagesOfOthers.removeAll(spoiled);
        QCOMPARE(pageContracts(b.pdf()), pagesOfOthers);
        QCOMPARE(
            messages.texts,
            QStringList{
                QStringLiteral("批量打印结束：5 个合同，打印了 4 份租费单。\n"
                               "以下合同未能打印：\n%1：%2")
                    .arg(spoiled,
                         billfigures::unreadableMessage(
                             {bill.value(0, QStringLiteral("fldzbh")).toString().trimmed()}))});
        QCOMPARE(b.w->cxProgressBar1->value(), 5);
    }

    // The statement's template at the site cut short (at a line's end, to its first line),
    // removed, or naming a field the statement does not provide (in a cell, in a sum, in a
    // band's group condition): the run is told once, naming the file and why, and prints
    // every statement whole with the layout the program ships, as the shipped file prints.
    void templateFaultsPrintShippedLayout_data()
    {
        QTest::addColumn<QByteArray>("from"); // a line's text, or a line count to keep
        QTest::addColumn<QByteArray>("to");   // its replacement; "-" removes the file
        QTest::addColumn<QStringList>("told");
        QTest::newRow("cut after the title band")
            << QByteArray("13") << QByteArray() << QStringList{"808802.apt", "文件不完整"};
        QTest::newRow("cut to its first line")
            << QByteArray("2") << QByteArray() << QStringList{"808802.apt", "文件不完整"};
        QTest::newRow("missing") << QByteArray() << QByteArray("-")
                                 << QStringList{"报表文件不存在", "报表编号：808802"};
        QTest::newRow("unknown field in a cell")
            << QByteArray("[fy|") << QByteArray("[fyx|")
            << QStringList{"808802.apt", "第 45 行：字段“fyx”本报表没有提供"};
        QTest::newRow("unknown field in a sum")
            << QByteArray("sum(普通租费对帐单.js_fy)|capital")
            << QByteArray("sum(普通租费对帐单.js_fyx)|capital")
            << QStringList{"808802.apt", "第 51 行：汇总“sum(普通租费对帐单.js_fyx)”"};
        QTest::newRow("unknown field in a band condition")
            << QByteArray("data=普通租费对帐单") << QByteArray("data=普通租费对帐单 group=clmcx")
            << QStringList{"808802.apt", "第 35 行：分组字段“clmcx”"};
    }
    void templateFaultsPrintShippedLayout()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, told);
        QTemporaryDir site;
        const QByteArray whole = shippedStatement();
        QByteArray faulty = whole;
        bool lines = false;
        const int kept = from.toInt(&lines);
        if (lines)
            faulty = whole.split('\n').mid(0, kept).join('\n') + '\n';
        else if (!from.isEmpty())
            faulty.replace(faulty.indexOf(from), from.size(), to);
        QVERIFY(faulty != whole || to == "-");
        const QString path = site.filePath(QStringLiteral("808802.apt"));
        if (to != "-")
            writeSiteStatement(site, faulty);
        Batch b(TestServer::Backend::Sqlite, site.path() + u'/');
        {
            ShownMessages messages;
            b.run();
            QCOMPARE(b.sink->printed, inOrder);
            QCOMPARE(messages.texts.size(), 1);
            verifyContains(messages.texts.first(),
                           told + QStringList{"批量打印结束：5 个合同，打印了 5 份租费单。",
                                              "这次按程序自带的格式打印"});
            QCOMPARE(messages.texts.first().count(QStringLiteral("这次按程序自带的格式打印")), 1);
        }
        const QString printed = pdfText(b.pdf());
        QCOMPARE(printed.count(QStringLiteral("本期应付合计")), 5);
        // The same run with the shipped file at the site prints the same pages, untold.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(QINTRA_REPORT_DIR "/808802.apt"), path));
        ShownMessages messages;
        b.run();
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("批量打印结束：5 个合同，打印了 5 份租费单。")});
        QCOMPARE(printed, pdfText(b.pdf()));
    }

    // A statement too wide for its paper at a legible size goes onto a larger one: the run
    // says so once and every statement prints on it.
    void narrowPaperTold()
    {
        QTemporaryDir site;
        QByteArray narrow = shippedStatement();
        const QByteArray page("page size=A4 orientation=landscape margins=15,12,15,12");
        QVERIFY(narrow.contains(page));
        narrow.replace(page, "page size=A5 orientation=portrait margins=40,40,40,40");
        writeSiteStatement(site, narrow);
        Batch b(TestServer::Backend::Sqlite, site.path() + u'/');
        ShownMessages messages;
        b.run();
        QCOMPARE(messages.texts.size(), 1);
        verifyContains(messages.texts.first(),
                       {QStringLiteral("批量打印结束：5 个合同，打印了 5 份租费单。"),
                        QStringLiteral("A5纵向"), QStringLiteral("A4横向")});
        QCOMPARE(pdfText(b.pdf()).count(QStringLiteral("本期应付合计")), 5);
        const ScreenshotFolder folder;
        QFile::remove(folder.path() + QStringLiteral("/batch-A5-40mm.pdf"));
        QVERIFY(QFile::copy(b.pdf(), folder.path() + QStringLiteral("/batch-A5-40mm.pdf")));
    }

    // "停止" during the second contract: it finishes, the third never starts.
    void stopAfterTheSecond()
    {
        Batch b(TestServer::Backend::Sqlite);
        b.sink->afterPrint = [&b] {
            if (b.sink->printed.size() == 2) {
                QCOMPARE(b.w->cxButton2->text(), QStringLiteral("停止"));
                QVERIFY(!b.w->cxButton1->isEnabled());
                b.w->cxButton2->click();
            }
        };
        b.run();
        QCOMPARE(b.sink->printed, inOrder.mid(0, 2));
        QVERIFY(b.w->cxButton1->isEnabled());
        QCOMPARE(b.w->cxButton2->text(), QStringLiteral("关闭"));
    }

    // Format 3 prints the by-name statement; a second run starts its bar at 0.
    void byNameAndSecondRun()
    {
        Batch b(TestServer::Backend::Sqlite);
        b.run(2);
        QCOMPARE(b.sink->numbers, QList<int>(5, 808841));
        QVERIFY(pdfText(b.pdf()).contains(QStringLiteral("HT05")));
        QList<int> barAtPrint;
        b.sink->afterPrint = [&b, &barAtPrint] { barAtPrint << b.w->cxProgressBar1->value(); };
        b.run(0);
        QCOMPARE(barAtPrint, (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(b.sink->numbers.mid(5), QList<int>(5, 808802));
    }

    // The close box during a run stops it; the window closes once the contract in hand is done.
    void closeDuringRun()
    {
        Batch b(TestServer::Backend::Sqlite);
        b.w->show();
        b.sink->afterPrint = [&b] {
            if (b.sink->printed.size() == 1)
                QVERIFY(!b.w->close());
        };
        b.run();
        QCOMPARE(b.sink->printed, inOrder.mid(0, 1));
        QVERIFY(!b.w->isVisible());
    }

    // A period that ends before it starts is refused; nothing prints.
    void periodRefused()
    {
        Batch b(TestServer::Backend::Sqlite);
        ShownMessages messages;
        b.w->cxDateEdit1->setDate(rentscenario::end.addDays(1));
        b.run();
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！")});
        QVERIFY(b.sink->printed.isEmpty());
    }

    // The window after a run of the five contracts, for a look by eye.
    void screenshot()
    {
        const ScreenshotFolder folder;
        Batch b(TestServer::Backend::Sqlite);
        b.w->show();
        b.run();
        QTest::qWait(100);
        QVERIFY(b.w->grab().save(folder.path() + QStringLiteral("/TFormPldy.png")));
        QFile::remove(folder.path() + QStringLiteral("/batch.pdf"));
        QVERIFY(QFile::copy(b.pdf(), folder.path() + QStringLiteral("/batch.pdf")));
        ReportBatchDialog destination;
        destination.show();
        QVERIFY(destination.grab().save(folder.path() + QStringLiteral("/ReportBatchDialog.png")));
    }

    // The last contract's statement, laid out on A4 portrait with a 40 mm left margin: too
    // narrow for its text at 6 pt, it goes onto A4 landscape, told; the page holds every
    // column inside its margins, shrunk, and the designer says why; both windows fit a
    // 1366×768 screen.
    void wideStatementOnPortrait()
    {
        const ScreenshotFolder folder;
        Batch b(TestServer::Backend::Sqlite);
        b.run();
        Report &report = b.f.db.data->reports().report();
        PageSetup portrait = report.reportTemplate().page;
        portrait.orientation = QPageLayout::Portrait;
        portrait.margins.setLeft(40);
        const PreparedReport prepared = report.prepare(portrait);
        QCOMPARE(prepared.page.orientation, QPageLayout::Landscape);
        QCOMPARE(prepared.page.margins, portrait.margins);
        QVERIFY2(prepared.notice.contains(QStringLiteral("A4纵向")) &&
                     prepared.notice.contains(QStringLiteral("A4横向")),
                 qPrintable(prepared.notice));
        QStringList texts; // of every page: landscape, the summary goes onto the second
        for (const PreparedPage &page : prepared.pages) {
            for (const PreparedRow &row : page.rows) {
                for (const PreparedCell &cell : row.cells) {
                    texts << cell.text;
                    QVERIFY(cell.rect.left() >= 40 - 0.01);
                    QVERIFY(cell.rect.right() <= 297 - 15 + 0.01);
                }
            }
        }
        for (const char16_t *caption : {u"金额(元)", u"结存数量", u"本期应付合计（大写）："})
            QVERIFY2(texts.join(u'|').contains(QString::fromUtf16(caption)),
                     qPrintable(texts.join(u'|')));

        QVERIFY(reportoutput::writePdf(prepared,
                                       folder.path() + QStringLiteral("/wide-statement.pdf")));
        ReportPreviewDialog preview(prepared, previewbuttons::all());
        preview.show();
        QVERIFY(preview.height() <= 768 - 40 && preview.width() <= 1366);
        QVERIFY(preview.grab().save(folder.path() + QStringLiteral("/wide-statement-preview.png")));
        ReportTemplate wide = report.reportTemplate();
        wide.page = portrait;
        ReportDesigner designer(report.fileName(), wide, report.data());
        designer.show();
        QVERIFY(designer.height() <= 768 - 40 && designer.width() <= 1366);
        QVERIFY(designer.widthWarning().contains(QStringLiteral("超出纸张可打印宽度")));
        QVERIFY(designer.widthWarning().contains(QStringLiteral("打印时改用A4横向纸")));
        QVERIFY(
            designer.grab().save(folder.path() + QStringLiteral("/wide-statement-designer.png")));
    }
};

QINTRA_TEST(TestBatchPrint)
#include "tst_batchprint.moc"
