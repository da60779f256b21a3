/*
 * TQLCustomDBGrid is a table view over a TQLDBGridModel that shows a data set's records and keeps
 * the view and the set in step in both directions. Signals from the set arrive through the model
 * and move the view's current index in DataSetMoved; clicks and keys move the set through MoveBy
 * and MoveCol. Those moves run inside Guarded, which shows any DataSetError and puts the view back
 * on the set's real record. An in-place editor or a column's own control edits the current cell,
 * and CommitEditor writes it before any move. The footer bar, frozen-column view and grouped-row
 * view lie over the viewport and are placed by PlaceOverlays. Scope-bound Flag guards stop
 * handlers from re-entering each other; layout waits for m_built and stops once m_destroying is
 * set.
 */
#include "grid.h"

#include "columneditor.h"
#include "columnmeasure.h"
#include "dataset.h"
#include "dataseterror.h"
#include "displayformat.h"
#include "footertext.h"
#include "gridmodel.h"
#include "gridparts.h"
#include "groupedrowsview.h"
#include "messages.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

using namespace gridparts;

namespace
{

// The platform's question before Ctrl+Delete removes a record.
const char16_t DeleteQuestion[] = u"删除记录吗？";

// Keypad keys carry KeypadModifier, and stripping it lets exact tests such as modifiers ==
// Qt::ControlModifier match keypad arrows too.
Qt::KeyboardModifiers WithoutKeypad(Qt::KeyboardModifiers modifiers)
{
    return modifiers & ~Qt::KeypadModifier;
}

// Sets a bool for the length of a scope, then puts back its earlier value rather than false, so a
// nested Flag on the same bool does not clear it while the outer one is still live.
class Flag
{
public:
    explicit Flag(bool &flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~Flag() { m_flag = m_saved; }

private:
    bool &m_flag;
    bool m_saved;
};

// Whether `widget` is `ancestor` or lies inside it, its pop-up windows included.
bool Within(const QWidget *ancestor, const QWidget *widget)
{
    // parentWidget does not stop at window boundaries, so a pop-up parented inside the ancestor is
    // found too.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

QColor ColorFromBgr(quint32 bgr)
{
    // The packed value holds red in its low byte, green in the next and blue in the third:
    // 0x0000FF gives pure red and 0xFF0000 pure blue. The top byte is ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// ---- creation ----

TQLCustomDBGrid::TQLCustomDBGrid(QWidget *parent)
    : QTableView(parent), m_aggregates(this), m_currencyView(this), m_columns(this)
{
    m_options = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                dgTabs | dgConfirmDelete | dgCancelOnExit;
    m_color = palette().color(QPalette::Base);
    // The alternate colour starts equal to the base colour, so rows do not stripe until
    // SetAlternateColor is given another.
    m_alternateColor = m_color;
    m_fixedColor = palette().color(QPalette::Button);
    m_footerColor = m_color;
    m_footerFont = font();
    m_footerFontColor = palette().color(QPalette::Text);
    m_titleFont = font();
    // Only the currency title passes layout = true and changes the title height; every other
    // setting needs a repaint alone.
    m_currencyView.SetChangeHandler([this](bool layout) {
        if (layout)
            LayoutChanged();
        viewport()->update();
        horizontalHeader()->viewport()->update();
        RepaintFooter();
    });
    // A recalculated total may no longer fit its column, so the columns are widened again after
    // every aggregate change.
    m_aggregates.OnChanged = [this](TQLAggregateListProducer &) {
        RepaintFooter();
        WidenToFigures(ColumnMeasure::NoRows);
    };

    m_model = new TQLDBGridModel(this);
    m_delegate = new CellDelegate(this);
    m_titleHeader = new TitleHeader(this);
    setHorizontalHeader(m_titleHeader);
    m_indicator = new IndicatorHeader(this);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setWordWrap(false);
    // Editing, selection and Tab are all handled by the grid itself, so the view's own triggers,
    // selection and tab navigation are turned off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Without this attribute, text from an input method would never reach inputMethodEvent, which
    // opens the editor.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);

    // The overlays start hidden; PlaceOverlays shows and positions them once the layout is known.
    m_footerBar = new FooterBar(this);
    m_footerBar->hide();
    m_frozen = new FrozenColumnsView(this);
    m_grouped = new GroupedRowsView(this);
    // The editor is a child of the viewport, so visualRect's cell rectangles can be used directly
    // as its geometry.
    m_editor = new TQLDBGridInplaceEdit(this, viewport());
    m_editor->hide();

    connect(m_editor, &TQLDBGridInplaceEdit::editingStarted, this, [this] { EditingStarted(); });
    connect(m_editor, &TQLDBGridInplaceEdit::editButtonClicked, this, [this] {
        if (OnEditButtonClick)
            OnEditButtonClick(*this);
    });
    connect(m_model, &TQLDBGridModel::currentRecordChanged, this,
            [this](int row) { DataSetMoved(row); });
    connect(m_model, &TQLDBGridModel::stateChanged, this, [this] { DataSetStateChanged(); });
    connect(m_model, &TQLDBGridModel::dataSetReset, this, [this] { DataSetReset(); });
    // The pointers are dropped before DataSetReset runs, so the reset sees an unlinked grid
    // instead of a destroyed set.
    connect(m_model, &TQLDBGridModel::dataSetGone, this, [this] {
        m_dataSet = nullptr;
        m_aggregates.SetDataSet(nullptr);
        DataSetReset();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        RefreshEditor();
        RepaintFooter();
        if (Grouped())
            m_grouped->Invalidate();
    });
    // Both inserted and removed rows change which rows each group holds.
    for (auto rowsMoved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, rowsMoved, this, [this] {
            if (Grouped())
                m_grouped->Invalidate();
        });
    // A row inserted but not yet posted is pending; DataSetStateChanged widens the columns to its
    // figures once it is posted.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { m_rowPending = true; });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_rowPending = false; });
    m_titleHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_titleHeader, &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &at) {
                const int column = m_titleHeader->logicalIndexAt(at);
                if (QMenu *menu = TitleMenu(column))
                    menu->popup(m_titleHeader->mapToGlobal(at));
            });
    // The frozen view scrolls vertically with the grid so its rows stay level with the main rows.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_frozen->verticalScrollBar()->setValue(value); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                // Widths set by the grid itself during layout or auto sizing are not taken as the
                // operator's.
                if (m_autoSizing || m_laying)
                    return;
                // An operator's resize sets the column's width.
                if (!m_optionsEx.testFlag(dgAutoWidth) && logical < m_columns.Count()) {
                    Flag laying(m_laying);
                    m_columns.GetColumn(logical)->m_width = size;
                }
                // With dgAutoWidth on, the dragged width is not stored, and AutoSizeColumns
                // spreads the columns again from their own widths.
                AutoSizeColumns();
                PlaceOverlays();
                RepaintFooter();
                if (Grouped())
                    m_grouped->Follow();
            });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int logical, int from, int to) {
                Q_UNUSED(logical);
                // The collection takes the new order; the header shows it in place.
                QSignalBlocker blocker(horizontalHeader());
                horizontalHeader()->moveSection(to, from);
                m_columns.Move(from, to);
                QScrollBar *bar = horizontalScrollBar();
                // Scanning from the right, the first shown column whose left edge is scrolled off
                // the left of the viewport is brought back to the left edge.
                for (int c = m_columns.Count() - 1; c >= 0; --c) {
                    if (!isColumnHidden(c) && columnViewportPosition(c) < 0) {
                        bar->setValue(bar->value() + columnViewportPosition(c));
                        break;
                    }
                }
            });
    // Watching the application's focus, rather than the grid's own focus events, also sees focus
    // moving between the editor, a column control or their pop-ups and the world outside.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *old, QWidget *now) { FocusChanged(old, now); });

    // Set only now that every part exists: LayoutChanged, PlaceOverlays and the other handlers
    // return early until then.
    m_built = true;
    m_aggregates.SetActive(true);
    ApplyRowHeight();
    LayoutChanged();
}

TQLCustomDBGrid::~TQLCustomDBGrid()
{
    // Set first, so the signals raised by the teardown below find the grid already going and
    // return.
    m_destroying = true;
    // Focus changes can fire while child widgets are destroyed; disconnecting first keeps
    // FocusChanged from running on a grid being taken apart.
    disconnect(qApp, nullptr, this, nullptr);
    // Cleared before the aggregates are deactivated and unlinked, so their change notification no
    // longer reaches the grid.
    m_aggregates.OnChanged = nullptr;
    HideCustomControl();
    m_aggregates.SetActive(false);
    m_aggregates.SetDataSet(nullptr);
    m_model->SetDataSet(nullptr);
    m_columns.Clear();
    m_frozen->setModel(nullptr);
    setModel(nullptr);
}

// ---- the data set ----

void TQLCustomDBGrid::SetDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The editor is hidden without CommitEditor, so text it holds is not written to either data
    // set.
    if (m_editor->isVisible())
        m_editor->hide();
    HideCustomControl();
    m_dataSet = dataSet;
    m_aggregates.SetDataSet(dataSet);
    m_model->SetDataSet(dataSet);
}

bool TQLCustomDBGrid::LinkActive() const
{
    return m_dataSet && m_dataSet->active();
}

int TQLCustomDBGrid::CurrentRecord() const
{
    // -1 stands for no record whenever the grid is not linked to an active set.
    return LinkActive() ? m_dataSet->recNo() : -1;
}

bool TQLCustomDBGrid::CanModify() const
{
    return LinkActive() && m_dataSet->canModify();
}

// ---- settings ----

