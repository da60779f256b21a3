#pragma once

#include "request.h"
#include "schema.h"

#include <QStringList>

// The statements that make one step of a client's schema upgrade on its company database,
// in order. The step names tables, columns and keys of the company schema; the schema's
// description gives their types, so they come out as in a new company database.
// Throws RemoteError, before anything runs, for a step that names what the company schema
// does not hold or a change this server does not know (a newer client's).
QStringList upgradeStepStatements(const QList<SchemaChange> &changes, Dialect dialect);
