#pragma once

#include "aggregates.h"
#include "columnmeasure.h"
#include "digitview.h"
#include "gridcolumns.h"
#include "messages.h"

#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

class DataSet;
class Field;
class QMenu;
class QTreeView;
class TQLDBGridInplaceEdit;
class TQLDBGridModel;
namespace gridparts
{
class CellDelegate;
class FooterBar;
class FrozenColumnsView;
class GroupedRowsView;
class IndicatorHeader;
class TitleHeader;
} // namespace gridparts

// The options every data grid has.
enum TQLDBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
};
Q_DECLARE_FLAGS(TQLDBGridOptions, TQLDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQLDBGridOptions)

// What this system's grid adds.
enum TQLDBGridOptionEx {
    dgEnterToTab = 0x1,       // Enter moves on like Tab, Shift+Enter back
    dgAllowDelete = 0x2,      // Ctrl+Delete deletes the current record
    dgAllowInsert = 0x4,      // Insert, and Down on the last record, add one
    dgControlArrowKeys = 0x8, // Left and Right in a column's control move between columns
    dgAutoWidth = 0x10,       // columns widen in proportion to fill the grid
    dgCurrencyView = 0x20,    // money columns as ledger digit boxes
    dgGroupByColumn = 0x40,   // the titles' context menu groups the rows by a column
};
Q_DECLARE_FLAGS(TQLDBGridOptionsEx, TQLDBGridOptionEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQLDBGridOptionsEx)

// A caption over a run of adjacent columns, in a row above their titles.
struct TQLBand {
    QString caption;
    int columnCount = 1;
};

// A sum shown under every group of grouped rows, under the column of its field (or of
// `columnField`, where a column of pieces sums its settlement units): after its label
// ("小计："), as the column's footer would show it, by the kind of figure it sums.
struct TQLGroupSum {
    QString fieldName;
    QString label;
    QString columnField = {}; // the field of the column it shows under, when not its own
};

// A colour written as the forms write them, $BBGGRR.
QColor ColorFromBgr(quint32 bgr);