void TQLCustomDBGrid::SetOptions(TQLDBGridOptions options)
{
    if (options == m_options)
        return;
    // Only switching always-show-editor from off to on opens the editor, and only while the grid
    // has the focus.
    const bool showEditor =
        options.testFlag(dgAlwaysShowEditor) && !m_options.testFlag(dgAlwaysShowEditor);
    m_options = options;
    LayoutChanged();
    if (showEditor && hasFocus()) {
        m_editorMode = true;
        ShowEditor();
    }
}

void TQLCustomDBGrid::SetOptionsEx(TQLDBGridOptionsEx options)
{
    if (options == m_optionsEx)
        return;
    // Only these two flags change the layout; the other extended options are read where they are
    // used.
    const TQLDBGridOptionsEx layout = dgAutoWidth | dgCurrencyView;
    const bool relayout = (options & layout) != (m_optionsEx & layout);
    m_optionsEx = options;
    if (relayout)
        LayoutChanged();
}

void TQLCustomDBGrid::SetReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    // HideEditor commits the pending text before the grid turns read-only; if the commit fails the
    // editor stays shown.
    if (readOnly && m_editor->isVisible())
        HideEditor();
    viewport()->update();
}

void TQLCustomDBGrid::SetColor(const QColor &color)
{
    m_color = color;
    // The new base colour goes into the viewport's palette only, leaving the grid's own palette as
    // it was.
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    viewport()->setPalette(p);
    viewport()->update();
    RepaintFooter();
}

void TQLCustomDBGrid::SetAlternateColor(const QColor &color)
{
    m_alternateColor = color;
    viewport()->update();
}

void TQLCustomDBGrid::SetFixedColor(const QColor &color)
{
    m_fixedColor = color;
    horizontalHeader()->viewport()->update();
    m_indicator->viewport()->update();
    RepaintFooter();
}

void TQLCustomDBGrid::SetTitleFont(const QFont &font)
{
    m_titleFont = font;
    LayoutChanged();
}

void TQLCustomDBGrid::SetFooterColor(const QColor &color)
{
    m_footerColor = color;
    // Without a footer row nothing shows the footer colour, so no repaint is needed.
    if (m_footerRowCount > 0)
        RepaintFooter();
}

void TQLCustomDBGrid::SetFooterFont(const QFont &font)
{
    m_footerFont = font;
    // The footer font sets the footer's height, so a shown footer needs a full layout.
    if (m_footerRowCount > 0)
        LayoutChanged();
}

void TQLCustomDBGrid::SetFooterFontColor(const QColor &color)
{
    m_footerFontColor = color;
    RepaintFooter();
}

void TQLCustomDBGrid::SetFooterRowCount(int count)
{
    // At most one footer row is supported: 3 becomes 1 and -2 becomes 0.
    count = qBound(0, count, 1);
    if (count == m_footerRowCount)
        return;
    m_footerRowCount = count;
    LayoutChanged();
}

void TQLCustomDBGrid::SetDefaultRowHeight(int pixels)
{
    if (pixels == m_defaultRowHeight)
        return;
    m_defaultRowHeight = pixels;
    LayoutChanged();
}

void TQLCustomDBGrid::SetFixedCols(int count)
{
    count = qMax(0, count);
    if (count == m_fixedCols)
        return;
    m_fixedCols = count;
    LayoutChanged();
}

// ---- layout ----

int TQLCustomDBGrid::RowHeight() const
{
    // A negative default row height means the height follows the font; 0 is raised to 1. With a
    // 13-pixel font height the rows are 17 pixels high.
    if (m_defaultRowHeight >= 0)
        return qMax(1, m_defaultRowHeight);
    return fontMetrics().height() + 4;
}

int TQLCustomDBGrid::TitleOffset() const
{
    return m_options.testFlag(dgTitles) ? 1 : 0;
}

int TQLCustomDBGrid::RowCount() const
{
    // The title row plus the whole rows that fit the viewport: a 170-pixel viewport with 17-pixel
    // rows gives 10 + 1 = 11.
    return TitleOffset() + viewport()->height() / RowHeight();
}

int TQLCustomDBGrid::VisibleRowCount() const
{
    // Taking the title and footer back off leaves the record rows that can be seen: with 10 rows
    // fitting and a footer, 9. Never negative.
    return qMax(0, RowCount() - TitleOffset() - m_footerRowCount);
}

int TQLCustomDBGrid::FrozenColumnCount() const
{
    if (!LinkActive() || Grouped())
        return 0;
    // At least one column is always left scrollable: with 3 columns and m_fixedCols 5, two are
    // frozen. Unlinked or grouped grids freeze none.
    return qBound(0, m_fixedCols, qMax(0, m_columns.Count() - 1));
}

QRect TQLCustomDBGrid::FooterRect() const
{
    return m_footerBar->isVisible() ? m_footerBar->geometry() : QRect();
}

QRect TQLCustomDBGrid::CellRect(int column, int row) const
{
    return visualRect(m_model->index(row, column));
}

bool TQLCustomDBGrid::IsAlternateRow(int row) const
{
    // Parity runs from the top visible row, so the top row always takes the base colour and the
    // stripes move as the grid scrolls. rowAt is -1 with no rows, hence the qMax.
    const int top = qMax(0, rowAt(0));
    return (row - top) % 2 != 0;
}

QColor TQLCustomDBGrid::CellColor(int column, int row) const
{
    // A column's own valid colour overrides the striping for every row of that column.
    if (column >= 0 && column < m_columns.Count()) {
        const QColor own = m_columns.GetColumn(column)->Color();
        if (own.isValid())
            return own;
    }
    return IsAlternateRow(row) ? m_alternateColor : m_color;
}

bool TQLCustomDBGrid::IsMoneyColumn(int column) const
{
    if (column < 0 || column >= m_columns.Count())
        return false;
    const TQLColumn *c = m_columns.GetColumn(column);
    // A hidden column, or one without a field, is never a money column.
    const Field *f = c->Showing() ? c->GetField() : nullptr;
    if (!f)
        return false;
    // Float and Decimal fields count only when marked as currency; Money fields always count.
    return f->type() == FieldType::Money ||
           ((f->type() == FieldType::Float || f->type() == FieldType::Decimal) && f->currency());
}

void TQLCustomDBGrid::ApplyRowHeight()
{
    // A minimum of 1 lets row heights below the header's usual minimum take effect; Fixed mode
    // stops the operator from dragging rows to other heights.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight());
}

