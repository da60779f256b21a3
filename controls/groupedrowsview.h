#pragma once

#include <QStandardItemModel>
#include <QStringList>
#include <QTreeView>
#include <vector>

class TQLCustomDBGrid;

namespace gridparts
{

// The rows of a grid grouped by a column, laid over the grid's data area in place of its
// plain rows: per group a caption row that opens and closes, the group's records with the
// grid's columns, and a row with the group's sums. It reads the grid's data set and columns
// and is rebuilt when they change; picking a record makes it the data set's current one.
class GroupedRowsView : public QTreeView
{
    Q_OBJECT

public:
    // The role under which a record's row holds its index in the data set.
    static constexpr int RecordRole = Qt::UserRole + 1;

    explicit GroupedRowsView(TQLCustomDBGrid *grid);

    // The data set or the columns changed: rebuilt once the window is idle, or when read.
    void Invalidate();
    void Rebuild();
    void EnsureBuilt();
    // Takes the grid's column widths, hidden columns and horizontal position.
    void Follow();
    // Selects the row of the data set's current record.
    void ShowCurrent();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QStandardItem *CaptionItem(const QString &text) const;

    TQLCustomDBGrid *m_grid;
    QStandardItemModel m_model;
    std::vector<QStandardItem *> m_recordItems; // by record index
    QStringList m_collapsed;                    // group texts the operator closed
    bool m_syncing = false;
    bool m_dirty = false;
};

} // namespace gridparts
