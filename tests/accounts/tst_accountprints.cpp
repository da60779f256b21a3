/*
 * Prints a labour contract and the salary summary through the shipped templates into a temporary
 * PDF, reads the text back and checks that each expected piece appears. One company per backend is
 * shared by the class; each use points the reports at the shipped directory and sets the company
 * variables. The clock is fixed at 2026-06-01 08:00 for every test.
 */
#include "clock.h"
#include "datasetsource.h"
#include "field.h"
#include "internalaccounts.h"
#include "labourcontract.h"
#include "labourfixture.h"
#include "pdftext.h"
#include "report.h"
#include "salarybill.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{

// The shipped templates' directory, with a trailing slash.
const QString ShippedReports = QStringLiteral(QINTRA_REPORT_DIR "/");

// The shipped template `number` filled from what the shared report holds, as a PDF read back.
QString printedText(Tdata &data, int number)
{
    Report &report = data.ACReport();
    report.setFileName(data.reports().templatePath(number));
    if (!report.load())
        return report.lastError();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    return report.exportPdf(pdf) ? pdfText(pdf) : QString();
}

} // namespace

// The labour contract with its fee lines and the salary summary, printed from the shipped
// templates.
class TestAccountPrints : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.of(backend);
        db.data->setReportDir(ShippedReports);
        db.data->reports().setCompanyVariables(QStringLiteral("印证周转材料租赁站"), QString(),
                                               QString(), QStringLiteral("核对员"));
        return db;
    }

private slots:
    // The printed contract period "2026-06-01 至 2027-06-01" starts on this fixed day.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 6, 1), QTime(8, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void labourContractPrintsItsFeeLines_data() { addBackendRows(); }
    void labourContractPrintsItsFeeLines()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        VoiceRecorder voice;
        int id = 0;
        {
            LabourContract c(*db.data);
            c.setVoice(voice);
            c.editHeader();
            c.ADO_ZZ().fieldByName("cbf")->setString(QStringLiteral("江北装卸队"));
            // Two fee lines are added: material 1 with item 2 at 0.5, and material 2 with item 3
            // at 0.35, both with unit 2.
            for (const auto &[material, item, price] :
                 {std::tuple{1, 2, "0.5"}, std::tuple{2, 3, "0.35"}}) {
                c.ADO_mx().append();
                c.ADO_mx().fieldByName("cl_bh")->setInteger(material);
                c.ADO_mx().fieldByName("fy_lb")->setInteger(item);
                c.ADO_mx().fieldByName("fybz")->setDecimal(decimal(price));
                c.ADO_mx().fieldByName("dw_bh")->setInteger(2);
                c.ADO_mx().post();
            }
            QVERIFY(c.save());
            id = c.id();
        }
        LabourContract c(*db.data);
        c.LoadContract(id);
        // handReport fills the shared report that printedText then loads the template into.
        c.handReport();
        const QString number = c.ADO_ZZ().fieldByName("nblwhtbh")->asString();
        verifyContains(printedText(*db.data, 99901),
                       {"印证周转材料租赁站内部劳务合同", number, "江北装卸队", "材料装卸合同",
                        "2026-06-01 至 2027-06-01", "钢管", "上车费", "0.5", "扣件", "卸车费",
                        "0.35", "根", "注：件价格*件数+数量*单位价格"});
    }

    void salarySummaryPrintsTheBalance_data() { addBackendRows(); }
    void salarySummaryPrintsTheBalance()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        // Bills left by earlier tests are cleared so that only the three below are summed.
        db.rado().exec("delete from jfk");
        for (const auto &[kind, amount] :
             {std::pair{1, "3000"}, std::pair{2, "500"}, std::pair{3, "200"}}) {
            // Each bill is for person 2, so the summary has the single row of 刘芳.
            SalaryBill bill(*db.data);
            bill.editHeader();
            bill.header().fieldByName("rs_bh")->setInteger(2);
            bill.header().fieldByName("lx")->setInteger(kind);
            bill.header().fieldByName("jh")->setDecimal(decimal(amount));
            VoiceRecorder voice;
            bill.setVoice(voice);
            QVERIFY(bill.save());
        }
        const internalaccounts::Period june{QDate(2026, 6, 1), QDate(2026, 6, 30)};
        const BoundStatement s = internalaccounts::salarySummary(june);
        // The summary's statement runs on the test company's connection, bound with its own
        // parameters.
        Query summary(&db.rado());
        summary.setSql(s.sql);
        for (auto p = s.params.constBegin(); p != s.params.constEnd(); ++p)
            summary.setParam(p.key(), p.value());
        summary.open();
        // A fresh report gets the period variables and the summary dataset before template
        // 2012312122 is loaded into it.
        db.data->NewReport();
        db.data->ACReport().setVariable(QStringLiteral("开始日期"), june.start);
        db.data->ACReport().setVariable(QStringLiteral("结束日期"), june.end);
        db.data->ACReport().addDataSet(QStringLiteral("内部借、发款汇总表"),
                                       reportSourceOf(summary));
        verifyContains(printedText(*db.data, 2012312122),
                       {"印证周转材料租赁站内部借、发款汇总表", "2026-06-01 至 2026-06-30", "刘芳",
                        "3,000.00", "500.00", "200.00", "2,700.00"});
    }
};

QINTRA_TEST(TestAccountPrints)
#include "tst_accountprints.moc"
