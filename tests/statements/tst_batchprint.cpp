#include "batchprintwindow.h"
#include "clock.h"
#include "pdfreport.h"
#include "pdftext.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "testregistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace
{

// The printer of a run: each statement into its PDF file, with the contract number it was
// printed for; a chosen contract's print fails; a hook after each print.
class BatchSink : public PdfReport
{
public:
    using PdfReport::PdfReport;
    void setVariable(const QString &name, const QVariant &value) override
    {
        if (name == QStringLiteral("合同编号"))
            m_current = value.toString();
        PdfReport::setVariable(name, value);
    }
    void printReport(int templateNumber) override
    {
        if (m_current == failOn)
            throw std::runtime_error("printer out of paper");
        PdfReport::printReport(templateNumber);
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

} // namespace

// Batch printing over five copies of the rent fixture's lease, numbered out of order (one
// with a quote), into PDF files.
class TestBatchPrint : public QObject
{
    Q_OBJECT

    struct Batch {
        StatementFixture f;
        QTemporaryDir dir;
        QStringList selected{"HT05", "HT01", "HT03'", "HT04", "HT02"};
        BatchSink *sink = nullptr;
        std::unique_ptr<TFormPldy> w;

        explicit Batch(TestServer::Backend backend) : f(backend)
        {
            f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
            for (const QString &number : selected)
                rentscenario::leaseOut(f.company, number);
            auto report = std::make_unique<BatchSink>(f.db.data->reports(),
                                                      dir.filePath(QStringLiteral("batch.pdf")));
            sink = report.get();
            w = std::make_unique<TFormPldy>(*f.db.data, selected, std::move(report));
            w->cxButtonEdit1->setText(selected.first()); // as the picker leaves it
            w->cxDateEdit1->setDate(rentscenario::start);
            w->cxDateEdit2->setDate(rentscenario::end);
        }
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
        ShownMessages messages;
        b.run();
        QCOMPARE(b.sink->printed, inOrder);
        QCOMPARE(b.sink->numbers, QList<int>(5, 808802));
        QVERIFY2(b.sink->exported, qPrintable(b.sink->error));
        QCOMPARE(b.sink->files.size(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(pdfText(b.sink->files[i]).contains(inOrder[i]));
        QCOMPARE(b.w->cxProgressBar1->value(), 5);
        QCOMPARE(b.w->cxProgressBar1->maximum(), 5);
        QVERIFY(b.w->lbl5->text().endsWith(QStringLiteral("累计合同数：5")));
        QVERIFY(b.w->cxButton1->isEnabled());
        QCOMPARE(b.w->cxButton2->text(), QStringLiteral("关闭"));
        QCOMPARE(messages.texts, QStringList());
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
        QCOMPARE(messages.texts, QStringList{QStringLiteral("以下合同未能打印：HT02")});
        QCOMPARE(b.w->cxProgressBar1->value(), 5);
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
    }
};

QINTRA_TEST(TestBatchPrint)
#include "tst_batchprint.moc"
