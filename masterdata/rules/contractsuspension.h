#pragma once

#include "decimal.h"
#include "documentsave.h"
#include "statementsave.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class DataModule;
class OperatorVoice;
class RemoteConnection;

// A suspension bill: for a stopped building site the contract is credited, per chosen
// material, with the rent the material would have earned over the stopped days.
namespace suspension
{

// A bill's header (`ptdzz`).
struct Bill {
    int id = 0; // `dj_bh`, 0 for a new bill
    int contract = 0;
    QDate booked; // `rq`
    QString maker;
    QDate start;
    QDate end;
};

// A material of the contract's rent standard, as the window lists it.
struct Material {
    int id = 0; // `cl_bh`
    QString name;
    bool checked = false;
    Decimal credit;
    bool computed = false; // the credit comes from a computation or from the saved line
    // The saved line's credit is not a number: the bill is not saved again until it is computed.
    bool unread = false;
};

// The rent a contract earns per material name over the computed period.
using RentByMaterial = std::function<Decimal(const QString &name)>;

// What a suspension is saved from: the period remembered by the last computation or load,
// never what the date edits show at the moment of saving.
struct Draft {
    Bill bill;
    QList<Material> materials;
};

// What a draft would write, alike for two drafts that would write the same: a window saved
// again unchanged is known by it.
QByteArray contentOf(const Draft &draft);

// "0 − rent × ratio" with four decimals, ties to even: negative on a lease-out contract,
// positive on a sublease, whose rent the ledger counts negative.
Decimal credit(const Decimal &rent, const Decimal &ratio = Decimal(1));

// The rent of each material name of the contract over the stopped days, as the monthly fee
// ledger works it out (from the period's first day, not from the first bill).
RentByMaterial ledgerRents(RemoteConnection &connection, int raiseStartRule, int contract,
                           const QDate &start, const QDate &end);

// The credits of every row: the rent of a checked material, 0 for an unchecked one.
void computeCredits(QList<Material> &materials, const RentByMaterial &rentOf);

// The contract's bills in the order the server returns them.
QList<Bill> billsOf(RemoteConnection &connection, int contract);
std::optional<Bill> bill(RemoteConnection &connection, int id);

// The contract's rent-standard materials; for a saved bill, those with a line are checked
// and carry the line's credit, for a new one every material is checked, not yet computed.
QList<Material> materialsOf(RemoteConnection &connection, int contract, int billId);

// The span of a bill as its list entry shows it: "12/05/01 - 12/05/20".
QString spanText(const Bill &bill);

// The first step of a save of bill `id` (0 for a new one) of `contract`, inside the caller's
// transaction: the contract's row, so two operators saving suspensions of one contract pass
// the overlap check one after the other, then the saved bill's own row. Throws SaveRefused
// when one is gone.
void take(RemoteConnection &connection, int contract, int id);
// Writes the draft inside the caller's transaction, after take(), and answers the bill's id.
// Throws SaveRefused with the operator's words when refused.
int write(RemoteConnection &connection, const Draft &draft, const QString &operatorName);

// Deletes a saved bill and its lines inside the caller's transaction.
void undo(RemoteConnection &connection, int billId);

// The saves of a window's suspension bill: "保存报停" through the one save, under a key of the
// window's own, and "撤消报停". Each tells the operator why it did nothing.
class BillSave
{
public:
    explicit BillSave(DataModule &data);

    // Another bill shown: its saves carry a key of their own.
    void renew() { m_save.renew(); }
    // Saves the draft; true when what it holds is stored, its bill's id then the stored one.
    bool save(Draft &draft, OperatorVoice &voice);
    // Whether the last save wrote nothing, the draft unchanged since the try that stored the
    // bill: the window shows the bill as stored then.
    bool leftAsStored() const { return m_save.leftAsStored(); }
    // Deletes the draft's saved bill once the operator confirms it.
    bool undo(const Draft &draft, OperatorVoice &voice);

private:
    DataModule &m_data;
    DocumentSave m_save;
    StatementSave m_undo;
};

} // namespace suspension
