// The stock movement summary and the asset summary of one warehouse over 1,000,000 bill lines
// of a year through a real appserver, against hand-written statements giving the same sums
// that read each line table once, sent to the same server in the same run.
//
//   bench_stockreports    SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio movement NAME: X" and "ratio assets NAME: X": the report's median
// time over the hand-written statement's, both shaped alike.
#include "backendbench.h"
#include "medianseconds.h"
#include "stockbills.h"
#include "stocksummaries.h"
#include "testserver.h"

#include <cstdio>

namespace
{

// Warehouse 1 from the first of April to the last of September 2025. The movement report and its
// hand-written twin use the whole period, while the asset report takes only its warehouse.
const stocksummaries::Period period{1, QDate(2025, 4, 1), QDate(2025, 9, 30)};

// Turns a member's header test into SQL on the header alias h. Every yields 1=1, so a caller can
// always put the result after "and".
QString testOf(StockRule::HeaderTest test)
{
    switch (test) {
    case StockRule::HeaderTest::KindZero:
        return QStringLiteral("h.dj_lx=0");
    case StockRule::HeaderTest::TransferOut:
        return QStringLiteral("h.db_lx=1");
    case StockRule::HeaderTest::TransferIn:
        return QStringLiteral("h.db_lx=2");
    case StockRule::HeaderTest::Every:
        break;
    }
    return QStringLiteral("1=1");
}

// One conditional sum per column over the members of one line table.
struct Term {
    // column is the output column the sum lands in, condition is the SQL test on m, h and k, and
    // value is the quantity expression, signed where needed, added when the test holds.
    QString column, condition, value;
};

// Builds one grouped select per specification over one line table and its header, filtered by
// :ck_bh. Every column appears in the given order, as 0 where no term feeds it, so the parts line
// up under union all. For kc fed by A→x and B→y the column reads sum(case when A then x else 0
// end+case when B then y else 0 end) as kc. With contracts set, the left join keeps only contracts
// not finally settled (zjs<>1), so k.ht_bh is null otherwise.
QString perTable(const QString &lines, const QString &header, const QList<Term> &terms,
                 const QStringList &columns, bool contracts)
{
    QStringList sums;
    for (const QString &c : columns) {
        QStringList parts;
        for (const Term &t : terms)
            if (t.column == c)
                parts
                    << QStringLiteral("case when %1 then %2 else 0 end").arg(t.condition, t.value);
        sums << (parts.isEmpty() ? QStringLiteral("0")
                                 : QStringLiteral("sum(%1)").arg(parts.join(u'+'))) +
                    QStringLiteral(" as ") + c;
    }
    return QStringLiteral("select m.clgg_bh,%1 from %2 m join %3 h on h.dj_bh=m.dj_bh%4 "
                          "where h.ck_bh=:ck_bh group by m.clgg_bh")
        .arg(sums.join(u','), lines, header,
             contracts ? QStringLiteral(" left join htkzb k on k.ht_bh=h.ht_bh and k.zjs<>1")
                       : QString());
}

// Takes each table's header from the rule's members, the last match winning. The contract join is
// added only for tables with terms whose header is not gmrkd, csdzz, dbdzz or pcdzz. The QMap runs
// in key order, so the text is the same on every call.
QString handWritten(const QMap<QString, QList<Term>> &byTable, const StockRule &rule,
                    const QStringList &columns, bool contracts, const QString &outer)
{
    QStringList parts;
    for (auto it = byTable.begin(); it != byTable.end(); ++it) {
        QString header;
        for (const StockRule::Member &m : rule.members())
            if (m.lines == it.key())
                header = m.header;
        parts << perTable(it.key(), header, it.value(), columns,
                          contracts && !it.value().isEmpty() && header != u"gmrkd" &&
                              header != u"csdzz" && header != u"dbdzz" && header != u"pcdzz");
    }
    QStringList sums;
    for (const QString &c : columns)
        sums << QStringLiteral("sum(%1) as %1").arg(c);
    // The union is summed again per specification. outer.arg fills its lowest-numbered
    // placeholder, the %1 left where the report's inner query stood.
    return outer.arg(QStringLiteral("select clgg_bh,%1 from (%2) u group by clgg_bh")
                         .arg(sums.join(u','), parts.join(QStringLiteral(" union all "))));
}

// Each member gives two terms. Its quantity goes into kc, signed, for dates before :ksrq. It also
// goes into its own movement column, unsigned, for dates in [:ksrq, :jsrq). zrdzz counts every
// kind here.
QString movementStatement()
{
    StockRule rule;
    rule.countEveryKind(QStringLiteral("zrdzz"));
    QMap<QString, QList<Term>> byTable;
    for (const StockRule::Member &m : rule.members()) {
        const QString date = QStringLiteral("h.") + m.dateColumn;
        const QString q = QStringLiteral("m.") + m.quantity;
        byTable[m.lines]
            << Term{QStringLiteral("kc"),
                    QStringLiteral("%1<:ksrq and %2").arg(date, testOf(m.test)),
                    m.sign < 0 ? QStringLiteral("-") + q : q}
            << Term{m.movement,
                    QStringLiteral("%1>=:ksrq and %1<:jsrq and %2").arg(date, testOf(m.test)), q};
    }
    // " from (" is seven characters long. So from points just past it, at the start of the
    // report's inner query, and to points at the parenthesis before the s alias. The text in
    // between is swapped for %1.
    const QString outer = stocksummaries::movementSummary(period).sql;
    // The report's own outer query over the hand-written inner one.
    const qsizetype from = outer.indexOf(QStringLiteral(" from (")) + 7;
    const qsizetype to = outer.lastIndexOf(QStringLiteral(") s,clbz"));
    return handWritten(byTable, rule, stocksummaries::movementColumns(), false,
                       outer.left(from) + QStringLiteral("%1") + outer.mid(to));
}

// kc sums the stock rule's members with their signs over all dates. The holdings instead come from
// a rule counting every kind of sldzz, zrdzz and zcthdzz.
QString assetStatement()
{
    const StockRule stock;
    StockRule every;
    for (const char *h : {"sldzz", "zrdzz", "zcthdzz"})
        every.countEveryKind(QLatin1String(h));
    QMap<QString, QList<Term>> byTable;
    for (const StockRule::Member &m : stock.members())
        byTable[m.lines] << Term{QStringLiteral("kc"), testOf(m.test),
                                 m.sign < 0 ? QStringLiteral("-m.") + m.quantity
                                            : QStringLiteral("m.") + m.quantity};
    const struct {
        const char *movement, *column;
        int sign;
        bool running;
    } holdings[] = {{"zr", "zr", -1, true},  {"gh", "zr", +1, true},   {"fl", "zc", +1, true},
                    {"sl", "zc", -1, true},  {"zc", "zczc", +1, true}, {"th", "zczc", -1, true},
                    {"tc", "tb", +1, false}, {"tr", "tb", -1, false}};
    // zr takes zr minus and gh plus, zc takes fl plus and sl minus, zczc takes zc plus and th
    // minus, and tb takes tc plus and tr minus. Running movements count only bills whose contract
    // row survives the left join.
    for (const auto &h : holdings) {
        const StockRule::Member &m = every.member(QLatin1String(h.movement));
        QString condition = testOf(m.test);
        if (h.running)
            condition += QStringLiteral(" and k.ht_bh is not null");
        byTable[m.lines] << Term{QLatin1String(h.column), condition,
                                 h.sign < 0 ? QStringLiteral("-m.") + m.quantity
                                            : QStringLiteral("m.") + m.quantity};
    }
    const QString outer = stocksummaries::assetSummary(period.warehouse).sql;
    const qsizetype from = outer.indexOf(QStringLiteral(" from (")) + 7;
    const qsizetype to = outer.lastIndexOf(QStringLiteral(") s,clbz"));
    return handWritten(byTable, stock, {"zr", "zc", "zczc", "tb", "kc"}, true,
                       outer.left(from) + QStringLiteral("%1") + outer.mid(to));
}

// The shaped rows of a statement as text, to check that both give the same figures.
QString figures(ResultSet rows, void (*shape)(ResultSet &))
{
    // rows is a copy, so shape works on it alone. Cells are joined by | and rows by newlines, so
    // two results agree only with equal rows in equal order.
    shape(rows);
    QStringList out;
    for (const QVariantList &row : rows.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.userType() == qMetaTypeId<Decimal>()
                          ? v.value<Decimal>().normalized().toString()
                          : v.toString());
        out << cells.join(u'|');
    }
    return out.join(u'\n');
}

