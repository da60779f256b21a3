/*
 * Reports, one line per PostgreSQL company, the temp_file_limit its role runs under, first setting
 * it through the admin connection where asked and where it is still unlimited. Each read opens a
 * new connection, so a value stored by ALTER ROLE, which only later sessions take up, shows in the
 * read after it. A failure for one company becomes that company's line, and the next company is
 * still checked.
 */
#include "pgtempfiles.h"

#include "pgconnection.h"
#include "remoteerror.h"
#include "serverconfig.h"

namespace
{

// Reads the setting a new session of the company's role gets; a missing row gives an empty text,
// not an exception.
QString roleLimit(const CompanyConfig &company)
{
    PgConnection db(company.pgConnection, company.pgDatabase, 0);
    return db.query(QStringLiteral("select current_setting('temp_file_limit')"), {}, 1024)
        .rows.value(0)
        .value(0)
        .toString();
}

// ALTER ROLE, with the role's name quoted by the database itself.
QString alterRoleStatement(PgConnection &db, const QString &role, const QString &limit)
{
    return db
        .query(QStringLiteral("select format('alter role %I set temp_file_limit = %L', "
                              ":role::text, :limit::text)"),
               {{QStringLiteral("role"), role}, {QStringLiteral("limit"), limit}}, 4096)
        .rows.value(0)
        .value(0)
        .toString();
}

} // namespace

QStringList temporaryFileLimits(const ServerConfig &config, bool setWherePossible)
{
    QStringList lines;
    // The wanted value in kilobytes, rounded down: a max_temp_bytes of 1073741824 gives
    // "1048576kB".
    const QString wanted = QStringLiteral("%1kB").arg(config.limits.maxTempBytes / 1024);
    for (const CompanyConfig &company : config.companies) {
        if (!company.isPostgres())
            continue;
        const QString prefix = QStringLiteral("company %1: ").arg(company.name);
        try {
            if (setWherePossible && !company.pgAdminConnection.isEmpty() &&
                roleLimit(company) == QLatin1String("-1")) {
                try {
                    PgConnection admin(company.pgAdminConnection, QStringLiteral("postgres"), 0);
                    admin.command(
                        alterRoleStatement(admin, company.pgDatabase, wanted).toUtf8().constData());
                } catch (const RemoteError &) {
                    // not a superuser: said below
                }
            }
            const QString limit = roleLimit(company);
            if (limit != QLatin1String("-1")) {
                lines << prefix + QStringLiteral("temp_file_limit = ") + limit;
                continue;
            }
            // format() needs no privilege, so the company's own role builds the statement shown to
            // the administrator.
            PgConnection any(company.pgConnection, company.pgDatabase, 0);
            lines << prefix +
                         QStringLiteral("temp_file_limit is not set, its temporary files are "
                                        "unbounded: the database administrator must set it, as a "
                                        "superuser: %1")
                             .arg(alterRoleStatement(any, company.pgDatabase, wanted));
        } catch (const RemoteError &e) {
            lines << prefix + QStringLiteral("temp_file_limit not read: ") + e.message();
        }
    }
    return lines;
}
