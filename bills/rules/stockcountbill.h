#pragma once

#include "billframe.h"
#include "decimal.h"

#include <QHash>

// The stock count of one warehouse: per specification the book pieces the stock rule gives,
// the pieces counted and their difference (`sy_sl` = `kc_sl` − `zm_sl`), which the stock rule
// then adds, so that the warehouse holds what was counted. A new count takes the book stock of
// every warehouse when it starts, so bills entered while it is taken do not move its figures;
// a line added while a saved count is changed, or one whose book pieces are none, takes the book
// stock of that moment, without the count's own lines.
class StockCountBill : public BillFrame
{
public:
    explicit StockCountBill(DataModule &data);

    // "全部盘存法": one line per specification the counted warehouse holds by the book, counted
    // as booked; false after the message when the bill has no warehouse yet. Chosen again
    // without "差异盘存法" in between it changes nothing.
    bool countWhole();
    // "差异盘存法": the lines stay; the next "全部盘存法" fills them anew.
    void countDifferences();
    bool wholeCount() const { return m_whole; }

    // The book pieces of a specification in the counted warehouse, as whole pieces.
    Decimal bookPieces(int clggBh);

protected:
    QList<FreightFee> freightFees() const override { return {}; }
    bool takesOperatorDefaults() const override { return false; }
    bool previewsNewBill() const override { return false; }
    void loaded() override;
    void checkHeader() override;
    QVariant savedValue(const QString &column) override;
    QVariant lineValue(const QString &column, int djBh) override;

private:
    struct Book {
        int ckBh, clggBh;
        Decimal pieces;
    };
    void takeSnapshot();
    // A line whose book pieces are none (stored as none, or as a figure that is not a number)
    // takes them when its counted pieces are typed.
    void takeMissingBook(DataSet &lines);
    // The line's difference follows its pieces: none until both are given, so that a difference
    // stored as no number waits for them.
    static void keepDifference(DataSet &lines);
    int warehouse() const;
    // What the operator is told when a bill of the counted warehouse holds a figure the stock
    // counts that is not a finite number: the book stock would count it as 0. Empty otherwise.
    // The count's own stored lines are not part of the stock it compares with: their figures are
    // waited for by the save as every bill's.
    QString unreadableStock();

    QList<Book> m_snapshot; // by warehouse, material and specification
    QHash<std::pair<int, int>, Decimal> m_book;
    bool m_snapshotTaken = false;
    bool m_whole = false;
    bool m_filled = false;
};
