/*
 * Checks the two current-stock windows, the per-material summary (TClkc) and the per-specification
 * detail (TinputClmc), against figures rebuilt from the catalogue tables and the expected stock of
 * warehouses 901 and 902. catalogue() reads each specification's pieces, weight and value,
 * figures() turns a stock count into the quantity, tonnes and value the windows show, and
 * expectedSummary() sums those by material. Each test picks a warehouse through select(), runs
 * Statistics() or Print(), and compares the window's ADO_CKKC rows or the printed report texts.
 * Servers come from one shared StockServers, one per backend.
 */
#include "currentstockwindows.h"
#include "cutfigures.h"
#include "grid.h"
#include "printedtexts.h"
#include "report.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "stockfixture.h"
#include "testregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// A specification's catalogue figures, as the demonstration company holds them.
struct Catalogue {
    QString material, specification;
    // Compared against the material id chosen in ComboBox2 to filter the expected detail rows.
    int materialId = 0;
    Decimal pieces, weight, value; // clbz.cs, clbz.zl, clmc.cljz (empty as 0)
};

// Keyed by specification id (clgg_bh), the key expectedStock() uses, so a stock entry looks up its
// catalogue row directly.
QMap<int, Catalogue> catalogue(ConnectedData &db)
{
    const ResultSet r = db.rado().query("select clbz.clgg_bh,clmc.cl_bh,clmc,clgg,cs,zl,cljz "
                                        "from clbz join clmc on clmc.cl_bh=clbz.cl_bh");
    QMap<int, Catalogue> out;
    for (int i = 0; i < r.rows.size(); ++i)
        out.insert(r.value(i, "clgg_bh").toInt(),
                   {r.value(i, "clmc").toString(), r.value(i, "clgg").toString(),
                    r.value(i, "cl_bh").toInt(), decimalOf(r.value(i, "cs")),
                    decimalOf(r.value(i, "zl")), decimalOf(r.value(i, "cljz"))});
    return out;
}

// Quantity of `stock` pieces, exact; its weight in tonnes to eight places and its value to the
// fen, as the windows show them.
QStringList figures(const Catalogue &c, const Decimal &stock)
{
    // For example, 2 pieces per unit with stock 3 gives quantity 6; a weight of 1.5 gives 9 / 1000
    // = 0.009 tonnes, and a value of 10 gives 60.00.
    const Decimal quantity = c.pieces * stock;
    const Decimal tonnes = (c.weight * quantity).divided(Decimal(1000), 8);
    return {quantity.normalized().toString(), tonnes.normalized().toString(),
            (quantity * c.value).rounded(2).normalized().toString()};
}

// Reads the named fields of whatever record the data set is positioned on, so callers must set the
// record first.
QStringList rowFigures(DataSet &rows, const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << decimalOf(rows.fieldByName(f)->value()).normalized().toString();
    return out;
}

// The material names and figures the summary shows for a warehouse, summed by material.
QMap<QString, QStringList> expectedSummary(const QMap<int, Catalogue> &specs, int warehouse)
{
    // Index 0 holds quantity, 1 tonnes and 2 value. Each specification's figures are parsed back
    // from their already rounded strings, so the sums match a window that adds up rounded
    // per-specification values.
    QMap<QString, Decimal> stockByMaterial[3];
    const QMap<int, Decimal> stock = expectedStock(warehouse);
    for (auto it = stock.begin(); it != stock.end(); ++it) {
        // A specification missing from the catalogue yields a default Catalogue from the const
        // QMap lookup, with an empty material name.
        const Catalogue &c = specs[it.key()];
        const QStringList f = figures(c, it.value());
        for (int i = 0; i < 3; ++i)
            stockByMaterial[i][c.material] += *Decimal::parse(f[i]);
    }
    QMap<QString, QStringList> out;
    // The three maps always gain the same keys together, so the quantity map's keys cover all
    // materials.
    for (const QString &m : stockByMaterial[0].keys())
        for (int i = 0; i < 3; ++i)
            out[m] << stockByMaterial[i][m].normalized().toString();
    return out;
}

