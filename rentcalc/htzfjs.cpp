/*
 * Builds the month-by-month fee ledger of one contract from the database. LoadContract reads the
 * loss categories and the contract's terms and resets every option. Calculate then fixes the
 * period start and posts each movement's rent through PostRent into the month tables, the
 * per-material totals or the detail rows, then adds the whole months gathered on the way. It also
 * reads the other charges and, for a lease-out contract, the storage rent. Rent runs from a
 * movement's day, shifted by the offsets of the contract's day-count rule, to the period end
 * inclusive, with opposite signs for issues and returns.
 */
#include "htzfjs.h"

#include "billfigures.h"
#include "clock.h"
#include "operatorerror.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "storagerent.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace rentvalues;
using ledgerqueries::Movement;
using ledgerqueries::YearMonth;

namespace
{

// Only categories that have at least one charge type in zflx, one row each, in number order; this
// is the order of categories().
const QString categoriesSql =
    QStringLiteral("select zflb.zflb,zflb.zflb_bh from zflx,zflb where zflx.zflb_bh=zflb.zflb_bh "
                   "group by zflb.zflb,zflb.zflb_bh order by zflb.zflb_bh");

// Yields a row only when the contract, its htkzb row and its customer all exist; both parameters
// carry the same contract number.
const QString contractSql = QStringLiteral(
    "select khqc,jssj,znjbfb,htlx,jsfs,tzzf,znjqsrq,jszq,scf,xcf,clyf,df,czsj,khdabh,htbh "
    "from khda,\n"
    "(select jssj,znjbfb,scf,xcf,clyf,czsj,ht_bh from htzl where ht_bh=:ht_bh) ht,\n"
    "  (select htbh,htlx,jsfs,tzzf,znjqsrq,jszq,df,khdabh,ht_bh from htkzb "
    "where ht_bh=:aht_bh) kzb\n"
    "  where khda.kh_bh=kzb.khdabh and kzb.ht_bh=ht.ht_bh ");

// The statements take a null start as the first day of the old date type, so that they
// cover everything up to the period end.
const QDate DayZero(1899, 12, 30);

Money moneyOf(const QVariant &cell)
{
    return Money::fromDecimal(decimalOf(cell, 7));
}

// Months counted from year 0, so that months follow one another as numbers.
int monthIndex(int year, int month)
{
    // E.g. March 2024 is 2024*12 + 2 = 24290; i / 12 and i % 12 + 1 turn it back into year and
    // month.
    return year * 12 + month - 1;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 29 days in a leap year; month must be 1 to 12.
    return month == 2 && QDate::isLeapYear(year) ? 29 : days[month - 1];
}

void postMonths(MonthTable &table, const std::map<YearMonth, Decimal> &amounts,
                const Decimal &factor = Decimal(1))
{
    // Zero amounts are skipped, so no month entry is made for them; each amount times factor is
    // rounded on its own.
    for (const auto &[month, amount] : amounts)
        if (!amount.isZero())
            table.add(month.year, month.month, Money::fromDecimal(amount * factor));
}

} // namespace

THtzfjs::THtzfjs(RemoteConnection &connection, int raiseStartRule)
    : m_connection(connection), m_raiseStartRule(raiseStartRule)
{
}

THtzfjs::Offsets THtzfjs::offsetsOf(int jsfs)
{
    switch (jsfs) {
    case 0: // "算头不算尾"
    case 4: // "算头又算尾又另加1天", counted as 0
        return {0, 0};
    case 1: // "算尾不算头"
        return {1, 1};
    case 3: // "头尾都不算"
        return {1, 0};
    default: // 2 "算头又算尾", and any other value
        return {0, 1};
    }
}

void THtzfjs::reset(int ht_bh)
{
    // Today stands as period and raise start until LoadContract or SetPeriod sets them; starting
    // from the first bill is switched on here, whatever the member's default, while
    // m_readsReceipts keeps its value.
    const QDate today = Clock::today();
    m_htBh = ht_bh;
    m_terms = Terms();
    m_terms.raiseStart = today;
    m_offsets = Offsets();
    m_start = today;
    m_end = today;
    m_splitByMonth = false;
    m_keepDetails = false;
    m_materialTotalsOn = false;
    m_startFromFirstBill = true;
    m_includeStorage = false;
    m_returnAllAtEnd = false;
    m_storageRent = Money();
    m_givenMovements = nullptr;
}

