#pragma once

#include <QString>

// What a database's own (English) text means to an operator, in the system's words: the
// server tells the client this, with the database's text as the detail, and a client of an
// older server says it in place of the text. The first pattern found in the text decides.
QString databaseProblem(const QString &text);
// What a transaction given up to let another one pass means to the operator.
QString busyDatabase();
