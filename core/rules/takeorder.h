#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The one order every save takes the rows it holds in, and a delete its own, so that no two
// transactions ever wait for each other in a circle. Each table a save takes a row of has its
// place (or places) in it; a save takes its rows at places never before the place of a row it
// took already. The steps, and the functions that take each, are in takeorder.cpp.
namespace takeorder
{

// The places of `table` in the order, ascending; none for a table no save takes.
QList<int> placesOf(const QString &table);
// Every table given a place.
QSet<QString> tables();

} // namespace takeorder
