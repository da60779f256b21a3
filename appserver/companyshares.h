#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// The logged-in clients of each company, each company within its share of the
// server's connections: the clients of one company cannot take every connection
// and lock the others out. Shared by all sessions, whatever their threads.
class CompanyShares
{
public:
    explicit CompanyShares(qint64 perCompany) : m_perCompany(perCompany) {}

    // Takes a connection of the company's share; false when it holds the whole share.
    bool take(const QString &company);
    void giveBack(const QString &company);
    qint64 perCompany() const { return m_perCompany; }

private:
    static QString key(const QString &company) { return company.trimmed().toLower(); }

    const qint64 m_perCompany;
    QMutex m_mutex;
    QHash<QString, qint64> m_held;
};
