#pragma once

#include "decimal.h"

struct sqlite3;

// SQLite keeps numeric(p,s) values as binary doubles and sums them as such
// (0.1 + 0.2 gives 0.30000000000000004), where PostgreSQL sums exact decimals. The
// connection's sum(), total() and avg() are replaced by ones that add each value
// exactly as written, so both backends answer a money sum alike.
void registerExactAggregates(sqlite3 *db);

// A double of SQLite as the decimal it stands for: read at 15 significant digits,
// the precision the double of a stored numeric value keeps.
Decimal decimalOfDouble(double value);
