#include "bynamestatement.h"
#include "contractchoice.h"
#include "grid.h"
#include "gridprinter.h"
#include "pdfreport.h"
#include "pdftext.h"
#include "preparedreport.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const QDate tierFrom(2024, 4, 1);
const QDate tierTo(2024, 9, 30);

// A by-name window on the demonstration company's contract 3, whose formwork has two dated
// price periods, calculated over the summer.
std::unique_ptr<StatementWindow> calculated(ConnectedData &db, const char *windowClass)
{
    auto w = std::make_unique<StatementWindow>(*db.data,
                                               *statementWindow(QString::fromLatin1(windowClass)));
    w->Contract->take({3, QStringLiteral("HT240405001"), QStringLiteral("雨花客户"),
                       QStringLiteral("雨花软件园三号楼钢模工程"), QStringLiteral("租出")});
    w->cxDateEdit1->setDate(tierFrom);
    w->cxDateEdit2->setDate(tierTo);
    w->Run();
    // The columns take the widths of the rows once the grid has them, as on screen.
    QCoreApplication::processEvents();
    return w;
}

void pickAnother(StatementWindow &w)
{
    w.Contract->take({4, QStringLiteral("HT240510001"), QStringLiteral("另一客户"),
                      QStringLiteral("另一工程"), QStringLiteral("租出")});
    w.cxDateEdit1->setDate(QDate(2023, 1, 1));
}

} // namespace

