/*
 * Draws and handles the pieces a data grid is made of: the cell delegate, the title and indicator
 * headers, the footer bar and the frozen-column overlay. Each reads the grid's columns, options
 * and colours through m_grid when it paints, so a change to the grid shows at the next repaint.
 * The delegate paints each data cell and, through PaintEmptyRows, the blank rows under the last
 * record in both the grid and the frozen view. FittedText is the one elision rule used by cells,
 * footers and their tooltips, so a tooltip appears exactly when the painted text was cut.
 */
#include "gridparts.h"

#include "dataset.h"
#include "decimal.h"
#include "fieldvalue.h"
#include "grid.h"
#include "gridmodel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace gridparts
{

namespace
{

// Used both for cell grid lines and for the footer's separators.
const QColor LineColor(0xC0, 0xC0, 0xC0);

// A check box cell's value: a true boolean, or a text or number of 1.
bool ticked(const QVariant &value)
{
    // A boolean is read directly; anything else is compared as trimmed text, so " 1 " ticks while
    // "true" and "2" do not.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toString().trimmed() == QStringLiteral("1");
}

void PaintRaised(QPainter &painter, const QRect &rect, const QColor &face)
{
    // A lighter top and left edge and a darker bottom and right edge give the bevelled look shared
    // by titles, indicator cells and bands.
    painter.fillRect(rect, face);
    painter.setPen(face.lighter(150));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(face.darker(160));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

QString DigitsOf(const QVariant &value)
{
    // An invalid value gives the digit boxes for no number; any other value is converted to a
    // decimal first.
    if (!value.isValid())
        return digitview::Digits(std::nullopt);
    return digitview::Digits(fieldvalue::toDecimal(value));
}

} // namespace

// ---- cells ----

CellDelegate::CellDelegate(TQLCustomDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void CellDelegate::PaintLines(QPainter &painter, const QRect &rect) const
{
    painter.setPen(LineColor);
    // Lines sit on the cell's last pixel column and row, which is why content is drawn within the
    // rect shrunk by one pixel.
    if (m_grid->Options().testFlag(dgColLines))
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (m_grid->Options().testFlag(dgRowLines))
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const int column = index.column();
    const int row = index.row();
    // Model columns beyond the grid's own columns paint nothing.
    if (column >= m_grid->Columns().Count())
        return;
    const TQLColumn *c = m_grid->Columns().GetColumn(column);
    const QRect rect = option.rect;
    // With row selection, every column of the current record counts as current.
    const bool current =
        row == m_grid->CurrentRecord() &&
        (column == m_grid->SelectedIndex() || m_grid->Options().testFlag(dgRowSelect));
    const bool focused = m_grid->hasFocus() || m_grid->Options().testFlag(dgAlwaysShowSelection);
    // Without focus, and without dgAlwaysShowSelection, the current cell keeps its normal colours.
    const bool selected = current && focused;
    QColor background = m_grid->CellColor(column, row);
    QColor text = c->FontColor();
    if (selected) {
        background = m_grid->palette().color(QPalette::Highlight);
        text = m_grid->palette().color(QPalette::HighlightedText);
    }
    // A disabled grid greys the text even on a highlighted cell.
    if (!m_grid->isEnabled())
        text = m_grid->palette().color(QPalette::Disabled, QPalette::Text);
    // Saved and restored because the branches below change the font, pen and clip.
    painter->save();
    painter->fillRect(rect, background);
    const QRect inner = rect.adjusted(0, 0, -1, -1);
    if (c->ControlType() == ctCheckBox) {
        QStyleOptionButton box;
        // The indicator size comes from the style and is centred in the cell; it is always drawn
        // enabled, ticked or not from the raw value.
        box.rect = QStyle::alignedRect(
            Qt::LeftToRight, Qt::AlignCenter,
            m_grid->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, m_grid).size(),
            inner);
        box.state =
            QStyle::State_Enabled |
            (ticked(index.data(TQLDBGridModel::ValueRole)) ? QStyle::State_On : QStyle::State_Off);
        m_grid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_grid);
    } else if (m_grid->OptionsEx().testFlag(dgCurrencyView) && m_grid->IsMoneyColumn(column)) {
        // Money columns in the currency view show the value as digit boxes rather than as display
        // text.
        digitview::DrawDigits(*painter, inner, DigitsOf(index.data(TQLDBGridModel::ValueRole)),
                              m_grid->CurrencyView(), c->Font(), text);
    } else {
        painter->setFont(c->Font());
        painter->setPen(text);
        painter->setClipRect(inner);
        // Text is inset 2 pixels on each side: an 80-pixel cell has an inner width of 79 and a
        // text width of 75, and FittedText elides to 79 - 4 = 75.
        painter->drawText(inner.adjusted(2, 0, -2, 0), int(c->Alignment() | Qt::AlignVCenter),
                          ShownText(index, inner.width()));
        painter->setClipping(false);
    }
    // Lines are drawn after the content so that a fill cannot cover them.
    PaintLines(*painter, rect);
    // The dotted focus frame is drawn only when the grid has focus and does not select whole rows.
    if (current && m_grid->hasFocus() && !m_grid->Options().testFlag(dgRowSelect)) {
        painter->setPen(QPen(text, 1, Qt::DotLine));
        painter->drawRect(inner.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QString CellDelegate::ShownText(const QModelIndex &index, int width) const
{
    // Uses the display text and the column's own font, the same ones the cell paints with.
    return FittedText(m_grid->Columns().GetColumn(index.column())->Font(),
                      index.data(Qt::DisplayRole).toString(), width);
}

bool CellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || index.column() >= m_grid->Columns().Count())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString whole = index.data(Qt::DisplayRole).toString();
    // Width minus one matches the inner rect that paint passes to ShownText, so the tooltip shows
    // only when the painted text was actually cut.
    if (ShownText(index, option.rect.width() - 1) != whole) {
        QToolTip::showText(event->globalPos(), whole, view);
        return true;
    }
    // Returns true even when it hides the tooltip, so the base class does not show one of its own.
    QToolTip::hideText();
    return true;
}

QString FittedText(const QFont &font, const QString &text, int width)
{
    // The 4 pixels are the 2-pixel margins on both sides that cells and footers leave around their
    // text.
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width - 4);
}

void CellDelegate::PaintEmptyCell(QPainter &painter, const QRect &rect, int column,
                                  bool alternate) const
{
    const TQLColumn *c = m_grid->Columns().GetColumn(column);
    QColor background = c->Color();
    // An invalid column colour falls back to the grid's alternate or plain colour.
    if (!background.isValid())
        background = alternate ? m_grid->AlternateColor() : m_grid->Color();
    painter.fillRect(rect, background);
    // Empty digit boxes keep the ledger columns continuous below the last record.
    if (m_grid->OptionsEx().testFlag(dgCurrencyView) && m_grid->IsMoneyColumn(column))
        digitview::DrawDigits(painter, rect.adjusted(0, 0, -1, -1), QString(),
                              m_grid->CurrencyView(), c->Font(), c->FontColor());
    PaintLines(painter, rect);
}

void PaintEmptyRows(QTableView &view, TQLCustomDBGrid &grid, QPainter &painter, int bottom)
{
    const int rows = view.model() ? view.model()->rowCount() : 0;
    const int height = grid.RowHeight();
    // A non-positive height would never advance y, so nothing is painted.
    if (height <= 0)
        return;
    int top = 0;
    int windowRow = 0;
    if (rows > 0) {
        const int last = rows - 1;
        // Starts at the bottom edge of the last record's row; with no records it starts at the top
        // of the viewport.
        top = view.rowViewportPosition(last) + view.rowHeight(last);
        const int first = qMax(0, view.rowAt(0));
        // Counts rows from the first visible row, so alternation continues from the rows on
        // screen: rows 10 to 19 visible gives 10, and the first empty row is not alternate.
        windowRow = last - first + 1;
    }
    const int columns = grid.Columns().Count();
    for (int y = top; y < bottom; y += height, ++windowRow) {
        for (int c = 0; c < columns; ++c) {
            if (view.isColumnHidden(c))
                continue;
            const QRect cell(view.columnViewportPosition(c), y, view.columnWidth(c), height);
            // Cells wholly left or right of the viewport are skipped.
            if (cell.right() < 0 || cell.left() > view.viewport()->width())
                continue;
            grid.Delegate()->PaintEmptyCell(painter, cell, c, windowRow % 2 == 1);
        }
    }
}

// ---- titles ----

TitleHeader::TitleHeader(TQLCustomDBGrid *grid, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent ? parent : grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(4);
}

int TitleHeader::BandHeight() const
{
    // One text line plus 5 pixels when the grid has bands, else nothing.
    return m_grid->Bands().isEmpty() ? 0 : QFontMetrics(m_grid->TitleFont()).height() + 5;
}

int TitleHeader::TitleHeight() const
{
    // The title text line, plus the band row, plus the place-name band in the currency view: with
    // a 12-pixel font and bands this is 17 + 17 = 34 before the place-name band.
    int height = QFontMetrics(m_grid->TitleFont()).height() + 5 + BandHeight();
    if (m_grid->OptionsEx().testFlag(dgCurrencyView) && m_grid->CurrencyView().CurrencyTitle())
        height += digitview::HeadingBandHeight(m_grid->TitleFont());
    return height;
}

QSize TitleHeader::sizeHint() const
{
    // Keeps the base width and asks for the full title height, so bands and place names fit.
    return QSize(QHeaderView::sizeHint().width(), TitleHeight());
}

void TitleHeader::paintEvent(QPaintEvent *event)
{
    {
        // This painter is closed in its own scope before the base class paints, as only one
        // painter can be active on the viewport at a time; it fills the area past the last
        // section.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), m_grid->FixedColor());
    }
    QHeaderView::paintEvent(event);
    // Bands are drawn after the sections so that they cover the top strip left for them.
    if (BandHeight() > 0)
        PaintBands();
}

// Each band over the columns of its run that show in this header.
void TitleHeader::PaintBands()
{
    QPainter painter(viewport());
    painter.setFont(m_grid->TitleFont());
    int first = 0;
    for (const TQLBand &band : m_grid->Bands()) {
        // Bands take consecutive runs of columns in order: bands of 2 and 3 cover columns 0-1 and
        // 2-4; a run past the last column is clamped.
        const int end = qMin(first + band.columnCount, count());
        int left = INT_MAX, right = INT_MIN;
        for (int c = first; c < end; ++c) {
            if (isSectionHidden(c))
                continue;
            left = qMin(left, sectionViewportPosition(c));
            right = qMax(right, sectionViewportPosition(c) + sectionSize(c));
        }
        first = end;
        // A band whose columns are all hidden here keeps left at INT_MAX and is skipped. In the
        // frozen view, where the scrolling columns are hidden, a band only shows over its frozen
        // part.
        if (left >= right)
            continue;
        const QRect rect(left, 0, right - left, BandHeight());
        PaintRaised(painter, rect, m_grid->FixedColor());
        painter.setPen(m_grid->palette().color(QPalette::ButtonText));
        painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, band.caption);
    }
}

void TitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex >= m_grid->Columns().Count())
        return;
    const TQLColumn *c = m_grid->Columns().GetColumn(logicalIndex);
    painter->save();
    // The part below the band row takes the raised face.
    const QRect below = rect.adjusted(0, BandHeight(), 0, 0);
    PaintRaised(*painter, below, m_grid->FixedColor());
    QRect caption = below;
    const bool band =
        m_grid->OptionsEx().testFlag(dgCurrencyView) && m_grid->CurrencyView().CurrencyTitle();
    if (band) {
        const int bandHeight = digitview::HeadingBandHeight(m_grid->TitleFont());
        // With the place-name band, the caption ends above it; only money columns draw the band,
        // and other columns leave that strip blank.
        caption.setBottom(rect.bottom() - bandHeight);
        if (m_grid->IsMoneyColumn(logicalIndex)) {
            const QRect bandRect(rect.left(), caption.bottom() + 1, rect.width() - 1,
                                 bandHeight - 1);
            digitview::DrawHeadingBand(*painter, bandRect, m_grid->CurrencyView(),
                                       m_grid->TitleFont(), m_grid->FixedColor(),
                                       m_grid->palette().color(QPalette::ButtonText));
        }
    }
    painter->setFont(m_grid->TitleFont());
    painter->setPen(m_grid->palette().color(QPalette::ButtonText));
    // Clipping keeps a long caption off the section's last pixel column.
    painter->setClipRect(caption.adjusted(0, 0, -1, 0));
    painter->drawText(caption.adjusted(2, 0, -2, 0), int(c->TitleAlignment() | Qt::AlignVCenter),
                      c->TitleCaption());
    painter->restore();
}

