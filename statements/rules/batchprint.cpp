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

// One format's engine behind one interface: a contract's statement for a period, printed.
class BatchPrintRun::Engine
{
public:
    virtual ~Engine() = default;
    virtual void print(int ht_bh, const QDate &start, const QDate &end, int deductExcess,
                       StatementReport &report) = 0;
};

namespace
{

template <class E, bool roundFees = false> class EngineOf : public BatchPrintRun::Engine
{
public:
    explicit EngineOf(RemoteConnection &connection) : m_engine(connection) {}
    void print(int ht_bh, const QDate &start, const QDate &end, int deductExcess,
               StatementReport &report) override
    {
        if constexpr (requires { m_engine.setDeductRentOnExcessReturn(1); })
            m_engine.setDeductRentOnExcessReturn(deductExcess);
        m_engine.SetContract(ht_bh);
        m_engine.SetStartDate(start);
        m_engine.SetEndDate(end);
        m_engine.Calculate();
        if constexpr (roundFees)
            m_engine.RoundFees();
        m_engine.PrintReport(report);
    }

private:
    E m_engine;
};

} // namespace

BatchPrintRun::BatchPrintRun(RemoteConnection &connection, const CompanySettings &settings)
    : m_connection(connection), m_settings(settings)
{
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdA, true>>(connection));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdB>>(connection));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdC>>(connection));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdE>>(connection));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdF>>(connection));
    m_engines.push_back(std::make_unique<EngineOf<THtzfjs_zfqdh>>(connection));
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
        try {
            m_engines[m_format - 1]->print(contract.ht_bh, m_start, m_end,
                                           m_settings.DeductRentOnExcessReturn, report);
        } catch (const std::exception &e) {
            // The operator learns of it, and why, at the end of the run, which goes on.
            m_failed << contract.htbh;
            m_reasons << failureReason(e);
        }
    }
    ++m_next;
    return true;
}

QString BatchPrintRun::failureText() const
{
    if (m_failed.isEmpty())
        return {};
    QStringList lines{QStringLiteral("以下合同未能打印：")};
    for (qsizetype i = 0; i < m_failed.size(); ++i)
        lines << QStringLiteral("%1：%2").arg(m_failed.at(i), m_reasons.at(i));
    return lines.join(u'\n');
}