bool THtzfjs::LoadContract(int ht_bh)
{
    // Categories are read before the contract and stay loaded even when the contract is not found.
    m_categories.clear();
    for (const QVariantList &cells : m_connection.query(categoriesSql).rows) {
        Tzf_lb category;
        category.zflb = textOf(cells[0]);
        category.zflb_bh = intOf(cells[1]);
        m_categories.append(category);
    }
    // Detail rows are dropped only here, so they pile up over repeated Calculate calls on the same
    // contract.
    m_details.clear();
    reset(ht_bh);
    const ResultSet r = m_connection.query(
        contractSql, {{QStringLiteral("ht_bh"), ht_bh}, {QStringLiteral("aht_bh"), ht_bh}});
    if (r.rows.isEmpty())
        return false;
    auto at = [&r](const char *column) { return r.value(0, QString::fromLatin1(column)); };
    Terms &t = m_terms;
    t.khqc = textOf(at("khqc"));
    // A null cycle counts as 1; 0 or a negative value is kept as it is, and RequireSettleCycle
    // refuses it.
    t.jszq = at("jszq").isNull() ? 1 : intOf(at("jszq"));
    t.czsj = dateOf(at("czsj"));
    t.jssj = dateOf(at("jssj"));
    // E.g. lease end 2024-03-15: rule 0 gives 2024-03-16, any other rule 2024-04-01; with no lease
    // end the raise start stays today.
    if (t.jssj.isValid())
        t.raiseStart = m_raiseStartRule == 0 ? t.jssj.addDays(1)
                                             : QDate(t.jssj.year(), t.jssj.month(), 1).addMonths(1);
    t.tzzf = moneyOf(at("tzzf"));
    t.znjbfb = moneyOf(at("znjbfb"));
    t.df = moneyOf(at("df"));
    t.scf = moneyOf(at("scf"));
    t.clyf = moneyOf(at("clyf"));
    t.xcf = moneyOf(at("xcf"));
    t.znjqsrq = intOf(at("znjqsrq"));
    // A late-fee start day outside 1 to 27 falls back to 1.
    if (t.znjqsrq < 1 || t.znjqsrq > 27)
        t.znjqsrq = 1;
    t.htlx = intOf(at("htlx"));
    t.jsfs = intOf(at("jsfs"));
    m_offsets = offsetsOf(t.jsfs);
    return true;
}

void THtzfjs::SetPeriod(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end;
}

void THtzfjs::SetDetailOptions(bool splitByMonth, bool keepDetailRows)
{
    m_splitByMonth = splitByMonth;
    m_keepDetails = keepDetailRows;
}

void THtzfjs::SetMaterialTotals(bool on)
{
    m_materialTotalsOn = on;
}

void THtzfjs::SetStartFromFirstBill(bool on)
{
    m_startFromFirstBill = on;
}

void THtzfjs::SetIncludeStorage(bool on)
{
    m_includeStorage = on;
}

void THtzfjs::SetReturnAllAtEnd(bool on)
{
    m_returnAllAtEnd = on;
}

void THtzfjs::SetReadsReceipts(bool on)
{
    m_readsReceipts = on;
}

int THtzfjs::RequireSettleCycle() const
{
    if (m_terms.jszq < 1)
        throw OperatorError(QStringLiteral("合同的结算周期不能小于等于0，无法按结算周期计算，"
                                           "请先在合同中修改结算周期！"));
    return m_terms.jszq;
}

void THtzfjs::SetMovements(MovementSource movements)
{
    m_givenMovements = std::move(movements);
}