// The windows by material name with date-tiered prices, and the printing of all three by
// name: through template 80884111, or through the grid printer when it is missing.
class TestTieredWindows : public QObject
{
    Q_OBJECT

private slots:
    void backends_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        for (TestServer::Backend b : TestServer::backends())
            QTest::addRow("%s", qPrintable(TestServer::backendName(b))) << b;
    }

    // The split window's table holds the stretch of each movement row in fields without a
    // column; its stretch rows have none.
    void stretchesWithoutColumns_data() { backends_data(); }
    void stretchesWithoutColumns()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData db(backend, true);
        ShownMessages messages;
        const auto w = calculated(db, "TFormZfqdCC");
        QCOMPARE(messages.texts, QStringList());
        WindowTable &t = w->MemZfd();
        int stretches = 0, movements = 0;
        for (int i = 0; i < t.recordCount(); ++i) {
            DataSet::RecordScope scope(t, i);
            if (t.fieldByName(QStringLiteral("_clmc"))->asString().isEmpty())
                continue;
            if (t.fieldByName(QStringLiteral("_ksrq"))->isNull()) {
                ++stretches;
            } else {
                ++movements;
                QCOMPARE(t.fieldByName(QStringLiteral("_jsrq"))->asDate(), tierTo);
            }
        }
        QVERIFY(movements > 0);
        QVERIFY(stretches > 0);
        for (int c = 0; c < w->Grid->Columns().Count(); ++c) {
            const QString field = w->Grid->Columns()[c]->FieldName();
            QVERIFY(field != QStringLiteral("_ksrq") && field != QStringLiteral("_jsrq"));
        }
    }

    // With the template: the last calculation's contract, summary and a row; the arrears
    // text is empty.
    void printsThroughTheTemplate_data() { backends_data(); }
    void printsThroughTheTemplate()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData db(backend, true);
        db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
        const auto w = calculated(db, "TFormZfqdCD");
        pickAnother(*w);
        QTemporaryDir dir;
        PdfReport report(db.data->reports(), dir.filePath("cd.pdf"));
        w->Print(report);
        QCOMPARE(report.number, 80884111);
        QVERIFY2(report.exported, qPrintable(report.error));
        const QString text = pdfText(report.files.first()).simplified().remove(u' ');
        const auto &engine = dynamic_cast<const ByNameStatement &>(w->statementRun().engine());
        QCOMPARE(engine.GetArrearsText(), QString());
        for (const QString &expected :
             {QStringLiteral("HT240405001"), QStringLiteral("钢模板"), engine.GetSummaryText()})
            QVERIFY2(text.contains(QString(expected).remove(u' ')),
                     qPrintable(expected + u'\n' + text));
        QVERIFY(!text.contains(QStringLiteral("HT240510001")));
    }

    // Without the template the grid printer prints the grid: the title, the charge type
    // columns and the footers, with the last calculation's contract and period; before a
    // calculation nothing happens, and nothing is said.
    void printsTheGridWithoutTheTemplate_data() { backends_data(); }
    void printsTheGridWithoutTheTemplate()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData db(backend, true);
        QTemporaryDir reports;
        db.data->setReportDir(reports.path() + u'/');
        ShownMessages messages;
        int shown = 0;
        QString pdf;
        QMap<QString, QString> variables;
        QStringList cells; // the printed page's cells
        auto exportTo = [&](StatementWindow &w) {
            w.showPrinter = [&](TFormF_print &printer) {
                ++shown;
                pdf = reports.filePath(QStringLiteral("grid%1.pdf").arg(shown));
                QVERIFY(printer.ExportPdf(pdf));
                cells.clear();
                for (const PreparedPage &page : printer.Prepared().pages)
                    for (const PreparedRow &row : page.rows)
                        for (const PreparedCell &cell : row.cells)
                            cells << cell.text;
                for (const char *name : {"htbh", "dwmc", "gcmc", "ht_lx", "tjsj"})
                    variables[QString::fromLatin1(name)] =
                        printer.GetVariable(QString::fromLatin1(name));
            };
        };
        StatementWindow idle(*db.data, *statementWindow(QStringLiteral("TFormZfqdCb")));
        exportTo(idle);
        idle.Print();
        QCOMPARE(shown, 0);

        const auto w = calculated(db, "TFormZfqdCb");
        exportTo(*w);
        pickAnother(*w);
        w->Print();
        QCOMPARE(shown, 1);
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(variables.value("htbh"), QStringLiteral("HT240405001"));
        QCOMPARE(variables.value("tjsj"), QStringLiteral("2024-04-01 - 2024-09-30"));
        QCOMPARE(variables.value("ht_lx"), QStringLiteral("租出"));
        const QString text = pdfText(pdf).simplified().remove(u' ');
        const QString title =
            db.data->companySettings().CompanyName + QStringLiteral("租费对帐单（按名称结算）");
        QVERIFY2(text.contains(title), qPrintable(text));
        // A name may wrap inside its cell where the page shares its width out.
        QVERIFY2(cells.contains(QStringLiteral("钢模板")), qPrintable(cells.join(u'|')));
        for (const char *caption : {"起止日期", "租费", "装卸费", "袋费", "弯曲校直"})
            QVERIFY2(cells.contains(QString::fromUtf8(caption)),
                     qPrintable(QString::fromUtf8(caption) + u'\n' + cells.join(u'|')));
        QCOMPARE(w->Grid->Columns()[8]->FieldName(), QStringLiteral("_fy"));
        const QString rentFooter = w->Grid->GetFooterText(0, w->Grid->Columns()[8]);
        QVERIFY2(cells.contains(rentFooter), qPrintable(rentFooter + u'\n' + cells.join(u'|')));
        // Each loss and repair column prints its total too, so the page adds up.
        for (int c = 9; c < w->Grid->Columns().Count(); ++c) {
            const QString footer = w->Grid->GetFooterText(0, w->Grid->Columns()[c]);
            QVERIFY2(footer.isEmpty() || cells.contains(footer),
                     qPrintable(footer + u'\n' + cells.join(u'|')));
        }
    }

    // The windows on the demonstration contract, saved where QINTRA_SCREENSHOTS says for a
    // look by eye.
    void screenshots()
    {
        const ScreenshotFolder folder;
        ConnectedData db(TestServer::Backend::Sqlite, true);
        ShownMessages messages;
        for (const char *windowClass : {"TFormZfqdCC", "TFormZfqdCD"}) {
            const auto w = calculated(db, windowClass);
            w->resize(1200, 620);
            w->show();
            QTest::qWait(150);
            QVERIFY(w->grab().save(folder.path() + u'/' + QString::fromLatin1(windowClass) +
                                   QStringLiteral(".png")));
        }
        QCOMPARE(messages.texts, QStringList());
    }
};

QINTRA_TEST(TestTieredWindows)
#include "tst_tieredwindows.moc"
