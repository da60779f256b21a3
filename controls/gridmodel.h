#pragma once

#include <QAbstractTableModel>
#include <memory>

class DataSet;
class Field;
class TQLCustomDBGrid;

// The grid's item model: one row per record its data set shows (with one
// being inserted), one column per grid column. Cells read the records in
// place; a write moves the data set to the row, puts it into edit and sets the
// field from the text, so the data set's rules apply.
class TQLDBGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the field's value, null as an invalid QVariant
    };

    explicit TQLDBGridModel(TQLCustomDBGrid *grid);
    ~TQLDBGridModel() override;

    DataSet *GetDataSet() const { return m_dataSet; }
    void SetDataSet(DataSet *dataSet);
    // Columns are added, deleted or moved between these two calls.
    void BeginColumnsChange();
    void EndColumnsChange();
    // Something a column shows changed.
    void ColumnsChanged();
    Field *FieldAt(int column) const;
    // True between the about-to and the done notices of a row change or a
    // reset, while the view's current index is not the data set's business.
    bool Changing() const { return m_changing > 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void currentRecordChanged(int row);
    void stateChanged();
    void dataSetReset();
    void dataSetGone();

private:
    class Adapter;
    friend class Adapter;

    TQLCustomDBGrid *m_grid;
    DataSet *m_dataSet = nullptr;
    std::unique_ptr<Adapter> m_adapter;
    int m_rows = 0;
    int m_columns = 0;
    int m_changing = 0;
};