void THtzfjs::Calculate()
{
    // The readability check runs before anything is cleared, and reads the receipts too when
    // SetReadsReceipts is on.
    billfigures::requireReadable(m_connection, m_htBh, billfigures::ledgerReads(m_readsReceipts));
    for (MonthTable *table :
         {&m_rent, &m_loading, &m_unloading, &m_freight, &m_bags, &m_suspension, &m_trade})
        table->clear();
    // Category totals and months are cleared in place, keeping the list LoadContract loaded.
    for (Tzf_lb &category : m_categories) {
        category.total = Money();
        category.months.clear();
    }
    m_materialNames.clear();
    m_materialKeys.clear();
    m_materialTotals.clear();
    m_storageRent = Money();

    const bool sublease = !IsLeaseOut();
    // When on, the start from SetPeriod is replaced by the first bill read as out or, if there is
    // none, by the lease start, and then by the first bill read as back when that is earlier. If
    // neither out nor a lease start exists, m_start stays invalid and the queries below fall back
    // to DayZero.
    if (m_startFromFirstBill) {
        const QDate out = ledgerqueries::firstBill(m_connection, m_htBh, sublease, false);
        m_start = out.isValid() ? out : m_terms.czsj;
        const QDate back = ledgerqueries::firstBill(m_connection, m_htBh, sublease, true);
        if (back.isValid() && m_start.isValid() && back < m_start)
            m_start = back;
    }
    // Rent first, then the other charges; storage rent only on a lease-out contract with the
    // switch on.
    CalcRent(sublease);
    CalcCharges(sublease);
    if (!sublease && m_includeStorage)
        CalcStorageRent();
}

void THtzfjs::CalcRent(bool sublease)
{
    // A lease-out contract charges what goes out and credits what comes back; a sublease
    // costs what is taken in and saves what is sent back.
    const int outSign = sublease ? -1 : 1;
    m_wholeMonthStarts.clear();
    // Per name (as the database compares it) and price: the quantity still out.
    QList<Movement> stillOut;
    // Closing returns apply only to lease-out contracts; stillOut then holds, per collated name
    // and price, the sum of fl less sl over every line so far.
    const bool closing = m_returnAllAtEnd && !sublease;
    const auto post = [&](const Movement &m) {
        if (closing) {
            const QString key = collatedKey(m.clmc);
            auto out = std::find_if(stillOut.begin(), stillOut.end(), [&](const Movement &o) {
                return o.zjjg == m.zjjg && collatedKey(o.clmc) == key;
            });
            if (out == stillOut.end())
                out = stillOut.insert(stillOut.end(), {m.clmc, m_end, m.zjjg, 2, {}, {}});
            out->sl += m.fl - m.sl;
        }
        // An issue line posts its net quantity fl less sl, skipped when zero; a kind-2 line
        // credits its sl; any other kind posts no rent.
        if (m.djlx == 1) {
            const Decimal quantity = m.fl - m.sl;
            if (!quantity.isZero())
                PostRent(m, true, quantity, outSign);
        } else if (m.djlx == 2) {
            PostRent(m, false, m.sl, -outSign);
        }
    };
    // Given movements replace the database read on this run and on later runs until LoadContract.
    if (m_givenMovements)
        m_givenMovements(post);
    else
        for (const Movement &m : ledgerqueries::movements(m_connection, m_htBh, sublease))
            post(m);
    // The closing returns must be posted before the whole months are summed, since postWholeMonths
    // runs once over everything PostRent gathered.
    returnAllAtEnd(stillOut);
    postWholeMonths();
}

void THtzfjs::returnAllAtEnd(const QList<Movement> &stillOut)
{
    // The sign is -1 because only lease-out contracts, whose outSign is 1, reach here; with a
    // return offset of 1 the credit starts after the period end, so the last day stays charged.
    for (const Movement &out : stillOut)
        if (!out.sl.isZero())
            PostRent(out, false, out.sl, -1);
}

// The whole months between the movements' first and last months: each month takes, of every
// movement started before it, the posting of its own length.
void THtzfjs::postWholeMonths()
{
    if (m_wholeMonthStarts.empty())
        return;
    // The end month is excluded here, because PostRent posts it directly.
    const int last = monthIndex(m_end.year(), m_end.month());
    std::array<Money, 4> running{};
    auto start = m_wholeMonthStarts.cbegin();
    // Starts at the earliest whole month; each start joins the running sums when the walk reaches
    // it, and every later month keeps it.
    for (int i = start->first; i < last; ++i) {
        if (start != m_wholeMonthStarts.cend() && start->first == i) {
            for (size_t l = 0; l < running.size(); ++l)
                running[l] += start->second[l];
            ++start;
        }
        const int year = i / 12, month = i % 12 + 1;
        // Index 0 to 3 stands for 28 to 31 days. E.g. an issue on 2024-01-15 with period end
        // 2024-04-10: PostRent posts 17 days to January and 10 to April, and this walk posts the
        // 29-day sum to February and the 31-day sum to March.
        m_rent.add(year, month, running[size_t(daysInMonth(year, month) - 28)]);
    }
    // Cleared so that a later run starts empty.
    m_wholeMonthStarts.clear();
}

