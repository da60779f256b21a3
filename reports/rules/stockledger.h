#pragma once

#include "decimal.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// "仓库材料进出流水帐": every bill line of a period in date order with the running balance of its
// material name, after an opening line per material name. Bills of every kind count; the
// closing bills of a final settlement ("7777777") and the receipts of a loss compensation
// ("TP…") are listed but never move a balance, so the opening counts exactly the lines that
// move one: a run's closing balance is the next run's opening.
namespace stockledger
{

struct Filter {
    std::optional<int> warehouse; // none: every warehouse
    std::optional<int> material;  // none: every material name
    QDate start, end;
};

// One statement: the opening pieces per material name and factor (`part` 0, by name), then
// the period's lines (`part` 1) in the ledger's order: date, bill number, material name, then
// the line's own order.
BoundStatement statement(const Filter &filter);

// Whether a line of this bill number leaves the balance as it was.
bool keepsBalance(const QString &billNumber);

} // namespace stockledger

// Builds the ledger from the statement's rows, in their order: the opening rows first, each
// adding to its material's opening balance, then one line per period row. A quantity is
// pieces × factor, exact; each line's balance is rounded to two decimals, ties to even, and
// the next line starts from it (the opening balance enters the first line unrounded).
class StockLedger
{
public:
    struct Line {
        QString material;
        QDate date;
        QString billNumber;
        QString summary;
        std::optional<Decimal> in, out; // settlement units; one of them, none on an opening
        Decimal balance;
    };

    explicit StockLedger(QDate start) : m_start(start) {}

    void add(const ResultSet &rows);
    const QList<Line> &lines() const { return m_lines; }

    // The lines as the window shows and prints them: `_clmc`, `_rq`, `_djbh`, `_zy`,
    // `sl_r_sl`, `sl_c_sl`, `jc_sl`, texts cut to their sizes in GBK bytes.
    ResultSet table() const;

private:
    struct Balance {
        int material;
        Decimal value;
        qsizetype openingLine; // -1 without an opening line
    };
    // Where the statement's columns stand, found once for all its rows.
    struct Columns {
        explicit Columns(const ResultSet &rows);
        int part, rq, djbh, clmc, material, factor, in, out, remark, party, kind;
    };
    Balance &balanceOf(int material);
    void addOpening(const QVariantList &row, const Columns &c);
    void addMovement(const QVariantList &row, const Columns &c);

    QDate m_start;
    QList<Balance> m_balances; // in the order the materials came
    QList<Line> m_lines;
};
