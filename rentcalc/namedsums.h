#pragma once

#include "decimal.h"

#include <QList>
#include <QStringList>

// Amounts summed per name, in the order the names are first met; names compare exactly
// (case-sensitive) and an empty name is not listed.
class NamedSums
{
public:
    void add(const QString &name, const Decimal &amount)
    {
        const qsizetype at = m_names.indexOf(name);
        if (at >= 0) {
            m_amounts[at] += amount;
        } else if (!name.isEmpty()) {
            m_names.append(name);
            m_amounts.append(amount);
        }
    }
    void clear()
    {
        m_names.clear();
        m_amounts.clear();
    }
    qsizetype size() const { return m_names.size(); }
    QString name(qsizetype i) const { return m_names[i]; }
    Decimal amount(qsizetype i) const { return m_amounts[i]; }
    const QStringList &names() const { return m_names; }
    const QList<Decimal> &amounts() const { return m_amounts; }

private:
    QStringList m_names;
    QList<Decimal> m_amounts;
};
