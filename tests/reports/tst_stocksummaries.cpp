/*
 * Checks the stock summary report windows against figures rebuilt in the test from the movement
 * fixture's bills. movementsBySpecification and holdingsBySpecification sort each bill through a
 * table of members or terms into per-specification columns, and byName turns those pieces into
 * settlement units per material name. Each test sets its period and warehouse on a window of the
 * chosen backend's server, calls Run, and compares the rows of ListQuery with the expectation.
 * init fixes the clock before every test and cleanup releases it afterwards.
 */
#include "clock.h"
#include "currentstock.h"
#include "fieldvalue.h"
#include "grid.h"
#include "movementfixture.h"
#include "printedpdf.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "stockreportwindows.h"
#include "stocksummaries.h"
#include "tdata.h"
#include "testregistry.h"
#include "warehouselookup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace movementfixture;

namespace
{

// Figures by column name, per material name or specification.
using Figures = QMap<QString, Decimal>;

// Both tube specifications share one name, so byName merges them into a single row.
const QMap<int, const char *> nameOf{{Metre, "钢管"}, {Long, "钢管"}, {Coupler, "扣件"}};
// Settlement units per piece; the long tube counts 2.5 per piece, parsed from text so the value
// stays exact.
const QMap<int, Decimal> factorOf{{Metre, 1}, {Long, *Decimal::parse(u"2.5")}, {Coupler, 1}};
// Value per settlement unit, used to check the fy column as closing stock times this value;
// couplers give zero.
const QMap<QString, Decimal> unitValueOf{{"钢管", 3}, {"扣件", 0}};

// The members of the movement reports as their tables give them: header, kind it must have
// (-1: any), dated by the issue date, sign in the opening stock, column in the period.
struct MovementMember {
    // Compared as Latin-1 text with the bill's header.
    const char *header;
    // When not -1, the bill's kind must equal this value.
    int kind;
    // When true the bill is dated by issueDate; otherwise by the date part of date.
    bool byIssueDate;
    // Used only for bills before the period, which go signed into kc; closingOf applies the signs
    // of period bills.
    int sign;
    const char *column;
};
// memberOf returns the first entry that matches, so order matters only where entries overlap. The
// one repeated header, dbdzz, is split by kind: kind 1 goes out as tc and kind 2 comes in as tr.
// sldzz and zcthdzz match only kind 0, so their other kinds are left out.
const MovementMember movementMembers[] = {
    {"sldzz", 0, false, +1, "sl"},    {"gmrkd", -1, false, +1, "gm"},
    {"zrdzz", -1, false, +1, "zr"},   {"zcdzz", -1, false, +1, "zc"},
    {"fldzz", -1, true, -1, "fl"},    {"zcthdzz", 0, false, -1, "th"},
    {"zrghdzz", -1, false, -1, "gh"}, {"csdzz", -1, false, -1, "cs"},
    {"dbdzz", 1, false, -1, "tc"},    {"dbdzz", 2, false, +1, "tr"},
    {"pcdzz", -1, false, +1, "sy"},
};

// Linear scan by header and kind; nullptr for a bill that fits no member, which the callers skip.
const MovementMember *memberOf(const MovementBill &b)
{
    for (const MovementMember &m : movementMembers)
        if (QLatin1String(m.header) == QLatin1String(b.header) && (m.kind < 0 || m.kind == b.kind))
            return &m;
    return nullptr;
}

// The opening stock and the movements of each specification in the warehouse, in pieces.
QMap<int, Figures> movementsBySpecification(int warehouse)
{
    QMap<int, Figures> out;
    for (const MovementBill &b : movementBills()) {
        const MovementMember *m = memberOf(b);
        // For an unmatched bill the date falls back to date, but that bill is skipped on the next
        // line anyway.
        const QDate date = m && m->byIssueDate ? b.issueDate : b.date.date();
        // Bills of other warehouses, unmatched bills, bills without a valid date (for example fl
        // with no issue date) and bills after the period end are dropped. A specification without
        // a surviving bill gets no row.
        if (b.warehouse != warehouse || !m || !date.isValid() || date > periodEnd)
            continue;
        Figures &f = out[b.specification];
        // Example: 5 pieces of fldzz before the start make kc -5; within the period they add +5 to
        // fl, and closingOf subtracts them.
        if (date < periodStart)
            f["kc"] += m->sign < 0 ? -piecesOf(b) : piecesOf(b);
        else
            f[QLatin1String(m->column)] += piecesOf(b);
    }
    return out;
}

// Opening stock plus the six incoming columns minus the five outgoing ones; together they cover
// all eleven member columns. A missing column reads as a zero Decimal.
Decimal closingOf(const Figures &f)
{
    Decimal qm = f.value("kc");
    for (const char *in : {"gm", "sl", "tr", "zc", "zr", "sy"})
        qm += f.value(QLatin1String(in));
    for (const char *out : {"fl", "cs", "gh", "th", "tc"})
        qm -= f.value(QLatin1String(out));
    return qm;
}

// The holdings' terms: column, header, kind it must have (-1: any), sign, only on contracts
// not finally settled.
struct HoldingTerm {
    // Figure the term adds to; several terms may write the same column.
    const char *column;
    const char *header;
    int kind;
    int sign;
    // When set, the term counts only bills whose contract is Running.
    bool runningOnly;
};
// The kc terms follow the movement members with their signs, except that zrdzz counts only kind 0.
// Running-contract terms add a second effect to the same bill: fldzz adds to zc while taking from
// kc, and a dbdzz of kind 1 takes from kc and adds to tb.
const HoldingTerm holdingTerms[] = {
    {"kc", "sldzz", 0, +1, false},     {"kc", "gmrkd", -1, +1, false},
    {"kc", "zrdzz", 0, +1, false},     {"kc", "zcdzz", -1, +1, false},
    {"kc", "fldzz", -1, -1, false},    {"kc", "zcthdzz", 0, -1, false},
    {"kc", "zrghdzz", -1, -1, false},  {"kc", "csdzz", -1, -1, false},
    {"kc", "dbdzz", 1, -1, false},     {"kc", "dbdzz", 2, +1, false},
    {"kc", "pcdzz", -1, +1, false},    {"zc", "fldzz", -1, +1, true},
    {"zc", "sldzz", -1, -1, true},     {"zr", "zrghdzz", -1, +1, true},
    {"zr", "zrdzz", -1, -1, true},     {"zczc", "zcdzz", -1, +1, true},
    {"zczc", "zcthdzz", -1, -1, true}, {"tb", "dbdzz", 1, +1, false},
    {"tb", "dbdzz", 2, -1, false},
};

// Unlike movementsBySpecification, this has no date filter, so every bill of the warehouse counts.
// Each bill is applied to every term that matches it, not just the first.
QMap<int, Figures> holdingsBySpecification(int warehouse)
{
    QMap<int, Figures> out;
    for (const MovementBill &b : movementBills()) {
        if (b.warehouse != warehouse)
            continue;
        // A line in the warehouse gives its specification a row, whether or not it counts.
        out[b.specification];
        for (const HoldingTerm &t : holdingTerms) {
            if (QLatin1String(t.header) != QLatin1String(b.header) ||
                (t.kind >= 0 && t.kind != b.kind) || (t.runningOnly && b.contract != Running))
                continue;
            Figures &f = out[b.specification];
            // Unlike the movement figures, every term is stored with its sign.
            f[QLatin1String(t.column)] += t.sign < 0 ? -piecesOf(b) : piecesOf(b);
        }
    }
    return out;
}

// Per material name in settlement units.
QMap<QString, Figures> byName(const QMap<int, Figures> &bySpecification)
{
    QMap<QString, Figures> out;
    for (auto it = bySpecification.begin(); it != bySpecification.end(); ++it) {
        // A specification without figures still gives its name a row.
        Figures &f = out[QString::fromUtf8(nameOf[it.key()])];
        for (auto c = it->begin(); c != it->end(); ++c)
            f[c.key()] += c.value() * factorOf[it.key()];
    }
    return out;
}

// Reads the current record of rows; the field must exist, since the returned pointer is used
// without a check.
Decimal decimalIn(DataSet &rows, const char *field)
{
    return rows.fieldByName(QLatin1String(field))->asDecimal();
}

// A shown row's figures, by the named columns.
Figures shownFigures(DataSet &rows, const QStringList &columns)
{
    Figures f;
    for (const QString &c : columns)
        f[c] = decimalIn(rows, qPrintable(c));
    return f;
}

// Only the non-zero figures, for comparing with sums that never saw a column.
Figures nonZero(Figures f)
{
    f.removeIf([](auto it) { return it.value() == Decimal(); });
    return f;
}

// Both windows and tests use the fixture's periodStart to periodEnd.
void setPeriod(ReportWindow &w)
{
    w.StartBox->setDate(periodStart);
    w.EndBox->setDate(periodEnd);
}

// A window has either a WarehouseBox combo or a WarehouseChoice; a null box selects the choice
// path. When findData finds no entry it returns -1, which leaves the combo with nothing selected.
void pickWarehouse(ReportWindow &w, int warehouse)
{
    if (w.WarehouseBox)
        w.WarehouseBox->setCurrentIndex(w.WarehouseBox->findData(warehouse));
    else
        w.WarehouseChoice->SelectKeyValue(warehouse);
}

// Looks the window class up among stockReports; an unknown class ends the run through qFatal.
const StockReport &reportOf(const char *windowClass)
{
    for (const StockReport &r : stockReports())
        if (QLatin1String(r.windowClass) == QLatin1String(windowClass))
            return r;
    qFatal("no such report");
}

// Gives the text form compared in stockCounts, such as "-7.5" or "2".
QString piecesText(const Decimal &d)
{
    return d.normalized().toString();
}

} // namespace

