#include "losslists.h"

#include "closingnumber.h"
#include "datamodule.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "reportrows.h"
#include "statementsave.h"
#include "stocksummaries.h"

namespace losslists
{

namespace
{

using reportrows::FactorScale;
using reportrows::PiecesScale;

// The bills of the warehouse in the period (the header aliased `h`), as periodParams binds them.
const char *const inPeriod = "h.ck_bh=:ck_bh and h.rq>=:ksrq and h.rq<:jsrq";

SqlParams periodParams(const Period &p)
{
    return {{"ck_bh", p.warehouse}, {"ksrq", p.start}, {"jsrq", p.end.addDays(1)}};
}

// The closing bills a final settlement writes carry this number.
SqlParams compensationParams(const Period &p)
{
    SqlParams params = periodParams(p);
    params.insert(QStringLiteral("closing"), finalsettlement::ClosingNumber);
    return params;
}

// Where a source takes its price: from its own line, or from the rent row of the bill's
// contract for the line's material name (the lowest `bh` where older data holds two; a line
// whose contract has none is left out).
enum class Price { OfLine, OfContract };

// The five sources of material charged (side 1) or set off (side 2).
struct Source {
    const char *header, *lines, *number, *pieces, *price;
    const char *condition; // on the header `h` and the lines `m`
    Price from;
    int side;
};

const Source sources[] = {
    {"clzsgl", "clzsglmxz", "zsdbh", "sl", "dj", "m.lx=2", Price::OfLine, 1},
    {"tpdzz", "tpdmxz", "tpbh", "js", "tpjg", nullptr, Price::OfLine, 1},
    {"sldzz", "sldmxz", "sldbh", "sl", nullptr, "h.sldbh=:closing and h.dj_lx=1", Price::OfContract,
     1},
    {"clzsgl", "clzsglmxz", "zsdbh", "sl", "dj", "m.lx=1", Price::OfLine, 2},
    {"zcthdzz", "zcthdmxz", "zcthdbh", "sl", nullptr, "h.zcthdbh=:closing and h.dj_lx=2",
     Price::OfContract, 2},
};

// The lines of a source a run reads, over the header `h` and the line `m`.
QString sourceRows(const Source &s)
{
    return QLatin1String(inPeriod) +
           (s.condition ? QStringLiteral(" and ") + QLatin1String(s.condition) : QString());
}

QString sourceSql(const Source &s)
{
    const QString pieces = QStringLiteral("m.") + QLatin1String(s.pieces);
    const bool ofContract = s.from == Price::OfContract;
    return QStringLiteral("select h.rq,h.%1 as djbh,%2 as dj,%3 as sl,%4 as side,m.clgg_bh "
                          "from %5 m join %6 h on h.dj_bh=m.dj_bh%7 where %8")
        .arg(QLatin1String(s.number),
             ofContract ? QStringLiteral("f.jz") : QStringLiteral("m.") + QLatin1String(s.price),
             s.side == 1 ? pieces : QStringLiteral("(0-%1)").arg(pieces), QString::number(s.side),
             QLatin1String(s.lines), QLatin1String(s.header),
             ofContract ? QStringLiteral(" join clbz c on c.clgg_bh=m.clgg_bh join zfbz f on "
                                         "f.bh=") +
                              billfigures::rentRowOf(QStringLiteral("h"), QStringLiteral("c"))
                        : QString(),
             sourceRows(s));
}

QString allSources()
{
    QStringList parts;
    for (const Source &s : sources)
        parts << sourceSql(s);
    return parts.join(QStringLiteral(" union all "));
}

// The loss lines (`m`) of the return bills (`h`) a loss list reads: of one charge type, or of
// every one that still exists.
QString lossRows(std::optional<int> chargeType)
{
    return QLatin1String(inPeriod) + QStringLiteral(" and ") +
           (chargeType ? QStringLiteral("m.xlbz_bh=:xlbz_bh")
                       : QStringLiteral("m.xlbz_bh in (select bh from zflx)"));
}

SqlParams lossParams(const Period &period, std::optional<int> chargeType)
{
    SqlParams params = periodParams(period);
    if (chargeType)
        params.insert(QStringLiteral("xlbz_bh"), *chargeType);
    return params;
}

Decimal cell(const ResultSet &rows, int row, const char *column, int scale = PiecesScale)
{
    return rentvalues::decimalOf(rows.value(row, QLatin1String(column)), scale);
}

// The standards the refresh names units of. One whose price is an infinity or NaN keeps its
// unit's old name: SQLite refuses to write back a row holding an infinity, and a list pricing a
// line by such a standard stops before the refresh, so none shows its unit.
const char *const namedStandards = "abs(coalesce(xljg,0))<9e999";

} // namespace

BoundStatement unitNamesRefresh()
{
    return {QStringLiteral("update xlbz set dw=(select dwmc from dw where dw.bh=xlbz.dw_bh) "
                           "where ") +
                QLatin1String(namedStandards),
            {}};
}

bool refreshUnitNames(DataModule &data, OperatorVoice &voice)
{
    RemoteConnection &rado = data.RADO();
    const BoundStatement refresh = unitNamesRefresh();
    // The refresh gives every row the same names whoever runs it: after a lost answer it is
    // done once no standard names another unit than its unit's name.
    const auto current = [&rado] {
        return rado.query(QStringLiteral(
                              "select 1 from xlbz where coalesce(dw,'')<>coalesce((select dwmc "
                              "from dw where dw.bh=xlbz.dw_bh),'') and %1 limit 1")
                              .arg(QLatin1String(namedStandards)))
                       .rows.isEmpty()
                   ? SaveFound::Saved
                   : SaveFound::NotSaved;
    };
    return StatementSave(data).run(
        {.statements = [&] { rado.exec(refresh.sql, refresh.params); },
         .failed =
             [&voice](const QString &error) { voice.tell(error, OperatorVoice::Tone::Error); },
         .mode = Transaction::Mode::AlwaysBegin,
         .lookUp = current},
        voice);
}

BoundStatement lossLines(const Period &period, std::optional<int> chargeType)
{
    const QString sql =
        QStringLiteral("select %1clmc.clmc,clbz.clgg,%2sum(m.sl) as sl,b.xljg,b.dw "
                       "from sldxlclmx m join sldmxz d on d.bh=m.mx_bh and d.dj_bh=m.dj_bh "
                       "join sldzz h on h.dj_bh=d.dj_bh join clbz on clbz.clgg_bh=d.clgg_bh "
                       "join clmc on clmc.cl_bh=clbz.cl_bh%3 left join xlbz b on b.bh=%4 "
                       "where %5 group by %1clmc.clmc,clbz.clgg,%2b.xljg,b.dw "
                       "order by %1clmc.clmc,clbz.clgg,%2b.xljg,b.dw")
            .arg(chargeType ? QStringLiteral("h.rq,") : QString(),
                 chargeType ? QString() : QStringLiteral("t.zflx,"),
                 chargeType ? QString() : QStringLiteral(" join zflx t on t.bh=m.xlbz_bh"),
                 billfigures::lossStandardOf(QStringLiteral("clbz"), QStringLiteral("m")),
                 lossRows(chargeType));
    return {sql, lossParams(period, chargeType)};
}

billfigures::Scope lossPrices(const Period &period, std::optional<int> chargeType)
{
    const QString lines = QStringLiteral("sldxlclmx");
    return {.tables = {QStringLiteral("xlbz")},
            .rows = {{lines, lossRows(chargeType)}},
            .params = lossParams(period, chargeType),
            .pricedLines = {lines}};
}

void shapeLossLines(ResultSet &rows)
{
    reportrows::cutTexts(rows, {{"clmc", 30}, {"clgg", 30}, {"dw", 50}});
    if (rows.columnIndex(QStringLiteral("zflx")) >= 0)
        reportrows::cutTexts(rows, {{"zflx", 50}});
    // A line without a price standard is worth 0.
    reportrows::addColumn(rows, QStringLiteral("hj"), 4, [&](int r) {
        return reportrows::rowAmount(cell(rows, r, "sl"), cell(rows, r, "xljg", FactorScale));
    });
}

BoundStatement compensations(const Period &period, bool perLine)
{
    const QString sql =
        perLine ? QStringLiteral("select dj.rq,dj.djbh,dj.dj,dj.sl,clbz.clgg,clmc.clmc,clbz.cs,"
                                 "clmc.jsdw,clmc.fldw from (%1) dj,clbz,clmc "
                                 "where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                                 "order by dj.rq,dj.djbh,clmc.clmc,clbz.clgg")
                // Pieces per side and price: the values are taken exactly when shaped.
                : QStringLiteral("select clmc.clmc,clbz.clgg,clmc.jsdw,clbz.cs,clmc.fldw,dj.side,"
                                 "dj.dj,sum(dj.sl) as sl from (%1) dj,clbz,clmc "
                                 "where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                                 "group by clmc.clmc,clbz.clgg,clmc.jsdw,clbz.cs,clmc.fldw,"
                                 "dj.side,dj.dj order by clmc.clmc,clbz.clgg,clmc.jsdw,clbz.cs,"
                                 "clmc.fldw,dj.side,dj.dj");
    return {sql.arg(allSources()), compensationParams(period)};
}

billfigures::Scope compensationPrices(const Period &period)
{
    billfigures::Scope scope{.tables = {QStringLiteral("zfbz.jz")},
                             .params = compensationParams(period)};
    for (const Source &s : sources)
        if (s.from == Price::OfContract) {
            scope.pricedLines << QLatin1String(s.lines);
            scope.rows.insert(QLatin1String(s.lines), sourceRows(s));
        }
    return scope;
}

void shapeCompensationList(ResultSet &rows)
{
    reportrows::cutTexts(rows,
                         {{"djbh", 20}, {"clgg", 30}, {"clmc", 30}, {"jsdw", 30}, {"fldw", 30}});
    // The pieces taken to the nearest whole number, ties to even.
    reportrows::addColumn(rows, QStringLiteral("hj"), Decimal::MaxScale, [&](int r) {
        return stocksummaries::wholePieces(cell(rows, r, "sl")) * cell(rows, r, "cs", FactorScale) *
               cell(rows, r, "dj", FactorScale);
    });
}

void shapeCompensationSummary(ResultSet &rows)
{
    ResultSet out;
    const QStringList group{"clmc", "clgg", "jsdw", "cs", "fldw"};
    for (const QString &c : group)
        out.columns.append(rows.columns.value(rows.columnIndex(c)));
    out.columns.append({QStringLiteral("sl"), ColumnType::Decimal, PiecesScale, 0});
    out.columns.append({QStringLiteral("dcsl"), ColumnType::Decimal, PiecesScale, 0});
    out.columns.append({QStringLiteral("hj"), ColumnType::Decimal, Decimal::MaxScale, 0});
    const auto add = [](QVariant &sum, const Decimal &d) {
        sum = QVariant::fromValue(sum.value<Decimal>() + d);
    };
    for (int r = 0; r < rows.rows.size(); ++r) {
        QVariantList key;
        for (const QString &c : group)
            key << rows.value(r, c);
        if (out.rows.isEmpty() || out.rows.last().mid(0, group.size()) != key)
            out.rows.append(key + QVariantList{QVariant::fromValue(Decimal()),
                                               QVariant::fromValue(Decimal()),
                                               QVariant::fromValue(Decimal())});
        QVariantList &last = out.rows.last();
        // The offset side's pieces are negative already.
        const Decimal pieces = cell(rows, r, "sl");
        add(last[rentvalues::intOf(rows.value(r, QStringLiteral("side"))) == 1 ? 5 : 6], pieces);
        add(last[7], pieces * cell(rows, r, "cs", FactorScale) * cell(rows, r, "dj", FactorScale));
    }
    reportrows::cutTexts(out, {{"clmc", 30}, {"clgg", 30}, {"jsdw", 30}, {"fldw", 30}});
    rows = out;
}

QString chargeTypes()
{
    return QStringLiteral("select bh,zflx,zflb from zflx,zflb "
                          "where zflx.zflb_bh=zflb.zflb_bh order by bh");
}

} // namespace losslists
