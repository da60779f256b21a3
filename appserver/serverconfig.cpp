/*
 * Reads the server's INI file into a ServerConfig, writes it back, and reports on it. The [server]
 * group gives the address, port, paths and the limits, and each company.<name> group gives one
 * CompanyConfig. Relative paths are resolved against the file's own folder. A limit that is not a
 * number, or is out of its range, never stops loading: it keeps its default and adds a line to
 * `warnings`. One table of limits serves loading, the warnings and describe(), so a limit added
 * there is read and printed with no other change.
 */
#include "serverconfig.h"

#include "tlssetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <algorithm>
#include <sys/stat.h>

namespace
{

// The text after this prefix is the company's name as written; the map key is that name
// lowercased.
const QString CompanyPrefix = QStringLiteral("company.");

// An empty path stays empty, so an unset setting does not become the base folder; a relative one
// is resolved and cleaned, e.g. base /etc/app and "../data/x" give /etc/data/x.
QString absoluteTo(const QString &base, const QString &path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

// Every limit with its key and the values it may take: a value outside them,
// or one that is not a number, leaves the default in force and says so.
struct LimitSetting {
    const char *key;
    // The ServerLimits member this key sets, so loading, warnings and describe() all reach the
    // field through the same entry.
    qint64 ServerLimits::*field;
    // Bounds are inclusive: a value equal to min or max is taken.
    qint64 min;
    qint64 max;
};

constexpr qint64 KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;
constexpr qint64 Week = 7 * 86400;

// A frame after login must hold an upload chunk of the client (256 KiB).
const LimitSetting LimitSettings[] = {
    {"max_frame_before_login", &ServerLimits::maxFrameBeforeLogin, 1 * KiB, 1 * MiB},
    {"max_frame", &ServerLimits::maxFrame, 1 * MiB, 1 * GiB},
    {"login_timeout_ms", &ServerLimits::loginTimeoutMs, 100, 600000},
    {"hello_timeout_ms", &ServerLimits::helloTimeoutMs, 100, 600000},
    {"idle_timeout_s", &ServerLimits::idleTimeoutSeconds, 1, Week},
    {"transaction_idle_timeout_s", &ServerLimits::transactionIdleTimeoutSeconds, 1, 3600},
    {"keepalive_s", &ServerLimits::keepAliveSeconds, 1, 7200},
    {"frame_timeout_s", &ServerLimits::frameTimeoutSeconds, 1, 3600},
    {"max_connections", &ServerLimits::maxConnections, 1, 100000},
    {"max_connections_per_company", &ServerLimits::maxConnectionsPerCompany, 1, 100000},
    {"max_login_places", &ServerLimits::maxLoginPlaces, 1, 100000},
    {"max_login_places_per_address", &ServerLimits::maxLoginPlacesPerAddress, 1, 100000},
    {"max_result_bytes", &ServerLimits::maxResultBytes, 1 * KiB, 16 * GiB},
    {"max_results_in_flight_bytes", &ServerLimits::maxResultsInFlightBytes, 1 * MiB, 64 * GiB},
    {"max_buffered_output", &ServerLimits::maxBufferedOutput, 64 * KiB, 16 * GiB},
    {"max_unfinished_requests_bytes", &ServerLimits::maxUnfinishedRequestsBytes, 1 * MiB, 64 * GiB},
    {"max_request_params", &ServerLimits::maxRequestParams, 1, 1000000},
    {"failed_login_delay_ms", &ServerLimits::failedLoginBaseDelayMs, 0, 60000},
    {"failed_login_max_delay_ms", &ServerLimits::failedLoginMaxDelayMs, 0, 600000},
    {"failed_login_forget_s", &ServerLimits::failedLoginForgetSeconds, 1, Week},
    {"busy_timeout_ms", &ServerLimits::busyTimeoutMs, 0, 25000},
    {"statement_timeout_s", &ServerLimits::statementTimeoutSeconds, 1, Week},
    {"max_upload_bytes", &ServerLimits::maxUploadBytes, 1 * MiB, 1024 * GiB},
    {"max_transfer_folder_bytes", &ServerLimits::maxTransferFolderBytes, 1 * MiB, 1024 * GiB},
    {"max_transfer_folder_files", &ServerLimits::maxTransferFolderFiles, 10, 10000000},
    {"db_release_idle_s", &ServerLimits::databaseReleaseSeconds, 1, 86400},
    {"pg_pool_size", &ServerLimits::pgPoolSize, 1, 10000},
    {"max_sqlite_heap_bytes", &ServerLimits::maxSqliteHeapBytes, 16 * MiB, 1024 * GiB},
    {"max_temp_bytes", &ServerLimits::maxTempBytes, 1 * MiB, 1024 * GiB},
};

// Keys whose meaning changed, and so their names: a value set for the old meaning is not
// taken for the new one. They counted the clients logging in at once, each with a thread of
// its own, and turned one more away; a site's small number there (the default was 64) would,
// as places that a crowd's newcomers take in turn, leave each client logging in a fraction of
// a second. The server starts with the new key's value, and says so.
struct RenamedSetting {
    // Only whether this key is present matters; its value is quoted in the warning, never stored.
    const char *oldKey;
    const char *key;
    qint64 ServerLimits::*field;
};

const RenamedSetting RenamedSettings[] = {
    {"max_prelogin_connections", "max_login_places", &ServerLimits::maxLoginPlaces},
    {"max_prelogin_per_address", "max_login_places_per_address",
     &ServerLimits::maxLoginPlacesPerAddress},
};

// Warns only. Called after the limits are loaded, so the value it reports for the new key is the
// one actually in force.
void warnOfRenamed(const QSettings &s, const ServerLimits &limits, QStringList &warnings)
{
    for (const RenamedSetting &setting : RenamedSettings) {
        const QString oldKey = QLatin1String(setting.oldKey);
        if (!s.contains(oldKey))
            continue;
        warnings << QStringLiteral("%1 = %2 is no longer read: it counted the clients logging "
                                   "in, each with a thread, and turned one more away; they are "
                                   "now places, which newcomers take from the client logging in "
                                   "longest, set by %3; using %3 = %4")
                        .arg(oldKey, s.value(oldKey).toString(), QLatin1String(setting.key))
                        .arg(limits.*setting.field);
    }
}

// Expects `s` to be inside the [server] group already. The adjustments after the loop run on the
// final values, so they also correct values that passed their own range check.
void loadLimits(QSettings &s, ServerLimits &limits, QStringList &warnings)
{
    for (const LimitSetting &setting : LimitSettings) {
        const QString key = QLatin1String(setting.key);
        if (!s.contains(key))
            continue;
        bool ok = false;
        // Trimmed first, so " 64 " is taken; "64k" or "1.5" fails the conversion and leaves `ok`
        // false.
        const qint64 value = s.value(key).toString().trimmed().toLongLong(&ok);
        // For example, max_frame = 512 is below 1 MiB (1048576) and is refused, keeping the
        // default.
        if (!ok || value < setting.min || value > setting.max) {
            // The last value reported is the field's current one, which is still ServerLimits'
            // default because each field appears once in the table.
            warnings << QStringLiteral("%1 = %2 is not a number from %3 to %4; using %5")
                            .arg(key, s.value(key).toString())
                            .arg(setting.min)
                            .arg(setting.max)
                            .arg(limits.*setting.field);
            continue;
        }
        limits.*setting.field = value;
    }
    // The ceiling is never below the base: base 5000 with max 1000 becomes max 5000.
    limits.failedLoginMaxDelayMs =
        std::max(limits.failedLoginMaxDelayMs, limits.failedLoginBaseDelayMs);
    // Derived only when the key is absent; a key present but refused keeps the plain default. For
    // example, max_connections 100 gives 50, and 1 gives 0, raised to 1.
    if (!s.contains(QStringLiteral("max_connections_per_company")))
        limits.maxConnectionsPerCompany = std::max<qint64>(1, limits.maxConnections / 2);
    // At least one whole frame must fit in the memory for unfinished requests: max_frame 256 MiB
    // with 64 MiB here becomes 256 MiB.
    limits.maxUnfinishedRequestsBytes =
        std::max(limits.maxUnfinishedRequestsBytes, limits.maxFrame);
    warnOfRenamed(s, limits, warnings);
}

} // namespace

// Keys missing from the file keep ServerConfig's own defaults; nothing here fails.
ServerConfig ServerConfig::load(const QString &iniPath)
{
    ServerConfig c;
    // Made absolute before anything else, so relative paths below follow the file's folder, not
    // the working directory.
    c.iniPath = QFileInfo(iniPath).absoluteFilePath();
    const QString base = QFileInfo(c.iniPath).absolutePath();
    QSettings s(c.iniPath, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("server"));
    c.address = s.value(QStringLiteral("address"), c.address).toString();
    c.port = s.value(QStringLiteral("port"), c.port).toInt();
    c.transferDir = absoluteTo(
        base, s.value(QStringLiteral("transfer_dir"), QStringLiteral("transfer")).toString());
    c.centralDbPath = absoluteTo(
        base, s.value(QStringLiteral("central_db"), QStringLiteral("tavo.sqlite")).toString());
    // Left empty when unset, since absoluteTo keeps an empty path empty.
    c.tlsCertificate = absoluteTo(base, s.value(QStringLiteral("tls_certificate")).toString());
    c.tlsKey = absoluteTo(base, s.value(QStringLiteral("tls_key")).toString());
    loadLimits(s, c.limits, c.warnings);
    s.endGroup();

    // Read after endGroup, so these are the top-level groups; any group without the prefix is
    // ignored.
    for (const QString &group : s.childGroups()) {
        if (!group.startsWith(CompanyPrefix))
            continue;
        s.beginGroup(group);
        CompanyConfig co;
        co.name = group.mid(CompanyPrefix.size());
        // Lowercased, so "SQLite" and "sqlite" are read alike.
        co.backend = s.value(QStringLiteral("backend"), co.backend).toString().toLower();
        co.sqlitePath = absoluteTo(base, s.value(QStringLiteral("path")).toString());
        co.pgConnection = s.value(QStringLiteral("pg_connection")).toString();
        co.pgAdminConnection = s.value(QStringLiteral("pg_admin_connection")).toString();
        co.pgDatabase = s.value(QStringLiteral("pg_database")).toString();
        co.secretRecord = s.value(QStringLiteral("secret")).toString();
        s.endGroup();
        // Keyed case-insensitively: two groups that differ only in case leave just the one read
        // later.
        c.companies.insert(co.name.toLower(), co);
    }
    return c;
}

void ServerConfig::save() const
{
    // The file holds PostgreSQL passwords: it is made readable by its owner only, and
    // a file that was there before with a wider mode is narrowed.
    const mode_t mask = ::umask(077);
    // Declared before the QSettings, so it is destroyed after it: the file has been written and
    // closed before the old umask comes back and the mode is narrowed to 0600.
    const auto restoreMask = qScopeGuard([this, mask] {
        ::umask(mask);
        ::chmod(QFile::encodeName(iniPath).constData(), S_IRUSR | S_IWUSR);
    });
    QSettings s(iniPath, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("server"));
    s.setValue(QStringLiteral("address"), address);
    s.setValue(QStringLiteral("port"), port);
    s.setValue(QStringLiteral("transfer_dir"), transferDir);
    s.setValue(QStringLiteral("central_db"), centralDbPath);
    // With no certificate, neither key is written, so whatever the file already holds for them
    // stays.
    if (!tlsCertificate.isEmpty()) {
        s.setValue(QStringLiteral("tls_certificate"), tlsCertificate);
        s.setValue(QStringLiteral("tls_key"), tlsKey);
    }
    s.endGroup();
    for (const CompanyConfig &co : companies) {
        // The group keeps the name's own case, as load() read it.
        s.beginGroup(CompanyPrefix + co.name);
        s.setValue(QStringLiteral("backend"), co.backend);
        // Only the keys of the company's own backend are written.
        if (co.isPostgres()) {
            s.setValue(QStringLiteral("pg_connection"), co.pgConnection);
            s.setValue(QStringLiteral("pg_admin_connection"), co.pgAdminConnection);
            s.setValue(QStringLiteral("pg_database"), co.pgDatabase);
        } else {
            s.setValue(QStringLiteral("path"), co.sqlitePath);
        }
        s.setValue(QStringLiteral("secret"), co.secretRecord);
        s.endGroup();
    }
    s.sync();
}

QString ServerConfig::exposure() const
{
    struct stat st;
    // No message when stat fails or when no group or other bit is set; a mode of 0640 has the
    // group read bit and is reported.
    if (::stat(QFile::encodeName(iniPath).constData(), &st) != 0 ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return {};
    return QStringLiteral("%1 may be read or changed by other users, and it holds the database "
                          "passwords and the connection secrets' verifiers; make it its "
                          "owner's only (chmod 600 %1) and start again")
        .arg(iniPath);
}

const CompanyConfig *ServerConfig::company(const QString &name) const
{
    // Trimmed and lowercased to match load()'s keys, so " Shop " finds company.Shop.
    auto it = companies.constFind(name.trimmed().toLower());
    return it == companies.constEnd() ? nullptr : &it.value();
}

void ServerConfig::setCompany(const CompanyConfig &company)
{
    // Replaces any company whose name differs only in case.
    companies.insert(company.name.toLower(), company);
}

QString ServerConfig::describe() const
{
    QString out;
    out += QStringLiteral("settings file: %1\n").arg(iniPath);
    out += QStringLiteral("listen: %1:%2\n").arg(address).arg(port);
    out += QStringLiteral("transfer folder: %1\n").arg(transferDir);
    out += QStringLiteral("central database: %1\n").arg(centralDbPath);
    if (usesTls()) {
        QString error;
        // Loads the TLS setup on the spot, so the output shows either the certificate's
        // fingerprint or why it cannot be used.
        const auto tls = tlssetup::load(*this, &error);
        out += tls ? QStringLiteral("tls: %1, certificate sha-256 %2\n")
                         .arg(tlsCertificate, tlssetup::fingerprint(tls->localCertificate()))
                   : QStringLiteral("tls: unusable, %1\n").arg(error);
    } else {
        out += QStringLiteral("tls: off\n");
    }
    // Printed in table order with the values in force, including the derived ones.
    for (const LimitSetting &setting : LimitSettings)
        out +=
            QStringLiteral("%1 = %2\n").arg(QLatin1String(setting.key)).arg(limits.*setting.field);
    for (const CompanyConfig &co : companies) {
        out +=
            QStringLiteral("company %1: %2 %3, secret %4\n")
                .arg(co.name, co.backend, co.isPostgres() ? co.pgDatabase : co.sqlitePath,
                     co.secretRecord.isEmpty() ? QStringLiteral("not set") : QStringLiteral("set"));
    }
    return out;
}
