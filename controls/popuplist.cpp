/*
 * Draws a lookup list: rows of the list data set's records, one column per list field, with the
 * record whose key field equals the key value highlighted. It turns arrow keys, clicks, drags and
 * the wheel into moves of the data set's cursor that select a new key. m_top is the first shown
 * record and m_rowCount the number of rows. ClampTop keeps m_top within the records,
 * UpdateScrollBar copies both into the scroll bar, and ShowRecord scrolls the least needed to
 * bring a record into view. Painting and KeyRow read each shown record through a
 * DataSet::RecordScope. Dragging past the rows' top or bottom starts a timer that keeps moving the
 * cursor.
 */
#include "popuplist.h"

#include "dataset.h"
#include "field.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <climits>

namespace
{

// Upper bound on shown rows, applied by both SetRowCount and resizeEvent.
constexpr int maxRows = 100;

} // namespace

TQLDBLookupListBox::TQLDBLookupListBox(QWidget *parent) : TQLDBLookupListBox(false, parent) {}

TQLDBLookupListBox::TQLDBLookupListBox(bool popup, QWidget *parent)
    : TQLDBLookupControl(parent), m_popup(popup)
{
    // Only the pop-up form gets these flags; an embedded list stays an ordinary child widget that
    // can take focus.
    if (popup) {
        // Floats over the window; the control that opened it keeps the focus.
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }
    setAutoFillBackground(false);
    // The scroll bar takes no focus, so keys keep going to the list or, for a pop-up, to the
    // control that opened it.
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    // UpdateScrollBar raises m_scrolling while it sets range and value. Those changes then do not
    // call back into ScrollTo, and only the operator's moves of the bar scroll the list.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_scrolling)
            ScrollTo(value);
    });
    m_scrollTimer.setSingleShot(false);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TQLDBLookupListBox::AutoScroll);
    // Starts 121 pixels wide and tall enough for the default row count.
    resize(121, HeightForRows(m_rowCount));
    Layout();
}

TQLDBLookupListBox::~TQLDBLookupListBox() = default;

int TQLDBLookupListBox::GetBorderSize() const
{
    // The whole border across both edges: 2 for the pop-up's one-pixel line, 4 for the sunken
    // style frame. Callers halve it to get one edge.
    return m_popup ? 2 : 4;
}

int TQLDBLookupListBox::HeightForRows(int rows) const
{
    // For example, 7 rows of 16-pixel text in a pop-up give 7*16+2 = 114.
    return rows * GetTextHeight() + GetBorderSize();
}

void TQLDBLookupListBox::SetRowCount(int rows)
{
    // A request of 0 becomes 1, and 250 becomes 100.
    rows = qBound(1, rows, maxRows);
    m_rowCount = rows;
    resize(width(), HeightForRows(rows));
    Layout();
    // Fewer rows can leave m_top short of the last full page, so it is clamped again before the
    // scroll bar is refreshed.
    ClampTop();
    UpdateScrollBar();
    update();
}

int TQLDBLookupListBox::RecordCount() const
{
    DataSet *list = ListDataSet();
    if (!ListActive() || !list)
        return 0;
    // The rows that actually hold a record. With 10 records, m_top 5 and 7 rows this is min(5,7) =
    // 5, and it is 0 rather than negative if m_top outruns the count.
    return qBound(0, list->viewRowCount() - m_top, m_rowCount);
}

QRect TQLDBLookupListBox::RowsRect() const
{
    const int border = GetBorderSize() / 2;
    // Room for the scroll bar is taken only when records outnumber rows.
    const int bar = RowsHidden() ? m_scrollBar->sizeHint().width() : 0;
    // The height covers every row, even when fewer records exist.
    return QRect(border, border, qMax(0, width() - 2 * border - bar), m_rowCount * GetTextHeight());
}

QRect TQLDBLookupListBox::RowRect(int row) const
{
    const QRect rows = RowsRect();
    const int height = GetTextHeight();
    return QRect(rows.left(), rows.top() + row * height, rows.width(), height);
}

