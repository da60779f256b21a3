/*
 * Produces a stock ledger. statement builds one query whose rows are each bill line of the period
 * plus an opening sum per material before it, and StockLedger turns those rows into ledger lines
 * with a running balance per material. The lines of every bill kind come from one shared
 * StockRule, and each row carries its member's index, which addMovement uses to find the kind's
 * word. add expects the openings first, as the statement orders them, so each balance starts from
 * its opening; bills numbered as closings or compensations show but leave the balance unchanged.
 */
#include "stockledger.h"

#include "closingnumber.h"
#include "rentvalues.h"
#include "reportrows.h"
#include "stockrule.h"

#include <QMap>

namespace
{

using reportrows::FactorScale;
using reportrows::PiecesScale;
// A quantity in settlement units is pieces times factor, so it keeps the digits of both.
constexpr int QuantityScale = PiecesScale + FactorScale;

using finalsettlement::ClosingNumber;
// Bills whose number begins with these letters, in any case, show in the ledger but do not change
// a balance.
const QString CompensationPrefix = QStringLiteral("TP");

// The ledger's word for each kind's lines, by the kind's movement column.
const QMap<QString, QString> &kindWords()
{
    // A kind missing here shows as ? in the summary.
    static const QMap<QString, QString> words{
        {"fl", "发料"}, {"sl", "收料"}, {"zc", "暂存"}, {"th", "退还"},
        {"zr", "租入"}, {"gh", "归还"}, {"cs", "出售"}, {"gm", "购买"},
        {"tc", "调出"}, {"tr", "调入"}, {"sy", "损益"},
    };
    return words;
}

// Bills of every kind, issues placed by their bill date like every other bill.
const StockRule &ledgerRule()
{
    // The rule is built once and shared, so the member indexes written into the query are the same
    // ones addMovement reads back.
    static const StockRule rule = [] {
        StockRule r;
        for (const char *header : {"sldzz", "zrdzz", "zcthdzz"})
            r.countEveryKind(QLatin1String(header));
        r.datedBy(QStringLiteral("fldzz"), QStringLiteral("rq"));
        return r;
    }();
    return rule;
}

// A member's lines, one row each: pieces in or out, the header's date, warehouse and number,
// the remark `bz` and the name `gcmc` its party gives, the member's index `kd` and the
// line's key. The party is joined outer: a sale without a customer, or a bill whose contract
// or customer is gone, still moved the material, and shows with those names empty.
QString memberLines(const StockRule::Member &m, int index)
{
    QString party;
    switch (m.party) {
    case StockRule::Party::Contract:
        // For a contract, bz carries the project name and gcmc the customer's name; customer and
        // warehouse parties put their single name in both.
        party = QStringLiteral("k.gcmc as bz,c.khqc as gcmc from %1 m join %2 h on "
                               "h.dj_bh=m.dj_bh left join htkzb k on k.ht_bh=h.ht_bh left join "
                               "khda c on c.kh_bh=k.khdabh");
        break;
    case StockRule::Party::Customer:
        party = QStringLiteral("c.khqc as bz,c.khqc as gcmc from %1 m join %2 h on "
                               "h.dj_bh=m.dj_bh left join khda c on c.kh_bh=h.kh_bh");
        break;
    case StockRule::Party::Warehouse:
        party = QStringLiteral("w.ckmc as bz,w.ckmc as gcmc from %1 m join %2 h on "
                               "h.dj_bh=m.dj_bh left join ck w on w.ck_bh=h.ck_bh");
        break;
    }
    // A member with a positive sign puts its pieces in sl_r and 0 in sl_c, and any other sign does
    // the reverse; a missing quantity counts as 0.
    const QString pieces = QStringLiteral("coalesce(m.%1,0)").arg(m.quantity);
    const QString test = StockRule::headerTest(m.test);
    return QStringLiteral("select m.clgg_bh,%1 as sl_r,%2 as sl_c,h.%3 as rq,h.ck_bh,"
                          "h.%4 as djbh,%5 as kd,m.dj_bh,m.bh,%6%7")
        .arg(m.sign > 0 ? pieces : QStringLiteral("0"), m.sign > 0 ? QStringLiteral("0") : pieces,
             m.dateColumn, m.number, QString::number(index), party.arg(m.lines, m.header),
             test.isEmpty() ? QString() : QStringLiteral(" where ") + test);
}

QString allLines()
{
    QStringList parts;
    const QList<StockRule::Member> &members = ledgerRule().members();
    for (int i = 0; i < members.size(); ++i)
        parts << memberLines(members[i], i);
    return parts.join(QStringLiteral(" union all "));
}

} // namespace