void TQLCustomDBGrid::ApplyColumnAttributes()
{
    Flag laying(m_laying);
    QHeaderView *header = horizontalHeader();
    header->setMinimumSectionSize(4);
    header->setSectionResizeMode(m_options.testFlag(dgColumnResize) ? QHeaderView::Interactive
                                                                    : QHeaderView::Fixed);
    // Columns can be dragged to new places only when resizing is allowed and no bands are set.
    header->setSectionsMovable(m_options.testFlag(dgColumnResize) && m_bands.isEmpty());
    header->setStretchLastSection(false);
    // Bounded by both counts, since the collection and the model can disagree while columns
    // change.
    for (int c = 0; c < m_columns.Count() && c < m_model->columnCount(); ++c) {
        const TQLColumn *column = m_columns.GetColumn(c);
        setColumnHidden(c, !column->Showing());
        // With dgAutoWidth the widths come from AutoSizeColumns instead of the columns.
        if (!m_optionsEx.testFlag(dgAutoWidth))
            setColumnWidth(c, column->Width());
    }
    if (!m_optionsEx.testFlag(dgAutoWidth))
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TQLCustomDBGrid::LayoutChanged()
{
    // A call made while a layout is already running is dropped, so the many setters reached from
    // inside a layout collapse into the outer pass.
    if (m_laying || m_destroying || !m_built)
        return;
    {
        Flag laying(m_laying);
        const int column = m_currentColumn;
        ApplyRowHeight();
        horizontalHeader()->setVisible(m_options.testFlag(dgTitles));
        verticalHeader()->setVisible(m_options.testFlag(dgIndicator) && !Grouped());
        setVerticalScrollBarPolicy(Grouped() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        m_titleHeader->setFixedHeight(m_titleHeader->TitleHeight());
        m_laying = false;
        ApplyColumnAttributes();
        m_laying = true;
        // The current column is kept out of the frozen range: with two frozen columns, a current
        // column of 0 becomes 2.
        if (LinkActive() && FrozenColumnCount() > 0) {
            const int last = m_columns.Count() - 1;
            m_currentColumn = qBound(FrozenColumnCount(), column, last);
        }
    }
    AutoSizeColumns();
    updateGeometries();
    ApplyFrozenColumns();
    viewport()->update();
    m_indicator->viewport()->update();
    RepaintFooter();
}

void TQLCustomDBGrid::ApplyFrozenColumns()
{
    const bool frozen = FrozenColumnCount() > 0;
    m_frozen->setVisible(frozen);
    if (frozen)
        m_frozen->Follow();
    PlaceOverlays();
}

void TQLCustomDBGrid::updateGeometries()
{
    // The base class is called first, so the scroll range set below replaces the one it computed.
    QTableView::updateGeometries();
    if (m_destroying || !m_built)
        return;
    // The footer lies over the bottom of the data area: the last record must
    // scroll up to just above it.
    if (m_footerRowCount > 0) {
        // One row's height is left for the footer: a 170-pixel viewport with 17-pixel rows fits
        // (170 − 17) / 17 = 9 rows, and with 100 records the range becomes 0 to 91, so the last
        // record stops just above the footer.
        const int fit = qMax(1, (viewport()->height() - RowHeight()) / RowHeight());
        const int rows = m_model->rowCount();
        verticalScrollBar()->setPageStep(fit);
        verticalScrollBar()->setRange(0, qMax(0, rows - fit));
        AlignTopRow();
    }
    PlaceOverlays();
}

// The platform lines the last row up with the bottom of the data area when
// scrolled to the end; with a footer there, the top row goes by the scroll
// position instead.
void TQLCustomDBGrid::AlignTopRow()
{
    if (m_footerRowCount == 0 || m_model->rowCount() == 0)
        return;
    // The scroll value names the top row, clamped to the last record; offsetting the header to
    // that row's start lines the row's top up with the viewport's top.
    const int top = qBound(0, verticalScrollBar()->value(), m_model->rowCount() - 1);
    if (verticalHeader()->offset() != verticalHeader()->sectionPosition(top)) {
        verticalHeader()->setOffsetToSectionPosition(top);
        viewport()->update();
    }
}

void TQLCustomDBGrid::PlaceOverlays()
{
    if (m_destroying || !m_built)
        return;
    const QRect area = viewport()->geometry();
    const int indicator = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const int footerHeight = m_footerRowCount > 0 ? RowHeight() : 0;
    if (footerHeight > 0) {
        // The footer spans the indicator column and the viewport's width, one row high, across the
        // bottom of the data area.
        m_footerBar->setGeometry(area.left() - indicator, area.bottom() + 1 - footerHeight,
                                 area.width() + indicator, footerHeight);
        m_footerBar->show();
        m_footerBar->raise();
    } else {
        m_footerBar->hide();
    }
    // The grouped view covers the data area above the footer, and the footer is raised again so it
    // stays on top of it.
    if (Grouped()) {
        m_grouped->setGeometry(area.left(), area.top(), area.width(), area.height() - footerHeight);
        m_grouped->show();
        m_grouped->raise();
        if (footerHeight > 0)
            m_footerBar->raise();
    } else {
        m_grouped->hide();
    }
    const int frozen = FrozenColumnCount();
    if (frozen > 0) {
        // The frozen view is as wide as its shown columns, never wider than the viewport.
        int width = 0;
        for (int c = 0; c < frozen; ++c)
            if (!isColumnHidden(c))
                width += columnWidth(c);
        // It starts at the header's top when titles are shown, so it draws its own titles over the
        // grid's.
        const int top =
            horizontalHeader()->isVisible() ? horizontalHeader()->geometry().top() : area.top();
        const int bottom = area.bottom() + 1 - footerHeight;
        m_frozen->setGeometry(area.left(), top, qMin(width, area.width()), bottom - top);
        m_frozen->raise();
        if (footerHeight > 0)
            m_footerBar->raise();
    }
    // The editor and a shown column control follow, since the cell under them may have moved.
    PlaceEditor();
    UpdateCustomControlBounds();
}

void TQLCustomDBGrid::RepaintFooter()
{
    if (m_destroying || !m_built)
        return;
    // footerRepainted is emitted only when the footer is shown and has really been asked to
    // repaint.
    if (m_footerBar && m_footerBar->isVisible()) {
        m_footerBar->update();
        emit footerRepainted();
    }
}

void TQLCustomDBGrid::AutoSizeColumns()
{
    if (!m_optionsEx.testFlag(dgAutoWidth) || m_autoSizing || m_destroying)
        return;
    // m_autoSizing stops the sectionResized handler, reached through setColumnWidth below, from
    // starting another sizing.
    Flag sizing(m_autoSizing);
    const int count = qMin(m_columns.Count(), m_model->columnCount());
    // The columns' own widths, read each time: a column widened to its figures since (its
    // width set while the grid was loading among them) spreads from its new width.
    m_designWidths.assign(std::size_t(count), 0);
    m_designTotal = 0;
    for (int c = 0; c < count; ++c) {
        m_designWidths[std::size_t(c)] = m_columns.GetColumn(c)->Width();
        if (m_columns.GetColumn(c)->Showing())
            m_designTotal += m_designWidths[std::size_t(c)];
    }
    const int available = viewport()->width();
    // Columns are spread only when their own widths leave room to spare; otherwise each keeps its
    // own width and the grid scrolls.
    if (count > 0 && m_designTotal > 0 && m_designTotal < available) {
        verticalHeader()->setFixedWidth(IndicatorHeader::Width);
        int last = -1;
        for (int c = 0; c < count; ++c)
            if (m_columns.GetColumn(c)->Showing())
                last = c;
        int given = 0;
        for (int c = 0; c < count; ++c) {
            if (!m_columns.GetColumn(c)->Showing())
                continue;
            int width;
            if (c == last) {
                // The last shown column takes what is left, so rounding losses end up there:
                // widths 100, 100 and 100 across 400 pixels give 133, 133 and 134.
                width = available - given;
            } else {
                // The product goes through qint64 so a wide column times a wide viewport cannot
                // overflow an int; widths 100, 50 and 50 across 400 pixels give 200 and 100 before
                // the last column.
                width = int(qint64(m_designWidths[std::size_t(c)]) * available / m_designTotal);
                given += width;
            }
            setColumnWidth(c, width);
        }
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        for (int c = 0; c < count; ++c)
            setColumnWidth(c, m_designWidths[std::size_t(c)]);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

QSize TQLCustomDBGrid::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    // The wanted width is frames, scroll bar, the wider of the viewport margin and the indicator,
    // and every shown column, capped at the screen's available width; the hint never falls below
    // the table view's own.
    int wanted = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() +
                 qMax(viewportMargins().left(),
                      m_options.testFlag(dgIndicator) ? gridparts::IndicatorHeader::Width : 0);
    for (int c = 0; c < m_columns.Count(); ++c)
        if (m_columns.GetColumn(c)->Showing())
            wanted += m_columns.GetColumn(c)->Width();
    if (const QScreen *shownOn = screen())
        wanted = qMin(wanted, shownOn->availableGeometry().width());
    hint.setWidth(qMax(hint.width(), wanted));
    return hint;
}

void TQLCustomDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (!m_built)
        return;
    AutoSizeColumns();
    PlaceOverlays();
    if (m_frozen->isVisible())
        m_frozen->Follow();
}

void TQLCustomDBGrid::scrollContentsBy(int dx, int dy)
{
    {
        // m_scrolling stays set while the view scrolls, and again while the editor and control are
        // moved below, so ShowCustomControl does not move the focus while scrolling.
        Flag scrolling(m_scrolling);
        QTableView::scrollContentsBy(dx, dy);
    }
    if (!m_built)
        return;
    AlignTopRow();
    if (dx != 0 && Grouped())
        m_grouped->Follow();
    // Row colours belong to the grid window, not to the records: everything
    // moves colour when the grid scrolls, so all of it is painted again.
    viewport()->update();
    m_indicator->viewport()->update();
    // Only a sideways scroll moves the footer's column cells.
    if (dx != 0)
        RepaintFooter();
    Flag scrolling(m_scrolling);
    PlaceEditor();
    UpdateCustomControlBounds();
}

void TQLCustomDBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    QScrollBar *vertical = verticalScrollBar();
    // The vertical position is set by the grid's own rule, counting only the rows above the
    // footer: with 9 rows fitting, scroll value 0 and row 12, the value becomes 4.
    const int fit = qMax(1, VisibleRowCount());
    if (index.row() < vertical->value())
        vertical->setValue(index.row());
    else if (index.row() >= vertical->value() + fit)
        vertical->setValue(index.row() - fit + 1);
    const int frozen = FrozenColumnCount();
    // Frozen columns cover the left of the viewport, so a column under them is scrolled right by
    // the covered part.
    if (frozen > 0 && index.column() >= frozen) {
        int frozenWidth = 0;
        for (int c = 0; c < frozen; ++c)
            if (!isColumnHidden(c))
                frozenWidth += columnWidth(c);
        QScrollBar *horizontal = horizontalScrollBar();
        const int left = columnViewportPosition(index.column());
        const int right = left + columnWidth(index.column());
        // A column running past the right edge scrolls left only until its left edge meets the
        // frozen columns, never under them.
        if (left < frozenWidth)
            horizontal->setValue(horizontal->value() - (frozenWidth - left));
        else if (right > viewport()->width())
            horizontal->setValue(horizontal->value() +
                                 qMin(right - viewport()->width(), left - frozenWidth));
    }
}

void TQLCustomDBGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!m_built)
        return;
    QPainter painter(viewport());
    // Drawn after the rows, over the viewport's full height.
    PaintEmptyRows(*this, *this, painter, viewport()->height());
}

// ---- columns ----

void TQLCustomDBGrid::BeginColumnsChange()
{
    if (m_destroying)
        return;
    // The editor is hidden without a commit, since its column may not survive the change.
    if (m_editor->isVisible())
        m_editor->hide();
    m_model->BeginColumnsChange();
}

void TQLCustomDBGrid::EndColumnsChange()
{
    if (m_destroying)
        return;
    m_model->EndColumnsChange();
    m_designWidths.clear();
    if (Grouped())
        m_grouped->Invalidate();
    // While defaults are built or the grid loads, layout waits for BuildDefaultColumns or Loaded
    // to do it once.
    if (m_buildingDefaults || m_loading)
        return;
    LayoutChanged();
    // Puts the current index back on the data set's record after the change.
    DataSetMoved(CurrentRecord());
}

void TQLCustomDBGrid::ColumnChanged(TQLColumn *, bool layout)
{
    // While loading, destroying or building default columns, column changes are left to the single
    // layout that ends each of those.
    if (m_loading || m_destroying || m_buildingDefaults)
        return;
    m_model->ColumnsChanged();
    // Inside a running layout, a layout change only repaints, because LayoutChanged would drop the
    // call anyway.
    if (layout && !m_laying) {
        // A width or a column shown or hidden changes the proportions the grid fills itself by,
        // and the width the grid asks of its window.
        m_designWidths.clear();
        LayoutChanged();
        updateGeometry();
    } else {
        viewport()->update();
        horizontalHeader()->viewport()->update();
        RepaintFooter();
    }
}