bool TQLDBLookupListBox::RowsHidden() const
{
    DataSet *list = ListDataSet();
    return ListActive() && list && list->viewRowCount() > m_rowCount;
}

// Each list field's column as wide as its field's display width or its widest text (of the
// first records: a longer list is no slower to show), with the margins a cell draws.
QList<int> TQLDBLookupListBox::TextWidths() const
{
    // Caps the records scanned for text width.
    constexpr int RecordsMeasured = 500;
    constexpr int Margins = 6;
    const QList<Field *> &fields = ListFields();
    const QFontMetrics metrics = fontMetrics();
    // Display widths count digit widths. A display width of 10 with a 7-pixel '0' gives 10*7+6 =
    // 76.
    const int digit = metrics.horizontalAdvance(u'0');
    QList<int> widths;
    for (const Field *f : fields)
        widths.append(f->displayWidth() * digit + Margins);
    DataSet *list = ListDataSet();
    if (!ListActive() || !list)
        return widths;
    const int records = qMin(list->viewRowCount(), RecordsMeasured);
    for (int r = 0; r < records; ++r) {
        // The scope selects record r so that each field's displayText is read at that record.
        DataSet::RecordScope reading(*list, r);
        for (int i = 0; i < fields.size(); ++i)
            widths[i] =
                qMax(widths[i], metrics.horizontalAdvance(fields[i]->displayText()) + Margins);
    }
    return widths;
}

QList<int> TQLDBLookupListBox::ColumnWidths() const
{
    QList<int> widths = TextWidths();
    if (widths.isEmpty())
        return widths;
    int used = 0;
    // Every column but the last keeps its text width, and the last takes what the rows leave. With
    // a 200-pixel row area and first columns of 60 and 50, the last gets 90, or 0 if the others
    // already overflow.
    for (int i = 0; i + 1 < widths.size(); ++i)
        used += widths[i];
    widths.last() = qMax(0, RowsRect().width() - used);
    return widths;
}

int TQLDBLookupListBox::WholeWidth() const
{
    // Unlike ColumnWidths this adds up every text width, so the result can exceed the present
    // width.
    int width = GetBorderSize() + (RowsHidden() ? m_scrollBar->sizeHint().width() : 0);
    for (int w : TextWidths())
        width += w;
    return width;
}

void TQLDBLookupListBox::Layout()
{
    const int border = GetBorderSize() / 2;
    const int barWidth = m_scrollBar->sizeHint().width();
    // Placed at the right edge inside the border, over the whole inner height, whether shown or
    // not.
    m_scrollBar->setGeometry(width() - border - barWidth, border, barWidth,
                             qMax(0, height() - 2 * border));
    m_scrollBar->setVisible(RowsHidden());
}

// ---- the shown records ----

void TQLDBLookupListBox::ClampTop()
{
    DataSet *list = ListDataSet();
    const int count = ListActive() && list ? list->viewRowCount() : 0;
    // m_top ranges from 0 to count-rowCount. With 20 records and 7 rows that is 0..13; with fewer
    // records than rows it is 0.
    m_top = qBound(0, m_top, qMax(0, count - m_rowCount));
}

void TQLDBLookupListBox::UpdateScrollBar()
{
    DataSet *list = ListDataSet();
    const int count = ListActive() && list ? list->viewRowCount() : 0;
    // Guards the valueChanged connection while the bar is set from code.
    m_scrolling = true;
    m_scrollBar->setRange(0, qMax(0, count - m_rowCount));
    m_scrollBar->setPageStep(m_rowCount);
    m_scrollBar->setValue(m_top);
    m_scrollBar->setVisible(count > m_rowCount);
    m_scrolling = false;
}

void TQLDBLookupListBox::ScrollTo(int top)
{
    m_top = top;
    ClampTop();
    UpdateScrollBar();
    update();
}