namespace stockledger
{

bool keepsBalance(const QString &billNumber)
{
    // As the database compares the numbers: letters without regard to case.
    const QString n = billNumber.trimmed();
    // The number is trimmed first, so a number padded with spaces still matches; the closing
    // number is compared exactly.
    return n == ClosingNumber || n.startsWith(CompensationPrefix, Qt::CaseInsensitive);
}

BoundStatement statement(const Filter &filter)
{
    SqlParams params{{"ksrq", filter.start}, {"jsrq", filter.end.addDays(1)}};
    QString where = QStringLiteral("clbz.clgg_bh=u.clgg_bh and clmc.cl_bh=clbz.cl_bh");
    // Both filters apply to the period rows and to the opening sums alike, since the two halves
    // share the where text.
    if (filter.material) {
        where += QStringLiteral(" and clbz.cl_bh=:cl_bh");
        params.insert(QStringLiteral("cl_bh"), *filter.material);
    }
    if (filter.warehouse) {
        where += QStringLiteral(" and u.ck_bh=:ck_bh");
        params.insert(QStringLiteral("ck_bh"), *filter.warehouse);
    }
    // The lines text goes into both halves of the union, so every member is queried twice: once
    // for the period's rows and once for the opening sums before the period.
    const QString lines = allLines();
    // The opening counts what moves a balance in the period: the same lines, less those of
    // the numbers that leave it as it was.
    const QString number = QStringLiteral("upper(coalesce(trim(u.djbh),''))");
    // Ordering by part puts the openings (part 0) first, and the period rows then follow date,
    // number, name, material, member and line key.
    const QString sql =
        QStringLiteral(
            "select 1 as part,u.rq as rq,u.djbh as djbh,clmc.clmc as clmc,clbz.cl_bh as cl_bh,"
            "clbz.cs as cs,u.sl_r as sl_r,u.sl_c as sl_c,u.bz as bz,u.gcmc as gcmc,u.kd as kd,"
            "u.dj_bh as dj_bh,u.bh as bh from (%1) u,clbz,clmc where %2 and u.rq>=:ksrq and "
            "u.rq<:jsrq "
            "union all "
            "select 0 as part,null as rq,null as djbh,clmc.clmc,clbz.cl_bh,clbz.cs,"
            "sum(u.sl_r) as sl_r,sum(u.sl_c) as sl_c,null as bz,null as gcmc,null as kd,"
            "null as dj_bh,null as bh from (%1) u,clbz,clmc where %2 and u.rq<:ksrq and "
            "%3<>:closing and substr(%3,1,2)<>:compensation group by clmc.clmc,clbz.cl_bh,"
            "clbz.cs order by part,rq,djbh,clmc,cl_bh,kd,dj_bh,bh")
            .arg(lines, where, number);
    params.insert(QStringLiteral("closing"), ClosingNumber);
    params.insert(QStringLiteral("compensation"), CompensationPrefix);
    return {sql, params};
}

} // namespace stockledger

StockLedger::Columns::Columns(const ResultSet &rows)
    : part(rows.columnIndex(QStringLiteral("part"))), rq(rows.columnIndex(QStringLiteral("rq"))),
      djbh(rows.columnIndex(QStringLiteral("djbh"))),
      clmc(rows.columnIndex(QStringLiteral("clmc"))),
      material(rows.columnIndex(QStringLiteral("cl_bh"))),
      factor(rows.columnIndex(QStringLiteral("cs"))), in(rows.columnIndex(QStringLiteral("sl_r"))),
      out(rows.columnIndex(QStringLiteral("sl_c"))), remark(rows.columnIndex(QStringLiteral("bz"))),
      party(rows.columnIndex(QStringLiteral("gcmc"))), kind(rows.columnIndex(QStringLiteral("kd")))
{
}

// Balances are found by a linear search on the material key; a new one starts at zero with
// openingLine set to -1, meaning no opening line yet. The returned reference points into
// m_balances and is used before any other balance is added.
StockLedger::Balance &StockLedger::balanceOf(int material)
{
    for (Balance &b : m_balances)
        if (b.material == material)
            return b;
    m_balances.append({material, Decimal(), -1});
    return m_balances.last();
}

void StockLedger::add(const ResultSet &rows)
{
    // Column positions are looked up by name once per result set, not once per row.
    const Columns c(rows);
    // A year of every warehouse is a line per row by the hundred thousand.
    m_lines.reserve(m_lines.size() + rows.rows.size());
    for (const QVariantList &row : rows.rows) {
        if (rentvalues::intOf(row.value(c.part)) == 0)
            addOpening(row, c);
        else
            addMovement(row, c);
    }
}

