#pragma once

#include "cataloguechanges.h"
#include "companysettings.h"
#include "loginstate.h"
#include "operatorvoice.h"
#include "operlog.h"
#include "query.h"
#include "remoteconnection.h"
#include "reportservice.h"
#include "savetypes.h"

#include <QString>

// The data module: the program's one connection to the application server and the services
// every window shares. Made before the main window, it lives until the program ends; no
// widget belongs to it. The shared lists are not opened here: each window that shows one
// opens or reopens it. This is what the rules see; the windows hold it as Tdata, which adds
// the report's screens and message boxes.
class DataModule
{
public:
    // `voice` outlives the module: it is how a rules class speaks to the operator when its
    // window gave it no voice of its own.
    explicit DataModule(OperatorVoice &voice, const QString &reportDir = QString());
    ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    OperatorVoice &voice() { return m_voice; }
    // Where the windows of this session hear that a catalogue they show was changed.
    CatalogueChanges &catalogueChanges() { return m_catalogueChanges; }

    // The connection every data set of the program runs on.
    RemoteConnection &RADO() { return m_rado; }

    // Who is logged in, and the company's settings (the one row of gs_tz).
    LoginState &loginState() { return m_login; }
    const LoginState &loginState() const { return m_login; }
    CompanySettings &companySettings() { return m_company; }
    const CompanySettings &companySettings() const { return m_company; }

    // Shared lists of the bill windows and of a few others.
    Query &ADO_htzl() { return m_htzl; }   // open contracts with customer and terms
    Query &ADO_CK() { return m_ck; }       // warehouses the operator may use; filtered on opening
    Query &ADOCK2() { return m_ck2; }      // every warehouse in use
    Query &ADO_zxd() { return m_zxd; }     // labour contracts with loading teams
    Query &ADO_DQ() { return m_dq; }       // freight regions
    Query &Ado_khda() { return m_khda; }   // customers
    Query &RAdo_khda() { return m_rkhda; } // customers, the list the customers window reopens
    Query &ADO_Cl() { return m_cl; }       // vehicles
    // Scratch query: whoever uses it replaces its text and closes it before returning.
    Query &ADO_temp() { return m_temp; }

    // The text ADO_CK opens with for the logged-in operator; set on every opening.
    QString ADO_CKBeforeOpen();
    // The logout: the next opening of ADO_CK applies the next operator's warehouse.
    void closeWarehouseList() { m_ck.close(); }

    // The next number of a document type ("FL", "SL", "HT", "JF", ...), from the server's
    // Get_djbh. Failures reach the caller as RemoteError.
    QString GetNewBillNo(const QString &type);
    // The id of the one contract whose number contains `text`, else 0 after a message
    // (none, or several). Only blanks: 0 without a message.
    int FindContractByNo(const QString &text, OperatorVoice &voice);
    // The id of the first warehouse; 0 when there is none. A server away reaches the caller as
    // RemoteError: a new bill is never started without its warehouse for that.
    int GetFirstCkBh();
    // Whether the material of a specification has a loss/repair price of a charge type. A server
    // away reaches the caller as RemoteError: it is never taken for a material without a price.
    bool HasRepairStandard(int clgg_bh, int lx_bh);
    // The warehouse's name, empty when there is no such warehouse.
    QString GetCkName(int ck_bh);

    // Numbered report templates: "<ReportDir><n>.apt".
    ReportService &reports() { return m_reports; }
    Report &ACReport() { return m_reports.report(); }
    QString ReportDir() const { return m_reports.reportDir(); }
    void setReportDir(const QString &dir) { m_reports.setReportDir(dir); }
    // The shared report emptied for a new printout: its variables and data sets follow.
    Report &NewReport();
    // The preview buttons without "print" (bill windows), and the usual set back.
    void useNoPrintButtons();
    void useInitButtons();

    // The operation log of the bill saves and deletes: BeginOperLog before the transaction's
    // first statement, LogParams after each statement that changed the database, WriteOperLog
    // after the last one and before the commit. `commandType` is OperLog::newBill(),
    // changedBill() or deletedBill(); `djType` the caption of the bill window.
    void BeginOperLog();
    void LogParams(const QString &text, const LogParamList &params);
    void WriteOperLog(int djBh, const QString &djType, const QString &commandType,
                      const QString &djbh);
    const OperLog &operLog() const { return m_operLog; }

    // Brings an older company database up to date; runs at every start right after the
    // connection. Only the unit-value step tells the operator when it fails.
    void UpgradeDatabase(OperatorVoice &voice);

private:
    OperatorVoice &m_voice;
    RemoteConnection m_rado;
    LoginState m_login;
    CompanySettings m_company;
    OperLog m_operLog;
    ReportService m_reports;
    CatalogueChanges m_catalogueChanges;

    Query m_htzl;
    Query m_ck;
    Query m_ck2;
    Query m_zxd;
    Query m_dq;
    Query m_khda;
    Query m_rkhda;
    Query m_cl;
    Query m_temp;
    Query m_qry2;
    Query m_rAdoTmp;
};