class TestStockSummaries : public QObject
{
    Q_OBJECT

private slots:
    // Every test sees the same fixed now; cleanup clears it with an empty QDateTime.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 25), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void movementSummary_data();
    void movementSummary();
    // movementDetail fetches only the backend and always uses the East warehouse.
    void movementDetail_data() { addBackendRows(); }
    void movementDetail();
    void holdings_data();
    void holdings();
    void stockCounts_data() { addBackendRows(); }
    void stockCounts();
    void trades_data();
    void trades();
    void refusals();
    void printouts();
    void screenshots();

private:
    // Holds one movement server per backend, reached through of().
    ServersByBackend<MovementServer> m_servers;
};

// One row per backend and warehouse; holdings_data reuses these rows.
void TestStockSummaries::movementSummary_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("warehouse");
    for (TestServer::Backend b : TestServer::backends())
        for (int warehouse : {East, West})
            QTest::addRow("%s ck %d", qPrintable(TestServer::backendName(b)), warehouse)
                << b << warehouse;
}

// Every member counted by its kind and date, summed per name in settlement units.
void TestStockSummaries::movementSummary()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, warehouse);
    MovementServer &db = m_servers.of(backend);
    TCljchzb w(*db.data);
    setPeriod(w);
    pickWarehouse(w, warehouse);
    ShownMessages boxes;
    w.Run();
    QVERIFY(boxes.texts.isEmpty());
    const QMap<QString, Figures> expected = byName(movementsBySpecification(warehouse));
    DataSet &rows = w.ListQuery();
    // One shown row per material name that had at least one counted bill.
    QCOMPARE(rows.recordCount(), expected.size());
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        const QString name = rows.fieldByName("clmc")->asString();
        QVERIFY2(expected.contains(name), qPrintable(name));
        // The shown movement columns, with zeros dropped, must equal the expected per-name sums.
        QCOMPARE(nonZero(shownFigures(rows, stocksummaries::movementColumns())),
                 nonZero(expected[name]));
        // The closing stock and its value come from the test's own sums, not from the shown
        // columns.
        const Decimal qm = closingOf(expected[name]);
        QCOMPARE(decimalIn(rows, "qm"), qm);
        QCOMPARE(decimalIn(rows, "fy"), qm * unitValueOf[name]);
    }
}

