#include "writecheck.h"

#include "checkedbuild.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QString>

namespace writecheck
{

namespace
{

// The watched connections, each with the depth of the save scopes open on it. One table for
// every thread, never destroyed, as the connections of a test's static servers outlive it.
struct Registry {
    QMutex lock;
    QHash<const RemoteConnection *, int> savingDepth;
    std::function<void(const QString &sql)> refusal;
    std::function<void(const QString &table)> takeHeard;
};

Registry &registry()
{
    static Registry *const watched = new Registry;
    return *watched;
}

bool &checkOn()
{
    static bool on = checkedBuild();
    return on;
}

void changeDepth(const RemoteConnection &connection, int by)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    const auto it = r.savingDepth.find(&connection);
    if (it != r.savingDepth.end())
        *it += by;
}

} // namespace

void watch(const RemoteConnection &connection)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.savingDepth.insert(&connection, 0);
}

void unwatch(const RemoteConnection &connection)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.savingDepth.remove(&connection);
}

Saving::Saving(const RemoteConnection &connection) : m_connection(connection)
{
    changeDepth(m_connection, 1);
}

Saving::~Saving()
{
    changeDepth(m_connection, -1);
}

bool writes(const QString &sql)
{
    // The first word says what a statement does; a common table expression may write further on.
    static const QRegularExpression writing(
        QStringLiteral("^\\s*(?:(?:insert|update|delete|merge|replace|create|alter|drop|"
                       "truncate|rename|grant|revoke)\\b|with\\b.*\\b(?:insert|update|delete)\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return writing.match(sql).hasMatch();
}

QString takenTable(const QString &sql)
{
    static const QRegularExpression take(
        QStringLiteral("^\\s*update\\s+(\\w+)\\s+set\\s+(\\w+)\\s*=\\s*(\\w+)\\s*(?:where\\b|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = take.match(sql);
    return m.hasMatch() && m.captured(2).compare(m.captured(3), Qt::CaseInsensitive) == 0
               ? m.captured(1).toLower()
               : QString();
}

void check(const RemoteConnection &connection, const QString &sql)
{
    if (!checkOn())
        return;
    std::function<void(const QString &)> refusal;
    std::function<void(const QString &)> takeHeard;
    bool saving = false;
    {
        Registry &r = registry();
        const QMutexLocker locker(&r.lock);
        const auto it = r.savingDepth.constFind(&connection);
        if (it == r.savingDepth.cend())
            return;
        saving = *it > 0;
        refusal = r.refusal;
        takeHeard = r.takeHeard;
    }
    if (saving) {
        if (const QString table = takeHeard ? takenTable(sql) : QString(); !table.isEmpty())
            takeHeard(table);
        return;
    }
    if (!writes(sql))
        return;
    if (refusal)
        refusal(sql);
    else
        qFatal("a write is sent outside a save's transaction: %s", qPrintable(sql));
}

void setChecked(bool on)
{
    checkOn() = on;
}

void setRefusal(std::function<void(const QString &sql)> refusal)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.refusal = std::move(refusal);
}

void setTakeHeard(std::function<void(const QString &table)> heard)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.takeHeard = std::move(heard);
}

} // namespace writecheck
