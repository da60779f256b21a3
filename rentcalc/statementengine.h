#pragma once

#include "billfigures.h"
#include "contractheader.h"
#include "daycount.h"
#include "decimal.h"
#include "operatorvoice.h"
#include "statementreport.h"

#include <QDate>
#include <QString>
#include <functional>

class RemoteConnection;

// What sets one statement engine apart in the frame they share.
struct EngineTraits {
    int templateNumber = 0;
    QString dataSetName;
    HeaderVariant header = HeaderVariant::Base;
    DayCountTable days{};
    SettleMode::Repeat repeat = SettleMode::Repeat::SkipUnchanged;
    bool reportsProjectAddress = true; // "工程地址"
    // What it sums beside the bills, suspensions and day rents, and so stops on where a
    // figure there is not a number.
    billfigures::RentReads reads = {};
};

// The frame of every statement engine: a contract and a period in, the statement rows out,
// and the report of the engine's template. The calling order is SetContract, SetStartDate,
// SetEndDate, Calculate, CopyResultTo, then PreviewReport or DesignReport on demand; one
// object serves any number of statements, each starting from nothing of the one before.
// Server errors pass to the caller as RemoteError; the rows built so far stay.
class StatementEngine
{
public:
    virtual ~StatementEngine() = default;
    StatementEngine(const StatementEngine &) = delete;
    StatementEngine &operator=(const StatementEngine &) = delete;

    void SetContract(int ht_bh) { m_htBh = ht_bh; }
    void SetStartDate(const QDate &date) { m_start = date; }
    void SetEndDate(const QDate &date) { m_end = date; }
    // Maps a day-count rule to the two day offsets of the engine's own table.
    void SetSettleMode(int jsfs) { m_mode.apply(jsfs); }
    // Whom the engine's messages go to; none: they are dropped.
    void setVoice(OperatorVoice &voice) { m_voice = &voice; }

    void Calculate();
    // Appends every result row to the caller's table, rounded as the engine's columns say.
    virtual void CopyResultTo(ResultTarget &target) const = 0;
    // Preview does nothing before the first calculation, nor after one that stopped; design
    // works at any time.
    void PreviewReport(StatementReport &report) const;
    void DesignReport(StatementReport &report) const;

    int contract() const { return m_htBh; }
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    QString contractType() const { return m_contractType; }
    int settleRule() const { return m_mode.rule(); }
    DayOffsets dayOffsets() const { return m_mode.offsets(); }
    // Customer, project, contract number and address of the last header read.
    // Empty when the contract has none, or when the last calculation stopped before it.
    const ContractHeader &header() const { return m_header; }
    QString remark() const { return m_remark; }
    // The unrounded sum of the rent rows of the last calculation.
    Decimal rentTotal() const { return m_rentTotal; }
    bool isOpen() const { return m_open; }
    // Whether the last calculation stopped before any row, having told the voice why.
    bool stopped() const { return !m_stopReason.isEmpty(); }
    // Why it stopped, as told; empty when it did not.
    const QString &stopReason() const { return m_stopReason; }
    int templateNumber() const { return m_traits.templateNumber; }
    virtual ResultTable resultTable() const = 0;
    // The result table with each figure the value CopyResultTo gives the window (rounded as
    // its column is): what the printout of a window or of a batch shows, so the window, the
    // page and the spreadsheet show one figure for each value.
    ResultTable shownTable() const;

protected:
    StatementEngine(RemoteConnection &connection, const EngineTraits &traits);

    RemoteConnection &connection() const { return m_connection; }
    void addRent(const Decimal &amount) { m_rentTotal += amount; }
    void setRemark(const QString &text) { m_remark = text; }
    void tell(const QString &message) const;
    void printTemplate(StatementReport &report) const;

    virtual void clearResult() = 0;
    virtual void buildRows(bool sublease) = 0;
    // Variables an engine's template takes after the common ones; none for most.
    virtual void addReportVariables(StatementReport &) const {}

private:
    // Ends the calculation before any row, telling why.
    void stop(const QString &why);
    void fillReport(StatementReport &report) const;

    RemoteConnection &m_connection;
    EngineTraits m_traits;
    SettleMode m_mode;
    OperatorVoice *m_voice = nullptr;
    int m_htBh = 0;
    QDate m_start;
    QDate m_end;
    QString m_contractType = contractheader::leaseOut;
    ContractHeader m_header;
    QString m_remark;
    Decimal m_rentTotal;
    bool m_open = false;
    QString m_stopReason;
};
