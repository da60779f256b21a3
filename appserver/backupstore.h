#pragma once

#include "serverconfig.h"

#include <QString>

// The backend's own backup file of a company database. On SQLite it is a copy of
// the database file made with SQLite's online backup; on PostgreSQL an archive of
// pg_dump. Either is written while operators keep working and holds the committed
// state of one moment. A backup restores on the backend that made it.
namespace backupstore
{

// Writes the backup of the company to `path`, replacing a file of that name. A backup
// that would take more than `maxBytes` is stopped and refused.
void write(const CompanyConfig &company, const ServerLimits &limits, const QString &path,
           qint64 maxBytes);

// Throws RemoteError, with a text for the operator, unless `path` holds a backup
// of a company database that this company's backend can restore.
void check(const CompanyConfig &company, const QString &path);

// Replaces the company's database with the backup in `path`, after check(). The
// replacement is one transaction: when it fails, the database is as it was.
// Other connections must have let go of the database first.
void restore(const CompanyConfig &company, const ServerLimits &limits, const QString &path);

} // namespace backupstore
