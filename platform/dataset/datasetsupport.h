#pragma once

#include "fieldvalue.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// Small pieces shared by the files that implement DataSet.
namespace datasetsupport
{

// The key text of several values: fieldvalue::keyText of each, joined.
inline QString joinedKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &v : values)
        key += fieldvalue::keyText(v) + u'\x1f';
    return key;
}

// Field names separated by ';'.
inline QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        out.append(n.trimmed());
    return out;
}

// Points the fields at another stored row and back again when it goes out of scope.
class ActivePosition
{
public:
    ActivePosition(int &active, int position) : m_active(active), m_saved(active)
    {
        m_active = position;
    }
    ~ActivePosition() { m_active = m_saved; }
    ActivePosition(const ActivePosition &) = delete;
    ActivePosition &operator=(const ActivePosition &) = delete;

private:
    int &m_active;
    int m_saved;
};

} // namespace datasetsupport
