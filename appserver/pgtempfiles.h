#pragma once

#include <QStringList>

struct ServerConfig;

// The temporary files a PostgreSQL company's statements write (a large sort, a hash)
// are bounded by its role's temp_file_limit, which only a superuser may set. Where
// `setWherePossible` and the company's admin role may, it is set to max_temp_bytes;
// the answer says, one line per company, the limit in force, or that the database
// administrator must set it and how.
QStringList temporaryFileLimits(const ServerConfig &config, bool setWherePossible);