void TQLCustomDBGrid::BuildDefaultColumns()
{
    // Default columns are built only for a linked grid that has no columns of its own, or whose
    // columns were built here before.
    if ((m_columns.Count() > 0 && !m_defaultColumns) || !LinkActive())
        return;
    QStringList names;
    for (int i = 0; i < m_dataSet->fieldCount(); ++i)
        if (m_dataSet->field(i)->visible())
            names.append(m_dataSet->field(i)->name());
    QStringList current;
    for (int c = 0; c < m_columns.Count(); ++c)
        current.append(m_columns.GetColumn(c)->FieldName());
    // The same visible field names keep the existing columns and their widths.
    if (names == current)
        return;
    {
        // The Flag keeps each column added from relaying the grid; one LayoutChanged follows at
        // the end.
        Flag building(m_buildingDefaults);
        m_columns.Clear();
        for (const QString &name : names)
            m_columns.Add()->SetFieldName(name);
        m_defaultColumns = true;
    }
    LayoutChanged();
}

void TQLCustomDBGrid::BeginLoading()
{
    m_loading = true;
    m_aggregates.SetOwnerLoading(true);
}

void TQLCustomDBGrid::Loaded()
{
    m_loading = false;
    m_aggregates.SetOwnerLoading(false);
    // Aggregate changes are held while the owner loads, then read from the data set once.
    m_aggregates.DataSetChanged();
    HideColumnEditors();
    LayoutChanged();
}

// ---- footers ----

void TQLCustomDBGrid::RecalcFooters()
{
    // Totals are recomputed first, so the widening below can also measure the new footer figures.
    m_aggregates.Recalc();
    // The cells may show their figures otherwise now too (a kind given once the rows came).
    WidenToFigures(ColumnMeasure::AllRows);
}

void TQLCustomDBGrid::LinkFooterAggregates(TQLColumn *column)
{
    if (m_destroying)
        return;
    // Each footer is linked: the single Footer, which may be null, and every item of the Footers
    // collection.
    std::vector<TQLColumnFooter *> footers{column->Footer()};
    for (int i = 0; column->Footers() && i < column->Footers()->Count(); ++i)
        footers.push_back(column->Footers()->Items(i));
    TQLAggregates &aggregates = m_aggregates.Aggregates();
    for (TQLColumnFooter *footer : footers) {
        if (!footer)
            continue;
        TAggregateType type;
        QString name;
        if (footer->ValueType() == fvtSum) {
            type = atSum;
            // A sum adds up the footer's own field, or the column's field when it names none; a
            // count has an empty field name.
            name = footer->FieldName().isEmpty() ? column->FieldName() : footer->FieldName();
        } else if (footer->ValueType() == fvtCount) {
            type = atCount;
        } else {
            // Any other value type needs no aggregate, and one linked before is let go.
            UnlinkFooterAggregate(footer);
            continue;
        }
        TQLAggregate *linked = footer->Aggregate();
        // An aggregate already linked with the same type and field is kept as it is.
        if (linked && linked->AggregateType() == type && linked->FieldName() == name)
            continue;
        UnlinkFooterAggregate(footer);
        // An existing aggregate of the same type and field is shared, so two footers summing one
        // field are totalled once.
        TQLAggregate *found = aggregates.Find(type, name);
        if (!found) {
            // The new aggregate's type and field are set before EndUpdate closes the update.
            aggregates.BeginUpdate();
            found = aggregates.Add();
            found->SetAggregateType(type);
            found->SetFieldName(name);
            footer->SetAggregate(found);
            aggregates.EndUpdate();
        } else {
            footer->SetAggregate(found);
        }
    }
    RepaintFooter();
}

// Two footers summing the same field share one aggregate; it goes when the
// last of them lets it go.
void TQLCustomDBGrid::UnlinkFooterAggregate(TQLColumnFooter *footer)
{
    TQLAggregate *linked = footer->Aggregate();
    if (!linked)
        return;
    // The footer lets go first, so the search below does not count it among the aggregate's users.
    footer->SetAggregate(nullptr);
    for (int c = 0; c < m_columns.Count(); ++c) {
        const TQLColumn *column = m_columns.GetColumn(c);
        if (column->Footer() && column->Footer()->Aggregate() == linked)
            return;
        for (int i = 0; column->Footers() && i < column->Footers()->Count(); ++i)
            if (column->Footers()->Items(i)->Aggregate() == linked)
                return;
    }
    if (!m_destroying)
        m_aggregates.Aggregates().Remove(linked);
}

QString TQLCustomDBGrid::GetFooterText(int footerIndex, TQLColumn *column) const
{
    if (!column)
        return {};
    const TQLColumnFooter *footer = nullptr;
    // With a Footers collection, the index picks from it and the single Footer is ignored; without
    // one, only index 0 shows the single Footer.
    if (column->Footers() && column->Footers()->Count() > 0) {
        if (footerIndex >= 0 && footerIndex < column->Footers()->Count())
            footer = column->Footers()->Items(footerIndex);
    } else if (footerIndex == 0) {
        footer = column->Footer();
    }
    if (!footer)
        return {};
    const TQLAggregates &aggregates = m_aggregates.Aggregates();
    switch (footer->ValueType()) {
    case fvtNon:
        return {};
    case fvtSum: {
        const QString name =
            footer->FieldName().isEmpty() ? column->FieldName() : footer->FieldName();
        // A sum of nothing yet (no rows read, or none) is 0 in the footer's own format.
        const Field *field = m_dataSet ? m_dataSet->findField(name) : nullptr;
        // The sum is looked up by the name the footer asks for, then by the name the field itself
        // reports.
        const TQLAggregate *sum = field ? aggregates.Find(atSum, name) : nullptr;
        if (field && !sum)
            sum = aggregates.Find(atSum, field->name());
        const Decimal total = Decimal::fromUnits(sum ? sum->Total : 0, TQLAggregate::Scale);
        // A footer's own display format wins over the field's formatting.
        if (!footer->DisplayFormat().isEmpty())
            return displayformat::formatNumber(total, footer->DisplayFormat());
        return field ? footertext::SumText(*field, total) : QStringLiteral("0");
    }
    case fvtCount: {
        // Counts are found by the empty field name that LinkFooterAggregates gives them.
        const TQLAggregate *count = aggregates.Find(atCount, QString());
        const qint64 total = count ? count->Total : 0;
        if (!footer->DisplayFormat().isEmpty())
            return displayformat::formatNumber(Decimal::fromUnits(total, TQLAggregate::Scale),
                                               footer->DisplayFormat());
        return footertext::CountText(total);
    }
    case fvtFieldValue: {
        if (!LinkActive() || footer->FieldName().isEmpty())
            return {};
        const Field *field = m_dataSet->findField(footer->FieldName());
        // A field that throws while giving its text shows an empty footer, so painting goes on.
        try {
            return field ? field->displayText() : QString();
        } catch (const DataSetError &) {
            return {};
        }
    }
    case fvtStaticText:
        return footer->Value();
    }
    return {};
}

// ---- the data set's news ----

void TQLCustomDBGrid::DataSetReset()
{
    if (m_destroying)
        return;
    // Hidden without a commit: the records under the editor may have changed.
    if (m_editor->isVisible())
        m_editor->hide();
    BuildDefaultColumns();
    if (Grouped())
        m_grouped->Invalidate();
    LayoutChanged();
    DataSetMoved(CurrentRecord());
    // The editor comes back only if it was open and always-show is on, and only while the grid has
    // the focus.
    if (m_editorMode && m_options.testFlag(dgAlwaysShowEditor) && hasFocus())
        ShowEditor();
    // A reset ends any pending row; the widening below covers all rows anyway.
    m_rowPending = false;
    WidenToFigures(ColumnMeasure::AllRows);
}

void TQLCustomDBGrid::WidenToFigures(ColumnMeasure::Rows rows)
{
    // Amid a change the rows are not to be read; the grid widens once the change is in.
    if (m_destroying || !m_built || m_model->Changing())
        return;
    // However the grid is filled, no figure, day or code shows cut, whatever width the window
    // gave its column; a column the operator narrows keeps its width until the grid is filled
    // again.
    const ColumnMeasure measure(*this);
    bool widened = false;
    for (int c = 0; c < m_columns.Count() && c < m_model->columnCount(); ++c) {
        TQLColumn *column = m_columns.GetColumn(c);
        const int figures = measure.unbrokenWidth(c, rows);
        // Widths only ever grow: a column 70 wide whose figures need 80 becomes 80 plus the
        // padding, while a wider column keeps its width.
        if (figures > 0 && column->Width() < figures + ColumnMeasure::Padding) {
            // Written straight into the field, so no layout runs per column; the single
            // ColumnChanged below lays them all out.
            column->m_width = figures + ColumnMeasure::Padding;
            widened = true;
        }
    }
    // One layout for all the columns widened: a cross table has hundreds.
    if (widened)
        ColumnChanged(nullptr, true);
}

void TQLCustomDBGrid::DataSetMoved(int row)
{
    if (m_destroying)
        return;
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        // The remembered column is clamped to the model's columns, which may have shrunk.
        const int column = qBound(0, m_currentColumn, m_model->columnCount() - 1);
        const QModelIndex index = m_model->index(row, column);
        {
            // m_syncing lets currentChanged know the data set moved the view, so it does not move
            // the data set back.
            Flag syncing(m_syncing);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        scrollTo(index);
    }
    viewport()->update();
    m_indicator->viewport()->update();
    if (m_frozen->isVisible())
        m_frozen->viewport()->update();
    RepaintFooter();
    RefreshEditor();
    PlaceEditor();
    UpdateCustomControlBounds();
    if (Grouped())
        m_grouped->ShowCurrent();
}