// Per specification in pieces as summed, whole pieces in settlement units; zero closing
// stock hidden on request; one material alone.
void TestStockSummaries::movementDetail()
{
    QFETCH(TestServer::Backend, backend);
    MovementServer &db = m_servers.of(backend);
    // The summary's shown per-name figures are the reference that the detail rows must add up to.
    TCljchzb summary(*db.data);
    setPeriod(summary);
    pickWarehouse(summary, East);
    summary.Run();
    QMap<QString, Figures> summed;
    for (int i = 0; i < summary.ListQuery().recordCount(); ++i) {
        DataSet::RecordScope scope(summary.ListQuery(), i);
        summed[summary.ListQuery().fieldByName("clmc")->asString()] =
            shownFigures(summary.ListQuery(), stocksummaries::movementColumns());
    }

    TFormCLggjshzb w(*db.data);
    setPeriod(w);
    pickWarehouse(w, East);
    // Unchecked, rows with zero closing stock stay in, so all three specifications show.
    w.chk1->setChecked(false);
    w.Run();
    DataSet &rows = w.ListQuery();
    QCOMPARE(rows.recordCount(), 3);
    QMap<QString, Figures> fromDetail;
    QMap<QString, Decimal> wholeSales, closing;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        const QString spec = rows.fieldByName("clgg")->asString();
        Figures &f = fromDetail[rows.fieldByName("clmc")->asString()];
        for (const QString &c : stocksummaries::movementColumns())
            f[c] += decimalIn(rows, qPrintable(c)) * decimalIn(rows, "ss");
        wholeSales[spec] = decimalIn(rows, "F_cs");
        closing[spec] = decimalIn(rows, "qm");
    }
    QCOMPARE(fromDetail, summed);
    // 1.5 and 2.5 pieces sold both count 2: 2 × 1 and 2 × 2.5.
    QCOMPARE(wholeSales.value("1米"), Decimal(2));
    QCOMPARE(wholeSales.value("2.5米"), Decimal(5));
    // The coupler's closing stock is zero, which is why checking chk1 removes its row below.
    QCOMPARE(closing.value("直角扣件Φ48×3.5（加厚型）"), Decimal());

    w.chk1->setChecked(true);
    w.Run();
    // Only the two tube specifications remain once zero closing rows are hidden.
    QCOMPARE(rows.recordCount(), 2);
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        QCOMPARE(rows.fieldByName("clmc")->asString(), QStringLiteral("钢管"));
    }
    w.chk1->setChecked(false);
    // The cbb1 entry whose data is 913 limits the list to one material; the single row left is the
    // coupler specification checked below.
    w.cbb1->setCurrentIndex(w.cbb1->findData(913));
    w.Run();
    QCOMPARE(rows.recordCount(), 1);
    QCOMPARE(rows.fieldByName("clgg")->asString(), QStringLiteral("直角扣件Φ48×3.5（加厚型）"));
}