// ---- indicator ----

IndicatorHeader::IndicatorHeader(TQLCustomDBGrid *grid)
    : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    setSectionResizeMode(QHeaderView::Fixed);
    // The fixed width matches sizeHint, so the indicator column never resizes.
    setFixedWidth(Width);
}

QSize IndicatorHeader::sizeHint() const
{
    return QSize(Width, 0);
}

void IndicatorHeader::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), m_grid->FixedColor());
        // Rows past the last record have their indicator cells too.
        const int height = m_grid->RowHeight();
        const int rows = count();
        // Starts below the last section, or at the top when there are no rows; a non-positive row
        // height paints no extra cells.
        int y = rows > 0 ? sectionViewportPosition(rows - 1) + sectionSize(rows - 1) : 0;
        for (; height > 0 && y < viewport()->height(); y += height)
            PaintRaised(painter, QRect(0, y, viewport()->width(), height), m_grid->FixedColor());
    }
    QHeaderView::paintEvent(event);
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    PaintRaised(*painter, rect, m_grid->FixedColor());
    const DataSet *ds = m_grid->GetDataSet();
    // Only the current record's section gets a mark, and only while there is a data set.
    if (ds && logicalIndex == m_grid->CurrentRecord()) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::black);
        painter->setBrush(Qt::black);
        const QPoint c = rect.center();
        switch (ds->state()) {
        case DataSetState::Edit:
            painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
            painter->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
            painter->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
            break;
        case DataSetState::Insert:
            painter->drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
            painter->drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
            painter->drawLine(c.x() - 2, c.y() - 2, c.x() + 2, c.y() + 2);
            painter->drawLine(c.x() - 2, c.y() + 2, c.x() + 2, c.y() - 2);
            break;
        // Any state other than edit or insert shows the filled arrow.
        default: {
            const QPoint arrow[3] = {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                                     QPoint(c.x() - 2, c.y() + 4)};
            painter->drawPolygon(arrow, 3);
            break;
        }
        }
    }
    painter->restore();
}

