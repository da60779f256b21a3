#pragma once

#include "datasetmodel.h"

class TQLCustomDBGrid;

// The grid's item model: the data set's model with the grid's own columns. A
// column shows the field it is bound to, aligned, titled and editable as the
// grid's column says; reading and writing the cells is the data set model's.
class TQLDBGridModel : public DataSetModel
{
    Q_OBJECT

public:
    explicit TQLDBGridModel(TQLCustomDBGrid *grid);

    DataSet *GetDataSet() const { return dataSet(); }
    void SetDataSet(DataSet *dataSet) { setDataSet(dataSet); }
    // Columns are added, deleted or moved between these two calls.
    void BeginColumnsChange() { beginChange(); }
    void EndColumnsChange() { endChange(); }
    // Something a column shows changed.
    void ColumnsChanged();
    Field *fieldAt(int column) const override;
    bool Changing() const { return changing(); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    int countColumns() const override;
    QVariant cellData(const Field &field, int column, int role) const override;
    bool cellEditable(int column) const override;
    QVariant columnTitle(int column) const override;

private:
    TQLCustomDBGrid *m_grid;
};