void StockLedger::addOpening(const QVariantList &row, const Columns &c)
{
    const Decimal factor = rentvalues::decimalOf(row.value(c.factor), FactorScale);
    const QString name = rentvalues::textOf(row.value(c.clmc)).trimmed();
    // The opening sums pieces in less pieces out, each times its factor, without rounding: factor
    // 1 with 10 net pieces and factor 2 with 3 net pieces give 16.
    Balance &b = balanceOf(rentvalues::intOf(row.value(c.material)));
    // A name of specifications of several factors comes in a row per factor: one line.
    b.value += rentvalues::decimalOf(row.value(c.in), PiecesScale) * factor -
               rentvalues::decimalOf(row.value(c.out), PiecesScale) * factor;
    if (b.openingLine < 0) {
        b.openingLine = m_lines.size();
        m_lines.append({name, m_start, QString(), QStringLiteral("上期结存-") + name, {}, {}, {}});
    }
    // The opening line shows the running total rounded to two places, and each later opening row
    // of the same material overwrites it.
    m_lines[b.openingLine].balance = b.value.rounded(2);
}

void StockLedger::addMovement(const QVariantList &row, const Columns &c)
{
    const auto text = [&](int column) { return rentvalues::textOf(row.value(column)).trimmed(); };
    Line line;
    line.material = text(c.clmc);
    line.date = rentvalues::dateOf(row.value(c.rq));
    line.billNumber = rentvalues::textOf(row.value(c.djbh));

    const Decimal factor = rentvalues::decimalOf(row.value(c.factor), FactorScale);
    const Decimal in = rentvalues::decimalOf(row.value(c.in), PiecesScale);
    const Decimal out = rentvalues::decimalOf(row.value(c.out), PiecesScale);
    const Decimal zero;
    // For example, in 5 and out 0 at factor 2 gives in 10, while in 0 and out 3 at factor 2 gives
    // out 6.
    if (in > zero && out == zero)
        line.in = in * factor;
    else if (in == zero && out > zero)
        line.out = out * factor;
    else // a stock-count loss shows as a quantity out, a line of nothing as 0 out
        line.out = (out - in) * factor;

    const int kind = rentvalues::intOf(row.value(c.kind));
    // An index outside the rule's members gives an empty movement, and so the word ?.
    const QString word =
        kindWords().value(ledgerRule().members().value(kind).movement, QStringLiteral("?"));
    const QString number = line.billNumber.trimmed();
    const QString party = text(c.party);
    // The compensation test runs first, so a compensation bill never gets the closing wording.
    if (number.startsWith(CompensationPrefix, Qt::CaseInsensitive))
        line.summary = word + QStringLiteral("(丢赔)-") + text(c.remark) + u'-' + party;
    else if (number == ClosingNumber)
        line.summary = word + QStringLiteral("(合同总结账)-") + line.material + u'-' + party;
    else
        line.summary = word + u'-' + line.material + u'-' + party;

    Balance &b = balanceOf(rentvalues::intOf(row.value(c.material)));
    // Other bills move the balance by in less out, rounded to two places; a line with a kept
    // number still shows the balance as it stands.
    if (!stockledger::keepsBalance(number))
        b.value = (line.in.value_or(zero) + b.value - line.out.value_or(zero)).rounded(2);
    line.balance = b.value;
    m_lines.append(line);
}

ResultSet StockLedger::table() const
{
    ResultSet out;
    out.columns = {{QStringLiteral("_clmc"), ColumnType::Text, 0, 40},
                   {QStringLiteral("_rq"), ColumnType::Date, 0, 0},
                   {QStringLiteral("_djbh"), ColumnType::Text, 0, 40},
                   {QStringLiteral("_zy"), ColumnType::Text, 0, 200},
                   {QStringLiteral("sl_r_sl"), ColumnType::Decimal, QuantityScale, 0},
                   {QStringLiteral("sl_c_sl"), ColumnType::Decimal, QuantityScale, 0},
                   {QStringLiteral("jc_sl"), ColumnType::Decimal, QuantityScale, 0}};
    // An absent in or out becomes a null value, so that cell shows empty rather than 0.
    const auto decimal = [](const std::optional<Decimal> &d) {
        return d ? QVariant::fromValue(*d) : QVariant();
    };
    out.rows.reserve(m_lines.size());
    for (const Line &l : m_lines)
        out.rows.append({l.material, l.date, l.billNumber, l.summary, decimal(l.in), decimal(l.out),
                         QVariant::fromValue(l.balance)});
    reportrows::cutTexts(out, {{"_clmc", 40}, {"_djbh", 40}, {"_zy", 200}});
    return out;
}
