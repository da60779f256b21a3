/*
 * Holds a grid's columns. TQLDBGridColumns owns each TQLColumn in display order, and each column
 * owns one main footer and a list of further footers. A setting left unset in a std::optional is
 * filled in when read, from the column's field in the grid's data set or from the grid. Every
 * setter ends in Changed: a footer may first relink the grid's aggregates, then tells its column,
 * and the column passes this to the grid's ColumnChanged with a layout flag. Changes to the
 * collection sit between BeginColumnsChange and EndColumnsChange, and footers still reach the grid
 * through their column while they are destroyed.
 */
#include "gridcolumns.h"

#include "dataset.h"
#include "decimal.h"
#include "displayformat.h"
#include "grid.h"

#include <QFontMetrics>

// ---- TQLColumnFooter ----

TQLColumnFooter::TQLColumnFooter(TQLColumn *column) : m_column(column)
{
    // The column sets m_collection before CreateFooter runs, so a footer built inside the column
    // constructor already reaches the grid and asks for a footer repaint.
    if (TQLCustomDBGrid *grid = m_column->Grid())
        grid->RepaintFooter();
}

TQLColumnFooter::~TQLColumnFooter()
{
    // The grid drops its link from any aggregate to this footer, so it keeps no pointer to a
    // destroyed footer. This needs the column and its collection to be alive still, which is why
    // TQLColumn destroys its footers first.
    if (TQLCustomDBGrid *grid = m_column->Grid()) {
        grid->UnlinkFooterAggregate(this);
        grid->RepaintFooter();
    }
}

Qt::Alignment TQLColumnFooter::Alignment() const
{
    if (m_alignment)
        return *m_alignment;
    // Only the horizontal bits of the field's alignment are used. With no field, the footer aligns
    // left.
    const Field *field = m_column->GetField();
    return field ? (field->alignment() & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
}

void TQLColumnFooter::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    Changed(false);
}

QColor TQLColumnFooter::Color() const
{
    if (m_color)
        return *m_color;
    const TQLCustomDBGrid *grid = m_column->Grid();
    return grid ? grid->FooterColor() : QColor(Qt::white);
}

void TQLColumnFooter::SetColor(const QColor &color)
{
    m_color = color;
    Changed(false);
}

QFont TQLColumnFooter::Font() const
{
    if (m_font)
        return *m_font;
    const TQLCustomDBGrid *grid = m_column->Grid();
    // Without a grid this falls back to the column's font, which in turn falls back to a default
    // QFont.
    return grid ? grid->FooterFont() : m_column->Font();
}

void TQLColumnFooter::SetFont(const QFont &font)
{
    m_font = font;
    Changed(false);
}

QColor TQLColumnFooter::FontColor() const
{
    if (m_fontColor)
        return *m_fontColor;
    const TQLCustomDBGrid *grid = m_column->Grid();
    return grid ? grid->FooterFontColor() : m_column->FontColor();
}

void TQLColumnFooter::SetFontColor(const QColor &color)
{
    m_fontColor = color;
    Changed(false);
}

void TQLColumnFooter::SetEndEllipsis(bool on)
{
    m_endEllipsis = on;
    Changed(false);
}

void TQLColumnFooter::SetWordWrap(bool on)
{
    m_wordWrap = on;
    Changed(false);
}

void TQLColumnFooter::SetFieldName(const QString &name)
{
    m_fieldName = name;
    // A sum or field value depends on the field, so the grid relinks this column's footer
    // aggregates.
    Changed(true);
}

void TQLColumnFooter::SetValue(const QString &value)
{
    m_value = value;
    Changed(false);
}

void TQLColumnFooter::SetDisplayFormat(const QString &pattern)
{
    m_displayFormat = pattern;
    Changed(false);
}

void TQLColumnFooter::SetValueType(TFooterValueType type)
{
    // Setting the same type still repaints but skips the relink.
    if (type == m_valueType) {
        Changed(false);
        return;
    }
    m_valueType = type;
    Changed(true);
}

