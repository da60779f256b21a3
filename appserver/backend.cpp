#include "backend.h"

#include "decimal.h"
#include "pgbackend.h"
#include "sqlitebackend.h"

std::unique_ptr<Backend> openBackend(const CompanyConfig &company, const ServerConfig &server)
{
    if (company.isPostgres())
        return std::make_unique<PgBackend>(company.pgConnection, company.pgDatabase);
    return std::make_unique<SqliteBackend>(company.sqlitePath, server.centralDbPath,
                                           server.limits.busyTimeoutMs);
}

qint64 approximateSize(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: return 8 + value.toString().size() * 2;
    case QMetaType::QByteArray: return 8 + value.toByteArray().size();
    default: return 16;
    }
}