// ---- footer ----

FooterBar::FooterBar(TQLCustomDBGrid *grid) : QWidget(grid), m_grid(grid)
{
    // paintEvent fills the whole bar, so the background need not be erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect FooterBar::CellRect(int column) const
{
    // A hidden column gives an empty rect, which paintEvent skips and which contains no point for
    // tooltips.
    if (m_grid->isColumnHidden(column))
        return {};
    // Converts view positions into the bar's own coordinates, since both the bar and the viewport
    // are placed in the grid.
    const int viewportLeft = m_grid->viewport()->geometry().left() - geometry().left();
    int x;
    if (column < m_grid->FrozenColumnCount()) {
        // Frozen columns take their unscrolled position, since they stay in place; the others move
        // with horizontal scrolling.
        x = viewportLeft + m_grid->horizontalHeader()->sectionPosition(column);
    } else {
        x = viewportLeft + m_grid->columnViewportPosition(column);
    }
    return QRect(x, 0, m_grid->columnWidth(column), height());
}

QString FooterBar::ShownText(int column) const
{
    TQLColumn *c = m_grid->Columns().GetColumn(column);
    // Width minus one matches the inner rect that paintEvent draws into.
    return FittedText(c->Footer()->Font(), m_grid->GetFooterText(0, c),
                      CellRect(column).width() - 1);
}

bool FooterBar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    // The footer cell under the pointer shows a tooltip with its whole text only when that text
    // was cut.
    for (int c = 0; c < m_grid->Columns().Count(); ++c) {
        if (!CellRect(c).contains(help->pos()))
            continue;
        const QString whole = m_grid->GetFooterText(0, m_grid->Columns().GetColumn(c));
        if (ShownText(c) != whole) {
            QToolTip::showText(help->globalPos(), whole, this);
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_grid->Color());
    const int viewportLeft = m_grid->viewport()->geometry().left() - geometry().left();
    if (viewportLeft > 0)
        PaintRaised(painter, QRect(0, 0, viewportLeft, height()), m_grid->FixedColor());
    const int frozen = m_grid->FrozenColumnCount();
    int frozenRight = viewportLeft;
    for (int c = 0; c < frozen; ++c)
        if (!m_grid->isColumnHidden(c))
            frozenRight = qMax(frozenRight, CellRect(c).right() + 1);
    const bool ledger = m_grid->OptionsEx().testFlag(dgCurrencyView);
    for (int c = 0; c < m_grid->Columns().Count(); ++c) {
        const QRect cell = CellRect(c);
        if (cell.isEmpty())
            continue;
        TQLColumn *column = m_grid->Columns().GetColumn(c);
        const TQLColumnFooter *footer = column->Footer();
        painter.save();
        painter.setClipRect(c < frozen ? QRect(viewportLeft, 0, width(), height())
                                       : QRect(frozenRight, 0, width(), height()));
        painter.fillRect(cell, footer->Color());
        const QString text = m_grid->GetFooterText(0, column);
        const QRect inner = cell.adjusted(0, 0, -1, -1);
        std::optional<Decimal> number;
        // A money column in the currency view shows digit boxes when its text is empty or reads as
        // a number; other text is drawn as plain text.
        if (ledger && m_grid->IsMoneyColumn(c) &&
            (text.isEmpty() || (number = digitview::FooterNumber(text)))) {
            digitview::DrawDigits(painter, inner, number ? digitview::Digits(number) : QString(),
                                  m_grid->CurrencyView(), footer->Font(), footer->FontColor());
        } else {
            painter.setFont(footer->Font());
            painter.setPen(footer->FontColor());
            painter.drawText(inner.adjusted(2, 0, -2, 0),
                             int(footer->Alignment() | Qt::AlignVCenter),
                             FittedText(footer->Font(), text, inner.width()));
        }
        painter.setPen(LineColor);
        // Each footer cell ends with a separator on its right edge.
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.restore();
    }
    painter.setPen(LineColor);
    // One line along the top separates the footer from the rows.
    painter.drawLine(0, 0, width(), 0);
}

// ---- frozen columns ----

FrozenColumnsView::FrozenColumnsView(TQLCustomDBGrid *grid) : QTableView(grid), m_grid(grid)
{
    // Takes no focus, editing or selection, and hides its scroll bars, so the grid alone drives
    // it. It shares the grid's model and delegate, so its cells look the same.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    verticalHeader()->hide();
    setHorizontalHeader(new TitleHeader(grid, this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setModel(grid->model());
    // The cast is needed because the grid hands out the delegate as const.
    setItemDelegate(const_cast<CellDelegate *>(grid->Delegate()));
    hide();
}

void FrozenColumnsView::Follow()
{
    const int frozen = m_grid->FrozenColumnCount();
    verticalHeader()->setDefaultSectionSize(m_grid->RowHeight());
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < m_grid->Columns().Count(); ++c) {
        // Every column from the frozen count on, and each column the grid hides, is hidden here;
        // the visible ones take the grid's widths.
        setColumnHidden(c, c >= frozen || m_grid->isColumnHidden(c));
        if (c < frozen)
            setColumnWidth(c, m_grid->columnWidth(c));
    }
    horizontalHeader()->setVisible(m_grid->Options().testFlag(dgTitles));
    // The same title height as the grid keeps the rows of both views aligned.
    horizontalHeader()->setFixedHeight(m_grid->horizontalHeader()->height());
    // Copying the grid's range and value puts the same top row in view.
    verticalScrollBar()->setRange(m_grid->verticalScrollBar()->minimum(),
                                  m_grid->verticalScrollBar()->maximum());
    verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    viewport()->update();
}

void FrozenColumnsView::updateGeometries()
{
    QTableView::updateGeometries();
    // The base class recomputes the range from this view's own content, so the grid's range is set
    // again afterwards.
    verticalScrollBar()->setRange(m_grid->verticalScrollBar()->minimum(),
                                  m_grid->verticalScrollBar()->maximum());
}

void FrozenColumnsView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The same top row as the grid, which keeps its last row above the footer.
    const int top = qMax(0, m_grid->rowAt(0));
    // The grid's offset is copied only while its top row is within the model's rows.
    if (model() && top < model()->rowCount())
        verticalHeader()->setOffset(m_grid->verticalHeader()->offset());
    viewport()->update();
}

void FrozenColumnsView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    // Blank rows are painted after the records, down to the bottom of the viewport.
    PaintEmptyRows(*this, *m_grid, painter, viewport()->height());
}

// A click on a frozen cell moves to its row and keeps the current column.
void FrozenColumnsView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Moves by the distance from the current record: current 3 and a click on row 7 gives
    // MoveBy(4). Other buttons only give the grid focus.
    if (row >= 0 && event->button() == Qt::LeftButton)
        m_grid->MoveBy(row - m_grid->CurrentRecord());
    // The grid takes focus, since this view never holds it; the event is accepted so the base
    // class does no selection or editing.
    m_grid->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void FrozenColumnsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Swallowed, so a double click opens no editor in the overlay.
    event->accept();
}

} // namespace gridparts
