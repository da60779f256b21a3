#pragma once

#include "decimal.h"
#include "documentframe.h"
#include "memtable.h"
#include "resultset.h"
#include "statementsave.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The material write-off ("材料折算"): quantities of a contract that will never come out even
// (over-returned, stored, still out) are written off against each other for a compensation
// fee, and booked with generated bills of kind 2 so that the contract's balances close.

struct WriteOffContract {
    int htBh = 0;
    bool leaseOut = true; // "租出"; any other kind rents material in ("转租")
};

// What a grid of the write-off window lists. The left grid holds over-returned or stored
// material, the right one the material still out.
enum class WriteOffGrid { OverReturned, Stored, StillOut };

// The left grid's mode: what its ticked rows are, and which bill takes them away.
enum class LeftMode { OverReturned = 1, Stored = 2 };

// Material name with specification, name, specification id, settlement unit, price `zfbz.jz`
// (the material's price row with the lowest `bh`), quantity in settlement units and pieces:
// one row per specification with more than 0 net pieces, of every material priced in the
// contract; every bill of the contract counts, whatever its kind and date.
BoundStatement writeOffOutstanding(WriteOffGrid grid, const WriteOffContract &contract);

// A ticked grid row as the dialog preset sees it.
struct WriteOffTick {
    bool left = false; // held by the company (over-returned or stored)
    QString clmc;
    Decimal dj;
    Decimal sl; // settlement units
};

// What the dialog "赔偿金" opens with. Price and quantity are preset only when every ticked
// row shares one material name and one price: the quantity still out less the quantity held.
struct WriteOffPreset {
    QStringList names; // in the order first ticked, trimmed
    Decimal price;
    Decimal quantity;
    Decimal heldValue; // Σ dj × sl of the left rows
    Decimal outValue;  // the same of the right rows

    static WriteOffPreset of(const QList<WriteOffTick> &ticks);
    bool isEmpty() const { return names.isEmpty(); }
    Decimal amount() const { return outValue - heldValue; }
    QString prompt() const;
};

struct WriteOffHeader {
    QString zsdbh; // document type "zs"
    QDate rq;
    QString kpr;
    int ckBh = 0;
    QString ckmc; // as the window shows it, for a refusal naming it
};

struct WriteOffFee {
    static constexpr int QuantityScale = 4;
    static constexpr int PriceScale = 7;

    int group = 0;
    QString fymc;
    Decimal sl;
    Decimal dj;
    Money fy;
};

struct WriteOffMaterial {
    int group = 0;
    int lx = 0; // 1 held by the company, 2 still out
    int clggBh = 0;
    Decimal sl; // pieces
    Decimal dj;
    QString shown; // as its grid showed it, for a refusal naming it
};

// The write-offs not saved yet: the groups of every dialog since the last load.
struct WriteOffPending {
    QList<WriteOffFee> fees;
    QList<WriteOffMaterial> materials;
    bool isEmpty() const { return fees.isEmpty() && materials.isEmpty(); }
    void clear() { *this = {}; }
};

// The save and the undo of a contract's write-offs. Both run their statements through the
// caller's transaction; `Exec` runs one statement and answers its result.
class WriteOffBook
{
public:
    using Exec = std::function<ExecResult(const BoundStatement &)>;

    struct Saved {
        qint64 headerId = 0;
        qint64 receiptId = 0; // 0: nothing still out was written off
        qint64 leftId = 0;    // 0: nothing held was written off
    };

    // The receipt of the material still out, the bill taking the held material away, the
    // header, the fee lines and the material lines. Nothing pending throws SaveRefused.
    // Write-off `stored` (0: none), which an earlier try of the window stored, is made equal
    // to the window: its bills and lines go first, as the database holds them, and its header
    // row keeps its id.
    static Saved save(const Exec &exec, const WriteOffContract &contract, LeftMode mode,
                      const WriteOffHeader &header, const WriteOffPending &pending,
                      qint64 stored = 0);

    // Every write-off of the contract with the bills it generated, lines before headers. A
    // bill is taken only when its id, contract, kind 2 and number all match the write-off.
    static QList<BoundStatement> undo(int htBh);

private:
    // The generated bills and the lines of the write-offs `which` picks (a condition on
    // `clzsgl` with its `params`), lines before headers; their headers stay.
    static QList<BoundStatement> dropped(const QString &which, const SqlParams &params);
};

