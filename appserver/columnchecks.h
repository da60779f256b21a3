#pragma once

#include "resultset.h"

#include <QString>

// A value a client binds straight into a column ("insert into t (a) values (:a)", "update t
// set a=:a") is checked against the column as the schema describes it, before either
// database sees it: a text longer than the column's length in GBK bytes, a date that is no
// date, a whole number beyond an integer column. SQLite would store each of them as given
// (and read the date back empty); PostgreSQL counts no GBK bytes. Both backends refuse them
// alike, in the operator's words, and nothing of the statement is written.
namespace columnchecks
{
// Throws RemoteError naming the column and the value of the first unfit one.
void refuseUnfitValues(const QString &sql, const SqlParams &params);
} // namespace columnchecks