// The data grid of the list and bill windows: the records of a data set in
// rows, a footer row with totals, counts or texts that follow every change,
// rows that always fill the grid's height in alternating colours, frozen
// columns, columns that widen to fill the grid, a ledger view of money
// columns, keyboard rules for moving, inserting and deleting, and columns
// that edit through a control of the window.
//
// A window lists its columns and footers once:
//
//     grid->SetDataSet(lines);
//     TQLColumn *je = grid->Columns().Add("je", "金额", 80);
//     je->Footer()->SetValueType(fvtSum);
//     grid->Columns().Add("clmc", "材料名称")->Footer()->SetValueType(fvtCount);
//     grid->SetFooterRowCount(1);
//     grid->SetOptionsEx(grid->OptionsEx() | dgEnterToTab | dgCurrencyView);
//
// Without columns the grid shows every visible field of its data set.
class TQLCustomDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TQLCustomDBGrid(QWidget *parent = nullptr);
    ~TQLCustomDBGrid() override;

    // ---- the data set
    DataSet *GetDataSet() const { return m_dataSet; }
    void SetDataSet(DataSet *dataSet);
    // A data set is bound and open.
    bool LinkActive() const;

    TQLDBGridColumns &Columns() { return m_columns; }
    const TQLDBGridColumns &Columns() const { return m_columns; }
    TQLDBGridColumns &GetColumns() { return m_columns; }

    // ---- settings
    TQLDBGridOptions Options() const { return m_options; }
    void SetOptions(TQLDBGridOptions options);
    TQLDBGridOptionsEx OptionsEx() const { return m_optionsEx; }
    void SetOptionsEx(TQLDBGridOptionsEx options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    QColor AlternateColor() const { return m_alternateColor; }
    void SetAlternateColor(const QColor &color);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &color);
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont &font);
    QColor FooterColor() const { return m_footerColor; }
    void SetFooterColor(const QColor &color);
    QFont FooterFont() const { return m_footerFont; }
    void SetFooterFont(const QFont &font);
    QColor FooterFontColor() const { return m_footerFontColor; }
    void SetFooterFontColor(const QColor &color);
    int FooterRowCount() const { return m_footerRowCount; }
    void SetFooterRowCount(int count); // 0 or 1; more is stored as 1
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int pixels); // -1: the platform's
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    TCurrencyView &CurrencyView() { return m_currencyView; }
    const TCurrencyView &CurrencyView() const { return m_currencyView; }
    void SetCurrencyView(const TCurrencyView &view) { m_currencyView.Assign(view); }

    // ---- footers
    // Full recalculation of the footer totals; the current record stays.
    void RecalcFooters();
    // The text of footer `footerIndex` of `column` (0: its Footer, or the
    // first of its further footers when it has some).
    virtual QString GetFooterText(int footerIndex, TQLColumn *column) const;
    TQLDBGridAggregateList &AggregateList() { return m_aggregates; }
    const TQLDBGridAggregateList &AggregateList() const { return m_aggregates; }
    // Links the footers of `column` to the aggregates they need.
    void LinkFooterAggregates(TQLColumn *column);
    void UnlinkFooterAggregate(TQLColumnFooter *footer);

    // ---- grouped rows
    // Shows the records in groups of equal values of `fieldName` (gridgroups says how they
    // meet and sort), each under a caption row "title：value" that opens and closes, with the
    // group sums below its records. The data set keeps its order and the footer the totals
    // of every record; the grouped rows are read-only.
    void GroupBy(const QString &fieldName, bool descending = false);
    void Ungroup();
    bool Grouped() const { return !m_groupField.isEmpty(); }
    const QString &GroupFieldName() const { return m_groupField; }
    bool GroupDescending() const { return m_groupDescending; }
    void SetGroupSums(const QList<TQLGroupSum> &sums);
    const QList<TQLGroupSum> &GroupSums() const { return m_groupSums; }
    // The view of the grouped rows (hidden while the rows are not grouped).
    QTreeView *GroupedRows() const;
    // The titles' context menu for `column` (with dgGroupByColumn): group by it, or ungroup.
    QMenu *TitleMenu(int column);

    // ---- bands
    // Band captions from the first column on, each over its count of columns; while there
    // are bands the operator cannot move columns.
    void SetBands(const QList<TQLBand> &bands);
    const QList<TQLBand> &Bands() const { return m_bands; }

    // ---- column widths
    // A column of figures shows its widest figure and footer whole: the grid widens it itself
    // each time it is filled, whatever width its window gave it before.
    virtual void AutoSizeColumns();
    // Wide enough to show every column at its own width (as wide as the screen allows), so
    // a window laid out around the grid opens showing all its figures.
    QSize sizeHint() const override;
    const std::vector<int> &DesignWidths() const { return m_designWidths; }

    // ---- columns edited through a control of the window
    virtual void HideCustomControl();
    virtual bool CustomControlDroppedDown() const;
    virtual void ShowCustomControl(QWidget *control, int column, int row);
    virtual void UpdateCustomControlBounds();
    QWidget *ShownCustomControl() const { return m_shownControl; }
    // Every column's control is told it lost the focus and is hidden.
    void HideColumnEditors();

    // ---- the current cell and the text editor
    int SelectedIndex() const; // current column, -1 without one
    void SetSelectedIndex(int column);
    TQLColumn *SelectedColumn() const;
    Field *SelectedField() const;
    bool EditorMode() const { return m_editorMode; }
    void SetEditorMode(bool on);
    void ShowEditor();
    // Writes a changed text into the field and hides the editor; false (with
    // the editor left open) when the field refuses the text.
    bool HideEditor();
    TQLDBGridInplaceEdit *InplaceEditor() const { return m_editor; }
    // Whether a cell of `column` may be edited now.
    bool CanEditColumn(int column) const;

    // ---- geometry
    int TitleOffset() const;     // title rows: 1 with dgTitles, else 0
    int RowCount() const;        // title, data and footer rows that fit
    int VisibleRowCount() const; // data rows that fit above the footer
    int RowHeight() const;
    int FrozenColumnCount() const;             // FixedCols as applied to the open data set
    QRect FooterRect() const;                  // in the grid's coordinates; empty without a footer
    QRect CellRect(int column, int row) const; // in the viewport's coordinates

    // Tab stops as the last Tab or Enter found them.
    bool TabStops(int column) const;
    void RecomputeTabStops();

    // Columns are declared between these two: nothing is recalculated or laid
    // out on the way, and the footers are summed once at the end.
    void BeginLoading();
    void Loaded();
    bool Loading() const { return m_loading; }

    // The grid's key handling, for keys that reach it from its editors too.
    // A handler that sets `key` to 0 has taken the key.
    void KeyDown(int &key, Qt::KeyboardModifiers modifiers);

    // The window's own key handling, run before the grid's.
    std::function<void(TQLCustomDBGrid &, int &key, Qt::KeyboardModifiers)> OnKeyDown;
    // The ellipsis button of the text editor was pressed.
    std::function<void(TQLCustomDBGrid &)> OnEditButtonClick;

    // For the grid's painters.
    const gridparts::CellDelegate *Delegate() const { return m_delegate; }
    bool IsMoneyColumn(int column) const;
    // Whether `row` (a record index) counts as an odd row of the grid window.
    bool IsAlternateRow(int row) const;
    QColor CellColor(int column, int row) const;
    int CurrentRecord() const;

signals:
    void footerRepainted();