void TQLCustomDBGrid::DataSetStateChanged()
{
    // A row appended or edited is posted: its figures are in (the footers follow as they are
    // totalled).
    if (LinkActive()) {
        const DataSetState state = m_dataSet->state();
        // Entering Edit marks the row pending; going back to Browse with a pending row widens for
        // that one record only, the range from recNo to recNo.
        if (state == DataSetState::Edit) {
            m_rowPending = true;
        } else if (m_rowPending && state == DataSetState::Browse) {
            m_rowPending = false;
            WidenToFigures({CurrentRecord(), CurrentRecord()});
        }
    }
    m_indicator->viewport()->update();
    viewport()->update();
    RepaintFooter();
}

void TQLCustomDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    if (!current.isValid() || m_destroying || !m_built)
        return;
    // While the view is being synchronised only the column is remembered, and during a model
    // change not even that.
    if (m_syncing || m_model->Changing()) {
        if (!m_model->Changing())
            m_currentColumn = current.column();
        return;
    }
    // The view moved on its own (a click handled by the platform): the data set follows.
    if (LinkActive() && current.row() != m_dataSet->recNo()) {
        const int target = current.row();
        // If the data set refuses to move, Guarded has already put the view back on the record,
        // and the column is left as it was.
        if (!Guarded([&] { m_dataSet->setRecNo(target); }))
            return;
    }
    // A new column goes through SelectCell, which may show that column's control.
    if (current.column() != m_currentColumn) {
        m_currentColumn = current.column();
        SelectCell(current.column(), current.row());
    }
}

// ---- the current cell ----

int TQLCustomDBGrid::SelectedIndex() const
{
    if (m_columns.Count() == 0)
        return -1;
    // Clamped into the columns, or -1 when there are none.
    return qBound(0, m_currentColumn, m_columns.Count() - 1);
}

void TQLCustomDBGrid::SetSelectedIndex(int column)
{
    MoveCol(column);
}

TQLColumn *TQLCustomDBGrid::SelectedColumn() const
{
    const int column = SelectedIndex();
    return column >= 0 ? m_columns.GetColumn(column) : nullptr;
}

Field *TQLCustomDBGrid::SelectedField() const
{
    const TQLColumn *column = SelectedColumn();
    return column ? column->GetField() : nullptr;
}

bool TQLCustomDBGrid::CanEditColumn(int column) const
{
    // Frozen columns, grouped grids and read-only grids are never editable; a column must also
    // allow editing of its field.
    if (!LinkActive() || m_readOnly || Grouped() || !m_options.testFlag(dgEditing) || column < 0 ||
        column >= m_columns.Count() || column < FrozenColumnCount())
        return false;
    const TQLColumn *c = m_columns.GetColumn(column);
    return !c->ReadOnly() && m_dataSet->canModify() &&
           DataSetModel::fieldEditable(*m_dataSet, c->GetField());
}

bool TQLCustomDBGrid::TabStops(int column) const
{
    return column >= 0 && column < int(m_tabStops.size()) && m_tabStops[std::size_t(column)];
}

void TQLCustomDBGrid::RecomputeTabStops()
{
    // Rebuilt from the columns before each Tab or Return; a frozen, hidden, read-only or
    // non-editable column is never a stop.
    m_tabStops.assign(std::size_t(m_columns.Count()), false);
    const int frozen = FrozenColumnCount();
    for (int c = 0; c < m_columns.Count(); ++c) {
        const TQLColumn *column = m_columns.GetColumn(c);
        const Field *field = column->GetField();
        m_tabStops[std::size_t(c)] =
            c >= frozen && column->Showing() && !column->ReadOnly() && LinkActive() &&
            DataSetModel::fieldEditable(*m_dataSet, field) && column->TabStop();
    }
}

bool TQLCustomDBGrid::Guarded(const std::function<void()> &action)
{
    // A DataSetError is shown and the view is put back on the record the data set really holds;
    // false tells the caller the action failed, so it goes no further.
    try {
        action();
        return true;
    } catch (const DataSetError &e) {
        ShowError(e.message());
        DataSetMoved(CurrentRecord());
        return false;
    }
}

void TQLCustomDBGrid::ShowError(const QString &message, Messages::Icon icon)
{
    // One message at a time: while a box is open no second one shows, and FocusChanged ignores
    // focus moving to it.
    if (message.isEmpty() || m_showingError)
        return;
    Flag showing(m_showingError);
    Messages::show(this, message, icon);
}

bool TQLCustomDBGrid::MoveCol(int column)
{
    const int count = m_columns.Count();
    if (count == 0)
        return false;
    const int first = FrozenColumnCount();
    // Clamped between the first unfrozen column and the last: with one frozen column and five
    // columns, 9 becomes 4.
    column = qBound(first, column, count - 1);
    // Skip hidden columns, onwards and then back.
    int target = column;
    while (target < count && isColumnHidden(target))
        ++target;
    // No shown column to the right, so the search turns back towards the frozen columns.
    if (target >= count) {
        target = column;
        while (target >= first && isColumnHidden(target))
            --target;
    }
    if (target < first || target >= count)
        return false;
    // Already on that column: it is only scrolled into view, and nothing is committed.
    if (target == m_currentColumn && currentIndex().column() == target) {
        scrollTo(currentIndex());
        return true;
    }
    // The editor's text is written before the column changes; a failed write leaves the operator
    // where they were.
    if (!CommitEditor())
        return false;
    m_currentColumn = target;
    const int row = CurrentRecord();
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, target);
        {
            Flag syncing(m_syncing);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        scrollTo(index);
    }
    viewport()->update();
    SelectCell(target, row);
    // In editor mode the editor or the column's control follows the new column; a column that
    // cannot be edited hides the editor.
    if (m_editorMode || m_options.testFlag(dgAlwaysShowEditor)) {
        if (ColumnUsesControl(target) || CanEditShow())
            ShowEditor();
        else
            m_editor->hide();
    }
    return true;
}

bool TQLCustomDBGrid::MoveBy(int distance)
{
    if (!LinkActive())
        return false;
    if (!CommitEditor())
        return false;
    return Guarded([&] { m_dataSet->moveBy(distance); });
}

void TQLCustomDBGrid::NextRow()
{
    DataSet &ds = *m_dataSet;
    const bool changed = ds.modified() || m_editor->Modified();
    // An inserted row with nothing typed is not posted: Down on the last row stays on it, and Down
    // from an insert in the middle cancels the insert.
    if (ds.state() == DataSetState::Insert && !changed) {
        if (ds.recNo() >= ds.viewRowCount() - 1)
            return;
        ds.cancel();
        return;
    }
    if (!MoveBy(1))
        return;
    // Moving past the last record appends a new one when the grid and data set allow editing.
    if (ds.eof() && CanModify() && !EffectiveReadOnly() && m_options.testFlag(dgEditing))
        ds.append();
}

void TQLCustomDBGrid::PriorRow()
{
    DataSet &ds = *m_dataSet;
    const bool changed = ds.modified() || m_editor->Modified();
    // Up from an untouched blank row at the end cancels it, returning to the record above.
    if (ds.state() == DataSetState::Insert && !changed && ds.recNo() >= ds.viewRowCount() - 1)
        ds.cancel();
    else
        MoveBy(-1);
}

// Tab goes to the next column that is a tab stop; past the last column it
// goes to the next record (appending one after the last, as Down does) and
// starts again from the first column.
void TQLCustomDBGrid::Tab(bool forward)
{
    const int count = m_columns.Count();
    if (count == 0)
        return;
    int column = SelectedIndex();
    const int original = column;
    // The bound allows about two rounds through the columns, so a grid with no tab stops ends the
    // loop.
    for (int guard = 0; guard <= 2 * count + 2; ++guard) {
        column += forward ? 1 : -1;
        if (column >= count) {
            const int before = CurrentRecord();
            NextRow();
            // NextRow neither moved nor appended, so Tab stops at the last column.
            if (CurrentRecord() == before && m_dataSet->state() != DataSetState::Insert)
                return;
            column = 0;
        } else if (column < 0) {
            PriorRow();
            column = count - 1;
        }
        // Back at the starting column with no other stop found: the cell stays.
        if (column == original)
            return;
        if (TabStops(column)) {
            MoveCol(column);
            return;
        }
    }
}

void TQLCustomDBGrid::SelectCell(int column, int row)
{
    if (m_loading || column < FrozenColumnCount())
        return;
    const int count = m_columns.Count();
    // A control is shown only for columns 1 to count − 2, and only while the record is being
    // edited or always-show is on; otherwise any shown control is hidden and the grid takes the
    // focus.
    if (column >= 1 && column <= count - 2 && ColumnUsesControl(column) &&
        ((m_dataSet && m_dataSet->editing()) || m_options.testFlag(dgAlwaysShowEditor))) {
        ShowCustomControl(m_columns.GetColumn(column)->CustomControl(), column, row);
    } else if (m_shownControl) {
        HideCustomControl();
        setFocus();
    }
}

// ---- keys ----