QMap<QString, QStringList> shownSummary(DataSet &rows)
{
    QMap<QString, QStringList> out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        // Keyed by material name; if two rows showed the same material, the later one would
        // replace the earlier and the comparison would miss it.
        out.insert(rows.fieldByName("clmc")->asString(), rowFigures(rows, {"sl", "zl", "fy"}));
    }
    return out;
}

void select(QComboBox *box, int id)
{
    // findData() gives -1 for an unknown id, which clears the selection and fails the check;
    // QVERIFY then returns from select() only, leaving the test already marked failed.
    box->setCurrentIndex(box->findData(id));
    QVERIFY(box->currentIndex() >= 0);
}

// Every text the printout of the report as it was handed over shows.
QStringList printed(Report &report, int number)
{
    return printedTexts(report, QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
}

} // namespace

class TestCurrentStock : public QObject
{
    Q_OBJECT

private slots:
    void summaryShowsEachMaterial_data() { addBackendRows(); }
    void summaryShowsEachMaterial();
    void detailShowsEachSpecification_data();
    void detailShowsEachSpecification();
    void summaryPrintsTheWarehouseShown_data() { addBackendRows(); }
    void summaryPrintsTheWarehouseShown();
    void detailPrintsItsLastRun_data() { addBackendRows(); }
    void detailPrintsItsLastRun();
    void printingBeforeARunDoesNothing_data() { addBackendRows(); }
    void printingBeforeARunDoesNothing();
    void screenshots();

private:
    // Shared by every test, so each test must leave the stock data unchanged for the next.
    StockServers m_servers;
};

void TestCurrentStock::summaryShowsEachMaterial()
{
    QFETCH(TestServer::Backend, backend);
    StockServer &db = m_servers.of(backend);
    const QMap<int, Catalogue> specs = catalogue(db);
    TClkc window(*db.data);
    // The same window is rerun for a second warehouse, so its results must not carry over from the
    // first run.
    for (int warehouse : {901, 902}) {
        select(window.ComboBox1, warehouse);
        window.Statistics();
        QCOMPARE(shownSummary(window.ADO_CKKC), expectedSummary(specs, warehouse));
    }
}

void TestCurrentStock::detailShowsEachSpecification_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("warehouse");
    QTest::addColumn<int>("material");
    QTest::addColumn<bool>("hideZero");
    for (TestServer::Backend b : TestServer::backends()) {
        const QString name = TestServer::backendName(b);
        for (int warehouse : {901, 902})
            for (int material : {0, 1, 2})
                for (bool hide : {true, false})
                    QTest::addRow("%s ck %d cl %d%s", qPrintable(name), warehouse, material,
                                  hide ? " hiding zeros" : "")
                        << b << warehouse << material << hide;
    }
}

void TestCurrentStock::detailShowsEachSpecification()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, warehouse);
    QFETCH(int, material);
    QFETCH(bool, hideZero);
    StockServer &db = m_servers.of(backend);
    const QMap<int, Catalogue> specs = catalogue(db);
    QMap<QString, QStringList> expected;
    const QMap<int, Decimal> stock = expectedStock(warehouse);
    for (auto it = stock.begin(); it != stock.end(); ++it) {
        const Catalogue &c = specs[it.key()];
        // Material 0 stands for every material; hiding zeros drops specifications whose expected
        // stock equals Decimal().
        if ((material != 0 && c.materialId != material) || (hideZero && it.value() == Decimal()))
            continue;
        // The first shown column, js, is the raw stock count, ahead of the three computed figures.
        expected.insert(c.specification,
                        QStringList{it.value().normalized().toString()} + figures(c, it.value()));
    }

    TinputClmc window(*db.data);
    // Item 0 is the all-materials entry whose data is 0, and zero hiding starts checked.
    QCOMPARE(window.ComboBox2->itemText(0), QStringLiteral("所有材料"));
    QVERIFY(window.CheckBox1->isChecked());
    select(window.ComboBox1, warehouse);
    select(window.ComboBox2, material);
    window.CheckBox1->setChecked(hideZero);
    window.Statistics();
    QMap<QString, QStringList> shown;
    DataSet &rows = window.ADO_CKKC;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        shown.insert(rows.fieldByName("clgg")->asString(),
                     rowFigures(rows, {"js", "sl", "zl", "fy"}));
    }
    QCOMPARE(shown, expected);
    // Weights of five places and values in the thousands show whole, footers too.
    QCOMPARE(cutFigures(*window.QLDBGrid1), QStringList());
}