void TQLColumnFooter::FooterChanged()
{
    // Only the four look overrides are cleared. Text, field, format and value type stay as they
    // were.
    m_alignment.reset();
    m_color.reset();
    m_font.reset();
    m_fontColor.reset();
    Changed(false);
}

void TQLColumnFooter::Assign(const TQLColumnFooter &source)
{
    m_alignment = source.m_alignment;
    m_color = source.m_color;
    m_font = source.m_font;
    m_fontColor = source.m_fontColor;
    m_endEllipsis = source.m_endEllipsis;
    m_wordWrap = source.m_wordWrap;
    m_fieldName = source.m_fieldName;
    m_value = source.m_value;
    m_displayFormat = source.m_displayFormat;
    m_valueType = source.m_valueType;
    // m_column and m_aggregate are not copied. The relink finds an aggregate for this footer's own
    // column.
    Changed(true);
}

void TQLColumnFooter::Changed(bool relink)
{
    // Aggregates are relinked before the column reports, so the repaint that follows sees the new
    // links.
    if (relink) {
        if (TQLCustomDBGrid *grid = m_column->Grid())
            grid->LinkFooterAggregates(m_column);
    }
    m_column->Changed();
}

// ---- TQLColumnFooters ----

TQLColumnFooter *TQLColumnFooters::Add()
{
    m_items.push_back(std::make_unique<TQLColumnFooter>(m_column));
    return m_items.back().get();
}

void TQLColumnFooters::Clear()
{
    m_items.clear();
}

// ---- TQLColumn ----

TQLColumn::TQLColumn(TQLDBGridColumns *collection) : m_collection(collection)
{
    // Because these run during construction, the calls resolve to TQLColumn's own versions.
    CreateFooter();
    CreateFooters();
}

TQLColumn::~TQLColumn()
{
    // The footers unlink their aggregates while the column still knows its grid.
    m_footers.reset();
    // The main footer goes after the further footers, while the grid can still be reached.
    m_footer.reset();
}

void TQLColumn::CreateFooter()
{
    m_footer = std::make_unique<TQLColumnFooter>(this);
}

void TQLColumn::CreateFooters()
{
    m_footers = std::make_unique<TQLColumnFooters>(this);
}

TQLCustomDBGrid *TQLColumn::Grid() const
{
    // A column with no collection has no grid, and its Index is -1.
    return m_collection ? m_collection->Grid() : nullptr;
}

int TQLColumn::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TQLColumn::SetFieldName(const QString &name)
{
    // The same name changes nothing: there is no relink and no layout pass.
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    if (TQLCustomDBGrid *grid = Grid())
        grid->LinkFooterAggregates(this);
    Changed(true);
}

Field *TQLColumn::GetField() const
{
    const TQLCustomDBGrid *grid = Grid();
    // Returns null when there is no grid, no data set, or no field name.
    if (!grid || !grid->GetDataSet() || m_fieldName.isEmpty())
        return nullptr;
    return grid->GetDataSet()->findField(m_fieldName);
}

QString TQLColumn::TitleCaption() const
{
    // The order is the caption that was set, then the field's display label, then the bare field
    // name.
    if (m_title)
        return *m_title;
    if (const Field *field = GetField())
        return field->displayLabel();
    return m_fieldName;
}

void TQLColumn::SetTitleCaption(const QString &caption)
{
    m_title = caption;
    Changed(true);
}

void TQLColumn::SetTitleAlignment(Qt::Alignment alignment)
{
    m_titleAlignment = alignment;
    Changed();
}

