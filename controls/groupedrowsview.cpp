/*
 * Lays the rows of a grouped grid out as a tree and keeps it in step with the grid's data set.
 * Invalidate marks the model dirty and queues one Rebuild for later, and EnsureBuilt runs it
 * sooner for a caller that needs the rows now. Rebuild fills the model with a caption row per
 * group, one child row per record and a sums row, and keeps the first cell of each record's row by
 * record number. ShowCurrent uses those cells to select the data set's current record.
 * currentChanged moves the data set the other way, and m_syncing stops the two from feeding each
 * other.
 */
#include "groupedrowsview.h"

#include "dataset.h"
#include "dataseterror.h"
#include "field.h"
#include "footertext.h"
#include "grid.h"
#include "gridgroups.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

namespace gridparts
{

GroupedRowsView::GroupedRowsView(TQLCustomDBGrid *grid) : QTreeView(grid), m_grid(grid)
{
    setModel(&m_model);
    header()->hide();
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setIndentation(14);
    // Closed groups are remembered by caption text, which holds the group's value, so a rebuild
    // opens or closes each group as the operator left it; a group whose caption changes starts
    // open.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        m_collapsed.append(index.data(Qt::DisplayRole).toString());
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        m_collapsed.removeAll(index.data(Qt::DisplayRole).toString());
    });
    hide();
}

void GroupedRowsView::Invalidate()
{
    // A burst of Invalidate calls before the timer fires queues only one rebuild.
    if (m_dirty)
        return;
    m_dirty = true;
    // The zero-delay shot runs after the pending events; if EnsureBuilt already rebuilt, m_dirty
    // is false and this call does nothing.
    QTimer::singleShot(0, this, [this] { EnsureBuilt(); });
}

void GroupedRowsView::EnsureBuilt()
{
    if (m_dirty)
        Rebuild();
}

QStandardItem *GroupedRowsView::CaptionItem(const QString &text) const
{
    auto *item = new QStandardItem(text);
    // Caption rows and sums rows share this look: the grid's fixed colour and its font in bold.
    item->setBackground(m_grid->FixedColor());
    QFont bold = m_grid->font();
    bold.setBold(true);
    item->setFont(bold);
    return item;
}