void TestStockSummaries::holdings_data()
{
    movementSummary_data();
}

// The stock as the current stock counts it, material out on running contracts, moved away.
void TestStockSummaries::holdings()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, warehouse);
    MovementServer &db = m_servers.of(backend);
    // Per-specification holdings over all dates, compared with the shown rows.
    const QMap<int, Figures> expected = holdingsBySpecification(warehouse);
    const QStringList columns{"zr", "zc", "zczc", "tb", "kc"};

    // The current-stock query for the warehouse gives the pieces per specification that the kc
    // column must match.
    const ResultSet current =
        db.rado().query(currentstock::detail({warehouse, 0, false}).sql, {{"ck_bh", warehouse}});
    QMap<QString, Decimal> currentStock;
    for (int i = 0; i < current.rows.size(); ++i)
        currentStock[current.value(i, "clgg").toString()] =
            fieldvalue::toDecimal(current.value(i, "js"));

    StockReportWindow detail(*db.data, reportOf("TFormzchzb"));
    pickWarehouse(detail, warehouse);
    detail.Run();
    DataSet &rows = detail.ListQuery();
    QCOMPARE(rows.recordCount(), expected.size());
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        const QString spec = rows.fieldByName("clgg")->asString();
        // Any specification other than the two tube texts is taken as the coupler.
        const int id = spec == u"1米" ? Metre : spec == u"2.5米" ? Long : Coupler;
        QCOMPARE(nonZero(shownFigures(rows, columns)), nonZero(expected[id]));
        QCOMPARE(decimalIn(rows, "kc"), currentStock.value(spec));
        // Each quantity read as whole pieces first: 83.5 in stock counts 84.
        const auto whole = [&](const char *c) { return decimalIn(rows, c).rounded(0); };
        // The sum is taken over individually rounded terms, not rounded once at the end.
        QCOMPARE(decimalIn(rows, "zy_js"),
                 whole("zc") + whole("zr") + whole("tb") + whole("kc") - whole("zczc"));
    }

    StockReportWindow summary(*db.data, reportOf("TFormzchzb1"));
    pickWarehouse(summary, warehouse);
    summary.Run();
    // The per-name summary converts the same holdings to settlement units with byName.
    const QMap<QString, Figures> perName = byName(expected);
    QCOMPARE(summary.ListQuery().recordCount(), perName.size());
    for (int i = 0; i < summary.ListQuery().recordCount(); ++i) {
        DataSet::RecordScope scope(summary.ListQuery(), i);
        const Figures &f = perName[summary.ListQuery().fieldByName("clmc")->asString()];
        QCOMPARE(nonZero(shownFigures(summary.ListQuery(), columns)), nonZero(f));
        // zy_sl uses the unrounded per-name figures, unlike zy_js in the detail.
        QCOMPARE(decimalIn(summary.ListQuery(), "zy_sl"),
                 f.value("zc") + f.value("zr") + f.value("tb") + f.value("kc") - f.value("zczc"));
    }
}

