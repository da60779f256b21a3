#include "enginereport.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdaa.h"
#include "htzfjs_zfqdb.h"
#include "htzfjs_zfqdh.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "reportpainter.h"
#include "reportservice.h"
#include "testregistry.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace
{

// The engine's hand-off into the program's report service, with the template laid out on
// pages instead of a preview window.
class PreparingReport : public EngineReport
{
public:
    explicit PreparingReport(ReportService &service) : EngineReport(service), m_service(service) {}
    void previewReport(int templateNumber) override
    {
        m_service.report().setFileName(m_service.templatePath(templateNumber));
        loaded = m_service.report().load();
        error = m_service.report().lastError();
        if (loaded)
            prepared = m_service.report().prepare();
    }

    bool loaded = false;
    QString error;
    PreparedReport prepared;

private:
    ReportService &m_service;
};

QStringList texts(const PreparedReport &report)
{
    QStringList out;
    for (const PreparedPage &page : report.pages)
        for (const PreparedRow &row : page.rows)
            for (const PreparedCell &cell : row.cells)
                out << cell.text;
    return out;
}

// The first page as a picture, when QINTRA_SCREENSHOT_DIR names a folder.
void saveFirstPage(const PreparedReport &prepared, const QString &name)
{
    const QByteArray folder = qgetenv("QINTRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QImage page(1754, 1240, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(5906);
    page.setDotsPerMeterY(5906);
    QPainter painter(&page);
    ReportPainter(prepared, painter).paintPage(0);
    painter.end();
    page.save(QString::fromUtf8(folder) + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// The shipped template of the ordinary statements, filled by both engines through the
// report service: it reads, lays out, and totals what the statement totals.
class TestStatementTemplate : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void template808802_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("total");
        QTest::newRow("balance") << false << QStringLiteral("666.99");
        QTest::newRow("first in first out") << true << QStringLiteral("673.29");
    }

    void template808802()
    {
        QFETCH(bool, fifo);
        QFETCH(QString, total);
        RentCompany &company = m_servers.company(TestServer::Backend::Sqlite);
        std::unique_ptr<OrdinaryStatement> statement;
        if (fifo)
            statement = std::make_unique<THtzfjs_zfqdAA>(company.connection());
        else
            statement = std::make_unique<THtzfjs_zfqdA>(company.connection());
        statement->SetContract(rentscenario::leaseOut(company, "HT2024-031").ht_bh);
        statement->SetStartDate(rentscenario::start);
        statement->SetEndDate(rentscenario::end);
        statement->Calculate();

        ReportService service(QStringLiteral(QINTRA_REPORT_DIR "/"));
        PreparingReport report(service);
        statement->PreviewReport(report);
        QVERIFY2(report.loaded, qPrintable(report.error));
        QVERIFY(report.prepared.pageCount() >= 1);
        const QStringList shown = texts(report.prepared);
        QVERIFY(shown.contains(total));
        QVERIFY(shown.contains(QStringLiteral("单位名称：杭州宏达建筑有限公司")));
        QVERIFY(shown.contains(QStringLiteral("钢管租费")));

        saveFirstPage(report.prepared, QStringLiteral("808802-%1").arg(fifo ? "fifo" : "balance"));
    }

    // The by-specification statements: the batch statement through 808831, the settlement
    // statement through 808891, both on the March lease-out scenario.
    void specificationTemplates_data()
    {
        QTest::addColumn<bool>("settlement");
        QTest::newRow("808831") << false;
        QTest::newRow("808891") << true;
    }
    void specificationTemplates()
    {
        QFETCH(bool, settlement);
        RentCompany &company = m_servers.company(TestServer::Backend::Sqlite);
        std::unique_ptr<StatementEngine> statement;
        if (settlement)
            statement = std::make_unique<THtzfjs_zfqdh>(company.connection());
        else
            statement = std::make_unique<THtzfjs_zfqdB>(company.connection());
        statement->SetContract(rentscenario::leaseOut(company, "HT2024-032").ht_bh);
        statement->SetStartDate(rentscenario::start);
        statement->SetEndDate(rentscenario::end);
        statement->Calculate();

        ReportService service(QStringLiteral(QINTRA_REPORT_DIR "/"));
        PreparingReport report(service);
        statement->PreviewReport(report);
        QVERIFY2(report.loaded, qPrintable(report.error));
        const QStringList shown = texts(report.prepared);
        QVERIFY(shown.contains(QStringLiteral("163.65")));
        QVERIFY(shown.contains(QStringLiteral("单位名称：杭州宏达建筑有限公司")));
        QVERIFY(shown.contains(QStringLiteral("Φ48×3.5")));
        saveFirstPage(report.prepared, QString::fromLatin1(QTest::currentDataTag()));
    }
};

QINTRA_TEST(TestStatementTemplate)
#include "tst_statementtemplate.moc"