void TQLCustomDBGrid::KeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    modifiers = WithoutKeypad(modifiers);
    // OnKeyDown can take a key by setting it to 0.
    if (OnKeyDown) {
        OnKeyDown(*this, key, modifiers);
        if (key == 0)
            return;
    }
    if (!LinkActive())
        return;
    if (key == Qt::Key_Tab || key == Qt::Key_Return)
        RecomputeTabStops();
    const int frozen = FrozenColumnCount();
    if (frozen > 0) {
        const bool ctrl = modifiers == Qt::ControlModifier;
        // With frozen columns, Home and Ctrl+Left go to the first unfrozen column, and a plain
        // Left there goes nowhere.
        if ((key == Qt::Key_Home && !modifiers.testFlag(Qt::ControlModifier)) ||
            (key == Qt::Key_Left && ctrl)) {
            MoveCol(frozen);
            key = 0;
            return;
        }
        if (key == Qt::Key_Left && modifiers == Qt::NoModifier && SelectedIndex() <= frozen) {
            key = 0;
            return;
        }
    }
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    bool readOnly = false;
    // Without dgAllowInsert a plain Down or Insert, and without dgAllowDelete a Ctrl+Delete, run
    // with m_readOnlyForKey set; the earlier value comes back afterwards.
    if (!m_optionsEx.testFlag(dgAllowInsert) && !ctrl &&
        (key == Qt::Key_Down || key == Qt::Key_Insert))
        readOnly = true;
    if (!m_optionsEx.testFlag(dgAllowDelete) && ctrl && key == Qt::Key_Delete)
        readOnly = true;
    const int original = key;
    {
        const bool saved = m_readOnlyForKey;
        m_readOnlyForKey = readOnly;
        PlatformKeyDown(key, modifiers);
        m_readOnlyForKey = saved;
    }
    // With Enter-to-Tab, a Return is followed by a Tab; Shift is passed on, so Shift+Return tabs
    // backwards.
    if (m_optionsEx.testFlag(dgEnterToTab) && original == Qt::Key_Return &&
        (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        int tab = Qt::Key_Tab;
        PlatformKeyDown(tab, modifiers);
        key = 0;
    }
}

void TQLCustomDBGrid::PlatformKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    if (!LinkActive())
        return;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    DataSet &ds = *m_dataSet;
    bool handled = true;
    Guarded([&] {
        // Ctrl moves within the window: Ctrl+Up or Ctrl+PageUp to the top visible row, Ctrl+Down
        // or Ctrl+PageDown to the last one. With top row 10, 9 visible rows, 100 records and
        // record 12, that is MoveBy(6), to row 18.
        if (ctrl && key != Qt::Key_Tab && key != Qt::Key_Return) {
            const int top = qMax(0, rowAt(0));
            switch (key) {
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                MoveBy(top - ds.recNo());
                break;
            case Qt::Key_Down:
            case Qt::Key_PageDown:
                MoveBy(qMin(top + VisibleRowCount(), ds.viewRowCount()) - 1 - ds.recNo());
                break;
            case Qt::Key_Left:
                MoveCol(0);
                break;
            case Qt::Key_Right:
                MoveCol(m_columns.Count() - 1);
                break;
            case Qt::Key_Home:
                if (CommitEditor())
                    ds.first();
                break;
            case Qt::Key_End:
                if (CommitEditor())
                    ds.last();
                break;
            case Qt::Key_Delete:
                if (!EffectiveReadOnly() && !ds.isEmpty() && CanModify()) {
                    if (!m_options.testFlag(dgConfirmDelete) ||
                        Messages::show(this, QString::fromUtf16(DeleteQuestion),
                                       Messages::Icon::Question,
                                       Messages::Buttons::OkCancel) != Messages::Answer::Cancel) {
                        // The editor is hidden and cleared of changes before the delete, so its
                        // text is not written into the record that takes the deleted one's place.
                        m_editor->hide();
                        m_editor->SetModified(false);
                        ds.deleteRecord();
                    }
                }
                break;
            default:
                handled = false;
                break;
            }
            return;
        }
        switch (key) {
        case Qt::Key_Up:
            PriorRow();
            break;
        case Qt::Key_Down:
            NextRow();
            break;
        case Qt::Key_Left:
            MoveCol(SelectedIndex() - 1);
            break;
        case Qt::Key_Right:
            MoveCol(SelectedIndex() + 1);
            break;
        case Qt::Key_PageDown:
            // Page keys move by the visible rows, and by at least one.
            MoveBy(qMax(1, VisibleRowCount()));
            break;
        case Qt::Key_PageUp:
            MoveBy(-qMax(1, VisibleRowCount()));
            break;
        case Qt::Key_Home:
            MoveCol(0);
            break;
        case Qt::Key_End:
            MoveCol(m_columns.Count() - 1);
            break;
        case Qt::Key_Insert:
            if (CanModify() && !EffectiveReadOnly() && m_options.testFlag(dgEditing) &&
                CommitEditor())
                ds.insert();
            break;
        case Qt::Key_Tab:
            if (modifiers.testFlag(Qt::AltModifier))
                handled = false;
            else
                Tab(!shift);
            break;
        case Qt::Key_Escape:
            // The first Esc undoes the editor's text; once the editor holds no change, Esc cancels
            // the record's edit or insert.
            if (m_editor->isVisible() && m_editor->Modified()) {
                if (const Field *f = SelectedField())
                    m_editor->SetText(f->editText());
                m_editor->SetModified(false);
            } else {
                ds.cancel();
            }
            // Without always-show, Esc also closes the editor and hands the focus back to the grid
            // when the editor had it.
            if (!m_options.testFlag(dgAlwaysShowEditor)) {
                const bool focused = m_editor->isVisible() && m_editor->LineEdit()->hasFocus();
                m_editor->hide();
                m_editorMode = false;
                if (focused)
                    setFocus();
            } else {
                RefreshEditor();
            }
            break;
        case Qt::Key_F2:
            m_editorMode = true;
            ShowEditor();
            break;
        // Return writes the editor; without Enter-to-Tab or always-show, it then closes an open
        // editor or control, or opens the editor.
        case Qt::Key_Return:
            if (!CommitEditor())
                break;
            if (m_optionsEx.testFlag(dgEnterToTab) || m_options.testFlag(dgAlwaysShowEditor))
                break;
            if (m_editor->isVisible() || m_shownControl) {
                HideEditor();
            } else {
                m_editorMode = true;
                ShowEditor();
            }
            break;
        default:
            handled = false;
            break;
        }
    });
    // A handled key is set to 0 so the callers stop with it.
    if (handled)
        key = 0;
}

bool TQLCustomDBGrid::event(QEvent *event)
{
    // Tab moves between the grid's cells rather than to the next control.
    if (event->type() == QEvent::KeyPress && m_options.testFlag(dgTabs) && LinkActive()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !key->modifiers().testFlag(Qt::AltModifier) &&
            !key->modifiers().testFlag(Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

void TQLCustomDBGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    const Qt::KeyboardModifiers modifiers = WithoutKeypad(event->modifiers());
    // Backtab arrives as Tab with Shift still set, and the keypad Enter as Return, so each has one
    // handling below.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const QString text = event->text();
    KeyDown(key, modifiers);
    if (key == 0) {
        event->accept();
        return;
    }
    // A printable character with no Ctrl or Alt opens the editor and is typed into it.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && LinkActive()) {
        StartEditing(text);
        event->accept();
        return;
    }
    event->ignore();
}

void TQLCustomDBGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Events with no text, or on an unlinked grid, go to the table view.
    if (!LinkActive() || (event->commitString().isEmpty() && event->preeditString().isEmpty())) {
        QTableView::inputMethodEvent(event);
        return;
    }
    m_editorMode = true;
    ShowEditor();
    if (m_editor->isVisible() && !m_editor->ReadOnly()) {
        // The cell's text is selected first, so the composed text replaces it.
        m_editor->SelectAll();
        QCoreApplication::sendEvent(m_editor->LineEdit(), event);
    } else if (m_shownControl && QApplication::focusWidget()) {
        QCoreApplication::sendEvent(QApplication::focusWidget(), event);
    }
    event->accept();
}

// ---- mouse ----

void TQLCustomDBGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // Other buttons only take the focus.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (m_shownControl)
        HideCustomControl();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || !LinkActive()) {
        event->accept();
        return;
    }
    Flag mouse(m_mouseDown);
    // Measured before any move: a second click on the current cell opens the editor.
    const bool wasCurrent = index.row() == CurrentRecord() && index.column() == SelectedIndex();
    if (!CommitEditor())
        return;
    // The data set is moved by the distance to the clicked row; a refused move stops the click.
    if (index.row() != CurrentRecord() && !MoveBy(index.row() - CurrentRecord()))
        return;
    if (index.column() != SelectedIndex())
        MoveCol(index.column());
    if (wasCurrent && !m_editor->isVisible()) {
        m_editorMode = true;
        ShowEditor();
    }
    event->accept();
    // The grid takes the press itself, so the view would never say the cell was clicked.
    emit clicked(index);
}

void TQLCustomDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The table view's handler is not called, so a double click starts no edit of its own.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit doubleClicked(index);
    event->accept();
}

void TQLCustomDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
    // Focus coming back from a pop-up does not reopen the editor.
    if (m_options.testFlag(dgAlwaysShowEditor) && LinkActive() && !m_shownControl &&
        event->reason() != Qt::PopupFocusReason) {
        m_editorMode = true;
        ShowEditor();
    }
}

// ---- the text editor ----

bool TQLCustomDBGrid::CanEditShow() const
{
    if (m_columns.Count() == 0 || !LinkActive() || m_readOnly || Grouped())
        return false;
    const int column = SelectedIndex();
    if (column < FrozenColumnCount() || CurrentRecord() < 0)
        return false;
    // Editing must be on, and whole-row selection off.
    return m_options.testFlag(dgEditing) && !m_options.testFlag(dgRowSelect);
}

void TQLCustomDBGrid::SetEditorMode(bool on)
{
    if (on) {
        m_editorMode = true;
        ShowEditor();
    } else {
        HideEditor();
    }
}

