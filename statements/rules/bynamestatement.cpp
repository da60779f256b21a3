#include "bynamestatement.h"

#include "chargequeries.h"
#include "clock.h"
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "htzfjs_zfqdjj.h"
#include "latefeewalk.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "resultfields.h"

#include <QHash>
#include <QStringList>
#include <map>

using namespace rentvalues;

namespace
{

EngineTraits byNameTraits(byname::TierPass tierPass)
{
    EngineTraits t;
    t.templateNumber = 80884111;
    t.dataSetName = QStringLiteral("租费对帐单（按名称结算B）");
    // Rule 4 is counted as rule 0 here, unlike in the engines.
    t.days = {{{0, 1}, {-1, 0}, {0, 0}, {-1, 1}, {0, 1}}};
    t.repeat = SettleMode::Repeat::ApplyAlways;
    t.reads = {
        .lossPrices = true, .datedRents = tierPass != byname::TierPass::None, .receipts = true};
    return t;
}

// The bill tables of the two sides of a contract.
struct Side {
    const char *issueHeader;
    const char *issueLines;
    const char *returnHeader;
    const char *returnLines;
};
constexpr Side leaseOutSide{"fldzz", "fldmxz", "sldzz", "sldmxz"};
constexpr Side subleaseSide{"zrdzz", "zrdmxz", "zrghdzz", "zrghdmxz"};

// The lines up to the period end per side and bill date; the date shifts and the regrouping
// they cause are left to byname::LineSums, so no date arithmetic runs in SQL.
QString linesSql(const Side &side)
{
    return QStringLiteral("select 2 as k,z.rq,m.clgg_bh,m.sl from %1 m,%2 z \n"
                          " where m.dj_bh=z.dj_bh and z.ht_bh=:sl_ht_bh and z.rq<=:_sl_jssj \n"
                          " union all \n"
                          " select 1 as k,z.rq,m.clgg_bh,m.sl from %3 m,%4 z \n"
                          " where z.dj_bh=m.dj_bh and z.ht_bh=:fl_ht_bh and z.rq<=:_fl_jssj")
        .arg(QLatin1String(side.returnLines), QLatin1String(side.returnHeader),
             QLatin1String(side.issueLines), QLatin1String(side.issueHeader));
}

// The specifications whose material has a price in the contract, with their factor: a
// material holds one price per contract, and of older duplicates the first row counts. A
// line of any other specification gives no row. Joined here rather than to every line, so
// the lines come as they are stored.
const QString pricedSpecsSql =
    QStringLiteral("select clbz.clgg_bh,clmc.clmc,clbz.cs,zfbz.zjjg from clbz,clmc, \n"
                   " (select zjjg,cl_bh from zfbz where ht_bh=:_ht_bh and bh in \n"
                   " (select min(bh) from zfbz where ht_bh=:_ht_bh group by cl_bh)) zfbz \n"
                   " where clbz.cl_bh=clmc.cl_bh and clbz.cl_bh=zfbz.cl_bh");

// A bill kind's rows of the contract in the period, under a parameter prefix.
QString inPeriod(const char *table, const char *prefix)
{
    return QStringLiteral("%1.ht_bh=:%2ht_bh and (%1.rq between :%2kssj and :%2jssj)")
        .arg(QLatin1String(table), QLatin1String(prefix));
}

QString chargeLines(const char *lines, const char *header, bool negative, const char *prefix)
{
    return QStringLiteral(" select %2.rq,%1.clgg_bh,%1.xlbz_bh,%3 as sl from %1,%2 where \n"
                          " %2.dj_bh=%1.dj_bh and %4 ")
        .arg(QLatin1String(lines), QLatin1String(header),
             negative ? QStringLiteral("(0-%1.sl)").arg(QLatin1String(lines))
                      : QStringLiteral("%1.sl").arg(QLatin1String(lines)),
             inPeriod(header, prefix));
}

// Per date, charge type and contract price: the pieces of the loss and repair lines of the
// storage and return bills, or on a sublease of the bills of material taken in and sent
// back. The plain statement negates those of material taken in; the windows with dated
// prices charge them as they stand. The products are formed exactly on this side.
QString chargesSql(bool sublease, bool negateTakenIn)
{
    const QString bills =
        sublease ? chargeLines("zrdxlclmx", "zrdzz", negateTakenIn, "a") + "\n union all \n" +
                       chargeLines("zrghdxlclmx", "zrghdzz", false, "b")
                 : chargeLines("zcdxlclmx", "zcdzz", false, "a") + "\n union all \n" +
                       chargeLines("sldxlclmx", "sldzz", false, "b");
    return QStringLiteral("select xlclmx.rq,xlclmx.xlbz_bh,zxpcbz.xljg,sum(xlclmx.sl) as sl \n"
                          " from zxpcbz,xlbz,clbz,( \n") +
           bills +
           QStringLiteral("\n ) xlclmx \n"
                          " where zxpcbz.xl_bh=xlbz.bh and zxpcbz.ht_bh=:cht_bh \n"
                          " and xlclmx.xlbz_bh=xlbz.lx_bh and xlclmx.clgg_bh=clbz.clgg_bh \n"
                          " and clbz.cl_bh=xlbz.cl_bh \n"
                          " group by xlclmx.rq,xlclmx.xlbz_bh,zxpcbz.xljg order by xlclmx.rq");
}

// The bill kinds whose headers carry bags, loading, unloading and freight.
QList<std::pair<const char *, const char *>> feeBills(bool sublease)
{
    if (sublease)
        return {{"zrdzz", "a"}, {"zrghdzz", "b"}};
    return {{"sldzz", "a"}, {"fldzz", "b"}, {"zcdzz", "c"}, {"zcthdzz", "d"}};
}

QString perBill(bool sublease, const char *columns)
{
    QStringList parts;
    for (const auto &[table, prefix] : feeBills(sublease))
        parts << QStringLiteral(" select rq,%1 from %2 where %3")
                     .arg(QLatin1String(columns), QLatin1String(table), inPeriod(table, prefix));
    return parts.join(QStringLiteral("\n union all \n"));
}

// Per date the bags with the contract's bag price, and the loading, freight and unloading.
QString feesSql(bool sublease)
{
    return QStringLiteral("select rq,sum(ds) as fysl,(select coalesce(df,0) as df from htkzb "
                          "where ht_bh=:ht_bh) jg,sum(coalesce(scf,0)) as scf,"
                          "sum(coalesce(yf,0)) as yf,sum(coalesce(xcf,0)) as xcf from (\n") +
           perBill(sublease, "coalesce(cld,0) as ds,yf,xcf,scf") +
           QStringLiteral("\n) dj group by rq order by rq");
}

Decimal sumOf(const NamedSums &sums)
{
    Decimal total;
    for (const Decimal &amount : sums.amounts())
        total += amount;
    return total;
}

QVariant cell(const std::optional<Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

ByNameStatement::ByNameStatement(RemoteConnection &connection, int raiseStartRule,
                                 byname::TierPass tierPass)
    : StatementEngine(connection, byNameTraits(tierPass)), m_raiseStartRule(raiseStartRule),
      m_tierPass(tierPass)
{
    const ResultSet r = connection.query(
        QStringLiteral("select bh,zflx from zflx where is_delete=0 order by wz,bh"));
    for (int i = 0; i < r.rows.size(); ++i)
        m_columns.append({intOf(r.value(i, QStringLiteral("bh"))),
                          textOf(r.value(i, QStringLiteral("zflx"))).trimmed()});
}

QString ByNameStatement::chargeField(int bh)
{
    return QStringLiteral("Dzf_%1").arg(bh);
}

void ByNameStatement::clearResult()
{
    m_table = byname::Table();
    m_totals = byname::Totals();
    m_summary.clear();
    m_arrears.clear();
}

byname::LineSums ByNameStatement::readLines(bool sublease) const
{
    struct Priced {
        int material;
        Decimal cs;
    };
    byname::LineSums lines;
    QHash<int, Priced> priced;
    const ResultSet specs =
        connection().query(pricedSpecsSql, {{QStringLiteral("_ht_bh"), contract()}});
    for (const QVariantList &c : specs.rows)
        priced.insert(intOf(c[0]),
                      {lines.material(textOf(c[1]), decimalOf(c[3], 7)), decimalOf(c[2], 7)});

    const QDate end = endDate();
    const ResultSet r = connection().query(linesSql(sublease ? subleaseSide : leaseOutSide),
                                           {{QStringLiteral("sl_ht_bh"), contract()},
                                            {QStringLiteral("fl_ht_bh"), contract()},
                                            {QStringLiteral("_sl_jssj"), end},
                                            {QStringLiteral("_fl_jssj"), end}});
    lines.reserve(r.rows.size());
    for (const QVariantList &c : r.rows) {
        const auto spec = priced.constFind(intOf(c[2]));
        if (spec != priced.cend())
            lines.add(spec->material, intOf(c[0]) == 1, dateOf(c[1]),
                      spec->cs * decimalOf(c[3], 4));
    }
    return lines;
}

void ByNameStatement::buildRows(bool sublease)
{
    const byname::LineSums lines = readLines(sublease);
    m_table.build(lines.movements(dayOffsets(), startDate()), sublease, dayOffsets(), endDate());
    if (m_tierPass == byname::TierPass::None) {
        addRent(m_table.rentTotal());
    } else {
        const int impossible = m_table.cutByPricePeriods(
            m_tierPass, THtzfjs_zfqdJJ::pricePeriodsReader(connection(), contract()));
        if (impossible > 0)
            tell(THtzfjs_zfqdJJ::anomalyMessage());
        addRent(m_table.postedRentTotal());
    }
    addFees(sublease);
    m_table.orderForDisplay();
    sumOtherItems();
    m_summary = byname::summaryText(rentTotal(), m_totals, sublease);
    setRemark(m_summary);
    if (m_tierPass == byname::TierPass::None)
        m_arrears = arrearsText(lines);
}

// A ledger of its own for each calculation, over the contract's whole life up to the end. It
// posts the lines the statement has read (a line after the end posts nothing there), grouped
// as the ledger groups its own: per name, day, kind and price, without the day offsets.
QString ByNameStatement::arrearsText(const byname::LineSums &lines) const
{
    THtzfjs ledger(connection(), m_raiseStartRule);
    ledger.LoadContract(contract());
    ledger.SetMovements([&lines](const std::function<void(const byname::Movement &)> &post) {
        lines.forEachLedgerMovement(post);
    });
    ledger.SetDetailOptions(true, false);
    ledger.SetIncludeStorage(false);
    ledger.SetStartFromFirstBill(true);
    ledger.SetPeriod(Clock::today(), endDate());
    ledger.Calculate();

    const std::optional<latefeewalk::Walk> walk =
        ledgerWalk(connection(), ledger, contract(), endDate(), latefeewalk::statementArrears());
    if (!walk) {
        tell(latefeewalk::cycleRefusal());
        return {};
    }
    const Decimal owed = walk->charges + walk->lateFees;
    const Decimal paid = -(walk->receipts + walk->receiptCredit);
    auto fen = [](const Decimal &d) { return generalText(RoundTo(d, -2)); };
    return QStringLiteral("累计：") + fen(owed) + QStringLiteral("  已付:") + fen(paid) +
           QStringLiteral("  应付：") + fen(owed - paid);
}

void ByNameStatement::addReportVariables(StatementReport &report) const
{
    report.setVariable(QStringLiteral("应收费"), m_arrears);
    QList<std::pair<QString, QString>> fees;
    for (const ChargeColumn &column : m_columns)
        fees.append({chargeField(column.bh), column.caption});
    report.setFeeColumns(fees);
}

void ByNameStatement::addFees(bool sublease)
{
    RemoteConnection &c = connection();
    const SqlParams params = chargequeries::params(contract(), startDate(), endDate());

    // A date and type can come in several rows (one per contract price): one value each.
    std::map<std::pair<QDate, int>, Decimal> perDateAndType;
    const ResultSet charges =
        c.query(chargesSql(sublease, m_tierPass == byname::TierPass::None), params);
    for (int i = 0; i < charges.rows.size(); ++i)
        perDateAndType[{dateOf(charges.value(i, QStringLiteral("rq"))),
                        intOf(charges.value(i, QStringLiteral("xlbz_bh")))}] +=
            decimalOf(charges.value(i, QStringLiteral("xljg")), 4) *
            decimalOf(charges.value(i, QStringLiteral("sl")), 4);
    QList<byname::DatedCharge> dated;
    for (const auto &[key, fy] : perDateAndType)
        dated.append({key.first, key.second, fy});
    QSet<int> columns;
    for (const ChargeColumn &column : std::as_const(m_columns))
        columns.insert(column.bh);
    m_table.addCharges(dated, columns, m_totals);

    // The bags and the carriage come in one statement, each date in both.
    QList<byname::DatedBags> bags;
    QList<byname::DatedCarriage> carriage;
    const ResultSet f = c.query(feesSql(sublease), params);
    for (int i = 0; i < f.rows.size(); ++i) {
        const QDate rq = dateOf(f.value(i, QStringLiteral("rq")));
        bags.append({rq,
                     Decimal(decimalOf(f.value(i, QStringLiteral("fysl")), 0).toInt64Truncated()),
                     decimalOf(f.value(i, QStringLiteral("jg")), 4)});
        carriage.append({rq, decimalOf(f.value(i, QStringLiteral("scf")), 4),
                         decimalOf(f.value(i, QStringLiteral("yf")), 4),
                         decimalOf(f.value(i, QStringLiteral("xcf")), 4)});
    }
    m_table.addBags(bags, m_totals);
    m_table.addCarriage(carriage, m_totals);
}

// The other items are the period charges' own statements: they give the same sums for
// both contract types, the signs being the fees text's.
void ByNameStatement::sumOtherItems()
{
    using namespace chargequeries;
    RemoteConnection &c = connection();
    const SqlParams params = chargequeries::params(contract(), startDate(), endDate());
    m_totals.purchase = sumOf(readTrade(c, params, Trade::Purchase, false));
    m_totals.sale = sumOf(readTrade(c, params, Trade::Sale, false));
    m_totals.lossCompensation = sumOf(readTrade(c, params, Trade::LostMaterial, false));
    m_totals.writeOff = readSum(c, params, writeOffFees());
    m_totals.suspension = readSum(c, params, suspension());
}

ResultTable ByNameStatement::resultTable() const
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    t.declare({field("_rq", Date), field("_clmc"), field("_cjs", Quantity), field("_ghs", Quantity),
               field("_ljs", Quantity), field("_qzrq"), field("_ts", Days), dayRent("_zjjg"),
               field("_fy", Money), field("_yf", Money), field("_zxf", Money),
               field("_df", Money)});
    for (const ChargeColumn &column : m_columns)
        t.declare({{chargeField(column.bh), Money}});
    const bool tiered = m_tierPass != byname::TierPass::None;
    if (tiered)
        t.declare({field("_ksrq", Date), field("_jsrq", Date)});
    for (const byname::Row &row : m_table.rows()) {
        QVariantList cells{row.rq,
                           row.clmc.isEmpty() ? QVariant() : QVariant(row.clmc),
                           cell(row.cjs),
                           cell(row.ghs),
                           cell(row.ljs),
                           row.qzrq.isEmpty() ? QVariant() : QVariant(row.qzrq),
                           row.ts ? QVariant(*row.ts) : QVariant(),
                           cell(row.zjjg),
                           cell(row.fy),
                           cell(row.yf),
                           cell(row.zxf),
                           cell(row.df)};
        for (const ChargeColumn &column : m_columns) {
            const auto at = row.charges.constFind(column.bh);
            cells << (at == row.charges.cend() ? QVariant() : QVariant::fromValue(*at));
        }
        if (tiered)
            cells << (row.ksrq.isValid() ? QVariant(row.ksrq) : QVariant())
                  << (row.jsrq.isValid() ? QVariant(row.jsrq) : QVariant());
        t.rows.append(cells);
    }
    return t;
}

void ByNameStatement::CopyResultTo(ResultTarget &target) const
{
    const ResultTable t = resultTable();
    for (const QVariantList &cells : t.rows) {
        QVariantMap values;
        for (qsizetype i = 0; i < t.fields.size(); ++i)
            if (!cells[i].isNull())
                values.insert(t.fields[i], cells[i]);
        target.appendRow(values);
    }
}
