// "租费单批量打印" of 100 contracts in the ordinary format, through the window's run into one
// PDF file, against engine A and the report's PDF export in a plain loop over the same contracts
// in the same run.
//
//   bench_batchprint      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio: X" (the window's best time over the plain loop's, the two run in
// turn; the goal is 1.2 at most).
#include "batchprintwindow.h"
#include "batchreport.h"
#include "htzfjs_zfqda.h"
#include "medianseconds.h"
#include "messages.h"
#include "pdfreport.h"
#include "popups.h"
#include "rentcompany.h"
#include "reportbatch.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

constexpr int Contracts = 100;
const QDate Start(2024, 3, 1);
const QDate End(2024, 3, 31);

// Contracts of one tube material, each with an issue before the period and a return in it.
QStringList fillContracts(RentCompany &c)
{
    const int kh = c.customer(QStringLiteral("批量客户"));
    const int tube = c.material(QStringLiteral("钢管"));
    const int spec = c.specification(tube, QStringLiteral("Φ48"), Decimal(6));
    QStringList numbers;
    for (int i = 0; i < Contracts; ++i) {
        const QString number = QStringLiteral("PL%1").arg(i, 3, 10, QLatin1Char('0'));
        const int ht = c.contract(kh, number, false, 2);
        c.price(ht, tube, Decimal::fromUnits(1, 2));
        c.bill(StatementBill::Issue, ht, QDate(2024, 2, 10), {{spec, Decimal(100 + i), {}}});
        c.bill(StatementBill::Return, ht, QDate(2024, 3, 11), {{spec, Decimal(30), {}}});
        numbers << number;
    }
    return numbers;
}

void run(TestServer::Backend backend)
{
    TestServer server(backend);
    Tdata data;
    data.RADO().open(server.options());
    data.setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    RentCompany company(data.RADO());
    QStringList selected = fillContracts(company);
    const QList<int> keys = [&] {
        QList<int> out;
        for (const BatchContract &c :
             BatchPrintRun(data.RADO(), data.companySettings()).contracts(selected))
            out << c.ht_bh;
        return out;
    }();
    QTemporaryDir dir;

    auto windowSink = std::make_unique<BatchReport>(data.reports());
    BatchReport *windowReport = windowSink.get();
    TFormPldy window(data, selected, std::move(windowSink));
    // The run goes into one PDF file, as a clerk chooses it.
    ModalRun::setRunner([&dir](QDialog &dialog) {
        auto *destination = qobject_cast<ReportBatchDialog *>(&dialog);
        if (!destination)
            return int(QDialog::Rejected);
        destination->pdfChoice->setChecked(true);
        destination->pdfEdit->setText(dir.filePath("window.pdf"));
        return int(QDialog::Accepted);
    });
    Messages::setInterceptor([](const Messages::Shown &) { return Messages::Answer::Ok; });
    window.cxButtonEdit1->setText(selected.first());
    window.cxDateEdit1->setDate(Start);
    window.cxDateEdit2->setDate(End);

    PdfReport plainSink(data.reports(), dir.filePath("plain.pdf"));
    THtzfjs_zfqdA engine(data.RADO());
    const auto [plain, shown] = alternateBest(
        [&] {
            for (int ht : keys) {
                engine.SetContract(ht);
                engine.SetStartDate(Start);
                engine.SetEndDate(End);
                engine.Calculate();
                engine.RoundFees();
                engine.PrintReport(plainSink);
            }
        },
        [&] {
            window.Run();
            while (window.isRunning())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });

    ModalRun::setRunner({});
    Messages::setInterceptor({});
    std::printf("%s: %lld contracts, %d statements by the window, %lld files by the loop\n",
                qPrintable(TestServer::backendName(backend)), qlonglong(keys.size()),
                windowReport->printed(), qlonglong(plainSink.files.size()));
    std::printf("window run: %.1f ms, plain loop: %.1f ms\n", shown * 1e3, plain * 1e3);
    std::printf("ratio: %.2f\n", shown / plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
