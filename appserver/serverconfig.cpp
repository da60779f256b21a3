#include "serverconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString CompanyPrefix = QStringLiteral("company.");

QString absoluteTo(const QString &base, const QString &path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

} // namespace

ServerConfig ServerConfig::load(const QString &iniPath)
{
    ServerConfig c;
    c.iniPath = QFileInfo(iniPath).absoluteFilePath();
    const QString base = QFileInfo(c.iniPath).absolutePath();
    QSettings s(c.iniPath, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("server"));
    c.address = s.value(QStringLiteral("address"), c.address).toString();
    c.port = s.value(QStringLiteral("port"), c.port).toInt();
    c.transferDir = absoluteTo(base, s.value(QStringLiteral("transfer_dir"),
                                             QStringLiteral("transfer")).toString());
    c.centralDbPath = absoluteTo(base, s.value(QStringLiteral("central_db"),
                                               QStringLiteral("tavo.sqlite")).toString());
    c.tlsCertificate = absoluteTo(base, s.value(QStringLiteral("tls_certificate")).toString());
    c.tlsKey = absoluteTo(base, s.value(QStringLiteral("tls_key")).toString());
    ServerLimits &l = c.limits;
    l.maxFrameBeforeLogin = s.value(QStringLiteral("max_frame_before_login"),
                                    l.maxFrameBeforeLogin).toLongLong();
    l.maxFrame = s.value(QStringLiteral("max_frame"), l.maxFrame).toLongLong();
    l.loginTimeoutMs = s.value(QStringLiteral("login_timeout_ms"), l.loginTimeoutMs).toInt();
    l.idleTimeoutSeconds = s.value(QStringLiteral("idle_timeout_s"), l.idleTimeoutSeconds).toInt();
    l.maxConnections = s.value(QStringLiteral("max_connections"), l.maxConnections).toInt();
    l.maxResultBytes = s.value(QStringLiteral("max_result_bytes"), l.maxResultBytes).toLongLong();
    l.maxBufferedOutput = s.value(QStringLiteral("max_buffered_output"),
                                  l.maxBufferedOutput).toLongLong();
    l.failedLoginBaseDelayMs = s.value(QStringLiteral("failed_login_delay_ms"),
                                       l.failedLoginBaseDelayMs).toInt();
    l.failedLoginMaxDelayMs = s.value(QStringLiteral("failed_login_max_delay_ms"),
                                      l.failedLoginMaxDelayMs).toInt();
    l.busyTimeoutMs = s.value(QStringLiteral("busy_timeout_ms"), l.busyTimeoutMs).toInt();
    s.endGroup();

    for (const QString &group : s.childGroups()) {
        if (!group.startsWith(CompanyPrefix))
            continue;
        s.beginGroup(group);
        CompanyConfig co;
        co.name = group.mid(CompanyPrefix.size());
        co.backend = s.value(QStringLiteral("backend"), co.backend).toString().toLower();
        co.sqlitePath = absoluteTo(base, s.value(QStringLiteral("path")).toString());
        co.pgConnection = s.value(QStringLiteral("pg_connection")).toString();
        co.pgDatabase = s.value(QStringLiteral("pg_database")).toString();
        co.secretRecord = s.value(QStringLiteral("secret")).toString();
        s.endGroup();
        c.companies.insert(co.name.toLower(), co);
    }
    return c;
}

void ServerConfig::save() const
{
    QSettings s(iniPath, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("server"));
    s.setValue(QStringLiteral("address"), address);
    s.setValue(QStringLiteral("port"), port);
    s.setValue(QStringLiteral("transfer_dir"), transferDir);
    s.setValue(QStringLiteral("central_db"), centralDbPath);
    if (!tlsCertificate.isEmpty()) {
        s.setValue(QStringLiteral("tls_certificate"), tlsCertificate);
        s.setValue(QStringLiteral("tls_key"), tlsKey);
    }
    s.endGroup();
    for (const CompanyConfig &co : companies) {
        s.beginGroup(CompanyPrefix + co.name);
        s.setValue(QStringLiteral("backend"), co.backend);
        if (co.isPostgres()) {
            s.setValue(QStringLiteral("pg_connection"), co.pgConnection);
            s.setValue(QStringLiteral("pg_database"), co.pgDatabase);
        } else {
            s.setValue(QStringLiteral("path"), co.sqlitePath);
        }
        s.setValue(QStringLiteral("secret"), co.secretRecord);
        s.endGroup();
    }
    s.sync();
}

const CompanyConfig *ServerConfig::company(const QString &name) const
{
    auto it = companies.constFind(name.trimmed().toLower());
    return it == companies.constEnd() ? nullptr : &it.value();
}

void ServerConfig::setCompany(const CompanyConfig &company)
{
    companies.insert(company.name.toLower(), company);
}

QString ServerConfig::describe() const
{
    QString out;
    out += QStringLiteral("settings file: %1\n").arg(iniPath);
    out += QStringLiteral("listen: %1:%2\n").arg(address).arg(port);
    out += QStringLiteral("transfer folder: %1\n").arg(transferDir);
    out += QStringLiteral("central database: %1\n").arg(centralDbPath);
    out += QStringLiteral("tls: %1\n").arg(tlsCertificate.isEmpty() ? QStringLiteral("off")
                                                                     : tlsCertificate);
    const ServerLimits &l = limits;
    out += QStringLiteral("limits: frame before login %1 B, frame %2 B, login %3 ms, idle %4 s, "
                          "connections %5, result %6 B, output buffer %7 B, "
                          "failed-login delay %8..%9 ms\n")
               .arg(l.maxFrameBeforeLogin).arg(l.maxFrame).arg(l.loginTimeoutMs)
               .arg(l.idleTimeoutSeconds).arg(l.maxConnections).arg(l.maxResultBytes)
               .arg(l.maxBufferedOutput).arg(l.failedLoginBaseDelayMs)
               .arg(l.failedLoginMaxDelayMs);
    for (const CompanyConfig &co : companies) {
        out += QStringLiteral("company %1: %2 %3, secret %4\n")
                   .arg(co.name, co.backend,
                        co.isPostgres() ? co.pgDatabase : co.sqlitePath,
                        co.secretRecord.isEmpty() ? QStringLiteral("not set")
                                                  : QStringLiteral("set"));
    }
    return out;
}
