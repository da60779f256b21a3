#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// The logged-in clients of each company, each company within its share of the
// server's connections, and never so many that a company with fewer than its first
// connections finds none free: the clients of one company, or of two, cannot take
// every connection and lock the others out. Shared by all sessions, whatever their
// threads.
class CompanyShares
{
public:
    struct Settings {
        qint64 connections = 1000; // logged-in clients of all companies together
        qint64 perCompany = 500;
        qint64 companies = 1; // the companies the server offers
    };
    enum class Refusal {
        None,
        ShareFull,    // the company holds its whole share
        KeptForOthers // what is free is kept for companies with fewer connections
    };

    explicit CompanyShares(const Settings &settings);

    // Takes a connection for the company, or answers why not.
    Refusal take(const QString &company);
    void giveBack(const QString &company);
    qint64 perCompany() const { return m_settings.perCompany; }
    // Connections kept for each company until it holds them: its first ones.
    qint64 firstConnections() const { return m_first; }

private:
    static QString key(const QString &company) { return company.trimmed().toLower(); }
    qint64 keptForOthers(const QString &company) const;

    const Settings m_settings;
    const qint64 m_first;
    QMutex m_mutex;
    QHash<QString, qint64> m_held;
    qint64 m_total = 0;
};
