/*
 * Works out and stores a contract's final settlement, and undoes it. `Calculator` runs the
 * contract's ledger and a late-fee walk over its stored receipts, then gathers receivable and
 * income lines with their totals into a `Statement`. `save` claims the contract, writes closing
 * bills, a deposit offset, the lines, an all-fees receipt and the settled header. `undo` and
 * `cancel` delete exactly those rows again, found by `ClosingNumber` and the receipt remarks.
 * `Settlement` runs the save through `DocumentSave`; on a retry, `holds` compares what an earlier
 * try stored.
 */
#include "finalsettlement.h"

#include "arrearssummary.h"
#include "clock.h"
#include "datamodule.h"
#include "documentheader.h"
#include "failuretext.h"
#include "feeledgerarrears.h"
#include "latefeewalk.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "searchpattern.h"

#include <QMap>

namespace finalsettlement
{

// The section texts of a line's `sz`. Income lines are also the ones `IncomeTotal` sums.
const QString Receivable = QStringLiteral("应收");
const QString Income = QStringLiteral("收入");

namespace
{

using namespace rentvalues;

// Places used when reading money, piece counts, and prices or factors back from the database.
constexpr int MoneyPlaces = 4;
constexpr int PiecePlaces = 4;
constexpr int PricePlaces = 7;

// The number of every closing bill and receipt `save` writes. `undo` finds its rows by it,
// together with the contract and the kind or remark.
const QString ClosingNumber = QStringLiteral("7777777");
// Remarks of the all-fees and deposit-offset receipts. `undo` deletes receipts only when they
// carry one of these.
const QString AllFeesText = QStringLiteral("支付所有费用");
const QString DepositOffsetText = QStringLiteral("总结算时冲押金");

QVariant value(const Decimal &d)
{
    return QVariant::fromValue(d);
}

// Money is bound as its decimal value.
QVariant value(Money m)
{
    return QVariant::fromValue(m.toDecimal());
}

Money fen(const Decimal &amount)
{
    return Money::fromDecimal(amount).roundedToFen();
}

// A line that is not shown with a value of 0 is left out.
void addLine(Statement &s, const QString &sz, const QString &lb, const QString &clmc, Money jh,
             Money hj, std::optional<Decimal> dj = std::nullopt, const QString &strsl = QString())
{
    // `jh` is the shown amount and `hj` the counted one. The price and quantity text are optional.
    s.lines.append({sz, lb, clmc, strsl, dj, jh, hj});
}

void addAmount(Statement &s, const QString &sz, const QString &lb, const QString &clmc,
               const Decimal &amount, std::optional<Decimal> dj = std::nullopt,
               const QString &strsl = QString())
{
    // An amount that rounds to zero adds no line.
    const Money rounded = fen(amount);
    if (rounded != Money())
        addLine(s, sz, lb, clmc, rounded, rounded, dj, strsl);
}

// An income line that reduces what is owed: shown positive, counted negative.
void addCredit(Statement &s, const QString &lb, const QString &clmc, const Decimal &amount,
               std::optional<Decimal> dj = std::nullopt, const QString &strsl = QString())
{
    // Shown positive in `jh` but counted negative in `hj`, so it lowers `StatementTotal` while
    // raising `IncomeTotal`.
    const Money rounded = fen(amount);
    if (rounded != Money())
        addLine(s, Income, lb, clmc, rounded, -rounded, dj, strsl);
}

// Pieces of one factor (and price) of a material, as the grouped queries answer them: the
// products are worked out here, exactly, never by the server in binary floating point.
struct PieceRow {
    QString clmc;
    qint64 clBh = 0;
    Decimal cs;
    Decimal dj;
    Decimal sl;
};

// Columns are found by name. A missing name, material, factor or price column leaves that field
// empty or zero. Every query passed in must answer `sl`.
QList<PieceRow> pieceRows(const ResultSet &r)
{
    const int name = r.columnIndex(QStringLiteral("clmc"));
    const int material = r.columnIndex(QStringLiteral("cl_bh"));
    const int factor = r.columnIndex(QStringLiteral("cs"));
    const int price = r.columnIndex(QStringLiteral("dj"));
    const int pieces = r.columnIndex(QStringLiteral("sl"));
    QList<PieceRow> rows;
    for (const QVariantList &row : r.rows) {
        PieceRow p;
        if (name >= 0)
            p.clmc = textOf(row[name]);
        if (material >= 0)
            p.clBh = row[material].toLongLong();
        if (factor >= 0)
            p.cs = decimalOf(row[factor], PricePlaces);
        if (price >= 0)
            p.dj = decimalOf(row[price], PricePlaces);
        p.sl = decimalOf(row[pieces], PiecePlaces);
        rows.append(p);
    }
    return rows;
}

// Per material name in the order first met (names as the database compares them): the
// quantity in settlement units, the value at the rows' own prices and the material's price.
struct MaterialSum {
    QString clmc;
    Decimal quantity;
    Decimal value;
    Decimal dj;
};

// Example: rows (A, factor 2, price 3, 10 pieces) and (A, factor 1.5, price 3, 4 pieces) give
// quantity 26 and value 78. The price kept is the first row's.
QList<MaterialSum> byMaterial(const QList<PieceRow> &rows)
{
    QList<MaterialSum> sums;
    QMap<QString, int> at;
    for (const PieceRow &p : rows) {
        const QString key = collatedKey(p.clmc);
        if (!at.contains(key)) {
            at.insert(key, int(sums.size()));
            sums.append({p.clmc, {}, {}, p.dj});
        }
        MaterialSum &m = sums[at.value(key)];
        m.quantity += p.sl * p.cs;
        m.value += p.sl * p.cs * p.dj;
    }
    return sums;
}

// Every row is valued at its own price, with no grouping by name.
Decimal totalValue(const QList<PieceRow> &rows)
{
    Decimal sum;
    for (const PieceRow &p : rows)
        sum += p.sl * p.cs * p.dj;
    return sum;
}

// Quantity of each material name out (issued less returned) or in storage (stored less taken
// back), with its unit value `zfbz.jz` from the contract's first price row of the name.
QString balanceByMaterialSql(const char *addedHeader, const char *addedLines,
                             const char *takenHeader, const char *takenLines)
{
    // Taken pieces count negative and added ones positive. The price is the contract's first
    // `zfbz` row for the material by `bh`. Grouping by factor can give one name several rows,
    // which `byMaterial` merges. Each placeholder gets its own name (`a_`, `b_`, `c_`), all bound
    // to the contract.
    return QStringLiteral("select clmc.clmc as clmc,c.cs,sum(z.sl) as sl,"
                          "(select jz from zfbz b where b.cl_bh=clmc.cl_bh and ht_bh=:a_ht_bh "
                          "order by bh limit 1) as dj from ("
                          " select clgg_bh,(0-sl) as sl from %4 tm,(select dj_bh from %3 where "
                          "ht_bh=:b_ht_bh) tz where tm.dj_bh=tz.dj_bh"
                          " union all "
                          " select clgg_bh,sl as sl from %2 am,(select dj_bh from %1 where "
                          "ht_bh=:c_ht_bh) az where am.dj_bh=az.dj_bh ) z,clmc,clbz c"
                          " where clmc.cl_bh=c.cl_bh and z.clgg_bh=c.clgg_bh"
                          " group by clmc.clmc,clmc.cl_bh,c.cs order by clmc.clmc")
        .arg(QLatin1String(addedHeader), QLatin1String(addedLines), QLatin1String(takenHeader),
             QLatin1String(takenLines));
}

// One parameter per placeholder name, each bound to the same contract.
SqlParams contractParams(int htBh, std::initializer_list<const char *> names)
{
    SqlParams p;
    for (const char *n : names)
        p.insert(QLatin1String(n), htBh);
    return p;
}

// Storage compares stored `zcd` with `zcthd` bills; otherwise `fld` is compared with `sld`. Names
// netting to zero are left out.
QList<MaterialSum> outstanding(RemoteConnection &c, int htBh, bool storage)
{
    const QString sql = storage ? balanceByMaterialSql("zcdzz", "zcdmxz", "zcthdzz", "zcthdmxz")
                                : balanceByMaterialSql("fldzz", "fldmxz", "sldzz", "sldmxz");
    QList<MaterialSum> out;
    for (const MaterialSum &m : byMaterial(
             pieceRows(c.query(sql, contractParams(htBh, {"a_ht_bh", "b_ht_bh", "c_ht_bh"})))))
        if (!m.quantity.isZero())
            out.append(m);
    return out;
}

// Sales or purchases per material name: pieces per factor and unit price.
QList<MaterialSum> trade(RemoteConnection &c, int htBh, const char *header, const char *lines)
{
    // Grouped by name, factor and unit price, so `byMaterial` values each group at its own price.
    const QString sql =
        QStringLiteral(
            "select clmc,clbz.cs,%2.dj,sum(coalesce(%2.sl,0)) as sl from %1,%2,clbz,clmc "
            "where ht_bh=:a_ht_bh and %1.dj_bh=%2.dj_bh and %2.clgg_bh=clbz.clgg_bh "
            "and clbz.cl_bh=clmc.cl_bh group by clmc,clbz.cs,%2.dj order by clmc")
            .arg(QLatin1String(header), QLatin1String(lines));
    return byMaterial(pieceRows(c.query(sql, contractParams(htBh, {"a_ht_bh"}))));
}

// An empty result gives zero. Only the first column of the first row is read.
Decimal sumOf(RemoteConnection &c, const QString &sql, const SqlParams &params)
{
    const ResultSet r = c.query(sql, params);
    return r.rows.isEmpty() ? Decimal() : decimalOf(r.rows.first().value(0), MoneyPlaces);
}

// Quantity and pieces of one material name out, or in storage.
struct NamedBalance {
    Decimal quantity;
    Decimal pieces;
};

// One row per factor comes back for the name; the sums give the settlement quantity and the bare
// piece count.
NamedBalance namedBalance(RemoteConnection &c, int htBh, const QString &clmc, bool storage)
{
    const char *added = storage ? "zcd" : "fld";
    const char *taken = storage ? "zcthd" : "sld";
    const QString sql =
        QStringLiteral("select clbz.cs,sum(coalesce(sl,0)) as sl from ("
                       "select clgg_bh,(0-sl) as sl from %2mxz where exists (select 1 from %2zz "
                       "where %2zz.dj_bh=%2mxz.dj_bh and ht_bh=:_a_ht_bh) "
                       " union all "
                       " select clgg_bh,sl as sl from %1mxz where exists (select 1 from %1zz "
                       "where %1zz.dj_bh=%1mxz.dj_bh and ht_bh=:_b_ht_bh) "
                       " ) dj,clbz,clmc where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                       "and clmc.clmc=:_clmc group by clbz.cs")
            .arg(QLatin1String(added), QLatin1String(taken));
    SqlParams params = contractParams(htBh, {"_a_ht_bh", "_b_ht_bh"});
    params.insert(QStringLiteral("_clmc"), clmc);
    NamedBalance b;
    for (const PieceRow &p : pieceRows(c.query(sql, params))) {
        b.quantity += p.sl * p.cs;
        b.pieces += p.sl;
    }
    return b;
}

// The takeover fee: the pieces in storage beyond what the stored quantity makes in pieces of
// the average size still out, at the configured fee per piece.
std::optional<Decimal> takeoverFee(RemoteConnection &c, int htBh, const QString &clmc,
                                   const Decimal &rate)
{
    // Example: 100 pieces out making 300 units; 25 pieces stored making 60 units. x = 60 × 100 /
    // 300 = 20 pieces, extra = 5, fee = 5 × rate. More pieces needed than stored gives a negative
    // fee.
    const NamedBalance out = namedBalance(c, htBh, clmc, false);
    if (out.pieces.isZero() || out.quantity.isZero())
        return std::nullopt;
    const NamedBalance stored = namedBalance(c, htBh, clmc, true);
    const Decimal x = (stored.quantity * out.pieces).divided(out.quantity, 0);
    const Decimal extra = stored.pieces - x;
    if (extra.isZero())
        return std::nullopt;
    return extra * rate;
}

// `kind` is the receipt's `fy_lx`. `moneyIn` is the text for direction 1, `other` for any other
// direction.
struct ReceiptLine {
    int kind;
    bool depositOnly; // shown only with "是否冲押金"
    const char *lb;
    const char *moneyIn;
    const char *other;
};

// Receipt kinds missing here never appear on the statement.
const ReceiptLine receiptLines[] = {
    {2, true, "押金", "收入押金", "支出押金"},  {3, true, "押金", "收入退押金", "支出退押金"},
    {1, false, "租费", "收入租费", "支出租费"}, {6, false, "租费", "让利租费", "增加租费"},
    {7, false, "租费", "让利杂费", "增加杂费"}, {8, false, "租费", "让利违约金", "增加违约金"},
};

const ReceiptLine *receiptLineOf(int kind)
{
    for (const ReceiptLine &l : receiptLines)
        if (l.kind == kind)
            return &l;
    return nullptr;
}

// The walk's totals the statement shows.
struct WalkTotals {
    Decimal raise, bags, loading, freight, unloading;
    Decimal penalty; // F
    Decimal credit;  // G
};

// Sundry fees are summed over every month of every cycle the walk visits, so months outside the
// walk add nothing. Penalty and credit come from the walk as a whole.
WalkTotals walkTotals(const THtzfjs &ledger, const QList<latefeewalk::ReceiptRow> &receipts,
                      const QDate &S)
{
    ledger.RequireSettleCycle();
    const latefeewalk::Terms terms = ledgerTerms(ledger);
    const LedgerMonths months(ledger);
    const latefeewalk::Variant variant = latefeewalk::finalSettlement();
    const auto walk = latefeewalk::walk(terms, months,
                                        latefeewalk::countedReceipts(receipts, variant.receipts, S),
                                        S, variant.rules);
    WalkTotals t;
    for (const latefeewalk::Cycle &c : walk->cycles) {
        for (const latefeewalk::MonthVisit &v : c.months) {
            t.raise += latefeewalk::monthRaise(terms, months, v);
            t.bags += ledger.GetMonthBagFee(v.year, v.month).toDecimal();
            t.loading += ledger.GetMonthLoadingFee(v.year, v.month).toDecimal();
            t.freight += ledger.GetMonthFreight(v.year, v.month).toDecimal();
            t.unloading += ledger.GetMonthUnloadingFee(v.year, v.month).toDecimal();
        }
    }
    t.penalty = walk->lateFees;
    t.credit = walk->receiptCredit;
    return t;
}

// Any non-zero integer counts as set.
bool flag(const QVariant &cell)
{
    return intOf(cell) != 0;
}

} // namespace

// Nothing when the contract is gone or `js_rq` is null. Columns are read in the order `holds`
// reads them: `js_zccljz`, `js_zljz`, `js_zczf`, `js_cyj`.
std::optional<Options> storedOptions(RemoteConnection &connection, int htBh)
{
    const ResultSet r = connection.query(
        QStringLiteral("select js_zczf,js_zljz,js_zccljz,js_cyj,js_rq from htkzb where "
                       "ht_bh=:_ht_bh"),
        {{QStringLiteral("_ht_bh"), htBh}});
    if (r.rows.isEmpty() || r.rows[0][4].isNull())
        return std::nullopt;
    const QVariantList &row = r.rows[0];
    return Options{flag(row[2]), flag(row[1]), flag(row[0]), flag(row[3])};
}

Calculator::Calculator(RemoteConnection &connection, int raiseStartRule, TakeoverFeeConfig takeover)
    : m_connection(connection), m_ledger(connection, raiseStartRule),
      m_takeover(std::move(takeover))
{
}

bool Calculator::pick(int htBh)
{
    // `LoadContract` is not called for an id of 0 or less. A failed load leaves no contract
    // picked.
    m_htBh = htBh > 0 && m_ledger.LoadContract(htBh) ? htBh : 0;
    return m_htBh > 0;
}

// The ledger options are set before `Calculate`, and storage rent is included only when it will be
// offset below. The receipts are read once and used both by the walk and for the income lines.
Statement Calculator::settle(const QDate &S, const Options &options)
{
    Statement s;
    s.HtBh = m_htBh;
    s.SettleDate = S;
    s.options = options;
    RemoteConnection &c = m_connection;
    const int ht = m_htBh;

    m_ledger.SetDetailOptions(true, false);
    m_ledger.SetMaterialTotals(true);
    m_ledger.SetPeriod(Clock::today(), S);
    m_ledger.SetStartFromFirstBill(true);
    m_ledger.SetIncludeStorage(options.OffsetStorageRent);
    m_ledger.Calculate();
    const QList<latefeewalk::ReceiptRow> receipts = arrearssummary::storedReceipts(c, ht, S);
    const WalkTotals walk = walkTotals(m_ledger, receipts, S);

    // 应收
    const ResultSet rents =
        c.query(QStringLiteral("select clmc,zjjg from zfbz,clmc where clmc.cl_bh=zfbz.cl_bh and "
                               "ht_bh=:_ht_bh and not exists (select 1 from zfbz o where "
                               "o.ht_bh=zfbz.ht_bh and o.cl_bh=zfbz.cl_bh and o.bh<zfbz.bh) "
                               "order by zfbz.bh"),
                contractParams(ht, {"_ht_bh"}));
    // The `not exists` keeps only each material's first price row, so one rent line per material.
    // It goes through `addLine`, so a zero rent is still shown, with `zjjg` as its price.
    for (const QVariantList &row : rents.rows) {
        const QString name = textOf(row[0]);
        const Money rent = m_ledger.GetRentByMaterial(name).roundedToFen();
        addLine(s, Receivable, QStringLiteral("租费"), name + QStringLiteral("租费"), rent, rent,
                decimalOf(row[1], PricePlaces));
    }
    addAmount(s, Receivable, QStringLiteral("租费"), QStringLiteral("递增租费"), walk.raise);
    // Amounts from the walk's months; shown prices from the ledger's rates.
    const struct {
        const char *name;
        Decimal amount;
        Money price;
    } sundries[] = {{"袋费", walk.bags, m_ledger.GetBagFeePrice()},
                    {"上车费", walk.loading, m_ledger.GetLoadingFeeRate()},
                    {"运费", walk.freight, m_ledger.GetFreightRate()},
                    {"卸车费", walk.unloading, m_ledger.GetUnloadingFeeRate()}};
    for (const auto &f : sundries)
        addAmount(s, Receivable, QStringLiteral("杂费"), QString::fromUtf8(f.name), f.amount,
                  f.price.toDecimal());
    // Every category that has a fee type is asked of the ledger. Those with no losses drop out in
    // `addAmount`.
    const ResultSet categories = c.query(
        QStringLiteral("select zflb,zflb.zflb_bh from zflx,zflb where zflx.zflb_bh=zflb.zflb_bh "
                       "group by zflb,zflb.zflb_bh order by zflb.zflb_bh"));
    for (const QVariantList &row : categories.rows)
        addAmount(s, Receivable, QStringLiteral("杂费"), textOf(row[0]),
                  m_ledger.GetLossTotalByCategory(intOf(row[1])).toDecimal());
    // Shown only when the walk charged a penalty; the amount adds the walk's receipt credit to it.
    if (!walk.penalty.isZero())
        addAmount(s, Receivable, QStringLiteral("违约金"), QStringLiteral("违约金"),
                  walk.penalty + walk.credit);
    if (options.SettleMaterialLoss)
        for (const MaterialSum &m : outstanding(c, ht, false))
            addAmount(s, Receivable, QStringLiteral("材料价值"),
                      QStringLiteral("欠") + m.clmc + QStringLiteral("价值"), m.quantity * m.dj,
                      m.dj, generalText(m.quantity));
    // No name column is read, so all lost material becomes one line valued at each row's own loss
    // price.
    const ResultSet lost =
        c.query(QStringLiteral(
                    "select clbz.cs,tpdmxz.tpjg as dj,sum(coalesce(js,0)) as sl from "
                    "tpdmxz,clbz,tpdzz where tpdzz.dj_bh=tpdmxz.dj_bh and "
                    "tpdmxz.clgg_bh=clbz.clgg_bh and ht_bh=:a_ht_bh group by clbz.cs,tpdmxz.tpjg"),
                contractParams(ht, {"a_ht_bh"}));
    addAmount(s, Receivable, QStringLiteral("材料价值"), QStringLiteral("丢赔材料价值"),
              totalValue(pieceRows(lost)));
    for (const MaterialSum &m : trade(c, ht, "csdzz", "csdmxz"))
        addAmount(s, Receivable, QStringLiteral("材料价值"),
                  QStringLiteral("卖出：") + m.clmc.trimmed(), m.value);
    addAmount(s, Receivable, QStringLiteral("补偿金"), QStringLiteral("材料补偿费"),
              sumOf(c,
                    QStringLiteral("select sum(fy) as fy from clzsglFlb mx, (select dj_bh from "
                                   "clzsgl where ht_bh=:a_ht_bh) z where mx.dj_bh=z.dj_bh"),
                    contractParams(ht, {"a_ht_bh"})));
    // Needs the fee switched on with value 1 and a material configured; the name is trimmed before
    // use.
    if (m_takeover.TakeoverFeeOn == 1 && m_takeover.TakeoverMaterial) {
        const QString material = m_takeover.TakeoverMaterial->trimmed();
        if (const auto fee = takeoverFee(c, ht, material, m_takeover.TakeoverFeeRate.toDecimal()))
            addAmount(s, Receivable, QStringLiteral("接管费"), material + QStringLiteral("接管费"),
                      *fee);
    }
    // Summed here, before any income line exists, so it covers receivable lines only.
    for (const Line &l : s.lines)
        s.ReceivableTotal += l.hj;

    // 收入
    if (options.CountStorageValue)
        for (const MaterialSum &m : outstanding(c, ht, true))
            addCredit(s, QStringLiteral("应退材料"), QStringLiteral("暂存") + m.clmc,
                      m.quantity * m.dj, m.dj, generalText(m.quantity));
    // Example: a deposit of 500 received (direction 1) gives jh = hj = -500. A direction other
    // than 1 or 2 still adds a line of 0.
    for (const latefeewalk::ReceiptRow &r : receipts) {
        const ReceiptLine *kind = receiptLineOf(r.kind);
        if (!kind || (kind->depositOnly && !options.OffsetDeposit))
            continue;
        const Money amount = fen(r.direction == 1   ? -r.amount
                                 : r.direction == 2 ? r.amount
                                                    : Decimal());
        addLine(s, Income, QString::fromUtf8(kind->lb),
                QString::fromUtf8(r.direction == 1 ? kind->moneyIn : kind->other), amount, amount,
                std::nullopt, dateText(r.date));
        // Deposit lines are also summed on their own into `DepositLines`.
        if (kind->depositOnly)
            s.DepositLines += amount;
    }
    // The contract's stored suspension credits, added with the sign they were stored with.
    addAmount(s, Income, QStringLiteral("租费"), QStringLiteral("退报停费"),
              sumOf(c,
                    QStringLiteral("select sum(ptfy) as fy from ptdzz,ptdmxz where "
                                   "ptdzz.dj_bh=ptdmxz.dj_bh and ht_bh=:_ht_bh"),
                    contractParams(ht, {"_ht_bh"})));
    // Matches `SetIncludeStorage` above, which only counts storage rent under the same option.
    if (options.OffsetStorageRent)
        addCredit(s, QStringLiteral("租费"), QStringLiteral("暂存租费"),
                  m_ledger.GetStorageRent().toDecimal());
    for (const MaterialSum &m : trade(c, ht, "gmrkd", "gmrkdmxz"))
        addCredit(s, QStringLiteral("材料价值"), QStringLiteral("买进：") + m.clmc.trimmed(),
                  m.value);

    // Every line's `hj` adds to `StatementTotal`; only income lines add their `jh` to
    // `IncomeTotal`.
    for (const Line &l : s.lines) {
        s.StatementTotal += l.hj;
        if (l.sz == Income)
            s.IncomeTotal += l.jh;
    }
    return s;
}

Sql Sql::on(RemoteConnection &connection)
{
    // Both functions keep a reference to `connection`, which must outlive the returned `Sql`.
    return {[&connection](const BoundStatement &s) { return connection.query(s.sql, s.params); },
            [&connection](const BoundStatement &s) { return connection.exec(s.sql, s.params); }};
}

QString storageRefusal()
{
    return QStringLiteral("该合同存在暂存材料，因此不能做合同总结帐处理！\n"
                          "请在结算中心的折算管理中做折算处理或者做材料退回处理后，"
                          "再做合同总结帐处理！");
}

QString materialOutRefusal()
{
    return QStringLiteral("该合同存在租的材料，因此不能做合同总结帐处理！\n"
                          "请在结算中心的丢赔管理中做丢赔处理后，再做总结帐处理！");
}

QString depositRefusal()
{
    return QStringLiteral("该合同存在未退还的押金，不能做合同总结帐处理！\n"
                          "请在客户缴费管理中做退押金处理后，再做总结帐处理！");
}

QString alreadySettled()
{
    return QStringLiteral("该合同已经做过总结帐！");
}

namespace
{

// A closing bill of the save: storage-return bills take the stored material back, return
// bills the material still out. Neither counts in the warehouse stock (kinds 2 and 1).
struct ClosingBill {
    const char *added;  // the bills whose pieces the closing bill takes away
    const char *taken;  // the closing bill's own kind
    const char *number; // its number column
    const char *remark; // `bz`
    int kind;           // `dj_lx`
    bool numberedLines; // lines carry `bh` from 0 within the bill, and `xld` 0
    bool withReceiver;  // the header names the receiving operator `slr`
};

// Storage closing writes `zcthd` bills without line numbers or receiver. Return closing writes
// `sld` bills with `bh`, `xld` and `slr`.
const ClosingBill storageClosing{"zcd", "zcthd", "zcthdbh", "折算收料", 2, false, false};
const ClosingBill returnClosing{"fld", "sld", "sldbh", "总结帐做丢赔处理", 1, true, true};

// Net pieces per warehouse and specification: the added bills less the closing bill's kind.
QList<QVariantList> netPieces(const Sql &sql, const ClosingBill &bill, int htBh)
{
    // Earlier bills of the closing kind count too, so only what is still open is taken. Rows
    // netting to zero are dropped. Ordering by warehouse keeps each warehouse's rows together for
    // `writeClosingBills`.
    const QString text =
        QStringLiteral("select ck_bh,clgg_bh,sum(sl) as sl from ( "
                       " select ck_bh,clgg_bh,sum(sl) as sl from %1mxz,%1zz where "
                       "%1mxz.dj_bh=%1zz.dj_bh and ht_bh=:a_hb_bh group by ck_bh,clgg_bh "
                       " union all "
                       " select ck_bh,clgg_bh,sum(0-sl) as sl from %2mxz,%2zz where "
                       "%2mxz.dj_bh=%2zz.dj_bh and ht_bh=:b_hb_bh group by ck_bh,clgg_bh "
                       " ) dj group by ck_bh,clgg_bh order by ck_bh,clgg_bh")
            .arg(QLatin1String(bill.added), QLatin1String(bill.taken));
    QList<QVariantList> rows;
    for (const QVariantList &row :
         sql.query({text, contractParams(htBh, {"a_hb_bh", "b_hb_bh"})}).rows)
        if (!decimalOf(row[2], PiecePlaces).isZero())
            rows.append(row);
    return rows;
}

void writeClosingBills(const Sql &sql, const ClosingBill &bill, const Statement &s,
                       const QString &operatorName)
{
    const QString header = QLatin1String(bill.taken) + QStringLiteral("zz");
    const QString lines = QLatin1String(bill.taken) + QStringLiteral("mxz");
    QVariant previousWarehouse;
    qint64 djBh = 0;
    int position = 0;
    // One header per warehouse: a new one starts on the first row and whenever `ck_bh` changes,
    // and line numbering restarts at 0.
    for (const QVariantList &row : netPieces(sql, bill, s.HtBh)) {
        if (djBh == 0 || row[0] != previousWarehouse) {
            SqlParams h{{"_number", ClosingNumber}, {"_rq", s.SettleDate},
                        {"_kpr", operatorName},     {"_ck_bh", row[0]},
                        {"_ht_bh", s.HtBh},         {"_bz", QString::fromUtf8(bill.remark)},
                        {"_dj_lx", bill.kind}};
            QString columns =
                QStringLiteral("%1,rq,kpr,ck_bh,ht_bh,bz,dj_lx").arg(QLatin1String(bill.number));
            QString values = QStringLiteral(":_number,:_rq,:_kpr,:_ck_bh,:_ht_bh,:_bz,:_dj_lx");
            if (bill.withReceiver) {
                columns += QStringLiteral(",slr");
                values += QStringLiteral(",:_slr");
                h.insert(QStringLiteral("_slr"), operatorName);
            }
            djBh = sql.exec({QStringLiteral("insert into %1(%2) values(%3)")
                                 .arg(header, columns, values),
                             h})
                       .newId.toLongLong();
            previousWarehouse = row[0];
            position = 0;
        }
        // The line carries the net pieces as they are, so a negative net gives a negative line.
        SqlParams l{
            {"_sl", value(decimalOf(row[2], PiecePlaces))}, {"_clgg_bh", row[1]}, {"_dj_bh", djBh}};
        if (bill.numberedLines) {
            l.insert(QStringLiteral("_bh"), position++);
            l.insert(QStringLiteral("_xld"), 0);
            sql.exec({QStringLiteral("insert into %1(bh,sl,clgg_bh,xld,dj_bh) "
                                     "values(:_bh,:_sl,:_clgg_bh,:_xld,:_dj_bh)")
                          .arg(lines),
                      l});
        } else {
            sql.exec({QStringLiteral("insert into %1(sl,clgg_bh,dj_bh) "
                                     "values(:_sl,:_clgg_bh,:_dj_bh)")
                          .arg(lines),
                      l});
        }
    }
}

// Without its option, what a closing bill would take must be nothing: stored material per
// specification, material out per material name in settlement units.
bool anyStored(const Sql &sql, int htBh)
{
    return !netPieces(sql, storageClosing, htBh).isEmpty();
}

bool anyOut(const Sql &sql, int htBh)
{
    // Summed per material and factor, then per material in settlement units. Example: 10 pieces of
    // factor 2 out and 20 pieces of factor 1 back nets to 0, so nothing is out.
    const ResultSet r =
        sql.query({QStringLiteral("select cl_bh,cs,sum(sl) as sl from ( "
                                  " select clgg_bh, sl from fldmxz where exists "
                                  "  (select 1 from  fldzz where fldzz.dj_bh=fldmxz.dj_bh and "
                                  "ht_bh=:a_ht_bh) "
                                  " union all  "
                                  " select clgg_bh,(0-sl) as sl from sldmxz where exists "
                                  " (select 1 from  sldzz where sldzz.dj_bh=sldmxz.dj_bh and "
                                  "ht_bh=:b_ht_bh) "
                                  " ) dj,clbz where clbz.clgg_bh=dj.clgg_bh group by cl_bh,cs"),
                   contractParams(htBh, {"a_ht_bh", "b_ht_bh"})});
    QMap<qint64, Decimal> quantities;
    for (const PieceRow &p : pieceRows(r))
        quantities[p.clBh] += p.sl * p.cs;
    for (const Decimal &q : quantities)
        if (!q.isZero())
            return true;
    return false;
}

// A receipt row of the save. Its amount is stored positive with its direction: `szfs` 1 money
// in, 2 money out; a negative amount goes the other way.
void writeReceipt(const Sql &sql, const Statement &s, const QString &operatorName,
                  const Money &amount, int kind, int direction, const QString &remark)
{
    // Example: -200 with direction 1 is stored as 200 with `szfs` 2. `sffs` 1 and `qr` 0 are
    // fixed.
    const bool reversed = amount < Money();
    sql.exec({QStringLiteral("insert into jf(jfrq,fy,bzh,kpr,ht_bh,bz,fy_lx,sffs,qr,szfs) "
                             "values(:_jfrq,:_fy,:_bzh,:_kpr,:_ht_bh,:_bz,:_fy_lx,:_sffs,:_qr,"
                             ":_szfs)"),
              {{"_jfrq", s.SettleDate},
               {"_fy", value(reversed ? -amount : amount)},
               {"_bzh", ClosingNumber},
               {"_kpr", operatorName},
               {"_ht_bh", s.HtBh},
               {"_bz", remark},
               {"_fy_lx", kind},
               {"_sffs", 1},
               {"_qr", 0},
               {"_szfs", reversed ? 3 - direction : direction}}});
}

} // namespace

// Order: claim, closing bills or refusals, deposit, lines, all-fees receipt, settled header. A
// claim matching no row is told apart by checking whether the contract still exists.
void save(const Sql &sql, const Statement &s, const QString &operatorName)
{
    const SqlParams contract = contractParams(s.HtBh, {"_ht_bh"});
    // Claimed first: a second window saving the same contract finds it settled, and never
    // writes a second set of closing bills.
    if (sql.exec({QStringLiteral("update htkzb set zjs=1 where ht_bh=:_ht_bh and zjs=0"), contract})
            .rowsAffected != 1) {
        const bool gone =
            sql.query({QStringLiteral("select ht_bh from htkzb where ht_bh=:_ht_bh"), contract})
                .rows.isEmpty();
        throw SaveRefused(gone ? documentheader::deletedChosenContract() : alreadySettled());
    }

    if (s.options.CountStorageValue)
        writeClosingBills(sql, storageClosing, s, operatorName);
    else if (anyStored(sql, s.HtBh))
        throw SaveRefused(storageRefusal());
    if (s.options.SettleMaterialLoss)
        writeClosingBills(sql, returnClosing, s, operatorName);
    else if (anyOut(sql, s.HtBh))
        throw SaveRefused(materialOutRefusal());

    // `szfs` 1 adds, 2 subtracts and any other is ignored. Both deposit receipts (`fy_lx` 2) and
    // refunds (`fy_lx` 3) count.
    const ResultSet deposit = sql.query(
        {QStringLiteral("select sum(case when szfs=1 then fy when szfs=2 then 0-fy else 0 end) "
                        "as yq from jf where ht_bh=:_ht_bh and ((fy_lx=2) or (fy_lx=3))"),
         contract});
    const Money held = Money::fromDecimal(
        deposit.rows.isEmpty() ? Decimal() : decimalOf(deposit.rows[0][0], MoneyPlaces));
    // With the option, any non-zero balance is refunded as kind 3, direction 2; a negative balance
    // is stored as direction 1. Without it, only a positive balance refuses the save.
    if (s.options.OffsetDeposit) {
        if (held != Money())
            writeReceipt(sql, s, operatorName, held, 3, 2, DepositOffsetText);
    } else if (held > Money()) {
        throw SaveRefused(depositRefusal());
    }

    // `sn_no` is the line's index, so `holds` and `storedLines` read them back in statement order.
    for (int i = 0; i < s.lines.size(); ++i) {
        const Line &l = s.lines[i];
        sql.exec({QStringLiteral("insert into zjzqd(sz,lb,clmc,dj,jh,hj,strsl,ht_bh,sn_no) "
                                 "values(:_sz,:_lb,:_clmc,:_dj,:_jh,:_hj,:_strsl,:_ht_bh,:_sn_no)"),
                  {{"_sz", l.sz},
                   {"_lb", l.lb},
                   {"_clmc", l.clmc},
                   {"_dj", l.dj ? value(*l.dj) : QVariant()},
                   {"_jh", value(l.jh)},
                   {"_hj", value(l.hj)},
                   {"_strsl", l.strsl},
                   {"_ht_bh", s.HtBh},
                   {"_sn_no", i}}});
    }
    // Written whatever the amount, zero included.
    writeReceipt(sql, s, operatorName, s.AllFeesAmount(), 1, 1, AllFeesText);

    // Clears `is_delete` and stores `IncomeTotal` as `yjfy` and `ReceivableTotal` as `jsfy`, with
    // the options and day the settlement used.
    sql.exec({QStringLiteral("update htkzb set is_delete=:_is_delete,yjfy=:_yjfy,"
                             "js_zczf=:_js_zczf,js_zljz=:_js_zljz,jsfy=:_jsfy,jsr=:_jsr,"
                             "js_zccljz=:_js_zccljz,js_cyj=:_js_cyj,js_rq=:_js_rq,zjs=:_zjs "
                             "where ht_bh=:_ht_bh"),
              {{"_is_delete", 0},
               {"_yjfy", value(s.IncomeTotal)},
               {"_js_zczf", int(s.options.OffsetStorageRent)},
               {"_js_zljz", int(s.options.SettleMaterialLoss)},
               {"_jsfy", value(s.ReceivableTotal)},
               {"_jsr", operatorName},
               {"_js_zccljz", int(s.options.CountStorageValue)},
               {"_js_cyj", int(s.options.OffsetDeposit)},
               {"_js_rq", s.SettleDate},
               {"_zjs", 1},
               {"_ht_bh", s.HtBh}}});
}

namespace
{

// The label of a settlement's key row: the settlement of contract `doc_id`.
const QString SettlementKeys = QStringLiteral("zjzqd");

// What the cancel undoes of a settlement, its key row left.
QList<BoundStatement> undo(int htBh)
{
    // The header is taken first, as every save of the contract takes it.
    const SqlParams contract = contractParams(htBh, {"_ht_bh"});
    SqlParams closing = contract;
    closing.insert(QStringLiteral("_number"), ClosingNumber);
    SqlParams receipts = closing;
    receipts.insert(QStringLiteral("_all_fees"), AllFeesText);
    receipts.insert(QStringLiteral("_deposit"), DepositOffsetText);
    // The contract's header first, as the settlement and the contract's other saves take it.
    QList<BoundStatement> statements{documentheader::take(
        QStringLiteral("htkzb"), QStringLiteral("ht_bh"), htBh, QStringLiteral("zt"))};
    // For each closing kind, lines go before headers, since lines are found through their header.
    // Only bills carrying the closing number, contract and kind are touched.
    for (const ClosingBill *bill : {&storageClosing, &returnClosing}) {
        const QString own =
            QStringLiteral("%1.%2=:_number and %1.ht_bh=:_ht_bh and %1.dj_lx=%3")
                .arg(QLatin1String(bill->taken) + QStringLiteral("zz"), QLatin1String(bill->number))
                .arg(bill->kind);
        statements << BoundStatement{
            QStringLiteral("delete from %1mxz where exists (select 1 from %1zz where "
                           "%1zz.dj_bh=%1mxz.dj_bh and %2)")
                .arg(QLatin1String(bill->taken), own),
            closing};
        statements << BoundStatement{
            QStringLiteral("delete from %1zz where %2").arg(QLatin1String(bill->taken), own),
            closing};
    }
    // Only receipts carrying the closing number and one of the two remarks with their kind are
    // deleted.
    statements << BoundStatement{
        QStringLiteral("delete from jf where bzh=:_number and ht_bh=:_ht_bh and "
                       "((fy_lx=1 and bz=:_all_fees) or (fy_lx=3 and bz=:_deposit))"),
        receipts};
    statements << BoundStatement{QStringLiteral("delete from zjzqd where ht_bh=:_ht_bh"), contract};
    SqlParams reopen = contract;
    reopen.insert(QStringLiteral("_jsfy"), 0);
    reopen.insert(QStringLiteral("_zjs"), 0);
    statements << BoundStatement{
        QStringLiteral("update htkzb set jsfy=:_jsfy, zjs=:_zjs where ht_bh=:_ht_bh"), reopen};
    return statements;
}

bool settled(RemoteConnection &rado, int htBh)
{
    return !rado.query(QStringLiteral("select ht_bh from htkzb where ht_bh=:_ht_bh and zjs=1"),
                       contractParams(htBh, {"_ht_bh"}))
                .rows.isEmpty();
}

// Whether the stored settlement of the statement's contract is the statement: its day,
// options, totals and lines.
bool holds(const Sql &sql, const Statement &s)
{
    // Compares the day, options, both totals and every line in `sn_no` order. Values are rounded
    // back to `Money` before comparing.
    const SqlParams contract = contractParams(s.HtBh, {"_ht_bh"});
    const ResultSet header = sql.query(
        {QStringLiteral("select js_rq,js_zccljz,js_zljz,js_zczf,js_cyj,jsfy,yjfy from htkzb "
                        "where ht_bh=:_ht_bh and zjs=1"),
         contract});
    if (header.rows.isEmpty())
        return false;
    const QVariantList &h = header.rows.first();
    const Options stored{flag(h[1]), flag(h[2]), flag(h[3]), flag(h[4])};
    if (h[0].toDate() != s.SettleDate || !(stored == s.options) ||
        Money::fromDecimal(decimalOf(h[5], MoneyPlaces)) != s.ReceivableTotal ||
        Money::fromDecimal(decimalOf(h[6], MoneyPlaces)) != s.IncomeTotal)
        return false;
    QList<Line> lines;
    for (const QVariantList &l :
         sql.query({QStringLiteral("select sz,lb,clmc,strsl,dj,jh,hj from zjzqd where "
                                   "ht_bh=:_ht_bh order by sn_no"),
                    contract})
             .rows)
        lines.append(
            {textOf(l[0]), textOf(l[1]), textOf(l[2]), textOf(l[3]),
             l[4].isNull() ? std::nullopt : std::optional<Decimal>(decimalOf(l[4], PricePlaces)),
             Money::fromDecimal(decimalOf(l[5], MoneyPlaces)),
             Money::fromDecimal(decimalOf(l[6], MoneyPlaces))});
    return lines == s.lines;
}

} // namespace

QList<BoundStatement> cancel(int htBh)
{
    // The key row is forgotten after the rows the settlement wrote.
    QList<BoundStatement> statements = undo(htBh);
    statements << DocumentSave::forgetting(SettlementKeys, htBh);
    return statements;
}

Settlement::Settlement(DataModule &data, Calculator &calculator)
    : m_data(data), m_calculator(calculator), m_save(data)
{
}

void Settlement::reset()
{
    // A fresh key, so the next save does not find the previous window's try.
    m_statement = {};
    m_save.renew();
}

const Statement &Settlement::settle(const QDate &S, const Options &options)
{
    m_statement = m_calculator.settle(S, options);
    return m_statement;
}

// `htBh` 0 is a first try: the statement is saved as shown and the contract is reported. A
// non-zero `htBh` names a settlement an earlier try stored; it stays when equal. Otherwise it is
// undone, and the settlement is worked out again for the same day and options before being saved.
void Settlement::write(int &htBh, const QString &operatorName)
{
    const Sql sql = Sql::on(m_data.RADO());
    m_written = m_statement;
    if (htBh == 0) {
        finalsettlement::save(sql, m_written, operatorName);
        htBh = m_written.HtBh;
        return;
    }
    // The settlement an earlier try of this window stored.
    if (holds(sql, m_written))
        return;
    for (const BoundStatement &statement : undo(htBh))
        sql.exec(statement);
    m_written = m_calculator.settle(m_statement.SettleDate, m_statement.options);
    finalsettlement::save(sql, m_written, operatorName);
}

// `stored` answers whether the contract is settled now. After success, the window's statement
// becomes what was written.
bool Settlement::save(const QString &operatorName, OperatorVoice &voice)
{
    // The window never edits a stored settlement: each save is of its own new one, and the key
    // finds what an earlier try stored.
    int htBh = 0;
    const DocumentSave::Document settlement{
        .table = SettlementKeys,
        .key = QStringLiteral("ht_bh"),
        .write = [&](int &written) { write(written, operatorName); },
        .failed =
            [&voice](const QString &error) {
                voice.tell(failureText(QStringLiteral("保存失败！"), error));
            },
        .stored = [this](int stored) { return settled(m_data.RADO(), stored); }};
    if (!m_save.run(htBh, settlement, voice))
        return false;
    m_statement = m_written;
    return true;
}

BoundStatement remove(int htBh)
{
    // Only marks the contract deleted; no rows are removed.
    return {QStringLiteral("update htkzb set is_delete=:_is_delete where ht_bh=:_ht_bh"),
            {{"_is_delete", 1}, {"_ht_bh", htBh}}};
}

void takeSettled(RemoteConnection &rado, int htBh, const QDate &shownDay)
{
    const SqlParams contract{{"_ht_bh", htBh}};
    // `zt=zt` changes nothing but takes the row, and only while the contract is settled and not
    // deleted.
    if (rado.exec(QStringLiteral("update htkzb set zt=zt where ht_bh=:_ht_bh and zjs=1 and "
                                 "is_delete<>1"),
                  contract)
            .rowsAffected == 0)
        throw SaveRefused(notSettledAnyMore());
    const ResultSet day =
        rado.query(QStringLiteral("select js_rq from htkzb where ht_bh=:_ht_bh"), contract);
    // A different day means the settlement was undone and made again after the window read it.
    if (day.rows.value(0).value(0).toDate() != shownDay)
        throw SaveRefused(settledAnew());
}

QString notSettledAnyMore()
{
    return QStringLiteral("对不起，这个合同已经不是结清合同（总结算已被撤消，或合同已被删除），"
                          "请重新查找！");
}

QString settledAnew()
{
    return QStringLiteral("对不起，这个合同已经被重新总结算，请重新查找！");
}

BoundStatement settledContracts(const QString &htbhText, const QString &khmcText)
{
    // Both filters use `SearchPattern::contains` on the trimmed text, with the escape clause after
    // each `like`. Only settled, undeleted contracts are listed.
    return {QStringLiteral(
                "select htkzb.ht_bh,jsfs,htkzb.htbh,gcdz as sldd,htzl.jssj,htzl.czsj,khda.khqc,"
                "htkzb.gcmc,htkzb.gcdz,(case when htkzb.htlx=1 then '租出' else '租入' end) as "
                "htlx,htkzb.lxr,khda.khdm,khda.kh_bh,jsr,js_rq,jsfy,yjfy from htzl,khda,htkzb "
                "where htkzb.ht_bh=htzl.ht_bh and htkzb.khdabh=khda.kh_bh and khqc like :khmc%1 "
                "and htbh like :_htbh%1 and zjs=1 and is_delete<>1 order by khqc")
                .arg(SearchPattern::escapeClause()),
            {{"khmc", SearchPattern::contains(khmcText.trimmed())},
             {"_htbh", SearchPattern::contains(htbhText.trimmed())}}};
}

BoundStatement storedLines(int htBh)
{
    // In `sn_no` order, as `save` numbered them.
    return {QStringLiteral("select * from zjzqd where ht_bh=:_ht_bh order by sn_no"),
            {{"_ht_bh", htBh}}};
}

} // namespace finalsettlement