void THtzfjs::PostRent(const Movement &m, bool issue, const Decimal &quantity, int sign)
{
    // E.g. with rule 1 (offsets 1 and 1) an issue on the 5th is charged from the 6th, and a return
    // on the 10th is credited from the 11th, so the 10th stays charged.
    const QDate s = m.rq.addDays(issue ? m_offsets.issue : m_offsets.ret);
    const Decimal perDay = m.zjjg * quantity;
    const Decimal signedPerDay = sign < 0 ? -perDay : perDay;
    auto daysOf = [](const QDate &from, const QDate &to) {
        // Inclusive day count, 0 when from is after to.
        return Decimal(std::max<qint64>(0, from.daysTo(to) + 1));
    };
    if (m_materialTotalsOn) {
        // Material totals are clipped at the period start; the month tables below are not, and
        // post from s itself.
        const QDate from = m_start.isValid() ? std::max(m_start, s) : s;
        addMaterialTotal(m.clmc, Money::fromDecimal(daysOf(from, m_end) * signedPerDay));
    }
    // Without month splitting nothing goes into m_rent; only the detail row is kept, if asked for,
    // with year and month 0.
    if (!m_splitByMonth) {
        if (m_keepDetails) {
            const Decimal days = daysOf(s, m_end);
            m_details.append({m.clmc, s, m_end, m.zjjg, int(days.toInt64Truncated()),
                              Money::fromDecimal(days * perDay), quantity, 0, 0});
        }
        return;
    }
    // Nothing is posted to the months when s is invalid or after the period end.
    if (!s.isValid() || s > m_end)
        return;
    // A movement posts into every month to the period end, and a month's posting depends only
    // on its number of days: each is rounded once per length, and the months are walked as
    // numbers, so that a long ledger does not redo the same sums month after month.
    std::array<std::optional<Money>, 32> postings;
    // Indexed by day count, at most 31; the cache lives for one movement only, because
    // signedPerDay differs from one movement to the next.
    const auto posting = [&](int days) {
        std::optional<Money> &p = postings[size_t(days)];
        if (!p)
            p = Money::fromDecimal(Decimal(days) * signedPerDay);
        return *p;
    };
    // Each part of a date is worked out from the whole date: take them all at once.
    int year = 0, month = 0, day = 0, endYear = 0, endMonth = 0, endDay = 0;
    s.getDate(&year, &month, &day);
    m_end.getDate(&endYear, &endMonth, &endDay);
    if (!m_keepDetails) {
        // Its first and last months here; the whole months between start a posting per
        // month length that runs on to the period end, summed once for every movement.
        const int first = monthIndex(year, month);
        const int last = monthIndex(endYear, endMonth);
        // E.g. s = 2024-01-15 and end 2024-01-20 give one month of 20 - 15 + 1 = 6 days; with end
        // 2024-03-10, January gets 17 days, March 10, and February is left to postWholeMonths.
        const int firstDays = (first == last ? endDay : daysInMonth(year, month));
        m_rent.add(year, month, posting(firstDays - day + 1));
        if (first == last)
            return;
        m_rent.add(endYear, endMonth, posting(endDay));
        // Only when at least one month lies between first and last; the four postings are added
        // under the first whole month.
        if (first + 1 < last) {
            std::array<Money, 4> &starts = m_wholeMonthStarts[first + 1];
            for (int length = 28; length <= 31; ++length)
                starts[size_t(length - 28)] += posting(length);
        }
        return;
    }
    // With detail rows kept, every month is posted and recorded one by one, from s's day in the
    // first month to endDay in the last.
    for (;;) {
        const bool lastMonth = year == endYear && month == endMonth;
        const int lastDay = lastMonth ? endDay : daysInMonth(year, month);
        const int days = lastDay - day + 1;
        m_rent.add(year, month, posting(days));
        if (m_keepDetails) {
            // The detail row holds the amount without the movement's sign.
            const Money unsignedPosting = sign < 0 ? -posting(days) : posting(days);
            m_details.append({m.clmc, QDate(year, month, day), QDate(year, month, lastDay), m.zjjg,
                              days, unsignedPosting, quantity, year, month});
        }
        if (lastMonth)
            break;
        // Later months start on day 1, and December rolls over into the next year.
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

void THtzfjs::addMaterialTotal(const QString &clmc, Money amount)
{
    // Names are matched by collated key and the first spelling is kept; an empty name with no
    // match is dropped.
    const QString key = collatedKey(clmc);
    const qsizetype at = m_materialKeys.indexOf(key);
    if (at >= 0) {
        m_materialTotals[at] += amount;
    } else if (!clmc.isEmpty()) {
        m_materialNames.append(clmc);
        m_materialKeys.append(key);
        m_materialTotals.append(amount);
    }
}

void THtzfjs::CalcCharges(bool sublease)
{
    // An invalid start reads from DayZero, which takes in everything up to the period end.
    const ledgerqueries::Charges c = ledgerqueries::charges(
        m_connection, m_htBh, sublease, m_start.isValid() ? m_start : DayZero, m_end);
    for (const auto &[key, amount] : c.loss) {
        // Amounts of categories that were not loaded, and zero amounts, are skipped; each amount
        // is rounded before it goes into both the month and the total.
        Tzf_lb *lb = category(key.second);
        if (!lb || amount.isZero())
            continue;
        const Money fy = Money::fromDecimal(amount);
        lb->months.add(key.first.year, key.first.month, fy);
        lb->total += fy;
    }
    // Bag amounts are multiplied by the contract's bag price; the other charges are posted as they
    // come.
    postMonths(m_bags, c.bags, m_terms.df.toDecimal());
    postMonths(m_loading, c.loading);
    postMonths(m_unloading, c.unloading);
    postMonths(m_freight, c.freight);
    postMonths(m_trade, c.trade);
    postMonths(m_suspension, c.suspension);
}

void THtzfjs::CalcStorageRent()
{
    const QDate start = m_start.isValid() ? m_start : DayZero;
    // Storage returns are read up to the period end with no start; batches are read from the
    // period start.
    m_storageRent = storagerent::total(
        ledgerqueries::storageReturns(m_connection, m_htBh, m_end),
        ledgerqueries::storageBatches(m_connection, m_htBh, start, m_end), m_end, m_terms.jsfs);
}

Tzf_lb *THtzfjs::category(int zflb_bh)
{
    for (Tzf_lb &c : m_categories)
        if (c.zflb_bh == zflb_bh)
            return &c;
    return nullptr;
}

const Tzf_lb *THtzfjs::category(int zflb_bh) const
{
    // Reuses the non-const lookup, which changes nothing.
    return const_cast<THtzfjs *>(this)->category(zflb_bh);
}

Money THtzfjs::lossOfMonth(int year, int month) const
{
    Money sum;
    // Sums the month over every loaded category.
    for (const Tzf_lb &c : m_categories)
        sum += c.months.at(year, month);
    return sum;
}

Money THtzfjs::GetMonthLossByCategory(int zflb_bh, int year, int month) const
{
    const Tzf_lb *c = category(zflb_bh);
    return c ? c->months.at(year, month) : Money();
}

Money THtzfjs::GetLossTotalByCategory(int zflb_bh) const
{
    const Tzf_lb *c = category(zflb_bh);
    return c ? c->total : Money();
}

Money THtzfjs::GetMonthSundryFees(int year, int month) const
{
    // Trade and suspension amounts are left out here.
    return m_bags.at(year, month) + m_loading.at(year, month) + m_unloading.at(year, month) +
           m_freight.at(year, month) + lossOfMonth(year, month);
}

Money THtzfjs::GetMonthMaterialCharges(int year, int month) const
{
    return m_bags.at(year, month) + m_trade.at(year, month) + lossOfMonth(year, month);
}

Money THtzfjs::GetMonthTotal(int year, int month) const
{
    // Bags and loss enter once, through the sundry fees; storage rent is not included.
    return m_rent.at(year, month) + GetMonthSundryFees(year, month) + m_trade.at(year, month) +
           m_suspension.at(year, month);
}

Money THtzfjs::GetRentByMaterial(const QString &clmc) const
{
    // Trimmed before the lookup, so surrounding blanks don't matter.
    const qsizetype at = m_materialKeys.indexOf(collatedKey(clmc.trimmed()));
    return at >= 0 ? m_materialTotals[at] : Money();
}
