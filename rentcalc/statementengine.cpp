#include "statementengine.h"

#include "billfigures.h"
#include "remoteconnection.h"

StatementEngine::StatementEngine(RemoteConnection &connection, const EngineTraits &traits)
    : m_connection(connection), m_traits(traits), m_mode(traits.days, traits.repeat)
{
}

void StatementEngine::Calculate()
{
    m_open = true;
    m_stopped = false;
    clearResult();
    m_rentTotal = Decimal();
    m_remark.clear();
    // A contract's header is its own: one without a header row, or whose statement stops,
    // never shows the contract calculated before it.
    m_header = ContractHeader();
    m_contractType = contractheader::leaseOut;
    // Every day count runs from a day of the period to its end: a period that ends before
    // it starts would credit where it should charge.
    if (!m_start.isValid() || !m_end.isValid() || m_end < m_start) {
        stop(QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
        return;
    }
    const QStringList unreadable = billfigures::unreadableBills(
        m_connection, {billfigures::rentTables(m_traits.reads), m_htBh, 0});
    if (!unreadable.isEmpty()) {
        stop(billfigures::unreadableMessage(unreadable));
        return;
    }
    if (auto h = contractheader::load(m_connection, m_htBh, m_traits.header)) {
        m_contractType = h->htlx;
        SetSettleMode(h->jsfs);
        m_header = *h;
    }
    buildRows(m_contractType == contractheader::sublease);
}

void StatementEngine::tell(const QString &message) const
{
    if (m_voice)
        m_voice->tell(message, OperatorVoice::Tone::Error);
}

void StatementEngine::stop(const QString &why)
{
    m_stopped = true;
    tell(why);
}

void StatementEngine::fillReport(StatementReport &report) const
{
    report.clearReport();
    report.setVariable(QStringLiteral("单位名称"), m_header.khqc);
    if (m_traits.reportsProjectAddress)
        report.setVariable(QStringLiteral("工程地址"), m_header.gcdz);
    report.setVariable(QStringLiteral("工程名称"), m_header.gcmc);
    report.setVariable(QStringLiteral("合同编号"), m_header.htbh);
    report.setVariable(QStringLiteral("合同类型"), m_contractType);
    report.setVariable(QStringLiteral("备注"), m_remark);
    report.setVariable(QStringLiteral("开始日期"), m_start);
    report.setVariable(QStringLiteral("结束日期"), m_end);
    addReportVariables(report);
    report.addDataSet(m_traits.dataSetName, resultTable());
}

void StatementEngine::PreviewReport(StatementReport &report) const
{
    if (!m_open || m_stopped)
        return;
    fillReport(report);
    report.previewReport(m_traits.templateNumber);
}

void StatementEngine::printTemplate(StatementReport &report) const
{
    if (!m_open || m_stopped)
        return;
    fillReport(report);
    report.printReport(m_traits.templateNumber);
}

void StatementEngine::DesignReport(StatementReport &report) const
{
    fillReport(report);
    report.designReport(m_traits.templateNumber);
}
