/*
 * Builds the advanced bill search as one bound statement and checks its result rows afterwards.
 * statement() first refuses bad dates or a quantity that does not parse. It then unions the line
 * tables of the chosen kinds, each tagged with its code lx, and joins specification, material and
 * an optional contract. Every filled text becomes a contains pattern bound as a parameter.
 * unreadableBills() takes the rows returned and asks, kind by kind, about the bills whose pieces
 * came back null, using lx to know which line table to ask.
 */
#include "billsearch.h"

#include "billfigures.h"
#include "dataset.h"
#include "decimal.h"
#include "searchpattern.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace billsearch
{

const QList<Kind> &kinds()
{
    // Codes run 1 to 8 in this order; 0 is kept for all kinds and is in no entry.
    static const QList<Kind> list{
        {1, BillKind::Issue, "发料单"},          {2, BillKind::Return, "收料单"},
        {3, BillKind::Storage, "暂存单"},        {4, BillKind::StorageReturn, "暂存退回单"},
        {5, BillKind::SubleaseIn, "转租入库单"}, {6, BillKind::SubleaseReturn, "转租出库单"},
        {7, BillKind::Sale, "出售单"},           {8, BillKind::Purchase, "购买单"},
    };
    return list;
}

const Kind *kindOf(int lx)
{
    // Returns a pointer into the static list, so it stays valid for the program's life.
    for (const Kind &k : kinds())
        if (k.lx == lx)
            return &k;
    return nullptr;
}

const QList<int> &typeListOrder()
{
    // 0 first for the all-kinds item, then codes 8 and 7 ahead of 1 to 6.
    static const QList<int> order{0, 8, 7, 1, 2, 3, 4, 5, 6};
    return order;
}

QString rowLimitMessage()
{
    // Both %1 take RowLimit itself, e.g. 20000, not the RowLimit + 1 rows the statement asks for.
    return QStringLiteral("符合条件的单据明细超过%1条，只列出了前%1条！\n"
                          "请增加查找条件后再查找。")
        .arg(RowLimit);
}

namespace
{

// One kind's lines with what the search shows and tests of their bill.
QString memberSelect(const Kind &kind)
{
    const BillKind &bill = billkinds::of(kind.bill);
    // The kind's code is written in as a literal lx column so rows from the union can be told
    // apart; djbh comes from the kind's own number column.
    return QStringLiteral("select m.clgg_bh,m.sl,h.rq,h.kpr,h.ht_bh,h.ck_bh,h.%1 as djbh,h.cph,"
                          "m.dj_bh,%2 as lx from %3 m join %4 h on h.dj_bh=m.dj_bh")
        .arg(QLatin1String(bill.numberColumn), QString::number(kind.lx), QLatin1String(bill.lines),
             QLatin1String(bill.header));
}

// The pattern tests of the texts filled in. A typed text is bound, its wildcards escaped, so
// that it matches itself wherever it stands in the column.
class Tests
{
public:
    explicit Tests(SqlParams &params) : m_params(params) {}

    void contains(const char *column, const char *param, const QString &text)
    {
        const QString trimmed = text.trimmed();
        // Blank or whitespace-only text adds neither test nor parameter, so a form left empty
        // gives no where clause.
        if (trimmed.isEmpty())
            return;
        // Column and parameter names are pasted in and only the text is bound. Each parameter name
        // must be used once per statement, or a later insert replaces the earlier value.
        m_tests << QStringLiteral("%1 like :%2").arg(QLatin1String(column), QLatin1String(param)) +
                       SearchPattern::escapeClause();
        m_params.insert(QLatin1String(param), SearchPattern::contains(trimmed));
    }
    void add(const QString &test) { m_tests << test; }
    bool isEmpty() const { return m_tests.isEmpty(); }
    QString joined() const { return m_tests.join(QStringLiteral(" and ")); }

private:
    SqlParams &m_params;
    QStringList m_tests;
};

QString comparisonOperator(Comparison c)
{
    switch (c) {
    case Comparison::Greater:
        return QStringLiteral(">");
    case Comparison::Less:
        return QStringLiteral("<");
    case Comparison::Equal:
        break;
    }
    // Equal breaks out of the switch to this shared return, which also covers any value outside
    // the enum.
    return QStringLiteral("=");
}

std::optional<Refusal> dateRefusal(const Conditions &c)
{
    using Control = Refusal::Control;
    // Dates are checked only when the date search is on; the same day as start and end is allowed.
    if (!c.byDate)
        return std::nullopt;
    if (c.from.isNull())
        return Refusal{Control::StartDate,
                       QStringLiteral("当你选择按日期查找时，就必须输入开始时间！")};
    if (c.to.isNull())
        return Refusal{Control::EndDate,
                       QStringLiteral("当你选择按日期查找时，就必须输入结束时间!")};
    if (c.to < c.from)
        return Refusal{Control::EndDate,
                       QStringLiteral("当你选择按日期查找时，开始时间不能大于结束时间!")};
    return std::nullopt;
}

} // namespace

std::variant<BoundStatement, Refusal> statement(const Conditions &c)
{
    // Refusals come before any SQL is built, dates first, so the operator corrects one control at
    // a time.
    if (std::optional<Refusal> refused = dateRefusal(c))
        return *refused;
    std::optional<Decimal> quantity;
    const QString quantityText = c.quantity.trimmed();
    if (c.byQuantity && !quantityText.isEmpty()) {
        // An overflow is caught so that it is refused like a text that yields no number. An empty
        // text with byQuantity set adds no test.
        try {
            quantity = Decimal::parse(quantityText);
        } catch (const DecimalOverflow &) {
        }
        if (!quantity)
            return Refusal{Refusal::Control::Quantity,
                           QStringLiteral("材料数量必须输入数字，请重新输入！")};
    }

    QStringList members;
    // lx 0 takes every kind; any other value takes only the kind with that code.
    for (const Kind &k : kinds())
        if (c.lx == 0 || c.lx == k.lx)
            members << memberSelect(k);

    BoundStatement s;
    // Contract tests gather into their own list but bind into the same params, so they can sit
    // together in one exists subquery.
    Tests contract(s.params);
    contract.contains("k.khqc", "khqc", c.customer);
    contract.contains("h.htbh", "htbh", c.contractNumber);
    contract.contains("h.gcmc", "gcmc", c.project);
    contract.contains("h.gcdz", "gcdz", c.siteAddress);
    contract.contains("h.lxr", "lxr", c.contact);

    Tests tests(s.params);
    // Inside exists, h names the contract table, not memberSelect's bill header. The subquery is
    // tied to each line by cl.ht_bh, so a line without a contract fails any contract test.
    if (!contract.isEmpty())
        tests.add(QStringLiteral("exists (select 1 from htkzb h join khda k on k.kh_bh=h.khdabh "
                                 "where h.ht_bh=cl.ht_bh and ") +
                  contract.joined() + u')');
    tests.contains("cl.djbh", "djbh", c.billNumber);
    tests.contains("cl.kpr", "kpr", c.maker);
    tests.contains("cl.cph", "cph", c.plate);
    // Both dates are bound as QDate, and between includes both ends.
    if (c.byDate) {
        tests.add(QStringLiteral("cl.rq between :ks_sj and :js_sj"));
        s.params.insert(QStringLiteral("ks_sj"), c.from);
        s.params.insert(QStringLiteral("js_sj"), c.to);
    }
    tests.contains("clmc.clmc", "clmc", c.material);
    tests.contains("clbz.clgg", "clgg", c.specification);
    if (quantity) {
        // The comparison is pasted in as an operator; the number is bound as :sl.
        tests.add(QStringLiteral("cl.sl") + comparisonOperator(c.comparison) +
                  QStringLiteral(":sl"));
        s.params.insert(QStringLiteral("sl"), QVariant::fromValue(*quantity));
    }

    // Purchase and sale bills may have no contract: their lines are listed all the same.
    s.sql = QStringLiteral("select cl.rq,cl.djbh,cl.kpr,clmc.clmc,clbz.clgg,cl.sl,htkzb.htbh,"
                           "htkzb.gcmc,cl.dj_bh,cl.lx from (") +
            members.join(QStringLiteral(" union all ")) +
            QStringLiteral(") cl join clbz on clbz.clgg_bh=cl.clgg_bh "
                           "join clmc on clmc.cl_bh=clbz.cl_bh "
                           "left join htkzb on htkzb.ht_bh=cl.ht_bh");
    if (!tests.isEmpty())
        s.sql += QStringLiteral(" where ") + tests.joined();
    // Asking for RowLimit + 1 rows lets a caller see that more than RowLimit matched: 20001 rows
    // back means the list was cut.
    s.sql += QStringLiteral(" order by cl.rq,clmc.clmc,cl.djbh limit %1").arg(RowLimit + 1);
    return s;
}

// Only a line whose pieces arrive empty can hide one: the check asks about those bills alone, kind
// by kind, since each kind numbers its bills (`dj_bh`) on its own.
QStringList unreadableBills(RemoteConnection &connection, DataSet &lines)
{
    // Bill ids grouped by kind code; the set keeps each id once.
    QMap<int, QSet<qint64>> emptyPieces;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const DataSet::RecordScope shown(lines, row);
        // Only rows whose sl is null are collected, keyed by the lx the statement wrote into each
        // row.
        if (lines.fieldByName(QStringLiteral("sl"))->isNull())
            emptyPieces[int(lines.fieldByName(QStringLiteral("lx"))->asInteger())].insert(
                lines.fieldByName(QStringLiteral("dj_bh"))->asInteger());
    }
    QStringList named;
    // Each kind asks with its own line table and only its own ids, an empty set for a kind with
    // none.
    for (const Kind &k : kinds())
        for (const QString &bill : billfigures::unreadableAmong(
                 connection, {{QLatin1String(billkinds::of(k.bill).lines)}},
                 emptyPieces.value(k.lx)))
            if (!named.contains(bill))
                named << bill;
    return named;
}

} // namespace billsearch