void TQLDBLookupListBox::ShowRecord(int record)
{
    // A negative record, meaning no position, leaves the view unchanged.
    if (record < 0)
        return;
    // Scrolls just enough. With 7 rows and m_top 10, record 20 sets m_top to 14, so it becomes the
    // last shown row.
    if (record < m_top)
        m_top = record;
    else if (record >= m_top + m_rowCount)
        m_top = record - m_rowCount + 1;
    ClampTop();
    UpdateScrollBar();
    update();
}

int TQLDBLookupListBox::KeyRow() const
{
    DataSet *list = ListDataSet();
    Field *key = GetKeyField();
    if (!key || !list)
        return -1;
    // Searches only the shown rows and returns the offset from m_top. It returns -1 when the key's
    // record is scrolled out of view or absent.
    for (int row = 0; row < RecordCount(); ++row) {
        DataSet::RecordScope reading(*list, m_top + row);
        if (LookupKeysEqual(key->value(), KeyValue()))
            return row;
    }
    return -1;
}

void TQLDBLookupListBox::KeyValueChanged()
{
    DataSet *list = ListDataSet();
    // SelectCurrent raises m_lockPosition. A key change the list itself caused therefore does not
    // relocate the cursor or scroll.
    if (ListActive() && !m_lockPosition) {
        // If the key is not found, the cursor falls back to the first record.
        if (!LocateKey())
            list->first();
        // Scrolled away or not, the list shows the record of its key.
        ShowRecord(m_lastCurrent = list->recNo());
    }
    // The text is read at the data set's current record. It is empty when the list is inactive,
    // empty or has no display field.
    m_selectedItem = ListActive() && DisplayField() && !list->isEmpty()
                         ? DisplayField()->displayText()
                         : QString();
    m_keySelected = KeyValue().isValid() && !KeyValue().isNull();
    update();
}

void TQLDBLookupListBox::ListLinkDataChanged()
{
    DataSet *list = ListDataSet();
    if (!ListActive())
        return;
    // The list follows the data set's cursor, as the rows of a data link do;
    // other news leaves a list scrolled by the operator where it is.
    if (list->recNo() != m_lastCurrent) {
        m_lastCurrent = list->recNo();
        ShowRecord(m_lastCurrent);
    } else {
        ClampTop();
        UpdateScrollBar();
        update();
    }
    // Also counts as selected when the data set is not at its beginning, even without a key value.
    m_keySelected = (KeyValue().isValid() && !KeyValue().isNull()) || !list->bof();
}

void TQLDBLookupListBox::UpdateListFields()
{
    TQLDBLookupControl::UpdateListFields();
    // -1 makes any cursor position count as new in KeyValueChanged and ListLinkDataChanged.
    m_lastCurrent = -1;
    m_top = 0;
    // Relocates the key in the newly set up fields and refreshes the selected text.
    KeyValueChanged();
    UpdateScrollBar();
}

// ---- choosing ----

void TQLDBLookupListBox::SelectCurrent()
{
    DataSet *list = ListDataSet();
    if (!GetKeyField() || !list || list->isEmpty())
        return;
    // SelectKeyValue may lead back into KeyValueChanged, and the lock stops that from moving the
    // view. The flag is cleared on both return and exception, then the exception is rethrown.
    m_lockPosition = true;
    try {
        SelectKeyValue(GetKeyField()->value());
    } catch (...) {
        m_lockPosition = false;
        throw;
    }
    m_lockPosition = false;
}

void TQLDBLookupListBox::SelectItemAt(const QPoint &pos)
{
    DataSet *list = ListDataSet();
    if (!ListActive() || !CanModify() || list->isEmpty())
        return;
    const QRect rows = RowsRect();
    // Clamping y to the row area lets a drag above or below pick the first or last shown row.
    const int y = qBound(rows.top(), pos.y(), rows.bottom());
    // With m_top 3, y 40 pixels below the rows' top and 16-pixel rows, this gives record 5. It is
    // capped at the last record when there are more rows than records.
    const int record = qMin(m_top + (y - rows.top()) / GetTextHeight(), list->viewRowCount() - 1);
    list->setRecNo(record);
    SelectCurrent();
}

