#include "requestrunner.h"

#include "columnchecks.h"
#include "databaseproblem.h"
#include "plugins.h"
#include "procedures.h"
#include "remoteerror.h"
#include "sqlparams.h"
#include "upgradestep.h"
#include "wireformat.h"

namespace
{

constexpr qint64 TransferChunk = 256 * 1024;

// Statements the server keeps in its own hands, by their first words (after "create or
// replace"), each with the reason the operator is told:
// - the protocol's calls begin and end transactions, so the server's count of them
//   stays true, and a connection's settings and prepared statements are the server's
//   (PostgreSQL itself lets a DO block or a procedure end a transaction only outside
//   one the client opened);
// - a company's login role and its database are set up by the administrator: a
//   client that changed them could lock its company out or log in around the server;
// - code run inside the database (a DO block, a function) could do all of the above
//   behind a text that does not show it;
// - notifications cannot reach the client: a listening connection would pile them up;
// - COPY moves data outside rows and results, where no bound of the server counts it.
struct Refusal {
    QStringList words;
    const char *why;
};

const char *const TransactionsOnly = "事务只能通过应用服务器的调用开始和结束";
const char *const RolesOnly = "登录角色和数据库只能由系统管理员修改";
const char *const NoCode = "不能通过应用服务器在数据库中创建或运行程序";
const char *const NoNotifications = "应用服务器不转发数据库通知";
const char *const NoCopy = "COPY 只能由系统管理员在数据库服务器上执行";

const QList<Refusal> &refusals()
{
    static const QList<Refusal> list = [] {
        QList<Refusal> out;
        for (const char *word :
             {"begin", "start", "commit", "end", "rollback", "abort", "savepoint", "release",
              "prepare", "set", "reset", "discard", "deallocate"})
            out.append({{QLatin1String(word)}, TransactionsOnly});
        for (const char *verb : {"alter", "create", "drop"})
            for (const char *object : {"role", "user", "group", "database", "system"})
                out.append({{QLatin1String(verb), QLatin1String(object)}, RolesOnly});
        out.append({{QStringLiteral("reassign")}, RolesOnly});
        out.append({{QStringLiteral("do")}, NoCode});
        for (const char *object : {"function", "procedure", "language", "extension"})
            out.append({{QStringLiteral("create"), QLatin1String(object)}, NoCode});
        for (const char *word : {"listen", "unlisten"})
            out.append({{QLatin1String(word)}, NoNotifications});
        out.append({{QStringLiteral("copy")}, NoCopy});
        return out;
    }();
    return list;
}

void refuseServerOnly(const QString &sql, bool postgres)
{
    // The server reads the text before the database does: its length is bounded here.
    if (sql.size() > MaxStatementLength)
        throw RemoteError(QStringLiteral("SQL 语句过长：最多 %1 个字符").arg(MaxStatementLength));
    // PostgreSQL runs every statement of a text: one could end the transaction.
    // (SQLite prepares one; a trigger's body holds semicolons of its own.)
    if (postgres && holdsSeveralStatements(sql))
        throw RemoteError(QStringLiteral("一次只能执行一条 SQL 语句"));
    QStringList words = leadingWords(sql, 4);
    if (words.value(1) == QLatin1String("or") && words.value(2) == QLatin1String("replace"))
        words.remove(1, 2);
    const auto refuse = [](const char *why) {
        throw RemoteError(QStringLiteral("应用服务器不允许执行此语句：") + QString::fromUtf8(why));
    };
    for (const Refusal &refusal : refusals()) {
        if (words.mid(0, refusal.words.size()) == refusal.words)
            refuse(refusal.why);
    }
    // Who may connect to a database is the administrator's: a company role owns its
    // database, and granting it to everyone would undo what its making revoked.
    if (postgres &&
        (words.value(0) == QLatin1String("grant") || words.value(0) == QLatin1String("revoke"))) {
        const QStringList all = bareWords(sql);
        for (qsizetype i = 0; i + 1 < all.size(); ++i)
            if (all[i] == QLatin1String("on") && all[i + 1] == QLatin1String("database"))
                refuse(RolesOnly);
    }
}

// The operator hears the database's own words as the detail of a message in the system's.
RemoteError inOperatorWords(const RemoteError &e)
{
    if (isChineseText(e.message()))
        return e;
    return RemoteError(databaseProblem(e.message()), e.message());
}

} // namespace

