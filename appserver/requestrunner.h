#pragma once

#include "backend.h"
#include "companyguard.h"
#include "filetransfer.h"
#include "request.h"
#include "resultstream.h"
#include "serverconfig.h"
#include "sessionledger.h"

#include <QCborMap>
#include <memory>

// Runs a logged-in client's requests on its company's database and the
// transfer folder. The database connection is opened by the first request
// that needs it and may be let go while the client is idle, so a waiting
// client costs little. Failures are thrown as RemoteError.
class RequestRunner
{
public:
    RequestRunner(const CompanyConfig &company, const ServerConfig &config);
    ~RequestRunner(); // rolls back a transaction still open

    // A query's rows go out in pieces through `sendPiece` before its answer.
    QCborMap run(const Request &request, const ResultStream::SendPiece &sendPiece);
    bool inTransaction() const { return m_transactionCount > 0; }
    // How the last transaction ended; one still open is rolled back with the runner.
    TransactionFate lastFate() const
    {
        return inTransaction() ? TransactionFate::RolledBack : m_lastFate;
    }
    // Closes the database connection unless something depends on it: a
    // transaction, a temporary table, or what a plug-in set up on it (the
    // backup plug-ins keep the session's state there). True when closed.
    bool releaseDatabase();

private:
    Backend &backend();
    QCborMap dispatch(const Request &request, const ResultStream::SendPiece &sendPiece);
    QCborMap transaction(Op op);
    static bool touchesTransaction(Op op);
    void loseTransaction();
    QCborMap transactionAfterLoss(Op op);
    QCborMap upgrade(const QList<SchemaChange> &changes);

    const CompanyConfig &m_company;
    const ServerConfig &m_config;
    // The company session outlives the connections it opens, so a connection let go
    // while idle never drops what the session holds (a company taken offline).
    CompanySession m_companySession;
    TransferFolder m_transfer;
    std::unique_ptr<Backend> m_backend;
    int m_transactionCount = 0;
    // The server or the database ended the client's transaction on its own.
    bool m_transactionLost = false;
    TransactionFate m_lastFate = TransactionFate::RolledBack;
    bool m_pluginCalled = false;
};
