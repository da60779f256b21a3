/*
 * Seeds two payment methods and seven receipts on two contracts, two of them outside March, then
 * runs the receipts window. The window filters by kind, method and direction, and its rows and
 * footers are compared per backend. `init` fixes the clock at 09:00 on March 31, which gives the
 * window its default period of March 1 to 31. `everyMethodOffered` checks those defaults and the
 * combo contents. `printout` prints after a run and checks the text of the PDF.
 */
#include "clock.h"
#include "pdftext.h"
#include "receiptsdetailwindow.h"
#include "report.h"
#include "reportfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Receipts around March 2026 on L-1 (鼓楼建设) and L-2 (江北路桥), paid by 现金 (1) or 转账 (2):
// one at 15:00 on the period's last day, one without a payment method, one with no
// direction, one each side of the period.
struct ReceiptServer : ReportServer {
    explicit ReceiptServer(TestServer::Backend backend) : ReportServer(backend)
    {
        rado().exec("update sffs set sffs_mc='现金' where bh=1");
        // Method 2 is written with is_delete=1, yet `everyMethodOffered` expects it in the method
        // list.
        rado().exec("insert into sffs(bh,sffs_mc,is_delete) values(2,'转账',1)");
        receipt(lease, QDateTime(QDate(2026, 3, 1), QTime()), 1, 1, 1, "100", "三月租费");
        receipt(otherLease, QDateTime(QDate(2026, 3, 10), QTime()), 2, 2, 2, "30", "退押金");
        // Direction 0: it is still listed, with a null jsfy and an empty yt, but it adds nothing
        // to the net.
        receipt(otherLease, QDateTime(QDate(2026, 3, 20), QTime()), 1, 0, 1, "50", "无方向");
        // The 15:00 time on the end day must still fall inside the period; it is the "late" row of
        // every expected list.
        receipt(lease, QDateTime(QDate(2026, 3, 31), QTime(15, 0)), 5, 1, 2, "7.5", "下午");
        // A null method: this receipt appears in no expected list, not even with every filter at
        // 0.
        receipt(lease, QDateTime(QDate(2026, 3, 15), QTime()), 1, 1, QVariant(), "40", "无方式");
        // The April and February receipts lie just outside the period and must never appear.
        receipt(lease, QDateTime(QDate(2026, 4, 1), QTime()), 1, 1, 1, "999", "四月");
        receipt(lease, QDateTime(QDate(2026, 2, 28), QTime()), 1, 1, 1, "888", "二月");
    }
    void receipt(qint64 ht, const QDateTime &when, int kind, int direction, const QVariant &method,
                 const char *amount, const char *remark)
    {
        // The amount is bound as Latin-1 text, so decimals such as 7.5 reach the database as
        // written.
        rado().exec("insert into jf(ht_bh,jfrq,fy_lx,szfs,sffs,fy,kpr,bz) "
                    "values(:h,:d,:k,:s,:m,:f,'张伟',:b)",
                    {{"h", ht},
                     {"d", when},
                     {"k", kind},
                     {"s", direction},
                     {"m", method},
                     {"f", QLatin1String(amount)},
                     {"b", QString::fromUtf8(remark)}});
    }
};

// The rows shown as "htbh|khqc|fy|jsfy|yt".
QStringList shownReceipts(DataSet &rows)
{
    QStringList out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        // A null jsfy prints as "null", so it can be told apart from a computed 0.
        const Field *jsfy = rows.fieldByName(QStringLiteral("jsfy"));
        out << QStringList{rows.fieldByName(QStringLiteral("htbh"))->asString(),
                           rows.fieldByName(QStringLiteral("khqc"))->asString(),
                           rows.fieldByName(QStringLiteral("fy"))
                               ->asDecimal()
                               .normalized()
                               .toString(),
                           jsfy->isNull() ? QStringLiteral("null")
                                          : jsfy->asDecimal().normalized().toString(),
                           rows.fieldByName(QStringLiteral("yt"))->asString()}
                   .join(u'|');
    }
    return out;
}

} // namespace

// "收、付款明细": the receipts of a period by kind, method and direction, the end day whole.
class TestReceiptsDetail : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 31), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void filters_data();
    void filters();
    void everyMethodOffered();
    void printout();

private:
    ServersByBackend<ReceiptServer> m_servers;
};