protected:
    // The platform grid's key rules (moving, inserting, deleting, editing),
    // which KeyDown runs after the rules of its own.
    virtual void PlatformKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    virtual bool CanEditShow() const;
    virtual void LayoutChanged();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

public:
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    friend class TQLColumn;
    friend class TQLColumnFooter;
    friend class TQLDBGridColumns;
    friend class gridparts::FrozenColumnsView;

    void ColumnChanged(TQLColumn *column, bool layout);
    void BeginColumnsChange();
    void EndColumnsChange();
    void BuildDefaultColumns();
    void ApplyColumnAttributes();
    void ApplyRowHeight();
    void ApplyFrozenColumns();
    void PlaceOverlays();
    void AlignTopRow();
    void RepaintFooter();
    void DataSetMoved(int row);
    void DataSetReset();
    void DataSetStateChanged();
    // Widens each column whose cells among `rows` or whose footers show a figure, a day or a
    // code (ColumnMeasure::isUnbroken) wider than the column to the widest of them, at once:
    // called as the grid is filled (every row read anew, a row appended, footers totalled),
    // so a window that measures or prints its grid right after sees every one whole. A column
    // already wide enough, the operator's own width among them, keeps its width.
    void WidenToFigures(ColumnMeasure::Rows rows);

    // Moving.
    bool MoveCol(int column);
    bool MoveBy(int distance);
    void NextRow();
    void PriorRow();
    void Tab(bool forward);
    void SelectCell(int column, int row);
    bool EffectiveReadOnly() const { return m_readOnly || m_readOnlyForKey; }
    bool CanModify() const;
    bool Guarded(const std::function<void()> &action);
    // A value the operator typed and the field refused is a warning, as every box says it.
    void ShowError(const QString &message, Messages::Icon icon = Messages::Icon::Error);

    // Editing.
    bool CommitEditor();
    void PlaceEditor();
    void StartEditing(const QString &typed);
    void EditingStarted();
    void RefreshEditor();
    void GridExited();
    void FocusChanged(QWidget *old, QWidget *now);
    bool OwnsWidget(const QWidget *widget) const;

    // The shown column control.
    bool ControlEvent(QWidget *control, QObject *watched, QEvent *event);
    void HookControl(QWidget *control);
    void UnhookControl();
    bool ColumnUsesControl(int column) const;

    void GroupingChanged();

    TQLDBGridAggregateList m_aggregates;
    QString m_groupField;
    bool m_groupDescending = false;
    QList<TQLGroupSum> m_groupSums;
    QList<TQLBand> m_bands;
    QMenu *m_titleMenu = nullptr;
    QColor m_alternateColor;
    TCurrencyView m_currencyView;
    QPointer<QWidget> m_shownControl;
    std::vector<QPointer<QWidget>> m_hookedWidgets;
    int m_fixedCols = 0;
    QColor m_footerColor;
    QFont m_footerFont;
    QColor m_footerFontColor;
    int m_footerRowCount = 0;
    bool m_mouseDown = false;
    TQLDBGridOptionsEx m_optionsEx = dgAllowDelete | dgAllowInsert;
    std::vector<int> m_designWidths;
    int m_designTotal = 0;
    bool m_scrolling = false;
    int m_defaultRowHeight = -1;

    DataSet *m_dataSet = nullptr;
    TQLDBGridColumns m_columns;
    bool m_defaultColumns = false;
    bool m_buildingDefaults = false;
    bool m_destroying = false;
    bool m_showingError = false;
    bool m_forwarding = false;
    int m_currentColumn = 0;
    TQLDBGridOptions m_options;
    bool m_readOnly = false;
    bool m_readOnlyForKey = false;
    QColor m_color;
    QColor m_fixedColor;
    QFont m_titleFont;
    std::vector<bool> m_tabStops;
    bool m_loading = false;
    bool m_syncing = false;
    bool m_autoSizing = false;
    bool m_laying = false;
    bool m_editorMode = false;
    bool m_rowPending = false; // a row inserted or edited: its figures count once posted

    TQLDBGridModel *m_model = nullptr;
    gridparts::CellDelegate *m_delegate = nullptr;
    gridparts::TitleHeader *m_titleHeader = nullptr;
    gridparts::IndicatorHeader *m_indicator = nullptr;
    gridparts::FooterBar *m_footerBar = nullptr;
    gridparts::FrozenColumnsView *m_frozen = nullptr;
    gridparts::GroupedRowsView *m_grouped = nullptr;
    TQLDBGridInplaceEdit *m_editor = nullptr;
    bool m_built = false; // every part exists
};

// The grid as windows place it.
class TQLDBGrid : public TQLCustomDBGrid
{
    Q_OBJECT

public:
    explicit TQLDBGrid(QWidget *parent = nullptr) : TQLCustomDBGrid(parent) {}
};