void compare(RemoteConnection &c, const QString &name, const char *report,
             const BoundStatement &statement, const QString &plainSql, void (*shape)(ResultSet &))
{
    QString reportRows, plainRows;
    // Both statements take the report's own parameters, so the hand-written text must use the same
    // names. The figures compared are those from each one's last run.
    const double plain =
        medianSeconds([&] { plainRows = figures(c.query(plainSql, statement.params), shape); });
    const double timed = medianSeconds(
        [&] { reportRows = figures(c.query(statement.sql, statement.params), shape); });
    std::printf("%s: hand-written %.1f ms, report %.1f ms, same figures: %s\n", report, plain * 1e3,
                timed * 1e3, reportRows == plainRows ? "yes" : "NO");
    std::printf("ratio %s %s: %.2f\n", report, qPrintable(name), timed / plain);
    std::fflush(stdout);
}

void run(TestServer::Backend backend)
{
    TestServer server(backend);
    auto connection = server.connect();
    const StockRule rule;
    // The default million lines are written once, and both comparisons then read the same data.
    stockbills::fill(*connection, rule);
    const QString name = TestServer::backendName(backend);
    compare(*connection, name, "movement", stocksummaries::movementSummary(period),
            movementStatement(), stocksummaries::shapeMovementSummary);
    compare(*connection, name, "assets", stocksummaries::assetSummary(period.warehouse),
            assetStatement(), stocksummaries::shapeAssetSummary);
}

} // namespace

int main(int argc, char **argv)
{
    return runBackendBench(argc, argv, run);
}
