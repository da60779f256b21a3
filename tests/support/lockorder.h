#pragma once

#include <QHash>
#include <QString>

// Every take of a test's save is held to the order of takes (`takeorder`, each table at its
// place or places): a save that takes a row of a table the order does not name, or takes one
// before a row it took earlier, fails where it takes it.
namespace lockorder
{

// Judges the takes of saves one after another: a take is in order when its table has a place
// not before the place of the save's last take.
class Judge
{
public:
    // Empty when the take is in its place, else why not.
    QString take(quint64 save, const QString &table);

private:
    // Where each save stands: the place of its last take, and its table. Saves of other
    // connections take their rows meanwhile.
    struct Reached {
        int place = 0;
        QString table;
    };
    QHash<quint64, Reached> m_saves;
};

// Makes every take of a checked connection's save stop the test when it is out of its place.
void holdTakesToTheList();

} // namespace lockorder
