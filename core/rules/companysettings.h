#pragma once

#include "decimal.h"

#include <QString>

class RemoteConnection;

// The company's default contract terms, copied into every new contract. Named after their
// `gs_tz` columns. Rates are fractions as stored (0.2 = 20 %).
struct CompanyContractDefaults {
    int jsfs = 0;      // day-count rule
    Decimal tzzf;      // rent increase after the term
    Decimal yjbfb;     // deposit rate
    Decimal znj;       // daily late-fee rate
    int znjkssj = 0;   // day of the following month the late fee starts
    int zdtzfs = 0;    // how statements are delivered
    Decimal ywtcfbfb;  // salesperson's business fee rate
    int ywtcfjsfs = 0; // how the business fee is computed
    int jszq = 0;      // settlement cycle
    Money clyf;        // freight per tonne
    Money scf;         // loading per tonne
    Money xcf;         // unloading per tonne
    Decimal df;        // price per bag
    Decimal yszddw;    // minimum freight weight in tonnes
    int kscl = 0;      // return rule (sl_clxt) of new contracts

    friend bool operator==(const CompanyContractDefaults &,
                           const CompanyContractDefaults &) = default;
};

// The one row of `gs_tz` as the program holds it, plus the Config.dat option `dqzf`.
// Loaded at start-up and again after the company settings dialog saves; one instance lives in
// the data module (Tdata::companySettings()).
struct CompanySettings {
    int CompanyId = 0;      // gsbh; 0 while gs_tz is empty
    QString CompanyName;    // gsmc
    QString CompanyAddress; // gsdz
    QString CompanyPhone;   // gsdh
    CompanyContractDefaults ContractDefaults;
    int InitialisedFlag = 0; // is_csh
    int RaiseStartRule = 0; // tzqsrq: 0 the day after the lease end, else the 1st of the next month
    int BillEditRight = 0;  // djgx: 0 only the administrator changes saved bills, 1 their maker too
    int ContractEditRight = 0; // htgx: 0 only the administrator changes contracts, 1 everyone
    int DeductRentOnExcessReturn = 0; // Config.dat dqzf: 1 = deduct rent for excess returns

    // Reads the settings row into the fields. CompanyId and kscl start from 0; without a row
    // every other field keeps its value. Answers whether a row was found; server failures
    // are thrown as RemoteError.
    bool load(RemoteConnection &connection);
};
