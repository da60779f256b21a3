#include "accountfinder.h"
#include "accountreportwindows.h"
#include "currentstockwindows.h"
#include "grid.h"
#include "labourcontractwindow.h"
#include "labourfixture.h"
#include "lookupcombo.h"
#include "printedtexts.h"
#include "report.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Named: the build joins test files into one unit.
namespace kindsshown
{

const QDate julyFirst(2024, 7, 1), augustLast(2024, 8, 31);
constexpr int Warehouse = 91, LoadingWarehouse = 92, Team = 91;

// One material in three specifications with factors of seven places: 100 pieces of A bought
// into the warehouse (379.87655 metres, 0.7597531 t), 1,460 pieces of B issued from it beyond
// its stock (-2,920 metres, -5.15307 t); 150 pieces of C issued from another warehouse by the
// loading team 江宁装卸队 in two lines, priced 0.08 a piece and 0.0123456 a metre for loading.
void fill(RemoteConnection &rado)
{
    rado.exec("insert into clmc(cl_bh,clmc,fldw,jsdw,cljz) values(901,'测试钢管','根','米',2.5)");
    rado.exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(901,901,'A','3.7987655','2'),"
              "(902,901,'B','2','1.76475'),(903,901,'C','4.1234567','1')");
    rado.exec("insert into ck(ck_bh,ckmc) values(91,'测试仓'),(92,'装卸仓')");
    rado.exec("insert into gmrkd(dj_bh,rkdbh,ck_bh,rq) values(9101,'G9101',91,:rq)",
              {{"rq", QDate(2024, 7, 2)}});
    rado.exec("insert into gmrkdmxz(dj_bh,clgg_bh,sl) values(9101,901,100)");
    rado.exec("insert into fldzz(dj_bh,fldzbh,ck_bh,rq) values(9102,'F9102',91,:rq)",
              {{"rq", QDate(2024, 7, 3)}});
    rado.exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(9102,902,1460)");
    rado.exec("insert into fldzz(dj_bh,fldzbh,ck_bh,rq,zxd) values(9103,'F9103',92,:rq,91)",
              {{"rq", QDate(2024, 7, 15)}});
    rado.exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(9103,903,100)");
    rado.exec("insert into fldmxz(dj_bh,clgg_bh,sl) values(9103,903,50)");
    rado.exec("insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,ht_lx) "
              "values(91,'NB00000000091','江宁装卸队',2)");
    rado.exec("insert into nblwfybz(nbht_bh,cl_bh,clgg_bh,fy_lb,fybz,js_fybz,dw_bh) values"
              "(91,901,0,2,'0.08','0.0123456',1),(91,901,0,3,'0.1','0',1)");
}

// The texts a grid shows under the column of `field`, then its footer.
QStringList column(TQLDBGrid &grid, const QString &field)
{
    QStringList out;
    for (int c = 0; c < grid.Columns().Count(); ++c) {
        TQLColumn *col = grid.Columns()[c];
        if (col->FieldName() != field)
            continue;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.model()->index(r, c).data().toString();
        out << grid.GetFooterText(0, col);
    }
    return out;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number cells of the spreadsheet of a printout: each value as the sheet holds it, with
// the number format it shows in.
QMap<QString, QString> sheetNumbers(Report &report)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("kinds.xlsx"));
    QString error;
    if (!report.exportXlsx(xlsx, &error))
        return {{QStringLiteral("error"), error}};
    const QString sheet =
        run(QStringLiteral("unzip"),
            {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString styles =
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/styles.xml")});
    QMap<QString, QString> codes;
    static const QRegularExpression numFmt(
        QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\"/>"));
    for (const QRegularExpressionMatch &m : numFmt.globalMatch(styles))
        codes.insert(m.captured(1), m.captured(2).replace(QStringLiteral("&quot;"), "\""));
    QStringList xfFormats;
    const qsizetype xfs = styles.indexOf(QStringLiteral("<cellXfs"));
    static const QRegularExpression xf(QStringLiteral("<xf numFmtId=\"(\\d+)\""));
    for (const QRegularExpressionMatch &m :
         xf.globalMatch(styles.mid(xfs, styles.indexOf(QStringLiteral("</cellXfs>")) - xfs)))
        xfFormats << codes.value(m.captured(1), m.captured(1));
    QMap<QString, QString> out;
    static const QRegularExpression number(
        QStringLiteral("<c r=\"[A-Z]+\\d+\"(?: s=\"(\\d+)\")?><v>([^<]*)</v></c>"));
    for (const QRegularExpressionMatch &m : number.globalMatch(sheet))
        out.insert(Decimal::fromDouble(m.captured(2).toDouble(), 8).normalized().toString(),
                   xfFormats.value(m.captured(1).toInt()));
    return out;
}

