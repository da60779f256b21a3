#pragma once

#include "appconfig.h"
#include "decimal.h"
#include "documentsave.h"
#include "htzfjs.h"
#include "resultset.h"
#include "statementsave.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class RemoteConnection;

// The final settlement of a contract ("合同总结帐"): one statement of everything the customer
// owes over the whole contract ("应收") and everything that reduces it ("收入"), and its save,
// which closes the contract with bills numbered "7777777", receipts and the stored statement,
// and the cancel, which takes exactly those away again.
namespace finalsettlement
{

// The four check boxes as the last "结算" took them.
struct Options {
    bool CountStorageValue = true;  // "是否算暂存材料价值"
    bool SettleMaterialLoss = true; // "是否结算材料赔偿"
    bool OffsetStorageRent = false; // "是否冲暂存租费"
    bool OffsetDeposit = false;     // "是否冲押金"
    bool operator==(const Options &) const = default;
};

// The options a contract's earlier settlement stored; none when it was never settled.
std::optional<Options> storedOptions(RemoteConnection &connection, int htBh);

extern const QString Receivable; // "应收"
extern const QString Income;     // "收入"

struct Line {
    QString sz; // Receivable or Income
    QString lb;
    QString clmc;
    QString strsl;
    std::optional<Decimal> dj;
    Money jh; // as shown, two decimals
    Money hj; // the signed contribution to the total
    bool operator==(const Line &) const = default;
};

struct Statement {
    int HtBh = 0;
    QDate SettleDate;
    Options options;
    QList<Line> lines;
    Money StatementTotal;  // Σ hj
    Money ReceivableTotal; // Σ hj of the "应收" lines
    Money IncomeTotal;     // Σ jh of the "收入" lines
    Money DepositLines;    // Σ of the deposit lines (offset on)

    // What the receipt "支付所有费用" pays: the fees without the deposit, which the save
    // offsets by a receipt row of its own.
    Money AllFeesAmount() const { return StatementTotal - DepositLines; }
};

// The contract's statement up to settlement day S, from its monthly fee ledger and its bills.
class Calculator
{
public:
    Calculator(RemoteConnection &connection, int raiseStartRule, TakeoverFeeConfig takeover);

    // Loads the contract into the ledger; false when it has no header.
    bool pick(int htBh);
    int HtBh() const { return m_htBh; }
    // The statement; a cycle below one month stops it with OperatorError.
    Statement settle(const QDate &S, const Options &options);

    THtzfjs &Ledger() { return m_ledger; }

private:
    RemoteConnection &m_connection;
    THtzfjs m_ledger;
    TakeoverFeeConfig m_takeover;
    int m_htBh = 0;
};

// The statements of a save, run by the caller inside its transaction: reads and writes.
struct Sql {
    std::function<ResultSet(const BoundStatement &)> query;
    std::function<ExecResult(const BoundStatement &)> exec;
    static Sql on(RemoteConnection &connection);
};

// The two lines of each refusal, and the refusal of a contract already settled.
QString storageRefusal();
QString materialOutRefusal();
QString depositRefusal();
QString alreadySettled();

// Inside a save's transaction: a SaveRefused naming them when a figure of the contract's bills,
// suspensions or receipts is not a finite number. The statement refused those, but another
// operator may have spoiled one since; the save reads the deposit held and the pieces out
// again and would take it as 0.
void requireReadable(const Sql &sql, int htBh);

// "保存结算": closes the contract as the statement says, in the caller's transaction. A
// refusal throws SaveRefused with its words; the caller's rollback then leaves nothing.
void save(const Sql &sql, const Statement &statement, const QString &operatorName);

// "取消总结算": every row the save wrote of the contract, lines before headers, and the
// contract open again (its stored options kept); the key its save carried goes with them.
QList<BoundStatement> cancel(int htBh);

// The settlement a window draws up and saves. Its saves carry a key of the window's own, so
// that saving the window again after an answer was lost finds the settlement an earlier try
// stored: where that one holds the window's statement nothing is written; otherwise it is
// cancelled and the contract settled again on the window's day and options in the same
// transaction, the statement worked out anew there (one drawn up while the stored settlement
// stood would count its closing bills and receipts). The window then shows what is stored.
class Settlement
{
public:
    Settlement(DataModule &data, Calculator &calculator);
    Settlement(const Settlement &) = delete;
    Settlement &operator=(const Settlement &) = delete;

    // Another contract picked: no statement yet, and its save is a new one.
    void reset();
    // "结算" of the picked contract; throws as Calculator::settle does, and then holds no
    // statement.
    const Statement &settle(const QDate &S, const Options &options);
    const Statement &statement() const { return m_statement; }
    // "保存结算": true when the statement, as statement() then holds it, is stored; on false
    // the operator was told why.
    bool save(const QString &operatorName, OperatorVoice &voice);
    DocumentSave &saving() { return m_save; }

private:
    void write(int &htBh, const QString &operatorName);

    DataModule &m_data;
    Calculator &m_calculator;
    DocumentSave m_save;
    Statement m_statement;
    Statement m_written; // what the running save writes
};

// "删除合同": the settled contract marked deleted.
BoundStatement remove(int htBh);

// Inside the transaction of "取消总结算" or "删除合同", first: takes the contract's header row
// while it is a settled contract as the list shows it, settled on `shownDay`; a SaveRefused with
// notSettledAnyMore() once its settlement was undone or the contract deleted (by another
// operator, or by an earlier try whose answer was lost), so that neither reaches a contract in
// use again, and with settledAnew() when another operator settled it again on another day.
void takeSettled(RemoteConnection &rado, int htBh, const QDate &shownDay);
QString notSettledAnyMore();
QString settledAnew();

// "取消总结算" and "删除合同" of the contract a list shows settled on `shownDay`: each runs in
// one transaction that takes the contract first (takeSettled), and tells the operator how it
// ended ("撤消成功！", "删除失败！" with the reason under it).
class SettledChanges
{
public:
    explicit SettledChanges(DataModule &data);

    bool cancel(int htBh, const QDate &shownDay, OperatorVoice &voice);
    bool remove(int htBh, const QDate &shownDay, OperatorVoice &voice);

private:
    bool change(int htBh, const QDate &shownDay, const QList<BoundStatement> &statements,
                const QString &failure, const QString &success, OperatorVoice &voice);

    DataModule &m_data;
    StatementSave m_save;
};

// The list of "结清合同管理" for a contract-number and a customer text, each "%" + text + "%".
BoundStatement settledContracts(const QString &htbhText, const QString &khmcText);

// The stored statement lines of a contract, for the reprint.
BoundStatement storedLines(int htBh);

} // namespace finalsettlement