void TestReceiptsDetail::filters_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("footers");
    // Direction 2 gives the deposit a jsfy of -30 against its fy of 30. The net of all rows is 100
    // − 30 + 7.5 = 77.50. With method 2 only, it is −30 + 7.5 = −22.50.
    const QString in = QStringLiteral("L-1|鼓楼建设|100|100|收入租费(现金)");
    const QString deposit = QStringLiteral("L-2|江北路桥|30|-30|支出押金(转账)");
    const QString none = QStringLiteral("L-2|江北路桥|50|null|");
    const QString late = QStringLiteral("L-1|鼓楼建设|7.5|7.5|收入其它(转账)");
    const struct {
        const char *name;
        int kind, method, direction;
        QStringList rows;
        const char *net;
    } cases[] = {
        // Without a direction a row adds nothing; at 15:00 on the end day it is listed.
        {"all", 0, 0, 0, {in, deposit, none, late}, "77.50"},
        {"kind 其它", 5, 0, 0, {late}, "7.50"},
        {"method 转账", 0, 2, 0, {deposit, late}, "-22.50"},
        {"direction 支出", 0, 0, 2, {deposit}, "-30.00"},
        {"rent received", 1, 0, 1, {in}, "100.00"},
        {"all three", 2, 2, 2, {deposit}, "-30.00"},
    };
    // The expected footers are the label, the row count and the net of that case.
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::newRow(qPrintable(TestServer::backendName(backend) + ": " + c.name))
                << backend << c.kind << c.method << c.direction << c.rows
                << QStringList{QStringLiteral("合计："), QString::number(c.rows.size()),
                               QString::fromLatin1(c.net)};
}

void TestReceiptsDetail::filters()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    QFETCH(int, method);
    QFETCH(int, direction);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, footers);
    ReceiptServer &db = m_servers.of(backend);
    TFormKHSfkmxz w(*db.data);
    // The cases set each combo index equal to the code stored, with 0 for all. For example, "all
    // three" (2,2,2) keeps only the deposit.
    w.ComboBox1->setCurrentIndex(kind);
    w.ComboBox2->setCurrentIndex(method);
    w.cbb1->setCurrentIndex(direction);
    // Any message box shown during the run is collected; a filtered run must show none.
    ShownMessages boxes;
    w.Run();
    QCOMPARE(shownReceipts(w.ListQuery()), rows);
    QCOMPARE(w.FooterTexts(), footers);
    QVERIFY(boxes.texts.isEmpty());
}

// Methods marked deletable are offered as well, after "全部".
void TestReceiptsDetail::everyMethodOffered()
{
    ReceiptServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TFormKHSfkmxz w(*db.data);
    QStringList methods;
    for (int i = 0; i < w.ComboBox2->count(); ++i)
        methods << w.ComboBox2->itemText(i);
    // "全部" comes first, then the methods in order of their key.
    QCOMPARE(methods, (QStringList{"全部", "现金", "转账"}));
    QCOMPARE(w.ComboBox1->count(), 11);
    // These dates come from the fixed clock set in `init`.
    QCOMPARE(w.StartBox->date(), QDate(2026, 3, 1));
    QCOMPARE(w.EndBox->date(), QDate(2026, 3, 31));
}

// 7001 with the period and the kind and method of the run shown.
void TestReceiptsDetail::printout()
{
    ReceiptServer &db = m_servers.of(TestServer::Backend::Sqlite);
    ShownMessages boxes;
    QTemporaryDir noTemplates;
    // The report folder holds no template, so the missing template is reported (and answered by
    // `boxes`). The data handed over stays in the report for this test to print.
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    TFormKHSfkmxz w(*db.data);
    w.ComboBox2->setCurrentIndex(2);
    w.Run();
    // The method combo is changed between Run and Print. The PDF must still show 转账 and −22.50, so
    // the printout carries the conditions of the run.
    w.ComboBox2->setCurrentIndex(1);
    w.Print();
    Report &report = db.data->ACReport();
    // The layout is loaded from the report directory, not from the empty folder above.
    report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/7001.apt"));
    QVERIFY2(report.load(), qPrintable(report.lastError()));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("7001.pdf"));
    QString error;
    QVERIFY2(report.exportPdf(pdf, &error), qPrintable(error));
    const QString text = pdfText(pdf);
    for (const char *expected : {"收、付款明细", "2026-03-01 至 2026-03-31", "缴费方式：转账",
                                 "缴费类型：全部", "支出押金(转账)", "江北路桥", "-22.50"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

QINTRA_TEST(TestReceiptsDetail)
#include "tst_receiptsdetail.moc"