void selectIn(QComboBox *box, int id)
{
    box->setCurrentIndex(box->findData(id));
}

QString templateFile(int number)
{
    return QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number);
}

// The texts of `expected` that `texts` lacks.
QStringList missing(const QStringList &texts, const QStringList &expected)
{
    QStringList out;
    for (const QString &e : expected)
        if (!texts.contains(e))
            out << e;
    return out;
}

} // namespace kindsshown

using namespace kindsshown;

// A figure reads as its kind gives it in the window, its footer, its printout and the
// spreadsheet made of the printout: quantities, prices and weights every place they hold,
// grouped; money to the fen. Over a company of each backend with factors of seven places.
class TestKindsShown : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;
    std::map<TestServer::Backend, bool> m_filled;

    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.of(backend);
        if (!m_filled[backend]) {
            fill(db.rado());
            db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
            m_filled[backend] = true;
        }
        return db;
    }

private slots:
    // The stock of one specification of each warehouse line, its quantities and weights whole,
    // and the footers the sums of the cells as shown; the summary's one row reads the weight
    // the detail's footer reads.
    void currentStockShowsEveryPlace_data() { addBackendRows(); }
    void currentStockShowsEveryPlace()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        ShownReports previews;
        ShownMessages boxes;
        TinputClmc detail(*db.data);
        selectIn(detail.ComboBox1, Warehouse);
        detail.Statistics();
        TQLDBGrid &grid = *detail.QLDBGrid1;
        QCOMPARE(column(grid, "js"), (QStringList{"100", "-1,460", ""}));
        QCOMPARE(column(grid, "sl"), (QStringList{"379.87655", "-2,920", "-2,540.12345"}));
        QCOMPARE(column(grid, "zl"), (QStringList{"0.7597531", "-5.15307", "-4.3933169"}));
        QCOMPARE(column(grid, "cljz"), (QStringList{"2.5", "2.5", ""}));
        QCOMPARE(column(grid, "fy"), (QStringList{"949.69", "-7,300.00", "-6,350.31"}));

        TClkc summary(*db.data);
        selectIn(summary.ComboBox1, Warehouse);
        summary.Statistics();
        QCOMPARE(column(*summary.QLDBGrid1, "sl"), (QStringList{"-2,540.12345", ""}));
        QCOMPARE(column(*summary.QLDBGrid1, "zl"), (QStringList{"-4.3933169", "-4.3933169"}));
        QCOMPARE(column(*summary.QLDBGrid1, "fy"), (QStringList{"-6,350.31", "-6,350.31"}));

        detail.Print();
        QStringList texts = printedTexts(db.data->ACReport(), templateFile(2002));
        QCOMPARE(
            missing(texts, {"379.87655", "-2,920", "-2,540.12345", "0.7597531", "-5.15307",
                            "-4.3933169", "100", "-1,460", "949.69", "-7,300.00", "-6,350.31"}),
            QStringList());
        const QMap<QString, QString> cells = sheetNumbers(db.data->ACReport());
        QCOMPARE(cells.value("379.87655"), QStringLiteral("#,##0.#####"));
        QCOMPARE(cells.value("-2920"), QStringLiteral("#,##0"));
        QCOMPARE(cells.value("0.7597531"), QStringLiteral("#,##0.#######"));
        QCOMPARE(cells.value("-5.15307"), QStringLiteral("#,##0.#####"));
        QCOMPARE(cells.value("-4.3933169"), QStringLiteral("#,##0.#######"));
        QCOMPARE(cells.value("949.69"), QStringLiteral("#,##0.00"));

        summary.Print();
        texts = printedTexts(db.data->ACReport(), templateFile(2001));
        QCOMPARE(missing(texts, {"-2,540.12345", "-4.3933169", "-6,350.31"}), QStringList());
        QCOMPARE(boxes.texts, QStringList());
    }

    // The loading list's quantities are whole pieces × a factor of seven places; the fee
    // statement's quantity and prices are shown as held, so that 小计 follows from them.
    void loadingStatementsShowEveryPlace_data() { addBackendRows(); }
    void loadingStatementsShowEveryPlace()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        ShownReports previews;
        ShownMessages boxes;
        AccountReportWindow list(*db.data,
                                 *AccountReportWindow::rowOf(QStringLiteral("TFormNbscfmx")));
        list.ObjectBox->SelectKeyValue(Team);
        list.StartBox->setDate(julyFirst);
        list.EndBox->setDate(augustLast);
        list.Run();
        QCOMPARE(column(*list.QLDBGrid1, "sl"), (QStringList{"100", "50", ""}));
        QCOMPARE(column(*list.QLDBGrid1, "sl_cs"), (QStringList{"412.34567", "206.172835", ""}));
        list.Print();
        QCOMPARE(missing(printedTexts(db.data->ACReport(), templateFile(5101)),
                         {"412.34567", "206.172835"}),
                 QStringList());

        AccountReportWindow fees(*db.data,
                                 *AccountReportWindow::rowOf(QStringLiteral("TFormNbzxfdzd")));
        fees.ObjectBox->SelectKeyValue(Team);
        fees.StartBox->setDate(julyFirst);
        fees.EndBox->setDate(augustLast);
        fees.Run();
        TQLDBGrid &grid = *fees.QLDBGrid1;
        QCOMPARE(column(grid, "js"), (QStringList{"150", ""}));
        QCOMPARE(column(grid, "sl"), (QStringList{"618.518505", ""}));
        QCOMPARE(column(grid, "fybz"), (QStringList{"0.08", ""}));
        QCOMPARE(column(grid, "js_fybz"), (QStringList{"0.0123456", ""}));
        QCOMPARE(column(grid, "hj"), (QStringList{"19.64", "合计：19.64"}));
        fees.Print();
        Report &report = db.data->ACReport();
        QCOMPARE(missing(printedTexts(report, templateFile(5102)),
                         {"150", "618.518505", "0.08", "0.0123456", "19.64"}),
                 QStringList());
        const QMap<QString, QString> cells = sheetNumbers(report);
        QCOMPARE(cells.value("618.518505"), QStringLiteral("#,##0.######"));
        QCOMPARE(cells.value("0.0123456"), QStringLiteral("#,##0.#######"));
        QCOMPARE(cells.value("0.08"), QStringLiteral("#,##0.##"));
        QCOMPARE(cells.value("19.64"), QStringLiteral("#,##0.00"));
        QCOMPARE(boxes.texts, QStringList());
    }

    // The labour contract's prices as stored, on screen and printed.
    void labourContractPricesAsHeld_data() { addBackendRows(); }
    void labourContractPricesAsHeld()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        ShownReports previews;
        ShownMessages boxes;
        TFormNblwht w(*db.data);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.showModal = [](QDialog &d) {
            auto &finder = static_cast<AccountFinder &>(d);
            if (!finder.ADO_mx().locate("nbht_bh", {Team}))
                return int(PickerDialog::NotPicked);
            finder.Pick();
            return finder.result();
        };
        w.findClick();
        QCOMPARE(w.contract().id(), Team);
        QCOMPARE(column(*w.QLDBGrid1, "fybz").mid(0, 2), (QStringList{"0.08", "0.1"}));
        QCOMPARE(column(*w.QLDBGrid1, "js_fybz").mid(0, 2), (QStringList{"0.0123456", "0"}));
        w.previewClick();
        const QStringList texts = printedTexts(db.data->ACReport(), templateFile(99901));
        QVERIFY2(missing(texts, {"0.08", "0.1", "0.0123456", "0"}).isEmpty(),
                 qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.contains(QStringLiteral("0.10")), qPrintable(texts.join(u'|')));
        QCOMPARE(boxes.texts, QStringList());
    }
};

QINTRA_TEST(TestKindsShown)
#include "tst_kindsshown.moc"