void GroupedRowsView::Rebuild()
{
    // Cleared before the early return below, so a grid that is not grouped gets one empty rebuild
    // and no endless retries.
    m_dirty = false;
    m_model.clear();
    m_recordItems.clear();
    DataSet *ds = m_grid->GetDataSet();
    const TQLDBGridColumns &columns = m_grid->Columns();
    const int count = columns.Count();
    // The column count is set even for an empty model, so Follow can still size the columns.
    m_model.setColumnCount(count);
    if (!m_grid->Grouped() || !ds || !ds->active() || count == 0)
        return;
    QStringList sumFields;
    for (const TQLGroupSum &s : m_grid->GroupSums())
        sumFields.append(s.fieldName);
    const Field *groupField = ds->findField(m_grid->GroupFieldName());
    QString title = groupField ? groupField->displayLabel() : m_grid->GroupFieldName();
    // A grid column on the group field, matched without case, gives the title instead of the
    // field's label; with several such columns the last one wins.
    for (int c = 0; c < count; ++c)
        if (columns[c]->FieldName().compare(m_grid->GroupFieldName(), Qt::CaseInsensitive) == 0)
            title = columns[c]->TitleCaption();
    const QList<gridgroups::Group> groups =
        gridgroups::groupsOf(*ds, m_grid->GroupFieldName(), m_grid->GroupDescending(), sumFields);
    // One slot per record number; records in no group keep nullptr and ShowCurrent passes over
    // them.
    m_recordItems.assign(std::size_t(ds->recordCount()), nullptr);
    for (const gridgroups::Group &g : groups) {
        QStandardItem *caption = CaptionItem(title + QStringLiteral("：") + g.text);
        m_model.appendRow(caption);
        for (int record : g.records) {
            // The scope lasts for this record's cells, so each column's field gives its text for
            // `record`.
            DataSet::RecordScope reading(*ds, record);
            QList<QStandardItem *> cells;
            for (int c = 0; c < count; ++c) {
                const Field *f = columns[c]->GetField();
                auto *cell = new QStandardItem(f ? f->displayText() : QString());
                cell->setTextAlignment(columns[c]->Alignment() | Qt::AlignVCenter);
                // Every cell carries the record number; currentChanged reads it from column 0 of
                // the selected row, and caption rows have none.
                cell->setData(record, RecordRole);
                cells.append(cell);
            }
            // The first cell is the handle ShowCurrent selects for this record.
            m_recordItems[std::size_t(record)] = cells.first();
            caption->appendRow(cells);
        }
        QList<QStandardItem *> sums;
        for (int c = 0; c < count; ++c)
            sums.append(CaptionItem(QString()));
        // Sum i of the group belongs to the i-th entry of GroupSums(), matched by position.
        for (qsizetype i = 0; i < g.sums.size(); ++i) {
            const TQLGroupSum &s = m_grid->GroupSums()[i];
            const Field *f = ds->findField(s.fieldName);
            // The sum stands under the column of columnField when one is named, else under its own
            // field's column; a sum whose field is not found shows nowhere, because f ends the
            // loop.
            const Field *under = s.columnField.isEmpty() ? f : ds->findField(s.columnField);
            for (int c = 0; c < count && f; ++c) {
                // Columns are matched by field pointer, so every column on that field gets the
                // text.
                if (columns[c]->GetField() != under)
                    continue;
                // A sum of a field of no kind of its own shows as the column's figures do.
                const Field &shownAs = f->figure() == Figure::None && under ? *under : *f;
                sums[c]->setText(s.label + footertext::SumText(shownAs, g.sums[i]));
                sums[c]->setTextAlignment(columns[c]->Alignment() | Qt::AlignVCenter);
            }
        }
        caption->appendRow(sums);
    }
    for (int r = 0; r < m_model.rowCount(); ++r) {
        const QModelIndex index = m_model.index(r, 0);
        // Only top-level rows, the captions, span all columns; records and sums keep their cells.
        setFirstColumnSpanned(r, {}, true);
        setExpanded(index, !m_collapsed.contains(index.data(Qt::DisplayRole).toString()));
    }
    // A new model comes without widths, hidden columns or selection, so all of them are taken from
    // the grid again.
    Follow();
    ShowCurrent();
}

void GroupedRowsView::Follow()
{
    // The smaller count covers a grid whose columns changed before the next rebuild.
    const int count = qMin(m_grid->Columns().Count(), m_model.columnCount());
    for (int c = 0; c < count; ++c) {
        setColumnHidden(c, m_grid->isColumnHidden(c));
        setColumnWidth(c, m_grid->columnWidth(c));
    }
    // The view's own bar is never shown, but its range and value still decide the horizontal
    // scroll, so the grid's are copied.
    horizontalScrollBar()->setRange(m_grid->horizontalScrollBar()->minimum(),
                                    m_grid->horizontalScrollBar()->maximum());
    horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
}

void GroupedRowsView::ShowCurrent()
{
    const DataSet *ds = m_grid->GetDataSet();
    const int record = ds && ds->active() ? ds->recNo() : -1;
    // With no active data set the record is -1; such a record, one out of range, or one in no
    // group leaves the selection unchanged.
    if (record < 0 || std::size_t(record) >= m_recordItems.size() || !m_recordItems[record])
        return;
    const QModelIndex index = m_recordItems[std::size_t(record)]->index();
    // m_syncing makes currentChanged ignore this selection, so it does not move the data set back
    // again.
    m_syncing = true;
    setCurrentIndex(index);
    m_syncing = false;
    scrollTo(index);
}

void GroupedRowsView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    const QVariant record = current.siblingAtColumn(0).data(RecordRole);
    DataSet *ds = m_grid->GetDataSet();
    // Nothing moves for a caption or sums row, which carry no record, or when the data set already
    // stands on that record.
    if (m_syncing || !record.isValid() || !ds || !ds->active() || ds->recNo() == record.toInt())
        return;
    try {
        ds->setRecNo(record.toInt());
    } catch (const DataSetError &) {
        // The record being edited refused to be left: the selection goes back to it.
        ShowCurrent();
    }
}

} // namespace gridparts
