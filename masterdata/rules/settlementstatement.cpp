/*
 * Works out a final settlement statement for the contract last picked. It reads figures from the
 * rent ledger, the late-fee walk over stored receipts, and material and fee queries. Receivable
 * lines come first and ReceivableTotal is taken from them. Income lines from storage, receipts,
 * suspensions and purchases follow, and the statement and income totals come last. Helper
 * functions round each amount to fen and drop amounts that round to zero. storedOptions reads back
 * the options a stored settlement recorded.
 */
#include "finalsettlement.h"

#include "arrearssummary.h"
#include "clock.h"
#include "feeledgerarrears.h"
#include "latefeewalk.h"
#include "materialbalances.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "settlementrecords.h"

namespace finalsettlement
{

// The two sz values that split the lines; IncomeTotal counts only lines whose sz equals Income.
const QString Receivable = QStringLiteral("应收");
const QString Income = QStringLiteral("收入");

namespace
{

using namespace rentvalues;

Money fen(const Decimal &amount)
{
    return Money::fromDecimal(amount).roundedToFen();
}

// A line that is not shown with a value of 0 is left out.
void addLine(Statement &s, const QString &sz, const QString &lb, const QString &clmc, Money jh,
             Money hj, std::optional<Decimal> dj = std::nullopt, const QString &strsl = QString())
{
    // Appends in call order, and that order becomes sn_no when the statement is saved; addLine
    // itself keeps even a zero line.
    s.lines.append({sz, lb, clmc, strsl, dj, jh, hj});
}

// A receivable-style line: jh and hj are both the rounded amount, so it adds to the totals as
// shown.
void addAmount(Statement &s, const QString &sz, const QString &lb, const QString &clmc,
               const Decimal &amount, std::optional<Decimal> dj = std::nullopt,
               const QString &strsl = QString())
{
    const Money rounded = fen(amount);
    if (rounded != Money())
        addLine(s, sz, lb, clmc, rounded, rounded, dj, strsl);
}

// An income line that reduces what is owed: shown positive, counted negative.
void addCredit(Statement &s, const QString &lb, const QString &clmc, const Decimal &amount,
               std::optional<Decimal> dj = std::nullopt, const QString &strsl = QString())
{
    // For example, 120.50 is shown as jh 120.50 with hj -120.50, so StatementTotal drops by 120.50
    // while IncomeTotal rises by it.
    const Money rounded = fen(amount);
    if (rounded != Money())
        addLine(s, Income, lb, clmc, rounded, -rounded, dj, strsl);
}

// Maps a receipt kind to its lb and to the clmc text used for money in (direction 1) or for any
// other direction.
struct ReceiptLine {
    int kind;
    bool depositOnly; // shown only with "是否冲押金"
    const char *lb;
    const char *moneyIn;
    const char *other;
};

// Kinds 2 and 3 are deposit lines, shown only when the deposit is offset; any kind not listed here
// gives no line.
const ReceiptLine receiptLines[] = {
    {2, true, "押金", "收入押金", "支出押金"},  {3, true, "押金", "收入退押金", "支出退押金"},
    {1, false, "租费", "收入租费", "支出租费"}, {6, false, "租费", "让利租费", "增加租费"},
    {7, false, "租费", "让利杂费", "增加杂费"}, {8, false, "租费", "让利违约金", "增加违约金"},
};

// A linear search of receiptLines; an unlisted kind returns nullptr and its receipt is skipped.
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

// Runs the final-settlement variant of the late-fee walk over the receipts counted up to S. It
// then sums the raise and the four monthly fees over every month of every cycle the walk visited.
// Penalty and credit come from the walk's own totals.
WalkTotals walkTotals(const THtzfjs &ledger, const QList<latefeewalk::ReceiptRow> &receipts,
                      const QDate &S)
{
    // Called before the walk reads the ledger's terms and months.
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

} // namespace

// No row, or a null js_rq, gives nullopt, so a contract never settled has no stored options. The
// columns are picked out of select order so that each flag lands in the same Options slot save
// wrote it from.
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

// A non-positive htBh or a failed load leaves m_htBh at 0 and returns false; settle then works
// with contract 0.
bool Calculator::pick(int htBh)
{
    m_htBh = htBh > 0 && m_ledger.LoadContract(htBh) ? htBh : 0;
    return m_htBh > 0;
}

// Sets up and recalculates the ledger on every call. It adds receivable lines and fixes
// ReceivableTotal, then adds income lines and sums StatementTotal and IncomeTotal over all of
// them.
Statement Calculator::settle(const QDate &S, const Options &options)
{
    Statement s;
    s.HtBh = m_htBh;
    s.SettleDate = S;
    s.options = options;
    RemoteConnection &c = m_connection;
    const int ht = m_htBh;
    m_ledger.SetDetailOptions(true, false);
    m_ledger.SetReadsReceipts(true);
    m_ledger.SetMaterialTotals(true);
    // The period runs from today to S, read from the first bill on.
    m_ledger.SetPeriod(Clock::today(), S);
    m_ledger.SetStartFromFirstBill(true);
    m_ledger.SetIncludeStorage(options.OffsetStorageRent);
    // The save brings everything still out back on S: the rent charges S as the day-count
    // rule charges a return day, as every statement of the month does once the closing bills
    // are stored.
    m_ledger.SetReturnAllAtEnd(options.SettleMaterialLoss);
    // Must run after the settings above and before any ledger getter below.
    m_ledger.Calculate();
    // One receipt list feeds both the walk and the income lines, so both see the same receipts up
    // to S.
    const QList<latefeewalk::ReceiptRow> receipts = arrearssummary::storedReceipts(c, ht, S);
    const WalkTotals walk = walkTotals(m_ledger, receipts, S);

    // 应收
    const ResultSet rents =
        c.query(QStringLiteral("select clmc,zjjg from zfbz,clmc where clmc.cl_bh=zfbz.cl_bh and "
                               "ht_bh=:_ht_bh and not exists (select 1 from zfbz o where "
                               "o.ht_bh=zfbz.ht_bh and o.cl_bh=zfbz.cl_bh and o.bh<zfbz.bh) "
                               "order by zfbz.bh"),
                contractParams(ht, {"_ht_bh"}));
    // One line per material, from its lowest-bh zfbz row; the rent comes from the ledger by
    // material name and zjjg is shown as the price.
    for (const QVariantList &row : rents.rows) {
        const QString name = textOf(row[0]);
        const Money rent = m_ledger.GetRentByMaterial(name).roundedToFen();
        addLine(s, Receivable, QStringLiteral("租费"), name + QStringLiteral("租费"), rent, rent,
                decimalOf(row[1], PricePlaces));
    }
    addAmount(s, Receivable, QStringLiteral("租费"), QStringLiteral("递增租费"), walk.raise);
    // Each sundry fee is shown with the ledger's current rate as its price.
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
    const ResultSet categories = c.query(
        QStringLiteral("select zflb,zflb.zflb_bh from zflx,zflb where zflx.zflb_bh=zflb.zflb_bh "
                       "group by zflb,zflb.zflb_bh order by zflb.zflb_bh"));
    // One line per loss category, in zflb_bh order, using the ledger's loss total for that
    // category.
    for (const QVariantList &row : categories.rows)
        addAmount(s, Receivable, QStringLiteral("杂费"), textOf(row[0]),
                  m_ledger.GetLossTotalByCategory(intOf(row[1])).toDecimal());
    // The line shows penalty plus credit, and appears only when the walk found a penalty; a credit
    // alone adds no line.
    if (!walk.penalty.isZero())
        addAmount(s, Receivable, QStringLiteral("违约金"), QStringLiteral("违约金"),
                  walk.penalty + walk.credit);
    // Material still out is charged at quantity × dj only when its loss is settled.
    if (options.SettleMaterialLoss)
        for (const MaterialSum &m : outstanding(c, ht, false))
            addAmount(s, Receivable, QStringLiteral("材料价值"),
                      QStringLiteral("欠") + m.clmc + QStringLiteral("价值"), m.quantity * m.dj,
                      m.dj, generalText(m.quantity));
    // The lost pieces are grouped by material and price, and their values are summed into a single
    // line.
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
    // Only when the fee is switched on with 1 and a material is named; no line is added when
    // takeoverFee finds no fee.
    if (m_takeover.TakeoverFeeOn == 1 && m_takeover.TakeoverMaterial) {
        const QString material = m_takeover.TakeoverMaterial->trimmed();
        if (const auto fee = takeoverFee(c, ht, material, m_takeover.TakeoverFeeRate.toDecimal()))
            addAmount(s, Receivable, QStringLiteral("接管费"), material + QStringLiteral("接管费"),
                      *fee);
    }
    // Taken here, so the receivable total covers only the lines added above.
    for (const Line &l : s.lines)
        s.ReceivableTotal += l.hj;

    // 收入
    if (options.CountStorageValue)
        for (const MaterialSum &m : outstanding(c, ht, true))
            addCredit(s, QStringLiteral("应退材料"), QStringLiteral("暂存") + m.clmc,
                      m.quantity * m.dj, m.dj, generalText(m.quantity));
    for (const latefeewalk::ReceiptRow &r : receipts) {
        const ReceiptLine *kind = receiptLineOf(r.kind);
        // Deposit kinds are skipped unless the deposit is offset.
        if (!kind || (kind->depositOnly && !options.OffsetDeposit))
            continue;
        // Direction 1 turns negative, 2 stays positive and any other becomes 0. A 1000 rent
        // receipt paid in gives jh = hj = -1000, which lowers StatementTotal. A zero line is still
        // added here.
        const Money amount = fen(r.direction == 1   ? -r.amount
                                 : r.direction == 2 ? r.amount
                                                    : Decimal());
        addLine(s, Income, QString::fromUtf8(kind->lb),
                QString::fromUtf8(r.direction == 1 ? kind->moneyIn : kind->other), amount, amount,
                std::nullopt, dateText(r.date));
        if (kind->depositOnly)
            s.DepositLines += amount;
    }
    // Added through addAmount, so its hj is positive even though its sz is Income.
    addAmount(s, Income, QStringLiteral("租费"), QStringLiteral("退报停费"),
              sumOf(c,
                    QStringLiteral("select sum(ptfy) as fy from ptdzz,ptdmxz where "
                                   "ptdzz.dj_bh=ptdmxz.dj_bh and ht_bh=:_ht_bh"),
                    contractParams(ht, {"_ht_bh"})));
    if (options.OffsetStorageRent)
        addCredit(s, QStringLiteral("租费"), QStringLiteral("暂存租费"),
                  m_ledger.GetStorageRent().toDecimal());
    for (const MaterialSum &m : trade(c, ht, "gmrkd", "gmrkdmxz"))
        addCredit(s, QStringLiteral("材料价值"), QStringLiteral("买进：") + m.clmc.trimmed(),
                  m.value);

    // Every line's hj goes into StatementTotal, and only Income jh into IncomeTotal. Receivables
    // of 5000 with one 300 credit give StatementTotal 4700 and IncomeTotal 300.
    for (const Line &l : s.lines) {
        s.StatementTotal += l.hj;
        if (l.sz == Income)
            s.IncomeTotal += l.jh;
    }
    return s;
}

} // namespace finalsettlement
