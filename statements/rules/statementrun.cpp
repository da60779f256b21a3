/*
 * Runs one statement window's engine. The constructor asks the window spec's factory for the
 * engine and its optional hooks, once per window. refusal() checks the operator's input. run()
 * passes the options, contract and period into the engine, calculates, copies the rows into the
 * window table and flushes any rows held for sorting. summary() and gridPrintVariables() read the
 * engine's state after the last calculation.
 */
#include "statementrun.h"

#include "companysettings.h"
#include "rentvalues.h"
#include "windowtable.h"

#include <QRegularExpression>

StatementRun::StatementRun(const StatementWindowSpec &spec, RemoteConnection &connection,
                           CompanySettings &settings)
    : m_spec(spec), m_settings(settings), m_parts(spec.engine(connection, settings))
{
}

std::optional<int> StatementRun::minLeaseDays(const QString &text)
{
    // Allows surrounding blanks, an optional plus and 1 to 9 digits, so the value always fits an
    // int; " +12 " gives 12, while "-3", "1.5" and an empty box are refused.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\+?[0-9]{1,9}\\s*$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toInt();
}

std::optional<QString> StatementRun::refusal(const StatementInput &input) const
{
    // Checked only where the window has the box.
    if (m_spec.minLeaseDays && !minLeaseDays(input.minLeaseDays))
        return QStringLiteral("对不起，最小出租天数请输入正整数.");
    if (input.start > input.end)
        return QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！");
    if (input.contract <= 0)
        return QStringLiteral("对不起，你没有输入合同编号！");
    return std::nullopt;
}

void StatementRun::run(const StatementInput &input, WindowTable &table)
{
    StatementEngine &engine = *m_parts.engine;
    // Only engines with that setter get a hook, so the others skip the option.
    if (m_parts.deductExcessReturns)
        m_parts.deductExcessReturns(m_settings.DeductRentOnExcessReturn);
    engine.SetContract(input.contract);
    engine.SetStartDate(input.start);
    engine.SetEndDate(input.end);
    // Text that does not parse, such as an empty box, passes 0.
    if (m_parts.minLeaseDays)
        m_parts.minLeaseDays(minLeaseDays(input.minLeaseDays).value_or(0));
    engine.Calculate();
    // The sort field must be set before CopyResultTo, because appendRow holds rows only while one
    // is set. Without a sort field, flush() appends nothing more.
    table.setSortField(m_spec.sortField);
    engine.CopyResultTo(table);
    table.flush();
}

QString StatementRun::summary() const
{
    return m_parts.summary ? m_parts.summary() : QString();
}

QList<std::pair<QString, QString>> StatementRun::gridPrintVariables() const
{
    const StatementEngine &e = *m_parts.engine;
    const ContractHeader &h = e.header();
    // Taken from the engine, so they describe the period last calculated.
    return {{QStringLiteral("htbh"), h.htbh},
            {QStringLiteral("dwmc"), h.khqc},
            {QStringLiteral("gcdz"), h.gcdz},
            {QStringLiteral("ht_lx"), e.contractType()},
            {QStringLiteral("gcmc"), h.gcmc},
            {QStringLiteral("tjsj"), rentvalues::spanText(e.startDate(), e.endDate())}};
}