void TQLDBLookupListBox::ListKeyDown(int &key, Qt::KeyboardModifiers)
{
    DataSet *list = ListDataSet();
    if (!CanModify() || !list)
        return;
    int delta = 0;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        delta = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        delta = 1;
        break;
    case Qt::Key_PageUp:
        // Paging keeps one row of overlap: with 7 rows it moves 6 records.
        delta = 1 - m_rowCount;
        break;
    case Qt::Key_PageDown:
        delta = m_rowCount - 1;
        break;
    case Qt::Key_Home:
        // Home and End use these markers and are handled by first and last, not moveBy.
        delta = INT_MIN;
        break;
    case Qt::Key_End:
        delta = INT_MAX;
        break;
    default:
        return;
    }
    // Any navigation key discards the typed search text.
    SetTypedText(QString());
    if (delta == INT_MIN) {
        list->first();
    } else if (delta == INT_MAX) {
        list->last();
    } else {
        // Away from the highlighted record the first key brings it back.
        const int row = KeyRow();
        if (row >= 0) {
            // The move starts from the highlighted record, not from wherever the cursor was left.
            list->setRecNo(m_top + row);
            list->moveBy(delta);
        } else {
            KeyValueChanged();
        }
    }
    SelectCurrent();
    // Zero tells keyPressEvent the key was used.
    key = 0;
}

// ---- events ----

void TQLDBLookupListBox::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    // key is a local copy that ListKeyDown zeroes when it takes the key.
    Guarded([&] { ListKeyDown(key, event->modifiers()); });
    if (key == 0) {
        event->accept();
        return;
    }
    // Keys the list did not take go on to the base control.
    TQLDBLookupControl::keyPressEvent(event);
}

void TQLDBLookupListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TQLDBLookupControl::mousePressEvent(event);
        return;
    }
    SetTypedText(QString());
    // A pop-up never takes focus, so the control that opened it keeps typing.
    if (!m_popup)
        setFocus(Qt::MouseFocusReason);
    if (!CanModify())
        return;
    // Starts the drag selection that mouseMoveEvent and AutoScroll continue until the button is
    // released.
    m_tracking = true;
    m_mouseY = event->position().toPoint().y();
    Guarded([&] { SelectItemAt(event->position().toPoint()); });
}

void TQLDBLookupListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    const QRect rows = RowsRect();
    m_mouseY = event->position().toPoint().y();
    // Distance in pixels outside the row area, 0 while inside.
    const int beyond = m_mouseY < rows.top()      ? rows.top() - m_mouseY
                       : m_mouseY > rows.bottom() ? m_mouseY - rows.bottom()
                                                  : 0;
    if (beyond == 0) {
        m_scrollTimer.stop();
        Guarded([&] { SelectItemAt(event->position().toPoint()); });
        return;
    }
    // The further beyond the edge, the faster the list runs.
    m_scrollTimer.setInterval(qMax(0, 200 - 15 * beyond));
    // 5 pixels out gives 200-75 = 125 ms. From 14 pixels on, the interval is 0 and the timer fires
    // on each pass of the event loop.
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

void TQLDBLookupListBox::AutoScroll()
{
    DataSet *list = ListDataSet();
    const QRect rows = RowsRect();
    // Uses the last pointer y stored by mouseMoveEvent.
    const int delta = m_mouseY < rows.top() ? -1 : m_mouseY > rows.bottom() ? 1 : 0;
    // The timer stops itself once the pointer is back over the rows, the drag has ended, or the
    // list is gone.
    if (!m_tracking || delta == 0 || !list || !ListActive()) {
        m_scrollTimer.stop();
        return;
    }
    Guarded([&] {
        list->moveBy(delta);
        SelectCurrent();
    });
}

void TQLDBLookupListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends any drag and stops the auto-scroll timer.
    m_tracking = false;
    m_scrollTimer.stop();
    if (OnMouseUp)
        OnMouseUp(*this, event);
}

void TQLDBLookupListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !CanModify())
        return;
    // The press before a double-click has already selected the row, so OnDblClick fires only for
    // the highlighted entry.
    const int row = (event->position().toPoint().y() - RowsRect().top()) / GetTextHeight();
    if (row == KeyRow() && OnDblClick)
        OnDblClick(*this);
}

void TQLDBLookupListBox::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units and scrolls three rows, so +120 moves m_top up by 3. Smaller
    // deltas, as from fine-grained devices, do nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ScrollTo(m_top - steps * 3);
    event->accept();
}

void TQLDBLookupListBox::resizeEvent(QResizeEvent *event)
{
    TQLDBLookupControl::resizeEvent(event);
    // Whole rows only.
    const int rows = qBound(1, (height() - GetBorderSize()) / qMax(1, GetTextHeight()), maxRows);
    m_rowCount = rows;
    // Resizes only when the height differs, so the resize it triggers ends here.
    if (height() != HeightForRows(rows))
        resize(width(), HeightForRows(rows));
    Layout();
    ClampTop();
    UpdateScrollBar();
}

void TQLDBLookupListBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        resize(width(), HeightForRows(m_rowCount));
    TQLDBLookupControl::changeEvent(event);
}

void TQLDBLookupListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    if (m_popup) {
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        // Half the border size, the same edge width RowsRect leaves free.
        frame.lineWidth = GetBorderSize() / 2;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    }
    DataSet *list = ListDataSet();
    if (!ListActive() || !list)
        return;
    const QList<Field *> &fields = ListFields();
    const QList<int> widths = ColumnWidths();
    const QRect rows = RowsRect();
    // Keeps rows from drawing over the frame or the scroll bar.
    painter.setClipRect(rows);
    for (int row = 0; row < RecordCount(); ++row) {
        const QRect line = RowRect(row);
        DataSet::RecordScope reading(*list, m_top + row);
        // A row is highlighted when its key field equals the list's key value.
        const bool selected = LookupKeysEqual(GetKeyField()->value(), KeyValue());
        painter.fillRect(line, pal.color(selected ? QPalette::Highlight : QPalette::Base));
        const QColor textColor = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
        int x = line.left();
        for (int i = 0; i < fields.size(); ++i) {
            const QRect cell(x, line.top(), widths[i], line.height());
            const Qt::Alignment align = fields[i]->alignment();
            // Left-aligned text starts 2 pixels in, and right-aligned text ends 3 pixels before
            // the cell's right edge.
            QRect textRect = cell.adjusted(2, 0, 0, 0);
            if (align & Qt::AlignRight)
                textRect = cell.adjusted(0, 0, -3, 0);
            painter.save();
            // Each cell is clipped so long text does not run into the next column.
            painter.setClipRect(cell.intersected(rows));
            painter.setPen(textColor);
            painter.drawText(textRect, int(align | Qt::AlignVCenter), fields[i]->displayText());
            painter.restore();
            if (i + 1 < fields.size()) {
                // Separator lines go between columns, with none after the last.
                painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Mid));
                painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            }
            x += widths[i];
        }
        // A pop-up never has focus, yet still shows the focus rectangle on its highlighted row.
        if (selected && (hasFocus() || m_popup)) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = line;
            focus.backgroundColor = pal.color(QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

// ---- the pop-up lists ----

TQLPopupDataList::TQLPopupDataList(QWidget *owner) : TQLDBLookupListBox(true, owner) {}

TQLPopupDataListEx::TQLPopupDataListEx(QWidget *owner) : TQLPopupDataList(owner) {}

void TQLPopupDataListEx::SearchList(const QString &) {}

// Typed characters start no search in this list.
void TQLPopupDataListEx::ProcessSearchKey(QChar) {}
