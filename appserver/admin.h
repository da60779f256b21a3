#pragma once

#include "serverconfig.h"

#include <QStringList>

// The administration commands of appserver: create a company database, set its
// connection secret, add demonstration data, drop it, give an old PostgreSQL
// company its own role, show the settings.
class Admin
{
public:
    explicit Admin(ServerConfig &config) : m_config(config) {}

    struct CreateOptions {
        QString name;
        QString sqlitePath;   // default: data/<name>.sqlite beside the ini file
        QString pgConnection; // set: PostgreSQL instead of SQLite
        QString pgDatabase;   // default: qintra_<name>
        bool demo = false;
    };
    void createCompany(const CreateOptions &options);
    void setSecret(const QString &name, const QString &secret);
    void addDemoData(const QString &name);
    void dropCompany(const QString &name);
    void giveOwnRole(const QString &name);
    // The TCP port the server listens on, from its next start.
    void setPort(const QString &port);
    QString show() const;

private:
    const CompanyConfig &requireCompany(const QString &name) const;
    void createCentral(const CompanyConfig &company);

    ServerConfig &m_config;
};

// Runs the command line; answers the exit code.
int runAdminCommand(ServerConfig &config, const QStringList &args);
