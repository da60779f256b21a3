#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class TQLCustomDBGrid;

// The pieces a data grid is drawn with. They hold no state of their own: the
// grid's columns and settings say what each of them shows.
namespace gridparts
{

// Paints data cells: the column's colour or the alternate colour of odd grid
// rows, the column's font, the selection, grid lines, and ledger digit boxes
// for money columns in the accounting view.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CellDelegate(TQLCustomDBGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The text a cell of `width` pixels shows: its whole text, or where that is wider, its
    // start with "…", never a figure cut short unseen.
    QString ShownText(const QModelIndex &index, int width) const;
    // A cell showing less than its text tells the whole text in its tooltip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // An empty cell of a row past the last record.
    void PaintEmptyCell(QPainter &painter, const QRect &rect, int column, bool alternate) const;
    void PaintLines(QPainter &painter, const QRect &rect) const;

private:
    TQLCustomDBGrid *m_grid;
};

// `text` in `font` within `width` pixels of a cell, less its margins: whole, or cut at its end
// with "…".
QString FittedText(const QFont &font, const QString &text, int width);

// Fills the rows of `view` below its last record down to `bottom` with empty
// cells, so that the grid always shows as many rows as fit.
void PaintEmptyRows(QTableView &view, TQLCustomDBGrid &grid, QPainter &painter, int bottom);

// Column titles in the title font on the fixed colour; with the accounting
// view and CurrencyTitle, money columns carry the band of place names.
class TitleHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TitleHeader(TQLCustomDBGrid *grid, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    int TitleHeight() const;
    int BandHeight() const; // the row of band captions, 0 without bands

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintBands();

    TQLCustomDBGrid *m_grid;
};

// The indicator column: an arrow at the current record, an I-beam while it is
// edited, an asterisk while it is inserted.
class IndicatorHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit IndicatorHeader(TQLCustomDBGrid *grid);
    QSize sizeHint() const override;
    static constexpr int Width = 11;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    TQLCustomDBGrid *m_grid;
};

// The footer row along the bottom edge of the grid's data area.
class FooterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FooterBar(TQLCustomDBGrid *grid);
    // The left edge of `column`'s footer cell in the bar, and whether it shows.
    QRect CellRect(int column) const;
    // The text the footer of `column` shows, as a cell shows its own.
    QString ShownText(int column) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TQLCustomDBGrid *m_grid;
};

// The frozen columns: a second view of the same rows laid over the left part
// of the grid, which the grid's horizontal scrolling passes underneath.
class FrozenColumnsView : public QTableView
{
    Q_OBJECT

public:
    explicit FrozenColumnsView(TQLCustomDBGrid *grid);
    void Follow(); // takes the grid's columns, widths and vertical position

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TQLCustomDBGrid *m_grid;
};

} // namespace gridparts