RequestRunner::RequestRunner(const CompanyConfig &company, const ServerConfig &config)
    : m_company(company), m_config(config), m_companySession(company),
      m_transfer(config.transferDir, company.name,
                 {config.limits.maxUploadBytes, config.limits.maxTransferFolderBytes,
                  config.limits.maxTransferFolderFiles})
{
}

RequestRunner::~RequestRunner()
{
    if (m_backend && m_transactionCount > 0) {
        try {
            m_backend->rollbackTransaction();
        } catch (const RemoteError &) {
            // closing the connection below undoes it all the same
        }
    }
}

Backend &RequestRunner::backend()
{
    if (!m_backend)
        m_backend = m_companySession.open(m_config);
    return *m_backend;
}

bool RequestRunner::releaseDatabase()
{
    if (!m_backend || m_transactionCount > 0 || m_pluginCalled)
        return false;
    try {
        if (m_backend->holdsSessionState())
            return false;
    } catch (const RemoteError &) {
        // a connection that cannot even answer this is best let go
    }
    m_backend.reset();
    return true;
}

QCborMap RequestRunner::run(const Request &r, const ResultStream::SendPiece &sendPiece)
{
    if (m_transactionLost && touchesTransaction(r.op))
        return transactionAfterLoss(r.op);
    try {
        return dispatch(r, sendPiece);
    } catch (const RemoteError &e) {
        const RemoteError told = inOperatorWords(e);
        if (m_transactionCount == 0 || m_transactionLost ||
            (!dynamic_cast<const StatementEndsTransaction *>(&e) && m_backend &&
             !m_backend->transactionEnded()))
            throw told;
        loseTransaction();
        throw RemoteError(told.message() + QStringLiteral("，事务已全部回滚"), told.detail());
    }
}

bool RequestRunner::touchesTransaction(Op op)
{
    switch (op) {
    case Op::Query:
    case Op::Exec:
    case Op::Proc:
    case Op::Plugin:
    case Op::Begin:
    case Op::Commit:
    case Op::Rollback:
    case Op::Upgrade:
        return true;
    case Op::Download:
    case Op::Upload:
    case Op::Delete:
    case Op::Ping:
    case Op::Hello:
    case Op::Login:
    case Op::Settle:
        break;
    }
    return false;
}

// The transaction is undone at once, so its locks go and nothing of it can be stored, but
// it stays the client's: whatever the client sends on in it assumes what came before.
void RequestRunner::loseTransaction()
{
    m_transactionLost = true;
    m_lastFate = TransactionFate::RolledBack;
    if (!m_backend)
        return;
    try {
        m_backend->rollbackTransaction();
    } catch (const RemoteError &) {
        m_backend.reset(); // closing the connection undoes what the rollback could not
    }
}

// Until the client ends it, a lost transaction answers every statement with its loss, and
// its commit with a failure; a rollback ends it as asked.
QCborMap RequestRunner::transactionAfterLoss(Op op)
{
    if (op == Op::Rollback) {
        m_transactionCount = 0;
        m_transactionLost = false;
        QCborMap body;
        body.insert(QStringLiteral("count"), m_transactionCount);
        return body;
    }
    const QString lost = QStringLiteral("这个事务已被服务器中止并全部回滚，其中的操作都没有保存，");
    if (op != Op::Commit)
        throw RemoteError(lost + QStringLiteral("请先结束这个事务，再重新操作"));
    if (--m_transactionCount == 0)
        m_transactionLost = false;
    throw RemoteError(lost + QStringLiteral("提交没有执行"));
}