int TQLColumn::Width() const
{
    const QFontMetrics metrics(Font());
    const Field *field = GetField();
    // Example: a field display width of 10 with a '0' advance of 7 gives 74 px. With neither a set
    // width nor a field, the width is 64.
    int width = m_width ? *m_width
                : field ? field->displayWidth() * metrics.horizontalAdvance(u'0') + 4
                        : 64;
    // The caption is never cut, whatever width the window gave; nor a total in the millions,
    // above or below zero, under a formatted sum.
    if (const TQLCustomDBGrid *grid = Grid()) {
        // The limits below also raise a width that was set, so m_width acts only as a lower bound.
        if (grid->Options().testFlag(dgTitles))
            width =
                qMax(width, QFontMetrics(grid->TitleFont()).horizontalAdvance(TitleCaption()) + 6);
        const TQLColumnFooter *footer = Footer();
        if (footer && footer->ValueType() == fvtSum && !footer->DisplayFormat().isEmpty()) {
            static const Decimal total = Decimal::fromUnits(99999999900, 4); // 9,999,999.99
            const QFontMetrics footerFont(grid->FooterFont());
            // Both signs are measured because the minus sign can make the formatted text wider.
            // The 8 px are padding around the footer text.
            for (const Decimal &sum : {total, -total})
                width = qMax(width, footerFont.horizontalAdvance(
                                        displayformat::formatNumber(sum, footer->DisplayFormat())) +
                                        8);
        }
    }
    return width;
}

void TQLColumn::SetWidth(int pixels)
{
    // The first SetWidth always stores a value, even when it equals the computed width.
    if (m_width && *m_width == pixels)
        return;
    // Negative widths are stored as 0.
    m_width = qMax(0, pixels);
    Changed(true);
}

void TQLColumn::SetVisible(bool visible)
{
    // Only a real change triggers the layout pass.
    if (visible == m_visible)
        return;
    m_visible = visible;
    Changed(true);
}

void TQLColumn::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    Changed();
}

void TQLColumn::SetColor(const QColor &color)
{
    m_color = color;
    Changed();
}

QFont TQLColumn::Font() const
{
    if (m_font)
        return *m_font;
    const TQLCustomDBGrid *grid = Grid();
    return grid ? grid->font() : QFont();
}

void TQLColumn::SetFont(const QFont &font)
{
    m_font = font;
    Changed();
}

QColor TQLColumn::FontColor() const
{
    if (m_fontColor)
        return *m_fontColor;
    const TQLCustomDBGrid *grid = Grid();
    // Without a grid the text colour is black.
    return grid ? grid->palette().color(QPalette::Text) : QColor(Qt::black);
}

void TQLColumn::SetFontColor(const QColor &color)
{
    m_fontColor = color;
    Changed();
}

Qt::Alignment TQLColumn::Alignment() const
{
    if (m_alignment)
        return *m_alignment;
    const Field *field = GetField();
    return field ? (field->alignment() & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
}

void TQLColumn::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    Changed();
}

void TQLColumn::SetPickList(const QStringList &items)
{
    m_pickList = items;
    Changed();
}

void TQLColumn::SetButtonStyle(TColumnButtonStyle style)
{
    m_buttonStyle = style;
    Changed();
}

void TQLColumn::SetControlType(TControlType type)
{
    m_controlType = type;
    Changed();
}

void TQLColumn::SetCustomControl(QWidget *control)
{
    if (control == m_customControl)
        return;
    TQLCustomDBGrid *grid = Grid();
    // If the grid is showing the old control for this column, it is hidden before the column lets
    // go of it.
    if (grid && m_customControl && grid->ShownCustomControl() == m_customControl)
        grid->HideCustomControl();
    m_customControl = control;
    Changed();
}

void TQLColumn::SetTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    Changed();
}

bool TQLColumn::Showing() const
{
    return m_visible;
}

