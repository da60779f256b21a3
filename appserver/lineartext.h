#pragma once

struct sqlite3;

// SQLite's instr(), replace(), trim(), ltrim() and rtrim() compare their arguments at
// every position, which takes seconds for long values; a function call cannot be
// stopped at the statement's time limit. The connection's are replaced by ones of the
// same meaning whose cost grows with the length of their arguments, not its square.
// LIKE and GLOB keep SQLite's matching, refused where a call would take seconds.
void registerLinearTextFunctions(sqlite3 *db);
