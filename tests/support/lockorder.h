#pragma once

#include <QSet>
#include <QString>

// The tables whose rows saves may take: those the paragraph on the order of takes in
// frames/README.md names. Every take a test's save makes is held to it, so a save that takes a
// new kind of row fails until the paragraph says where in the order it stands.
namespace lockorder
{

QSet<QString> listedTables();
// Makes every take of a checked connection's save stop the test when its table is not listed.
void holdTakesToTheList();

} // namespace lockorder