// The print of a contract's write-offs: the fee total and the material lines.
BoundStatement writeOffFeeTotal(int htBh);
BoundStatement writeOffPrintLines(int htBh);

// The write-offs of one contract as the operator works on them: the contract, the rows of the
// two grids, the groups recorded since the grids were read, and the next write-off's number,
// date and warehouse. A saved write-off is not shown again: its save starts the contract's
// next one. The contract's write-offs are undone all at once, never one by one.
class MaterialWriteOff : public DocumentFrame
{
public:
    explicit MaterialWriteOff(DataModule &data);

    // The contract as the picker hands it over (id 0: none), its grids read for it.
    void takeContract(const WriteOffContract &contract, const QString &htbh, const QString &khqc,
                      const QString &gcmc);
    const WriteOffContract &contract() const { return m_contract; }
    QString contractNumber() const { return m_htbh; }
    QString customer() const { return m_khqc; }
    QString project() const { return m_gcmc; }
    // Tells the operator when no contract is chosen.
    bool haveContract();

    // The grids read again, the left one over-returned; a write-off is started unless one is.
    void loadOutstanding();
    // The left grid's other mode: the stored material, or the over-returned again.
    void switchLeftMode();

    MemTable &leftRows() { return m_left; }   // over-returned or stored
    MemTable &rightRows() { return m_right; } // still out
    LeftMode leftMode() const { return m_leftMode; }
    int groupNo() const { return m_groupNo; }
    const WriteOffPending &pending() const { return m_pending; }
    const WriteOffHeader &writeOffHeader() const { return m_header; }

    // What a grid's "选择折算" offers: "取消选中", "全部选中" and every material name of its
    // rows once, in the order of the rows; nothing for a grid without rows.
    static QStringList selectChoices(MemTable &rows);
    // Choice `index` of selectChoices(), `name` its text: every row unticked or ticked, or the
    // rows of that material ticked and the others left as they are.
    void select(MemTable &rows, int index, const QString &name);
    void toggle(MemTable &rows, int row);
    // What the fee dialog opens with, from the ticked rows of both grids.
    WriteOffPreset preset();
    // A group the operator answered: its fee when one was charged, its ticked rows taken off
    // the grids when `moved`. The next group follows in any case.
    void recordGroup(const std::optional<WriteOffFee> &fee, bool moved);

    // The date and warehouse shown (`shownWarehouse` as the window shows it), which "保存折算"
    // (the frame's save) writes.
    void takeDayAndWarehouse(const QDate &day, int warehouse, const QString &shownWarehouse);
    // Told after a refused save, for the window to read the lists it offers again: a row
    // another operator deleted (the warehouse) is offered no more.
    std::function<void()> picksRead;
    // "撤消折算": every write-off of the contract with the bills it generated, after a yes.
    bool undoAll();

    // The contract's saved write-off lines and their fee total for the printout; false, told,
    // when it has none.
    bool preparePrint();
    MemTable &printRows() { return m_printRows; }
    QString printedFee() const { return m_printedFee; }

private:
    bool readyToSave() override;
    void load(int id) override;
    void writeDocument(int &id) override;
    void deleteDocument(int id) override;
    QByteArray contentBeside() const override;
    // Kept beside the frame's data sets, as the groups are.
    int chosenContract() override { return m_contract.htBh; }

    // After a refused save: the window's lists read again (picksRead); after one refused for a
    // specification deleted since the grids were read, the groups naming it dropped, the grids
    // read again with the ticks and prices entered on the rows still listed.
    void rolledBack(const Rollback &rollback) override;
    QSet<int> goneSpecifications();
    void dropGroupsNaming(const QSet<int> &gone);
    void rereadGrids();

    void readGrids(WriteOffGrid left);
    // The grids read anew for a write-off started on them.
    void loadGrids(WriteOffGrid left);
    void tickAll(MemTable &rows, bool ticked);
    void tickMaterial(MemTable &rows, const QString &name);
    QList<WriteOffTick> ticked(MemTable &rows, bool left);
    void takeTicked(MemTable &rows, int lx);

    WriteOffContract m_contract;
    QString m_htbh, m_khqc, m_gcmc;
    LeftMode m_leftMode = LeftMode::OverReturned;
    int m_groupNo = 1;
    bool m_headerOpen = false;
    WriteOffHeader m_header;
    WriteOffPending m_pending;
    MemTable m_left, m_right, m_printRows;
    QString m_printedFee;
    StatementSave m_undo;
};
