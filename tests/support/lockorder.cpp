/*
 * Installs a writecheck listener that holds every heard take to the order of takeorder. One Judge
 * keeps each save's last place. Every call of the listener shares that Judge behind one mutex, and
 * any refusal ends the process through qFatal with its reason.
 */
#include "lockorder.h"

#include "takeorder.h"
#include "writecheck.h"

#include <QMutex>
#include <algorithm>
#include <memory>

namespace lockorder
{

QString Judge::take(quint64 save, const QString &table)
{
    Reached &reached = m_saves[save];
    const QList<int> at = takeorder::placesOf(table);
    if (at.isEmpty())
        return QStringLiteral("a save takes a row of %1, which the order of takes "
                              "(core/rules/takeorder.cpp) does not name")
            .arg(table);
    // The first place not before the last take's leaves every later place open.
    const auto place = std::lower_bound(at.begin(), at.end(), reached.place);
    // With places {2, 5} and a last place of 3, the take lands at 5; with a last place of 6 it is
    // refused. A repeat of the last place passes.
    if (place == at.end())
        return QStringLiteral("a save takes a row of %1 after one of %2, before its place in "
                              "the order of takes (core/rules/takeorder.cpp)")
            .arg(table, reached.table);
    reached = {*place, table};
    return {};
}

void holdTakesToTheList()
{
    writecheck::setTakeHeard([judge = std::make_shared<Judge>(),
                              lock = std::make_shared<QMutex>()](const writecheck::Take &taken) {
        const QMutexLocker locker(lock.get());
        if (const QString refusal = judge->take(taken.save, taken.table); !refusal.isEmpty())
            qFatal("%s", qPrintable(refusal));
    });
}

} // namespace lockorder
