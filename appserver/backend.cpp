#include "backend.h"

#include "companyguard.h"
#include "decimal.h"

std::unique_ptr<Backend> openBackend(const CompanyConfig &company, const ServerConfig &server)
{
    // Every connection belongs to a session of its company, so that a restore can take the
    // company offline; one opened without a session is a session of its own.
    return CompanySession::openAlone(company, server);
}

StatementStopped::StatementStopped()
    : StatementEndsTransaction(QStringLiteral("语句执行时间超过应用服务器的限制，已被停止"))
{
}

ResultSet Backend::query(const QString &sql, const SqlParams &params, qint64 maxBytes)
{
    CollectedResult result(maxBytes);
    streamQuery(sql, params, result);
    return result.take();
}

void CollectedResult::row(const QVariantList &cells)
{
    m_meter.add(cells);
    m_result.rows.append(cells);
}

void CollectedResult::end(const QList<ColumnInfo> &columns)
{
    m_result.columns = columns;
    wholeNumbersAsDecimals(m_result);
}