// Differences of the period by bill, and by specification; a count at 15:00 of the last day
// counts, one of the day after does not.
void TestStockSummaries::stockCounts()
{
    QFETCH(TestServer::Backend, backend);
    MovementServer &db = m_servers.of(backend);
    // Flattens each row into its cells joined by "|": text fields as they are, others through
    // piecesText. Row order is therefore part of the comparison.
    const auto rowsOf = [](DataSet &rows, const QStringList &fields) {
        QStringList out;
        for (int i = 0; i < rows.recordCount(); ++i) {
            DataSet::RecordScope scope(rows, i);
            QStringList cells;
            for (const QString &f : fields) {
                const Field *field = rows.fieldByName(f);
                cells << (field->type() == FieldType::Text ? field->asString()
                                                           : piecesText(field->asDecimal()));
            }
            out << cells.join(u'|');
        }
        return out;
    };
    StockReportWindow list(*db.data, reportOf("TFormZcpcsyb"));
    // The choice starts on the first warehouse that GetFirstCkBh returns, before East is picked.
    QCOMPARE(list.WarehouseChoice->warehouseId(), db.data->GetFirstCkBh());
    pickWarehouse(list, East);
    list.StartBox->setDate(periodStart);
    list.EndBox->setDate(periodEnd);
    list.Run();
    // The bills in number order: 9127 at 15:00 of the last day, then 9128 to 9130.
    QCOMPARE(rowsOf(list.ListQuery(), {"pcdbh", "clgg", "js", "hj"}),
             QStringList({"PD9127|2.5米|-3|-7.5", "PD9128|2.5米|-1|-2.5", "PD9129|1米|2|2",
                          "PD9130|1米|0|0"}));
    StockReportWindow summary(*db.data, reportOf("TFormKcpcsyhzb"));
    pickWarehouse(summary, East);
    summary.StartBox->setDate(periodStart);
    summary.EndBox->setDate(periodEnd);
    summary.Run();
    // Per specification the bills add up: 2.5米 gives -3 + -1 = -4 pieces and -7.5 + -2.5 = -10,
    // while 1米 gives 2 + 0. PD9130's zero adds nothing.
    QCOMPARE(rowsOf(summary.ListQuery(), {"clgg", "js", "hj"}),
             QStringList({"1米|2|2", "2.5米|-4|-10"}));
}

