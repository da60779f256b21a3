#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The order saves take their rows in, as the paragraph on the order of takes in frames/README.md
// gives it: each table at its place (or places: a contract's number lock comes after its
// catalogue rows, a device's row is a contract's and a device's own as well as a row an expense
// names). Every take of a test's save is held to it: a save that takes a row of a table the
// paragraph does not name, or takes one before a row it took earlier, fails where it takes it.
namespace lockorder
{

// The tables the paragraph names.
QSet<QString> listedTables();
// The places of `table` in the order of takes, ascending; none for a table no save takes.
QList<int> placesOf(const QString &table);
// The tables given a place, which are the tables the paragraph names.
QSet<QString> placedTables();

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
