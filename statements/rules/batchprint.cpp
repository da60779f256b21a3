#include "batchprint.h"

#include "arrearstable.h"
#include "companysettings.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdb.h"
#include "htzfjs_zfqdc.h"
#include "htzfjs_zfqde.h"
#include "htzfjs_zfqdf.h"
#include "htzfjs_zfqdh.h"
#include "operatorerror.h"
#include "operatorvoice.h"

#include <optional>
#include <utility>

// One format's engine behind one interface: a contract's statement for a period, printed.
class BatchPrintRun::Engine
{
public:
    virtual ~Engine() = default;
    // Why the statement stopped before its rows (told through the engine's voice too), in
    // which case it is not printed; none when it was printed.
    virtual std::optional<QString> print(int ht_bh, const QDate &start, const QDate &end,
                                         int deductExcess, StatementReport &report) = 0;
};

// What the engines tell during a run, kept for its end: a run asks the operator nothing
// between two contracts, and each word is told with the contract it belongs to.
class BatchPrintRun::HeldWords : public OperatorVoice
{
public:
    QStringList take() { return std::exchange(m_words, {}); }

protected:
    void say(const QString &text, Tone) override { m_words << text; }
    bool pose(const QString &question, Tone) override
    {
        m_words << question;
        return false;
    }

private:
    QStringList m_words;
};

namespace
{

template <class E, bool roundFees = false> class EngineOf : public BatchPrintRun::Engine
{
public:
    EngineOf(RemoteConnection &connection, OperatorVoice &voice) : m_engine(connection)
    {
        m_engine.setVoice(voice);
    }
    std::optional<QString> print(int ht_bh, const QDate &start, const QDate &end, int deductExcess,
                                 StatementReport &report) override
    {
        if constexpr (requires { m_engine.setDeductRentOnExcessReturn(1); })
            m_engine.setDeductRentOnExcessReturn(deductExcess);
        m_engine.SetContract(ht_bh);
        m_engine.SetStartDate(start);
        m_engine.SetEndDate(end);
        m_engine.Calculate();
        if (m_engine.stopped())
            return m_engine.stopReason();
        if constexpr (roundFees)
            m_engine.RoundFees();
        m_engine.PrintReport(report);
        return std::nullopt;
    }

private:
    E m_engine;
};

} // namespace

BatchPrintRun::BatchPrintRun(RemoteConnection &connection, const CompanySettings &settings)
    : m_connection(connection), m_settings(settings), m_words(std::make_unique<HeldWords>())
{
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdA, true>>(connection, *m_words));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdB>>(connection, *m_words));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdC>>(connection, *m_words));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdE>>(connection, *m_words));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdF>>(connection, *m_words));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdh>>(connection, *m_words));
}

BatchPrintRun::~BatchPrintRun() = default;

const QList<BatchFormat> &BatchPrintRun::formats()
{
    static const QList<BatchFormat> table{
        {1, QStringLiteral("普通租费单格式")},
        {2, QStringLiteral("租费对帐单（按规格结算）")},
        {3, QStringLiteral("租费对帐单（按名称结算）")},
        {4, QStringLiteral("租费对帐单（按日累计法A)")},
        {5, QStringLiteral("租费对帐单（按日累计法B)")},
        {6, QStringLiteral("租费对帐单（按月统算法）")},
    };
    return table;
}

std::optional<QString> BatchPrintRun::refusal(const QDate &start, const QDate &end)
{
    if (start > end)
        return QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！");
    return std::nullopt;
}

QList<BatchContract> BatchPrintRun::contracts(const QStringList &numbers) const
{
    QList<BatchContract> out;
    for (const arrearstable::Contract &c : arrearstable::contracts(m_connection, numbers))
        out.append({c.ht_bh, c.htbh.trimmed()});
    return out;
}

void BatchPrintRun::start(int format, const QDate &start, const QDate &end,
                          const QList<BatchContract> &contracts)
{
    m_format = format;
    m_start = start;
    m_end = end;
    m_contracts = contracts;
    m_next = 0;
    m_failed.clear();
    m_reasons.clear();
    m_told.clear();
    m_words->take();
    m_running = true;
}

const BatchContract *BatchPrintRun::next() const
{
    return m_next < m_contracts.size() ? &m_contracts[m_next] : nullptr;
}

namespace
{

// Why a contract's statement did not print, in the operator's words where the failure has
// them, else with the library's text kept for whoever looks into it.
QString failureReason(const std::exception &e)
{
    if (const auto *told = dynamic_cast<const OperatorError *>(&e))
        return told->message();
    const QString text = QString::fromUtf8(e.what());
    return isChineseText(text) ? text : QStringLiteral("打印时出错（%1）").arg(text);
}

} // namespace

bool BatchPrintRun::step(StatementReport &report)
{
    if (!running()) {
        m_running = false;
        return false;
    }
    const BatchContract &contract = m_contracts[m_next];
    if (m_format >= 1 && size_t(m_format) <= m_engines.size()) {
        // The operator learns of a contract left out, and why, at the end of the run, which
        // goes on; so of anything else its statement told.
        std::optional<QString> failure;
        try {
            failure = m_engines[m_format - 1]->print(contract.ht_bh, m_start, m_end,
                                                     m_settings.DeductRentOnExcessReturn, report);
        } catch (const std::exception &e) {
            failure = failureReason(e);
        }
        QStringList words = m_words->take();
        if (failure) {
            words.removeOne(*failure); // told once, with the contract left out
            m_failed << contract.htbh;
            m_reasons << *failure;
        }
        for (const QString &word : std::as_const(words))
            m_told << QStringLiteral("%1：%2").arg(contract.htbh, word);
    }
    ++m_next;
    return true;
}

QString BatchPrintRun::failureText() const
{
    QStringList lines;
    if (!m_failed.isEmpty()) {
        lines << QStringLiteral("以下合同未能打印：");
        for (qsizetype i = 0; i < m_failed.size(); ++i)
            lines << QStringLiteral("%1：%2").arg(m_failed.at(i), m_reasons.at(i));
    }
    return (lines + m_told).join(u'\n');
}
