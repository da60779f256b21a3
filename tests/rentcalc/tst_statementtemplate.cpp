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

// The statements with a shipped template: the ordinary ones (808802), the batch statement
// by specification (808831) and the settlement by specification (808891).
enum class Statement { Balance, Fifo, Batches, Settlement };

std::unique_ptr<StatementEngine> statementOf(Statement statement, RemoteConnection &connection)
{
    switch (statement) {
    case Statement::Balance:
        return std::make_unique<THtzfjs_zfqdA>(connection);
    case Statement::Fifo:
        return std::make_unique<THtzfjs_zfqdAA>(connection);
    case Statement::Batches:
        return std::make_unique<THtzfjs_zfqdB>(connection);
    default:
        return std::make_unique<THtzfjs_zfqdh>(connection);
    }
}

// The first page as a picture, when QINTRA_SCREENSHOTS names a folder.
void saveFirstPage(const PreparedReport &prepared, const QString &name)
{
    const QByteArray folder = qgetenv("QINTRA_SCREENSHOTS");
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

Q_DECLARE_METATYPE(Statement)

// The shipped templates of the statements, filled by their engines through the report
// service: each reads, lays out, and totals what the statement totals.
class TestStatementTemplate : public QObject
{
    Q_OBJECT

    RentServers m_servers;
    int m_contracts = 0;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void templates_data()
    {
        QTest::addColumn<Statement>("statement");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("rowText");
        QTest::newRow("808802-balance")
            << Statement::Balance << QStringLiteral("666.99") << QStringLiteral("钢管租费");
        QTest::newRow("808802-fifo")
            << Statement::Fifo << QStringLiteral("673.29") << QStringLiteral("钢管租费");
        QTest::newRow("808831") << Statement::Batches << QStringLiteral("163.65")
                                << QStringLiteral("Φ48×3.5");
        QTest::newRow("808891") << Statement::Settlement << QStringLiteral("163.65")
                                << QStringLiteral("Φ48×3.5");
    }

    void templates()
    {
        QFETCH(Statement, statement);
        QFETCH(QString, total);
        QFETCH(QString, rowText);
        RentCompany &company = m_servers.company(TestServer::Backend::Sqlite);
        const auto engine = statementOf(statement, company.connection());
        // Each row a contract of its own: numbers do not repeat in a company.
        const QString htbh = QStringLiteral("HT2024-03%1").arg(++m_contracts);
        engine->SetContract(rentscenario::leaseOut(company, htbh).ht_bh);
        engine->SetStartDate(rentscenario::start);
        engine->SetEndDate(rentscenario::end);
        engine->Calculate();

        ReportService service(QStringLiteral(QINTRA_REPORT_DIR "/"));
        PreparingReport report(service);
        engine->PreviewReport(report);
        QVERIFY2(report.loaded, qPrintable(report.error));
        QVERIFY(report.prepared.pageCount() >= 1);
        const QStringList shown = texts(report.prepared);
        QVERIFY(shown.contains(total));
        QVERIFY(shown.contains(QStringLiteral("单位名称：杭州宏达建筑有限公司")));
        QVERIFY(shown.contains(rowText));
        saveFirstPage(report.prepared, QString::fromLatin1(QTest::currentDataTag()));
    }
};

QINTRA_TEST(TestStatementTemplate)
#include "tst_statementtemplate.moc"
