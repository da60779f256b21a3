#pragma once

#include <limits>

class QString;
class QVariant;
class TQLCustomDBGrid;

// How wide a grid's column must be to show its cells and its footers whole: texts by the
// cell's and the footer's font, money in ledger boxes by the boxes its digits take.
class ColumnMeasure
{
public:
    // Enough rows to know how wide a column of names reads well.
    static constexpr int RowsMeasured = 500;
    // What a column takes beside its widest text.
    static constexpr int Padding = 10;

    // Rows `first` to `last` of the grid, those of them it holds; none when `last` < `first`.
    struct Rows {
        int first;
        int last;
    };
    static constexpr Rows FirstRows{0, RowsMeasured - 1};
    static constexpr Rows AllRows{0, std::numeric_limits<int>::max()};
    static constexpr Rows NoRows{0, -1};

    explicit ColumnMeasure(TQLCustomDBGrid &grid) : m_grid(grid) {}

    // The widest text a grid never cuts (isUnbroken) among `rows` of column `c`, and of its
    // footers with a number.
    int unbrokenWidth(int c, Rows rows) const;

    // Both at once, each cell read once: the widest of every text among `textRows` and the
    // footers, and of the unbroken ones among `unbrokenRows` and the footers with a number.
    struct Widths {
        int texts = 0;
        int unbroken = 0;
    };
    Widths widths(int c, Rows textRows, Rows unbrokenRows) const;

    // A text no cell shows cut: a figure, a day or a moment, a code such as a contract or
    // bill number.
    static bool isUnbroken(const QString &text);

private:
    int digitsWidth(const QVariant &value) const;
    int boxes(const QString &digits) const;

    TQLCustomDBGrid &m_grid;
};