QCborMap RequestRunner::dispatch(const Request &r, const ResultStream::SendPiece &sendPiece)
{
    QCborMap body;
    switch (r.op) {
    case Op::Query: {
        refuseServerOnly(r.text, m_company.isPostgres());
        const SqlParams params = columnchecks::fittedValues(r.text, r.params);
        ResultStream result(m_config.limits.maxResultBytes, sendPiece);
        backend().streamQuery(r.text, params, result);
        return result.answer();
    }
    case Op::Exec: {
        refuseServerOnly(r.text, m_company.isPostgres());
        ExecResult result = backend().exec(r.text, columnchecks::fittedValues(r.text, r.params));
        body.insert(QStringLiteral("affected"), result.rowsAffected);
        body.insert(QStringLiteral("newId"), wire::encodeValue(result.newId));
        break;
    }
    case Op::Proc: {
        ProcResult result = callProcedure(backend(), r.text, r.params);
        body.insert(QStringLiteral("outputs"), wire::encodeParams(result.outputs));
        body.insert(QStringLiteral("ret"), result.returnValue);
        break;
    }
    case Op::Begin:
    case Op::Commit:
    case Op::Rollback:
        return transaction(r.op);
    case Op::Plugin: {
        m_pluginCalled = true;
        PluginContext context{backend(), m_company, m_transfer};
        body.insert(QStringLiteral("params"),
                    wire::encodeParams(callPlugin(context, r.text, r.params)));
        break;
    }
    case Op::Download: {
        TransferFolder::Chunk chunk = m_transfer.read(r.text, r.offset, TransferChunk);
        body.insert(QStringLiteral("total"), chunk.total);
        body.insert(QStringLiteral("data"), chunk.data);
        break;
    }
    case Op::Upload:
        m_transfer.write(r.text, r.offset, r.bytes, r.last);
        break;
    case Op::Delete:
        m_transfer.remove(r.text);
        break;
    case Op::Upgrade:
        return upgrade(r.changes);
    case Op::Ping:
    case Op::Hello:
    case Op::Login:
    case Op::Settle: // the session's own
        break;
    }
    return body;
}

QCborMap RequestRunner::transaction(Op op)
{
    if (op == Op::Begin) {
        // A begin refused (a bound met, the writers' turn not come) leaves the client a
        // transaction that failed, not statements that each store themselves: it stays
        // refused until the client ends it.
        if (++m_transactionCount == 1) {
            try {
                backend().beginTransaction();
            } catch (const RemoteError &) {
                loseTransaction();
                throw;
            }
        }
    } else if (op == Op::Commit) {
        if (m_transactionCount == 1) {
            m_transactionCount = 0;
            try {
                backend().commitTransaction();
                m_lastFate = TransactionFate::Committed;
            } catch (const RemoteError &) {
                // A PostgreSQL commit whose connection broke may have been done all the same.
                m_lastFate =
                    m_company.isPostgres() ? TransactionFate::Unknown : TransactionFate::RolledBack;
                // The client hears of the failure with nothing left open.
                backend().rollbackTransaction();
                throw;
            }
        } else if (m_transactionCount > 1) {
            --m_transactionCount;
        }
    } else if (m_transactionCount > 0) {
        // A rollback undoes the whole transaction at any depth, so a caller deep in a
        // save cannot commit half of it afterwards.
        m_transactionCount = 0;
        m_lastFate = TransactionFate::RolledBack;
        backend().rollbackTransaction();
    }
    QCborMap body;
    body.insert(QStringLiteral("count"), m_transactionCount);
    return body;
}

QCborMap RequestRunner::upgrade(const QList<SchemaChange> &changes)
{
    // The step is a transaction of its own: inside the client's it could not be undone alone.
    if (m_transactionCount > 0)
        throw RemoteError(QStringLiteral("事务进行中，不能升级数据库结构"));
    const bool postgres = m_company.isPostgres();
    for (const SchemaChange &change : changes)
        if (change.what == wire::upgrade::Statement)
            refuseServerOnly(change.sql, postgres);
    const QStringList statements =
        upgradeStepStatements(changes, postgres ? Dialect::Postgres : Dialect::Sqlite);
    QCborMap body;
    body.insert(wire::upgrade::Applied, false);
    if (statements.isEmpty())
        return body; // nothing to do on this database
    Backend &db = backend();
    db.beginTransaction();
    try {
        for (const QString &sql : statements)
            db.exec(sql, {});
        db.commitTransaction();
    } catch (const RemoteError &e) {
        // The change is there already, or cannot be made: the step leaves nothing behind.
        db.rollbackTransaction();
        body.insert(wire::upgrade::Failure, e.message());
        return body;
    }
    body.insert(wire::upgrade::Applied, true);
    return body;
}