void TQLCustomDBGrid::ShowEditor()
{
    if (!CanEditShow()) {
        m_editor->hide();
        return;
    }
    m_editorMode = true;
    const int column = SelectedIndex();
    const int row = CurrentRecord();
    // Columns with their own control show it instead of the editor.
    if (ColumnUsesControl(column)) {
        m_editor->hide();
        ShowCustomControl(m_columns.GetColumn(column)->CustomControl(), column, row);
        return;
    }
    if (m_shownControl) {
        HideCustomControl();
        setFocus();
    }
    const TQLColumn *c = m_columns.GetColumn(column);
    const Field *field = c->GetField();
    const bool editable = CanEditColumn(column);
    TEditStyle style = esSimple;
    QStringList items;
    bool lookupList = false;
    if (c->ButtonStyle() == cbsEllipsis) {
        style = esEllipsis;
    } else if (c->ButtonStyle() == cbsAuto) {
        // A lookup field with an active list offers the display text of the result field from
        // every row of that list.
        if (field && field->isLookup() && editable && field->lookup().list &&
            field->lookup().list->active()) {
            DataSet &list = *field->lookup().list;
            const Field *result = list.findField(field->lookup().resultField);
            for (int r = 0; result && r < list.viewRowCount(); ++r) {
                DataSet::RecordScope reading(list, r);
                items.append(result->displayText());
            }
            style = esPickList;
            lookupList = true;
        } else if (!c->PickList().isEmpty() && !c->ReadOnly()) {
            style = esPickList;
            items = c->PickList();
        }
    }
    m_editor->SetEditStyle(style);
    m_editor->SetUseLookupList(lookupList);
    m_editor->SetPickItems(items);
    m_editor->SetReadOnly(!editable);
    // A byte limit is set only for plain text fields; 0 is passed for every other field.
    m_editor->SetMaxBytes(
        field && field->type() == FieldType::Text && !field->isLookup() ? field->size() : 0);
    m_editor->LineEdit()->setFont(c->Font());
    m_editor->LineEdit()->setAlignment(c->Alignment() | Qt::AlignVCenter);
    // The editor takes the cell's colours, so it looks like the cell it covers.
    QPalette p = m_editor->palette();
    p.setColor(QPalette::Base, CellColor(column, row));
    p.setColor(QPalette::Window, CellColor(column, row));
    p.setColor(QPalette::Text, c->FontColor());
    m_editor->setPalette(p);
    m_editor->LineEdit()->setPalette(p);
    const bool wasVisible = m_editor->isVisible();
    // An editor already shown with unsaved text keeps it; otherwise the field's text is loaded.
    if (!wasVisible || !m_editor->Modified())
        m_editor->SetText(field ? field->editText() : QString());
    // Shown first and placed then: a hidden editor is not placed, and would come up on the
    // cell it last stood on.
    m_editor->show();
    PlaceEditor();
    m_editor->raise();
    // Focus moves only when the window is shown.
    if (isVisible() && window()->isVisible())
        m_editor->LineEdit()->setFocus();
    if (!wasVisible || !m_editor->Modified())
        m_editor->SelectAll();
}

bool TQLCustomDBGrid::HideEditor()
{
    // A shown control is closed first: told it lost the focus, it writes its value.
    if (m_shownControl) {
        HideColumnEditors();
        setFocus();
    }
    // A failed write leaves the editor open and returns false, so callers keep the operator on the
    // cell.
    if (!CommitEditor())
        return false;
    const bool focused = m_editor->isVisible() && m_editor->LineEdit()->hasFocus();
    m_editor->CloseUp(false);
    m_editor->hide();
    m_editorMode = false;
    if (focused)
        setFocus();
    return true;
}

bool TQLCustomDBGrid::CommitEditor()
{
    // Nothing to write counts as success.
    if (!m_editor->isVisible() || !m_editor->Modified() || !LinkActive())
        return true;
    Field *field = SelectedField();
    // With no field under the column the change is dropped and counts as written.
    if (!field) {
        m_editor->SetModified(false);
        return true;
    }
    // A field without a caption of its own is named in messages by its column's title, as
    // the operator sees it.
    if (field->displayLabel() == field->name())
        field->setDisplayLabel(SelectedColumn()->TitleCaption());
    try {
        if (!m_dataSet->editing())
            m_dataSet->edit();
        field->setText(m_editor->Text());
        m_editor->SetModified(false);
        return true;
    } catch (const DataSetError &e) {
        // A refused value shows a warning, puts the focus back in the editor and reports failure.
        ShowError(e.message(), Messages::Icon::Warning);
        if (m_editor->isVisible())
            m_editor->LineEdit()->setFocus();
        return false;
    }
}

void TQLCustomDBGrid::StartEditing(const QString &typed)
{
    if (!CanEditShow())
        return;
    m_editorMode = true;
    ShowEditor();
    if (m_shownControl) {
        // The key that opened the control goes on to the control.
        QWidget *focus = QApplication::focusWidget();
        // The typed text is posted as a key to the widget inside the control that now has the
        // focus.
        if (Within(m_shownControl, focus))
            QCoreApplication::postEvent(focus,
                                        new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, typed));
        return;
    }
    if (m_editor->isVisible())
        m_editor->TypeText(typed);
}

void TQLCustomDBGrid::EditingStarted()
{
    // The first change in the editor puts the record in edit.
    if (!LinkActive() || m_dataSet->editing())
        return;
    // If the data set refuses, the change is dropped and the editor reloads the field.
    if (!Guarded([&] { m_dataSet->edit(); })) {
        m_editor->SetModified(false);
        RefreshEditor();
    }
}

void TQLCustomDBGrid::RefreshEditor()
{
    // An editor holding unsaved text is left alone, so the operator's typing is never overwritten.
    if (!m_editor->isVisible() || m_editor->Modified())
        return;
    const Field *field = SelectedField();
    const QString text = field && LinkActive() ? field->editText() : QString();
    if (text != m_editor->Text()) {
        m_editor->SetText(text);
        m_editor->SelectAll();
    }
}

void TQLCustomDBGrid::PlaceEditor()
{
    if (!m_editor->isVisible())
        return;
    const QRect cell = CellRect(SelectedIndex(), CurrentRecord());
    // A cell scrolled out of sight gives an empty rectangle, and the editor stays where it was.
    if (cell.isEmpty())
        return;
    // One pixel narrower and shorter, so the cell's right and bottom lines stay visible.
    m_editor->setGeometry(cell.adjusted(0, 0, -1, -1));
}

bool TQLCustomDBGrid::OwnsWidget(const QWidget *widget) const
{
    if (!widget)
        return false;
    return Within(this, widget) || (m_shownControl && Within(m_shownControl, widget));
}

void TQLCustomDBGrid::FocusChanged(QWidget *old, QWidget *now)
{
    // Only focus going from the grid or its control to a widget of neither counts; focus going to
    // no widget, or to the error box, is ignored.
    if (m_destroying || m_showingError || !now || !OwnsWidget(old) || OwnsWidget(now))
        return;
    GridExited();
}

// Leaving the grid writes what the editor holds, or drops a new record that
// was never touched.
void TQLCustomDBGrid::GridExited()
{
    if (!LinkActive())
        return;
    const bool untouched = m_dataSet->state() == DataSetState::Insert && !m_dataSet->modified() &&
                           !m_editor->Modified();
    // With dgCancelOnExit an untouched inserted row is cancelled; otherwise the editor is written,
    // and a failed write keeps the editor and its mode.
    if (m_options.testFlag(dgCancelOnExit) && untouched) {
        Guarded([&] { m_dataSet->cancel(); });
    } else if (!CommitEditor()) {
        return;
    }
    // With always-show the editor stays up after leaving.
    if (!m_options.testFlag(dgAlwaysShowEditor)) {
        m_editor->hide();
        m_editorMode = false;
    }
    viewport()->update();
}

// ---- columns edited through a control ----

bool TQLCustomDBGrid::ColumnUsesControl(int column) const
{
    return column >= 0 && column < m_columns.Count() &&
           m_columns.GetColumn(column)->UsesCustomControl();
}

void TQLCustomDBGrid::HookControl(QWidget *control)
{
    // The earlier hooks go first; the filter is put on the control and its children, but not on
    // children that are windows.
    UnhookControl();
    m_hookedWidgets.push_back(control);
    control->installEventFilter(this);
    for (QWidget *child : control->findChildren<QWidget *>()) {
        if (child->isWindow())
            continue;
        child->installEventFilter(this);
        m_hookedWidgets.push_back(child);
    }
}

void TQLCustomDBGrid::UnhookControl()
{
    // QPointer skips any hooked widget deleted since.
    for (const QPointer<QWidget> &w : m_hookedWidgets)
        if (w)
            w->removeEventFilter(this);
    m_hookedWidgets.clear();
}

void TQLCustomDBGrid::HideCustomControl()
{
    if (!m_shownControl) {
        m_shownControl = nullptr;
        return;
    }
    QWidget *control = m_shownControl;
    UnhookControl();
    m_shownControl = nullptr;
    // While the grid is destroyed the control is only let go, not hidden.
    if (!m_destroying)
        control->hide();
}

