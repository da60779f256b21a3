#include "statementengine.h"

#include "billfigures.h"
#include "fieldvalue.h"
#include "remoteconnection.h"

#include <QHash>
#include <QSet>

StatementEngine::StatementEngine(RemoteConnection &connection, const EngineTraits &traits)
    : m_connection(connection), m_traits(traits), m_mode(traits.days, traits.repeat)
{
}

void StatementEngine::Calculate()
{
    m_open = true;
    m_stopReason.clear();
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
    m_stopReason = why;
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
    report.addDataSet(m_traits.dataSetName, shownTable());
}

ResultTable StatementEngine::shownTable() const
{
    ResultTable table = resultTable();
    CopiedRows shown;
    CopyResultTo(shown);
    if (shown.rows.size() != table.rows.size())
        return table;
    // The fields the copy writes: one it leaves out of a row (a zero it leaves empty) the
    // printout leaves empty too.
    QSet<QString> written;
    for (const QVariantMap &row : std::as_const(shown.rows))
        for (const QString &name : row.keys())
            written.insert(name.toLower());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        QHash<QString, QVariant> byName;
        for (auto it = shown.rows[r].cbegin(); it != shown.rows[r].cend(); ++it)
            byName.insert(it.key().toLower(), it.value());
        for (qsizetype f = 0; f < table.fields.size(); ++f) {
            const Figure kind = table.figures.value(f, Figure::None);
            const QString name = table.fields[f].toLower();
            if (kind == Figure::None || kind == Figure::Date || !written.contains(name))
                continue;
            // The figure as rounded for the window, whether written as a number or its text.
            QVariant &cell = table.rows[r][f];
            const std::optional<Decimal> figure = fieldvalue::toNumber(byName.value(name));
            if (!figure)
                cell = QVariant();
            else if (fieldvalue::toNumber(cell) != figure)
                cell = QVariant::fromValue(*figure);
        }
    }
    return table;
}

void StatementEngine::PreviewReport(StatementReport &report) const
{
    if (!m_open || stopped())
        return;
    fillReport(report);
    report.previewReport(m_traits.templateNumber);
}

void StatementEngine::printTemplate(StatementReport &report) const
{
    if (!m_open || stopped())
        return;
    fillReport(report);
    report.printReport(m_traits.templateNumber);
}

void StatementEngine::DesignReport(StatementReport &report) const
{
    fillReport(report);
    report.designReport(m_traits.templateNumber);
}
