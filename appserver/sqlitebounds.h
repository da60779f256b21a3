#pragma once

#include <QtGlobal>

// What all the server's SQLite statements together may take: memory (the page caches
// give back room as the bound nears) and temporary files (sorts, temporary tables,
// statement journals). A statement that would go past either fails, and the server
// and every other statement go on. Set once, at the server's start.
struct sqlite3;

namespace sqlitebounds
{
void apply(qint64 maxHeapBytes, qint64 maxTempBytes);
// After each statement: a connection gives back its page cache while the heap is near
// its bound.
void giveBackWhenNearlyFull(sqlite3 *db);
} // namespace sqlitebounds
