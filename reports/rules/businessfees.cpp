/*
 * Works out salespersons' fees from each contract's fee ledger. walkContract calculates one
 * contract's ledger up to the settlement day and walks its months against the rent receipts at the
 * contract's rate. statementRows makes one row per contract of a salesperson, and yearSummary adds
 * up the walks per salesperson along with their staff records. Each call creates one THtzfjs
 * ledger and reuses it for every contract, so a walk must read it straight after calculateLedger
 * for that contract. Rate products go through stored(), and sums of displayed figures go through
 * shown().
 */
#include "businessfees.h"

#include "businessfeeledger.h"
#include "clock.h"
#include "htzfjs.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using businessfee::stored;
using rentvalues::dateOf;
using rentvalues::decimalOf;
using rentvalues::intOf;
using rentvalues::textOf;

namespace businessfees
{

namespace
{

// The scale of the rate columns (`htkzb.ywtcf`).
constexpr int RateScale = 7;

// A contract's walk with its ledger: the months from its first bill to the settlement day.
struct ContractWalk {
    businessfee::Walk walk;
    businessfee::MonthReceipts receipts;
    Decimal storageRent;
};

// The receipts are moved in before the ledger is calculated. If calculation fails, the caller
// still gets the receipts, with a default walk and a zero storage rent.
ContractWalk walkContract(THtzfjs &ledger, int ht_bh, const QDate &end, const Decimal &rate,
                          bool withStorage, businessfee::MonthReceipts receipts,
                          businessfee::Variant variant)
{
    ContractWalk c;
    c.receipts = std::move(receipts);
    if (!businessfee::calculateLedger(ledger, ht_bh, Clock::today(), end, withStorage))
        return c;
    const businessfee::LedgerFeeMonths months(ledger);
    c.walk = businessfee::walk(ledger.GetStartDate(), end, months, c.receipts, rate, variant);
    c.storageRent = ledger.GetStorageRent().toDecimal();
    return c;
}

// A figure as the windows and printouts show it, to the fen. A figure defined as a sum of
// figures shown beside it adds them as shown, so that the row adds up by hand.
Decimal shown(const Decimal &figure)
{
    // For example, 12.345 is shown as 12.35 when rounded to 2 places (given half-up rounding), and
    // sums of shown figures use that value.
    return figure.rounded(2);
}

// This is true only for a contract marked finally settled (zjs not 0) whose settlement date is
// missing or earlier than `day`. With day 1 June, a contract settled 31 May is skipped and one
// settled 1 June is kept. An unsettled contract is never skipped.
bool settledBefore(const QVariantList &row, const ResultSet &contracts, const QDate &day)
{
    const auto cell = [&](const char *name) {
        return row.value(contracts.columnIndex(QLatin1String(name)));
    };
    if (intOf(cell("zjs")) == 0)
        return false;
    const QDate settled = dateOf(cell("js_rq"));
    return !settled.isValid() || settled < day;
}

} // namespace

BoundStatement salespersons()
{
    // Null and empty names are left out; the grouping gives each name once.
    return {QStringLiteral("select ywfzr from htkzb where ywfzr is not null and ywfzr<>'' "
                           "group by ywfzr order by ywfzr"),
            {}};
}

BoundStatement contractsOf(const QString &salesperson)
{
    return {QStringLiteral("select khqc,htkzb.ht_bh,htbh,gcmc,gcdz,czsj,jssj,zjs,js_rq,"
                           "coalesce(ywtcf,0) as ywtcf from htkzb,htzl,khda "
                           "where htkzb.khdabh=khda.kh_bh and htzl.ht_bh=htkzb.ht_bh "
                           "and htkzb.ywfzr=:ywy order by htbh"),
            {{QStringLiteral("ywy"), salesperson}}};
}

QString noSalesperson()
{
    return QStringLiteral("对不起，你没有输入业务员名称，请重新输入！");
}

QList<StatementRow> statementRows(RemoteConnection &connection, int raiseStartRule,
                                  const ResultSet &contracts, const QDate &end)
{
    QList<StatementRow> rows;
    // Settlement is judged against the first of the settlement day's month, not the day itself.
    const QDate monthStart(end.year(), end.month(), 1);
    THtzfjs ledger(connection, raiseStartRule);
    for (int i = 0; i < contracts.rows.size(); ++i) {
        if (settledBefore(contracts.rows[i], contracts, monthStart))
            continue;
        const Decimal rate = decimalOf(contracts.value(i, QStringLiteral("ywtcf")), RateScale);
        const int ht_bh = intOf(contracts.value(i, QStringLiteral("ht_bh")));
        // The statement never walks storage rent (withStorage false) and reads the receipts of
        // this one contract.
        const ContractWalk c = walkContract(ledger, ht_bh, end, rate, false,
                                            businessfee::rentReceipts(connection, ht_bh, end),
                                            businessfee::Variant::Statement);
        StatementRow r;
        r.htbh = textOf(contracts.value(i, QStringLiteral("htbh")));
        r.khmc = textOf(contracts.value(i, QStringLiteral("khqc")));
        r.clzf = c.walk.rent;
        r.zf = c.walk.fees;
        r.fyhj = shown(r.clzf) + shown(r.zf);
        r.ywfjsbl = c.walk.share;
        // For example, receipts of 1000 in the month plus a carried surplus of 200 give szf 1200.
        // With k = 0.6 the rent part is 720; with R = 500, zjdwjh is 500, and a rate of 0.05 gives
        // yjywf 25.
        r.szf = stored(c.receipts.value({end.year(), end.month()}) + c.walk.surplusCarriedIn);
        const Decimal rentPart = stored(r.szf * r.ywfjsbl);
        r.zjdwjh = r.clzf > rentPart ? rentPart : r.clzf;
        r.ywfjsbz = rate;
        r.yjywf = stored(rate * r.zjdwjh);
        rows << r;
    }
    return rows;
}

QString summaryStartText(const QString &firstSalesperson, int persons)
{
    return QStringLiteral("当前处理状态：0/0-1(%1)/%2").arg(firstSalesperson).arg(persons);
}

QString summaryContractText(int contract, int contracts, int person, const QString &name,
                            int persons)
{
    return QStringLiteral("当前处理状态：%1/%2-%3(%4)/%5")
        .arg(contract)
        .arg(contracts)
        .arg(person)
        .arg(name)
        .arg(persons);
}

QList<SummaryRow> yearSummary(RemoteConnection &connection, int raiseStartRule,
                              const QStringList &names, const QDate &end, SummaryProgress &progress)
{
    QList<SummaryRow> rows;
    THtzfjs ledger(connection, raiseStartRule);
    // One reading of the receipts for the whole summary rather than one per contract.
    const QHash<int, businessfee::MonthReceipts> receipts =
        businessfee::rentReceiptsByContract(connection, end);
    const int year = end.year();
    // cancelled() is checked before each salesperson, so a cancel never cuts a row short; it only
    // stops further salespersons.
    for (int i = 0; i < names.size() && !progress.cancelled(); ++i) {
        const QString name = names[i].trimmed();
        Decimal previous, loans, incurred, received, storage, storageFee, month;
        const ResultSet contracts = connection.query(
            QStringLiteral("select ht_bh,coalesce(ywtcf,0) as ywtcf,js_zczf from htkzb "
                           "where ywfzr=:_ywy order by ht_bh"),
            {{QStringLiteral("_ywy"), names[i]}});
        for (int j = 0; j < contracts.rows.size(); ++j) {
            // A false answer leaves this salesperson's contract loop. The row below is still built
            // from the contracts summed so far.
            if (!progress.nextContract(j + 1, int(contracts.rows.size()), i + 1, name,
                                       int(names.size())))
                break;
            const Decimal rate = decimalOf(contracts.value(j, QStringLiteral("ywtcf")), RateScale);
            const int ht_bh = intOf(contracts.value(j, QStringLiteral("ht_bh")));
            const ContractWalk c = walkContract(
                ledger, ht_bh, end, rate, intOf(contracts.value(j, QStringLiteral("js_zczf"))) != 0,
                receipts.value(ht_bh), businessfee::Variant::YearSummary);
            Decimal rentTotal;
            // Each walked month adds its rent to the contract's total. The settlement month's rent
            // earns the month's fee, and the month's fee goes to received when it falls in the
            // summary year, otherwise to previous.
            for (const businessfee::Month &m : c.walk.months) {
                rentTotal += m.monthRent;
                if (m.year == year && m.month == end.month())
                    month += stored(rate * m.monthRent);
                (m.year == year ? received : previous) += m.fee;
            }
            // The fee on incurred rent is rate × the contract's whole rent total, stored once per
            // contract rather than once per month.
            incurred += stored(rate * rentTotal);
            storage += c.storageRent;
            storageFee += stored(rate * c.storageRent);
        }
        // Every staff record of the salesperson, salary, loan and repayment alike, as stored.
        const ResultSet staff = connection.query(
            QStringLiteral("select jfk.rq,jfk.jh from jfk,rsda where jfk.rs_bh=rsda.rs_bh "
                           "and rsda.xm=:_xm and jfk.rq<:_after"),
            {{QStringLiteral("_xm"), name}, {QStringLiteral("_after"), end.addDays(1)}});
        // Records dated in the summary year add to loans, which is negated into bnjk. Any other
        // record, including one with an invalid date (year 0), is taken off previous.
        for (int k = 0; k < staff.rows.size(); ++k) {
            const Decimal jh = decimalOf(staff.value(k, QStringLiteral("jh")), 4);
            if (dateOf(staff.value(k, QStringLiteral("rq"))).year() == year)
                loans += jh;
            else
                previous -= jh;
        }
        SummaryRow r;
        r.ywy = name;
        r.snjzywf = previous;
        r.bnjk = -loans;
        r.xj = shown(r.snjzywf) + shown(r.bnjk);
        r.afszfjsywf = incurred;
        r.zczf = storage;
        r.azjdwjsywf = received;
        // For example, xj 100, incurred 50.005 shown as 50.01 and storage fee 3.2 give 146.81.
        r.afszfydywf = r.xj + shown(incurred) - shown(storageFee);
        r.azjdwydywf = shown(received) + r.xj;
        r.byywf = month;
        rows << r;
    }
    return rows;
}

} // namespace businessfees
