/*
 * Adapts the data set model to a grid's column list: column count, titles, alignment and
 * editability come from the grid's columns, while cell values come from the base model through
 * fieldAt.
 */
#include "gridmodel.h"

#include "dataset.h"
#include "grid.h"

TQLDBGridModel::TQLDBGridModel(TQLCustomDBGrid *grid) : DataSetModel(nullptr, grid), m_grid(grid) {}

void TQLDBGridModel::ColumnsChanged()
{
    const int columns = columnCount();
    const int rows = rowCount();
    // Both emissions are guarded, because with no columns or rows the last index would be -1 and
    // the range would be invalid.
    if (columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    if (columns > 0 && rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

int TQLDBGridModel::countColumns() const
{
    return m_grid->Columns().Count();
}

Field *TQLDBGridModel::fieldAt(int column) const
{
    // Checks both the grid's column list and the model's column count, since the two can differ
    // while columns are changing.
    if (column < 0 || column >= m_grid->Columns().Count() || column >= columnCount())
        return nullptr;
    return m_grid->Columns().GetColumn(column)->GetField();
}

// A column is aligned as the grid says, whether or not it has a field.
QVariant TQLDBGridModel::data(const QModelIndex &index, int role) const
{
    // Alignment is answered only for rows the active data set shows; any other case falls through
    // to the base model.
    if (role == Qt::TextAlignmentRole && index.isValid() && index.column() < columnCount() &&
        index.column() < m_grid->Columns().Count() && GetDataSet() && GetDataSet()->active() &&
        index.row() < GetDataSet()->viewRowCount())
        return QVariant(
            int(m_grid->Columns().GetColumn(index.column())->Alignment() | Qt::AlignVCenter));
    return DataSetModel::data(index, role);
}

// The grid's editors take every value as text.
QVariant TQLDBGridModel::cellData(const Field &field, int column, int role) const
{
    // Edit role gives the field's edit text, not its typed value.
    if (role == Qt::EditRole)
        return field.editText();
    return DataSetModel::cellData(field, column, role);
}

bool TQLDBGridModel::cellEditable(int column) const
{
    return m_grid->CanEditColumn(column);
}

QVariant TQLDBGridModel::columnTitle(int column) const
{
    if (column < 0 || column >= m_grid->Columns().Count())
        return {};
    return m_grid->Columns().GetColumn(column)->TitleCaption();
}