void TQLColumn::Assign(const TQLColumn &source)
{
    // m_collection stays unchanged. The custom control pointer is copied, so both columns refer to
    // the same widget.
    m_fieldName = source.m_fieldName;
    m_title = source.m_title;
    m_titleAlignment = source.m_titleAlignment;
    m_width = source.m_width;
    m_visible = source.m_visible;
    m_readOnly = source.m_readOnly;
    m_color = source.m_color;
    m_font = source.m_font;
    m_fontColor = source.m_fontColor;
    m_alignment = source.m_alignment;
    m_pickList = source.m_pickList;
    m_buttonStyle = source.m_buttonStyle;
    m_controlType = source.m_controlType;
    m_customControl = source.m_customControl;
    m_tabStop = source.m_tabStop;
    m_footer->Assign(*source.m_footer);
    // The further footers are rebuilt: each Add repaints the grid, and each Assign relinks this
    // column's aggregates.
    m_footers->Clear();
    for (int i = 0; i < source.m_footers->Count(); ++i)
        m_footers->Add()->Assign(*source.m_footers->Items(i));
    Changed(true);
}

void TQLColumn::Changed(bool layout)
{
    // A column with no grid changes silently.
    if (TQLCustomDBGrid *grid = Grid())
        grid->ColumnChanged(this, layout);
}

// ---- TQLDBGridColumns ----

TQLColumn *TQLDBGridColumns::Add()
{
    // The first column a window adds replaces the columns made for every field.
    if (m_grid->m_defaultColumns && !m_grid->m_buildingDefaults) {
        // The flag drops before Clear, so only this first Add clears. While the grid builds its
        // own default set, m_buildingDefaults keeps those columns.
        m_grid->m_defaultColumns = false;
        Clear();
    }
    // The new column builds its footers inside this bracket, so their repaint requests fall within
    // one columns change.
    m_grid->BeginColumnsChange();
    m_items.push_back(std::make_unique<TQLColumn>(this));
    TQLColumn *added = m_items.back().get();
    m_grid->EndColumnsChange();
    return added;
}

TQLColumn *TQLDBGridColumns::Add(const QString &fieldName, const QString &caption, int width)
{
    TQLColumn *column = Add();
    column->SetFieldName(fieldName);
    // An empty caption keeps the fallback to the field's label. A negative width keeps the
    // computed width.
    if (!caption.isEmpty())
        column->SetTitleCaption(caption);
    if (width >= 0)
        column->SetWidth(width);
    return column;
}

int TQLDBGridColumns::IndexOf(const TQLColumn *column) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == column)
            return int(i);
    return -1;
}

void TQLDBGridColumns::Delete(int index)
{
    m_grid->BeginColumnsChange();
    // The index must be in range. The column leaves the list before it is destroyed, so IndexOf no
    // longer finds it while its footers unlink.
    std::unique_ptr<TQLColumn> gone = std::move(m_items.at(std::size_t(index)));
    m_items.erase(m_items.begin() + index);
    gone.reset();
    m_grid->EndColumnsChange();
}

void TQLDBGridColumns::Clear()
{
    // An empty list sends no Begin/End pair to the grid.
    if (m_items.empty())
        return;
    m_grid->BeginColumnsChange();
    // Footers reach back to their column's grid while they go: each column
    // leaves the list before it is destroyed.
    while (!m_items.empty()) {
        // Columns are taken from the back, so each erase shifts nothing.
        std::unique_ptr<TQLColumn> gone = std::move(m_items.back());
        m_items.pop_back();
        gone.reset();
    }
    m_grid->EndColumnsChange();
}

void TQLDBGridColumns::Move(int from, int to)
{
    // An equal or out-of-range index does nothing and tells the grid nothing.
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    m_grid->BeginColumnsChange();
    std::unique_ptr<TQLColumn> moving = std::move(m_items[std::size_t(from)]);
    m_items.erase(m_items.begin() + from);
    // `to` indexes the list after removal. With four columns, Move(0,3) puts the first column last
    // and Move(3,0) puts the last column first.
    m_items.insert(m_items.begin() + to, std::move(moving));
    m_grid->EndColumnsChange();
}
