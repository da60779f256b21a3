#pragma once

#include "backend.h"

// Stored procedures the server offers; each runs on the caller's session, inside
// its transaction when one is open.
ProcResult callProcedure(Backend &backend, const QString &name, const SqlParams &params);
