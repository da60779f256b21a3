#pragma once

#include <QString>

// What all the server's SQLite statements together may take: memory (the page caches
// give back room as the bound nears) and temporary files (sorts, temporary tables,
// statement journals). A statement that would go past either fails, and the server
// and every other statement go on. Set up at the server's start (processhooks), before
// SQLite is first used; 0 leaves the heap unbounded.
struct sqlite3;

namespace sqlitebounds
{
// Empty when SQLite took the bounded heap and file system; else why not, for the
// operator. Called again, it only sets the bounds anew.
QString install(qint64 maxHeapBytes, qint64 maxTempBytes);
// What the heap has left of its bound (what it holds, below 0, when unbounded).
qint64 heapRoom();
// After each statement: a connection gives back its page cache while the heap is near
// its bound.
void giveBackWhenNearlyFull(sqlite3 *db);
} // namespace sqlitebounds