// Each window is paired with the bill header it sums: gmrkd for TFormGmclhzb, csdzz for
// TFormcsclhzb.
void TestStockSummaries::trades_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("header");
    for (TestServer::Backend b : TestServer::backends())
        for (const char *w : {"TFormGmclhzb", "TFormcsclhzb"})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), w)
                << b << QString::fromLatin1(w)
                << QString::fromLatin1(QLatin1String(w) == u"TFormGmclhzb" ? "gmrkd" : "csdzz");
}

// Quantity, amount and tonnes of the warehouse's bills of the period, summed per name from
// the fixture's lines.
void TestStockSummaries::trades()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, window);
    QFETCH(QString, header);
    MovementServer &db = m_servers.of(backend);
    // Kilograms per settlement unit, multiplied by the quantity after the factor is applied.
    const QMap<int, Decimal> weightOf{{Metre, 10}, {Long, 4}, {Coupler, 1}};
    QMap<QString, Figures> expected;
    for (const MovementBill &b : movementBills()) {
        const QDate d = b.date.date();
        // Only the header, the East warehouse and the bill's date within the period decide; kind
        // is not checked.
        if (QLatin1String(b.header) != header || b.warehouse != East || d < periodStart ||
            d > periodEnd)
            continue;
        Figures &f = expected[QString::fromUtf8(nameOf[b.specification])];
        const Decimal quantity = piecesOf(b) * factorOf[b.specification];
        f["sl"] += quantity;
        // The price is held as text on the bill and parsed exactly before multiplying.
        f["je"] += quantity * *Decimal::parse(QString::fromLatin1(b.price));
        f["zl"] += quantity * weightOf[b.specification]; // kilograms
    }
    // A material's weight: its lines' kilograms summed, in tonnes held to the eight places a
    // weight shows.
    for (Figures &f : expected)
        f["zl"] = f["zl"].divided(Decimal(1000), 8);
    StockReportWindow w(*db.data, reportOf(qPrintable(window)));
    setPeriod(w);
    pickWarehouse(w, East);
    w.Run();
    QCOMPARE(w.ListQuery().recordCount(), expected.size());
    for (int i = 0; i < w.ListQuery().recordCount(); ++i) {
        DataSet::RecordScope scope(w.ListQuery(), i);
        const QString name = w.ListQuery().fieldByName("clmc")->asString();
        // This is an exact comparison without nonZero, which works because every expected name has
        // all three keys.
        QCOMPARE(shownFigures(w.ListQuery(), {"sl", "je", "zl"}), expected[name]);
    }
}

