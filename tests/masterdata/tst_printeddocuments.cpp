#include "companies.h"
#include "contractregister.h"
#include "customerfinder.h"
#include "pdftext.h"
#include "printedtemplates.h"
#include "reportpageview.h"
#include "reportpreviewdialog.h"
#include "reportscreen.h"
#include "reportservice.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "staffwindow.h"
#include "testregistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace
{

const QString ShippedReports = QStringLiteral(QINTRA_REPORT_DIR "/");

// Closes the preview the next call opens, after `inspect` saw its page count.
void closePreview(int *pages)
{
    QTimer::singleShot(0, [pages] {
        auto *dialog = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *pages = dialog->pageView()->report().pageCount();
        dialog->reject();
    });
}

// What `preview` put on the shared report, previewed as an operator sees it and then read
// back from a PDF of it.
QString previewedText(Report &report, const std::function<bool()> &preview)
{
    int pages = 0;
    closePreview(&pages);
    if (!preview() || pages == 0)
        return QString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    return report.exportPdf(pdf) ? pdfText(pdf) : QString();
}

} // namespace

// Every numbered template a built window prints is shipped and previews; the contract, the
// customer list and the staff card print from their windows over the demonstration company.
class TestPrintedDocuments : public QObject
{
    Q_OBJECT

    Companies m_companies;

    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.of(backend, true);
        db.data->setReportDir(ShippedReports);
        CompanySettings &company = db.data->companySettings();
        company.load(db.rado());
        // As the main window hands them over at login.
        db.data->reports().setCompanyVariables(company.CompanyName, company.CompanyAddress,
                                               company.CompanyPhone,
                                               db.data->loginState().CurUserName);
        return db;
    }

private slots:
    void everyTemplatePreviews_data()
    {
        QTest::addColumn<int>("number");
        for (const printedtemplates::Printed &p : printedtemplates::all)
            QTest::addRow("%d %s", p.number, qPrintable(QString::fromUtf16(p.document)))
                << p.number;
    }
    void everyTemplatePreviews()
    {
        QFETCH(int, number);
        ReportService service(ShippedReports);
        service.setCompanyVariables(QStringLiteral("印证周转材料租赁站"), QString(), QString(),
                                    QStringLiteral("核对员"));
        service.clearReport();
        ShownMessages shown;
        const QString text = previewedText(
            service.report(), [&] { return reportscreen::previewReport(service, number); });
        QVERIFY2(shown.texts.isEmpty(), qPrintable(shown.texts.join(u'|')));
        QVERIFY2(text.contains(QStringLiteral("印证周转材料租赁站")), qPrintable(text));
    }

    void contract_data() { addBackendRows(); }
    void contract()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        TFormhtList w(*db.data);
        w.LoadContract(1);
        const QString text =
            previewedText(db.data->ACReport(), [&] { return (w.btnPreview->click(), true); });
        for (const char *expected : {"材料租赁合同", "HT240301001", "南京宁泰建工集团有限公司",
                                     "南京瑞丰建筑设备租赁有限公司", "南京江北新区人才公寓二期工程",
                                     "钢模板", "0.012", "2024年3月5日", "30.00%"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    void staffCard_data() { addBackendRows(); }
    void staffCard()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        TFormRsda w(*db.data);
        w.LoadPerson(2);
        const QString text =
            previewedText(db.data->ACReport(), [&] { return (w.PreviewClick(), true); });
        for (const char *expected : {"员工档案卡", "刘芳", "女", "仓储部", "1990-09-23"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // The customer list as its finder shows it, whole and then narrowed by a name.
    void customerList_data() { addBackendRows(); }
    void customerList()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        TFormKhFind finder(*db.data);
        finder.show();
        const QString all =
            previewedText(db.data->ACReport(), [&] { return (finder.PreviewClick(), true); });
        for (const char *expected : {"资料表", "KH45352610375", "南京宁泰建工集团有限公司",
                                     "邵振邦", "江苏禾信建筑劳务有限公司"})
            QVERIFY2(all.contains(QString::fromUtf8(expected)), qPrintable(all));
        finder.Edit1->setText(QStringLiteral("宁泰"));
        finder.FindClick();
        const QString narrowed =
            previewedText(db.data->ACReport(), [&] { return (finder.PreviewClick(), true); });
        QVERIFY2(narrowed.contains(QStringLiteral("南京宁泰建工集团有限公司")) &&
                     narrowed.contains(QStringLiteral("共 1 个")) &&
                     !narrowed.contains(QStringLiteral("江苏禾信建筑劳务有限公司")),
                 qPrintable(narrowed));
    }

    // The customer list of the demonstration company, for a look by eye.
    void customerListScreenshot()
    {
        const ScreenshotFolder screenshots;
        ConnectedData &db = company(TestServer::Backend::Sqlite);
        TFormKhFind finder(*db.data);
        finder.resize(1100, 600);
        finder.show();
        QTest::qWait(100);
        QVERIFY(finder.grab().save(screenshots.path() + QStringLiteral("/customers.png")));
    }
};

QINTRA_TEST(TestPrintedDocuments)
#include "tst_printeddocuments.moc"
