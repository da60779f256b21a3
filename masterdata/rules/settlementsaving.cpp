#include "finalsettlement.h"

#include "datamodule.h"
#include "failuretext.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "settlementrecords.h"

namespace finalsettlement
{

using namespace rentvalues;

namespace
{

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

Settlement::Settlement(DataModule &data, Calculator &calculator)
    : m_data(data), m_calculator(calculator), m_save(data)
{
}

void Settlement::reset()
{
    m_statement = {};
    m_save.renew();
}

const Statement &Settlement::settle(const QDate &S, const Options &options)
{
    // A statement that cannot be drawn up leaves none to print or save: the last one was
    // worked out from other figures.
    m_statement = {};
    m_statement = m_calculator.settle(S, options);
    return m_statement;
}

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
    // Refused as the save refuses it, before the statement worked out anew stops on it.
    requireReadable(sql, htBh);
    m_written = m_calculator.settle(m_statement.SettleDate, m_statement.options);
    finalsettlement::save(sql, m_written, operatorName);
}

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

} // namespace finalsettlement
