#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// What the server has for all companies together (connections, memory for requests)
// shared out among them: each company within its share, and never so much taken that a
// company with less than its first part finds none free. The clients of one company, or
// of two, cannot take it all and lock the others out. Shared by all sessions, whatever
// their threads.
class CompanyShares
{
public:
    struct Settings {
        qint64 total = 1000; // for all companies together
        qint64 perCompany = 500;
        qint64 companies = 1; // the companies the server offers
    };
    enum class Refusal {
        None,
        ShareFull,    // the company holds its whole share
        KeptForOthers // what is free is kept for companies holding less than their first part
    };

    explicit CompanyShares(const Settings &settings);

    // Takes `amount` for the company, or answers why not.
    Refusal take(const QString &company, qint64 amount = 1);
    void giveBack(const QString &company, qint64 amount = 1);
    qint64 perCompany() const { return m_settings.perCompany; }
    // What is kept for each company until it holds that much: total ÷ (2 × companies).
    qint64 firstPart() const { return m_first; }

private:
    static QString key(const QString &company) { return company.trimmed().toLower(); }
    qint64 keptForOthers(const QString &company) const;

    const Settings m_settings;
    const qint64 m_first;
    QMutex m_mutex;
    QHash<QString, qint64> m_held;
    qint64 m_total = 0;
};
