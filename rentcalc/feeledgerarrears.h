#pragma once

#include "arrearssummary.h"

// The arrears summary's ledger for the statement windows: the contract's monthly fee ledger
// `THtzfjs`, under the company's rule for the day the rent increase starts.
ArrearsLedgerFactory feeLedgerArrears(int raiseStartRule);
