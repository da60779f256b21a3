#pragma once

#include "resultset.h"

#include <QString>

// A value a client binds straight into a column ("insert into t (a) values (:a)", "update t
// set a=:a") is checked against the column as the schema describes it, before either
// database sees it: a text longer than the column's length in GBK bytes, a date that is no
// date, a number that is none (NaN, infinity, words), a fraction for an integer column, a
// number beyond its column or with more digits than SQLite keeps exactly. SQLite would store
// each of them as given, or as NULL; PostgreSQL counts no GBK bytes and keeps NaN. Both
// backends refuse them alike, in the operator's words, and nothing of the statement is
// written. A value is bound as its column keeps it on both: a number rounded once, from the
// exact value given, as PostgreSQL rounds a numeric (SQLite rounds nothing); a date-time
// given for a date column as its day; a truth value given for a text column as "1" or "0".
namespace columnchecks
{
// The parameters to bind, as their columns keep them. Throws RemoteError naming the
// column and the value of the first unfit one.
SqlParams fittedValues(const QString &sql, const SqlParams &params);
} // namespace columnchecks