void TestCurrentStock::summaryPrintsTheWarehouseShown()
{
    QFETCH(TestServer::Backend, backend);
    StockServer &db = m_servers.of(backend);
    QTemporaryDir noTemplates; // the missing template is told, the shipped layout shown
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    ShownMessages missing; // the missing template is told, and answered here
    const QMap<QString, QStringList> west = expectedSummary(catalogue(db), 902);
    TClkc window(*db.data);
    // The window is run for 901, then its box is switched to 902 before printing. The rows
    // compared below are those of 902, so Print() reruns the summary for the warehouse the box
    // shows.
    select(window.ComboBox1, 901);
    window.Statistics();
    select(window.ComboBox1, 902);
    window.Print();

    QCOMPARE(shownSummary(window.ADO_CKKC), west);
    const QStringList texts = printed(db.data->ACReport(), 2001);
    QVERIFY2(texts.contains(QStringLiteral("仓库名称：西山仓")), qPrintable(texts.join(u'|')));
    QVERIFY(!texts.join(u'|').contains(QStringLiteral("东山仓")));
    for (const QString &m : west.keys())
        QVERIFY2(texts.contains(m), qPrintable(m));
}

void TestCurrentStock::detailPrintsItsLastRun()
{
    QFETCH(TestServer::Backend, backend);
    StockServer &db = m_servers.of(backend);
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    ShownMessages missing; // the missing template is told, and answered here
    TinputClmc window(*db.data);
    select(window.ComboBox1, 901);
    select(window.ComboBox2, 1);
    window.Statistics();
    // Unlike the summary, the detail prints the rows of its last run, so changing both boxes
    // before Print() must leave the 901 results and the first material in place.
    const int rows = window.ADO_CKKC.recordCount();
    QVERIFY(rows > 0);
    select(window.ComboBox1, 902);
    select(window.ComboBox2, 0);
    window.Print();

    QCOMPARE(window.ADO_CKKC.recordCount(), rows);
    const QStringList texts = printed(db.data->ACReport(), 2002);
    QVERIFY2(texts.contains(QStringLiteral("仓库名称：东山仓")), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("材料名称：钢管")));
}

void TestCurrentStock::printingBeforeARunDoesNothing()
{
    QFETCH(TestServer::Backend, backend);
    StockServer &db = m_servers.of(backend);
    ShownMessages boxes;
    // A marker value placed before any run; it must still be printed afterwards, showing that
    // Print() set no variables.
    db.data->ACReport().setVariable(QStringLiteral("仓库名称"), QStringLiteral("未动"));
    TClkc summary(*db.data);
    TinputClmc detail(*db.data);
    summary.Print();
    detail.Print();
    // Neither window ran a query, and no message box was raised.
    QVERIFY(!summary.ADO_CKKC.active());
    QVERIFY(!detail.ADO_CKKC.active());
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(printed(db.data->ACReport(), 2001).contains(QStringLiteral("仓库名称：未动")));
}

// Pictures of both windows after a run, for a look by eye: QINTRA_SCREENSHOTS names the folder.
void TestCurrentStock::screenshots()
{
    const ScreenshotFolder screenshots;
    const QString dir = screenshots.path();
    // Pictures are taken from the SQLite backend only.
    StockServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TClkc summary(*db.data);
    TinputClmc detail(*db.data);
    // Zero hiding is turned off so the detail picture includes specifications with no stock.
    detail.CheckBox1->setChecked(false);
    const QList<std::pair<CurrentStockWindow *, const char *>> shots{
        {&summary, "stock-summary.png"}, {&detail, "stock-detail.png"}};
    for (const auto &[window, file] : shots) {
        select(window->ComboBox1, 902);
        window->Statistics();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A short wait after exposure gives the window a chance to finish painting before it is
        // grabbed.
        QTest::qWait(50);
        QVERIFY(window->grab().save(QDir(dir).filePath(QLatin1String(file))));
    }
}

QINTRA_TEST(TestCurrentStock)
#include "tst_currentstock.moc"