void TQLCustomDBGrid::HideColumnEditors()
{
    if (m_loading)
        return;
    // Every column's control gets a FocusOut, shown or not, before it is hidden.
    for (int c = 0; c < m_columns.Count(); ++c) {
        QWidget *control = m_columns.GetColumn(c)->CustomControl();
        if (!control)
            continue;
        // Told it lost the focus, a control writes what it holds to its field.
        QFocusEvent exit(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(control, &exit);
        control->hide();
    }
    HideCustomControl();
}

bool TQLCustomDBGrid::CustomControlDroppedDown() const
{
    if (!m_shownControl)
        return false;
    // A visible window child is taken as an open drop-down.
    for (const QWidget *child : m_shownControl->findChildren<QWidget *>())
        if (child->isWindow() && child->isVisible())
            return true;
    return false;
}

void TQLCustomDBGrid::UpdateCustomControlBounds()
{
    if (!m_shownControl)
        return;
    const int column = SelectedIndex();
    // Nothing moves when the current column's control is not the one shown.
    if (m_columns.Count() > 0 && m_columns.GetColumn(column)->CustomControl() != m_shownControl)
        return;
    QWidget *parent = m_shownControl->parentWidget();
    const QRect cell = CellRect(column, CurrentRecord());
    if (!parent || cell.isEmpty())
        return;
    // The cell is mapped through the window into the coordinates of the control's parent.
    m_shownControl->setGeometry(
        QRect(viewport()->mapTo(parent->window(), cell.topLeft()), cell.size())
            .translated(-parent->mapTo(parent->window(), QPoint())));
}

void TQLCustomDBGrid::ShowCustomControl(QWidget *control, int column, int row)
{
    if (!control)
        return;
    // The grid counts as focused also while the focus is in its editor.
    const bool gridFocused = hasFocus() || Within(m_editor, QApplication::focusWidget());
    // During a mouse press, or while the grid lacks the focus, the current column's control is
    // only moved, not reopened or given the focus.
    if ((m_mouseDown || !gridFocused) && column == SelectedIndex() &&
        (!m_shownControl || m_shownControl == control)) {
        UpdateCustomControlBounds();
        return;
    }
    if (m_shownControl && m_shownControl != control)
        HideCustomControl();
    if (m_shownControl != control) {
        HookControl(control);
        m_shownControl = control;
    }
    // The control becomes a child of the grid's parent, a sibling of the grid placed over the
    // cell, and is hooked again after the move.
    QWidget *parent = parentWidget() ? parentWidget() : this;
    if (control->parentWidget() != parent) {
        control->setParent(parent);
        HookControl(control);
    }
    const QRect cell = CellRect(column, row);
    const QPoint topLeft = viewport()->mapTo(window(), cell.topLeft());
    const QPoint origin = parent->mapTo(window(), QPoint());
    control->setGeometry(QRect(topLeft - origin, cell.size()));
    control->raise();
    control->show();
    QPalette p = control->palette();
    p.setColor(QPalette::Base, CellColor(column, row));
    control->setPalette(p);
    if (isVisible() && control->isVisible() && parent->isVisible() && window()->isVisible()) {
        // With dgCancelOnExit the flag is off while the control takes the focus and set again
        // after; while scrolling the focus is not moved at all.
        if (m_options.testFlag(dgCancelOnExit)) {
            if (!m_scrolling) {
                m_options &= ~dgCancelOnExit;
                control->setFocus(Qt::TabFocusReason);
                m_options |= dgCancelOnExit;
            }
        } else {
            control->setFocus(Qt::TabFocusReason);
        }
    }
}

bool TQLCustomDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *control = m_shownControl;
    // Events of the shown control or anything inside it go through ControlEvent.
    if (control && watched->isWidgetType() && Within(control, static_cast<QWidget *>(watched)))
        return ControlEvent(control, watched, event);
    return QTableView::eventFilter(watched, event);
}

// The shown control's events pass the grid first: the keys that move around
// the grid move it, the rest reach the control.
bool TQLCustomDBGrid::ControlEvent(QWidget *control, QObject *watched, QEvent *event)
{
    // An event the grid itself sends on passes without a second look.
    if (m_forwarding)
        return false;
    const bool alwaysShow = m_options.testFlag(dgAlwaysShowEditor);
    if (event->type() == QEvent::FocusOut) {
        auto *focus = static_cast<QFocusEvent *>(event);
        QWidget *now = QApplication::focusWidget();
        // Focus moving to a pop-up or within the control keeps it; any other loss of focus hides
        // it. The event still reaches the control.
        if (focus->reason() == Qt::PopupFocusReason || Within(control, now))
            return false;
        HideCustomControl();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Esc released with no list open closes the controls, unless always-show keeps them.
        if (key->key() == Qt::Key_Escape && !CustomControlDroppedDown() && m_shownControl &&
            !alwaysShow) {
            HideColumnEditors();
            setFocus();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = WithoutKeypad(keyEvent->modifiers());
    int key = keyEvent->key();
    // An edit part keeps the caret keys pressed alone for itself, also when
    // the caret cannot move and the key travels on to the control.
    if (watched == control) {
        // A key the edit part let through was seen there already.
        const QWidget *focus = QApplication::focusWidget();
        // A key that a focused child let through was seen there already.
        if (focus && focus != control && Within(control, focus))
            return false;
    } else if (modifiers == Qt::NoModifier && (key == Qt::Key_Home || key == Qt::Key_End ||
                                               key == Qt::Key_Left || key == Qt::Key_Right)) {
        // A plain caret key in a child stays with that child.
        return false;
    }
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    switch (key) {
    case Qt::Key_Return: {
        // With a list open, Return goes to the list.
        if (CustomControlDroppedDown())
            return false;
        {
            // The control receives Return first, with m_forwarding set, so it writes its value
            // before the controls are hidden.
            Flag passing(m_forwarding);
            QCoreApplication::sendEvent(watched, event);
        }
        HideColumnEditors();
        // With dgTabs the grid then handles Return as its own key; the event is taken either way.
        if (m_options.testFlag(dgTabs)) {
            setFocus();
            int enter = Qt::Key_Return;
            KeyDown(enter, modifiers);
            if (alwaysShow)
                ShowEditor();
        }
        return true;
    }
    case Qt::Key_Escape: {
        // An open list closes first; the grid sees the next Esc.
        if (CustomControlDroppedDown())
            return false;
        int escape = Qt::Key_Escape;
        KeyDown(escape, modifiers);
        if (!CustomControlDroppedDown() && !alwaysShow && m_shownControl) {
            HideColumnEditors();
            setFocus();
        }
        return false;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int column = SelectedIndex();
        // With dgControlArrowKeys and the record not in edit, Left and Right move between columns;
        // otherwise Ctrl+Left and Ctrl+Right close the controls and go to the grid. The key still
        // reaches the control.
        if (m_optionsEx.testFlag(dgControlArrowKeys) && !(m_dataSet && m_dataSet->editing())) {
            if (key == Qt::Key_Left && column > 0)
                MoveCol(column - 1);
            else if (key == Qt::Key_Right && column < m_columns.Count() - 1)
                MoveCol(column + 1);
        } else if (modifiers == Qt::ControlModifier) {
            HideColumnEditors();
            KeyDown(key, modifiers);
        }
        return false;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // An open list, or Alt+Down, keeps Up and Down for the control unless Ctrl is held.
        if ((CustomControlDroppedDown() || (key == Qt::Key_Down && modifiers == Qt::AltModifier)) &&
            modifiers != Qt::ControlModifier)
            return false;
        KeyDown(key, modifiers);
        if (alwaysShow)
            ShowEditor();
        return true;
    }
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // Ctrl+Insert and Ctrl+Delete act on the grid's records, and the key also goes on to the
        // control.
        if (modifiers == Qt::ControlModifier) {
            event->accept();
            KeyDown(key, modifiers);
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (modifiers.testFlag(Qt::AltModifier))
            return false;
        HideColumnEditors();
        // Without dgTabs, Tab only closes the controls and focus moves on as usual.
        if (!m_options.testFlag(dgTabs))
            return false;
        setFocus();
        int tab = Qt::Key_Tab;
        // Backtab becomes Tab with Shift, as in keyPressEvent.
        KeyDown(tab, key == Qt::Key_Backtab ? (modifiers | Qt::ShiftModifier) : modifiers);
        if (alwaysShow)
            ShowEditor();
        return true;
    }
    default:
        return false;
    }
}

// ---- grouped rows ----

void TQLCustomDBGrid::GroupBy(const QString &fieldName, bool descending)
{
    // An empty field name removes the grouping.
    if (fieldName.isEmpty())
        return Ungroup();
    // An open editor must be written before the rows regroup; a failed write keeps the grouping as
    // it was.
    if (m_editor->isVisible() && !HideEditor())
        return;
    HideCustomControl();
    m_groupField = fieldName;
    m_groupDescending = descending;
    GroupingChanged();
}

void TQLCustomDBGrid::Ungroup()
{
    if (!Grouped())
        return;
    m_groupField.clear();
    GroupingChanged();
}

void TQLCustomDBGrid::SetGroupSums(const QList<TQLGroupSum> &sums)
{
    m_groupSums = sums;
    if (Grouped())
        m_grouped->Invalidate();
}

void TQLCustomDBGrid::GroupingChanged()
{
    m_grouped->Rebuild();
    // While grouped, the grouped view is the grid's focus proxy and takes the keys.
    setFocusProxy(Grouped() ? m_grouped : nullptr);
    if (Grouped() && hasFocus())
        m_grouped->setFocus();
    LayoutChanged();
    DataSetMoved(CurrentRecord());
}

QTreeView *TQLCustomDBGrid::GroupedRows() const
{
    // The grouped view is built on first use.
    m_grouped->EnsureBuilt();
    return m_grouped;
}

QMenu *TQLCustomDBGrid::TitleMenu(int column)
{
    // The menu exists only with dgGroupByColumn, and is reused and refilled for each column.
    if (!m_optionsEx.testFlag(dgGroupByColumn) || column < 0 || column >= m_columns.Count())
        return nullptr;
    if (!m_titleMenu)
        m_titleMenu = new QMenu(this);
    m_titleMenu->clear();
    const QString field = m_columns.GetColumn(column)->FieldName();
    // The field name is captured by value, so the action groups by the field the column named when
    // the menu opened.
    m_titleMenu->addAction(
        QStringLiteral("按“%1”分组").arg(m_columns.GetColumn(column)->TitleCaption()), this,
        [this, field] { GroupBy(field); });
    m_titleMenu->addAction(QStringLiteral("取消分组"), this, [this] { Ungroup(); })
        ->setEnabled(Grouped());
    return m_titleMenu;
}

// ---- bands ----

void TQLCustomDBGrid::SetBands(const QList<TQLBand> &bands)
{
    m_bands = bands;
    // While bands are set, ApplyColumnAttributes stops columns from being dragged to new places.
    LayoutChanged();
}