// No warehouse picked, a period the wrong way round, no warehouse at all: told or nothing,
// and the list stays as it was; a print before a run does nothing.
void TestStockSummaries::refusals()
{
    MovementServer &db = m_servers.of(TestServer::Backend::Sqlite);
    {
        StockReportWindow w(*db.data, reportOf("TFormzchzb"));
        ShownMessages boxes;
        // With no run there is nothing to print, and no message box appears.
        w.Print();
        QVERIFY(boxes.texts.isEmpty());
        w.Run();
        QCOMPARE(boxes.texts, QStringList{"对不起，你没有选择仓库！"});
        // The refused run leaves the list inactive.
        QVERIFY(!w.ListQuery().active());
    }
    {
        StockReportWindow w(*db.data, reportOf("TFormKcpcsyhzb"));
        // The dates are set the wrong way round to trigger the date message.
        w.StartBox->setDate(periodEnd);
        w.EndBox->setDate(periodStart);
        ShownMessages boxes;
        w.Run();
        QCOMPARE(boxes.texts, QStringList{"对不起，你输入开始时间大于结束时间，请重新输入！"});
        QVERIFY(!w.ListQuery().active());
    }
    // A database with no warehouses, as the zero count below confirms; the run then refuses
    // without any message.
    ConnectedData empty(TestServer::Backend::Sqlite, false);
    TCljchzb w(*empty.data);
    QCOMPARE(w.WarehouseBox->count(), 0);
    ShownMessages boxes;
    w.Run();
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(!w.ListQuery().active());
}

// 2003 and 2101 printed to PDF with what the windows hand over.
void TestStockSummaries::printouts()
{
    MovementServer &db = m_servers.of(TestServer::Backend::Sqlite);
    // Each case pairs a report number with texts that must appear in the printed PDF.
    const struct {
        int number;
        QStringList expected;
    } cases[] = {
        {2003, {"材料进出汇总表", "东仓", "2026-03-10 至 2026-03-20", "钢管", "扣件", "512.25"}},
        {2101, {"材料进出明细表", "东仓", "所有材料", "1米", "2.5米", "252.00", "262.50"}},
    };
    for (const auto &c : cases) {
        ShownMessages boxes;
        QTemporaryDir noTemplates;
        // The report directory points at an empty temporary folder, so no layout file is found
        // there.
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        std::unique_ptr<ReportWindow> w;
        if (c.number == 2003)
            w = std::make_unique<TCljchzb>(*db.data);
        else
            w = std::make_unique<TFormCLggjshzb>(*db.data);
        setPeriod(*w);
        pickWarehouse(*w, East);
        w->Run();
        w->Print();
        QString error;
        // Text extracted from the PDF for this report number; a non-empty error fails the case
        // before any text is checked.
        const QString text = printedPdfText(db.data->ACReport(), c.number, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &e : c.expected)
            QVERIFY2(text.contains(e), qPrintable(QString::number(c.number) + u' ' + e));
    }
}

void TestStockSummaries::screenshots()
{
    const ScreenshotFolder dir;
    MovementServer &db = m_servers.of(TestServer::Backend::Sqlite);
    TCljchzb summary(*db.data);
    setPeriod(summary);
    pickWarehouse(summary, East);
    summary.show();
    summary.Run();
    // The wait gives the shown window time to paint before grab.
    QTest::qWait(100);
    QVERIFY(summary.grab().save(dir.path() + "/movementsummary.png"));
    TFormCLggjshzb detail(*db.data);
    setPeriod(detail);
    pickWarehouse(detail, East);
    detail.chk1->setChecked(false);
    detail.show();
    detail.Run();
    QTest::qWait(100);
    QVERIFY(detail.grab().save(dir.path() + "/movementdetail.png"));
    // The group footer of 钢管 sums settlement units under "购买": 40 × 2.5.
    const QAbstractItemModel *groups = detail.QLDBGrid1->GroupedRows()->model();
    // One group per material name.
    QCOMPARE(groups->rowCount(), 2);
    QModelIndex tubes;
    // The tube group is found by the first-column text ending in its name.
    for (int g = 0; g < groups->rowCount(); ++g)
        if (groups->index(g, 0).data().toString().endsWith(QStringLiteral("钢管")))
            tubes = groups->index(g, 0);
    QVERIFY(tubes.isValid());
    // The footer is the group's last child row; column 2 holds the sum under 购买.
    const int footer = groups->rowCount(tubes) - 1;
    QCOMPARE(groups->index(footer, 2, tubes).data().toString(), QStringLiteral("100"));
}

QINTRA_TEST(TestStockSummaries)
#include "tst_stocksummaries.moc"
